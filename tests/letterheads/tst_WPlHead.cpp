/*
 * Tests the letterhead designer window, TWPletterheadForm, mostly by calling its command handlers
 * directly on a form that init builds with a five-line return address and shows. Windows opened by
 * the handlers are answered by ModalScript steps. Results are read from the designer's editor,
 * from the files written into the template folder, and from the main window's letter. Helpers walk
 * a document's fragments to collect picture sizes and field names, and record the texts that a
 * button's style paints. cleanup destroys the form before closing the editor session, then
 * requires that no window is visible.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "MemoFrm.h"
#include "ModalScript.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "TestEnvironment.h"
#include "WPlHead.h"
#include "ui_WPlHead.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

namespace {

struct Picture
{
    // Sizes in twips as stored on the image's character format; intProperty gives 0 when a
    // property is missing.
    int widthTwips = 0;
    int heightTwips = 0;
};

QList<Picture> picturesOf(const QTextDocument &document)
{
    QList<Picture> pictures;
    // Each image fragment of each block adds one entry, in document order.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                pictures.append({format.intProperty(RichFormat::PictureWidthTwips),
                                 format.intProperty(RichFormat::PictureHeightTwips)});
        }
    }
    return pictures;
}

// Names of the fields in the document, in order.
QStringList fieldsOf(const QTextDocument &document)
{
    QStringList fields;
    // A field may span several fragments that share its FieldId. Only a change of id starts a new
    // entry, and -1 stands for "none yet" before the first field.
    int lastId = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(RichFormat::FieldName)
                && format.intProperty(RichFormat::FieldId) != lastId) {
                lastId = format.intProperty(RichFormat::FieldId);
                fields << format.stringProperty(RichFormat::FieldName);
            }
        }
    }
    return fields;
}

QString letterheadPath(const QString &fileName)
{
    return EditGlob::TemplateDir + "/" + fileName;
}

// Records the texts a widget's style draws.
class TextRecorder : public QProxyStyle
{
public:
    void drawItemText(QPainter *painter,
                      const QRect &rect,
                      int flags,
                      const QPalette &palette,
                      bool enabled,
                      const QString &text,
                      QPalette::ColorRole role) const override
    {
        // drawn is mutable because the override is const. Each call appends, so a button that
        // paints several texts records all of them.
        drawn << text;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    mutable QStringList drawn;
};

// The caption as the button paints it, without its mnemonic marker.
QString drawnCaption(QToolButton &button)
{
    // Without a base style, the proxy draws with the application style.
    TextRecorder recorder;
    QStyle *style = button.style();
    button.setStyle(&recorder);
    // grab() renders the button into a pixmap, which calls the style while the recorder is set;
    // the old style is restored afterwards.
    button.grab();
    button.setStyle(style);
    // The texts are joined with | so that several drawn strings show up in the comparison, and &
    // mnemonic markers are removed.
    return recorder.drawn.join(u'|').remove(u'&');
}

QString today(QLocale::FormatType format)
{
    // Uses the system locale, the same one the date field is expected to follow.
    return QLocale::system().toString(QDate::currentDate(), format);
}

} // namespace

class tst_WPlHead : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsEmptyAndCentredWithItsPageSettings();
    void openedFromTheToolsMenu();
    void logoIsHalfAnInchWide_data();
    void logoIsHalfAnInchWide();
    void pictureDialogListsPngFiles();
    void returnAddressLines_data();
    void returnAddressLines();
    void dateFieldShowsTheLongDateHereAndInTheLetter();
    void characterShortcuts_data();
    void characterShortcuts();
    void savePromptsForANameAndAsksBeforeOverwriting();
    void saveOverwritesAFileOfTheNameInOtherCase();
    void loadOffersTheLetterheadFiles();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void closingAsksToSaveChanges_data();
    void closingAsksToSaveChanges();
    void undoTakesBackTheLastAction();

private:
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<TWPletterheadForm> m_form;
};

void tst_WPlHead::initTestCase()
{
    TestEnvironment::removeHostFiles();
}

void tst_WPlHead::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
    TAddressBlock returnAddress;
    returnAddress.Lines = {"Harbour View", "14 Quay Street", "", "Galway", "Ireland"};
    m_form = std::make_unique<TWPletterheadForm>(returnAddress, true);
    m_form->show();
}

void tst_WPlHead::cleanup()
{
    // The designer is destroyed before the editor session it was built in is closed.
    m_form.reset();
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_WPlHead::startsEmptyAndCentredWithItsPageSettings()
{
    RichEdit *editor = m_form->ui->WP1;
    QCOMPARE(m_form->windowTitle(), QString("Create Letterhead Screen"));
    // The paper size and the 1880 and 1440 twip margins match those carried by the letterhead RTF
    // in the list tests.
    const PageLayout expected{12240, 15840, 1880, 1880, 1440, 1440, 720, 720};
    QCOMPARE(editor->pageLayout(), expected);
    QVERIFY(editor->toPlainText().isEmpty());
    QVERIFY(!editor->isModified());
    // Only the horizontal part of the alignment is compared.
    QCOMPARE(editor->currentParagraphAlignment() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(editor->currentCharFormat().fontFamilies().toStringList().value(0), QString("Arial"));
    QCOMPARE(editor->currentCharFormat().fontPointSize(), 11.0);
    QCOMPARE(editor->document()->defaultTextOption().tabStopDistance(), 254 / 15.0);
    QCOMPARE(editor->textLoadFormat(), DocumentIO::Format::Rtf);
    QCOMPARE(editor->textSaveFormat(), DocumentIO::Format::Rtf);
    // The scroll bar must not show for an empty document.
    QVERIFY(!editor->verticalScrollBar()->isVisible());
    QCOMPARE(m_form->PictureDir, EditGlob::DataDir + "Logos/");
    QVERIFY(m_form->LayoutFileName.isEmpty());
    const QList<std::pair<QString, QString>> buttons = {{"PrintCMD", " &Print  Test "},
                                                        {"ClearCMD", "&Clear Letterhead"},
                                                        {"PictureCMD", " &Insert Picture "},
                                                        {"SaveLayoutCMD", " &Save Letterhead "},
                                                        {"LoadLayoutCMD", " &Load Letterhead "},
                                                        {"CloseCMD", "Clo&se"}};
    // Each button must keep its caption, spaces included, be 91 x 41 pixels and be flat
    // (autoRaise).
    for (const auto &[name, caption] : buttons) {
        auto *button = m_form->findChild<QToolButton *>(name);
        QVERIFY2(button, qPrintable(name));
        // A caption wider than its button would be drawn shortened ("Clear …rhead").
        QCOMPARE(drawnCaption(*button), button->text().remove(u'&'));
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->size(), QSize(91, 41));
        QVERIFY(button->autoRaise());
    }
    // Only the existence of these children and menu actions is checked, by object name.
    for (const char *name : {"WPI_CUT",
                             "WPI_BOLD",
                             "WPI_CENTER",
                             "UndoCMD",
                             "cmboFontName",
                             "cmboFontSize",
                             "cmboFontColor",
                             "WPRuler1",
                             "Splitter1",
                             "Panel3"})
        QVERIFY2(m_form->findChild<QWidget *>(name), name);
    for (const char *name : {"Help1", "Picture1", "AutoDate1", "AutoTime1", "ReturnAddress1"})
        QVERIFY2(m_form->findChild<QAction *>(name), name);
}

void tst_WPlHead::openedFromTheToolsMenu()
{
    // The form from init is destroyed so that the only designer window is the one the menu command
    // opens.
    m_form.reset();
    QString caption;
    ModalScript script({ModalScript::on("TWPletterheadForm", [&](QWidget *designer) {
        caption = designer->windowTitle();
        designer->findChild<QToolButton *>("CloseCMD")->click();
    })});
    MemoForm->action("LetterHeadWizard1")->trigger();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(caption, QString("Create Letterhead Screen"));
}

void tst_WPlHead::logoIsHalfAnInchWide_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSize>("twips");
    // The width is always 720 twips, half an inch, and the height keeps the aspect ratio: 720 *
    // 100 / 300 = 240, 720 * 300 / 100 = 2160, and 720 * 3 / 7 = 308.57, rounded to 309.
    QTest::newRow("300 x 100") << QSize(300, 100) << QSize(720, 240);
    QTest::newRow("100 x 300") << QSize(100, 300) << QSize(720, 2160);
    QTest::newRow("3 x 2 rounds") << QSize(7, 3) << QSize(720, 309);
}

void tst_WPlHead::logoIsHalfAnInchWide()
{
    QFETCH(QSize, pixels);
    QFETCH(QSize, twips);
    const QString folder = m_environment->home() + "/pictures/";
    QDir().mkpath(folder);
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(folder + "logo.bmp", "BMP"));
    // The picture dialog itself is the editor's (Insert > Picture); the designer sizes the logo.
    m_form->InsertLogo(folder + "logo.bmp");
    const QList<Picture> pictures = picturesOf(*m_form->ui->WP1->document());
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(QSize(pictures[0].widthTwips, pictures[0].heightTwips), twips);
    // A size with zero height is expected to give a square of 720 x 720.
    QCOMPARE(m_form->LogoSizeTwips(QSize(40, 0)), QSize(720, 720));

    // Written and read back at that size.
    ModalScript save({ModalScript::prompt("Logo"), ModalScript::messageBox(QMessageBox::Ok)});
    m_form->SaveLayoutCMDClick();
    QVERIFY2(save.finished(), qPrintable(save.failure()));
    // Read into a separate document, so the sizes come from the RTF file rather than from the
    // designer's editor.
    RichDocument reread;
    DocumentIO::load(
            reread, TestEnvironment::readFile(letterheadPath("Logo.LHD")), DocumentIO::Format::Rtf);
    const QList<Picture> reloaded = picturesOf(reread);
    QCOMPARE(reloaded.size(), 1);
    QCOMPARE(QSize(reloaded[0].widthTwips, reloaded[0].heightTwips), twips);
}

void tst_WPlHead::pictureDialogListsPngFiles()
{
    const QString folder = m_environment->home() + "/pictures/";
    QDir().mkpath(folder);
    // A PNG and a BMP of the same 200 x 100 picture are both written, so the listing shows whether
    // the chosen filter leaves out the BMP.
    QImage picture(QSize(200, 100), QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(folder + "logo.png", "PNG"));
    QVERIFY(picture.save(folder + "logo.bmp", "BMP"));
    m_form->PictureDir = folder;
    QStringList filters, offered;
    ModalScript script({ModalScript::on("OpenPictureDialog1", [&](QWidget *window) {
        auto *dialog = static_cast<QFileDialog *>(window);
        filters = dialog->nameFilters();
        auto *types = dialog->findChild<QComboBox *>("fileTypeCombo");
        // setCurrentIndex doesn't emit activated, so the signal is emitted by hand, as a user's
        // choice would emit it.
        types->setCurrentIndex(types->count() - 1);
        emit types->activated(types->currentIndex());
        auto *view = dialog->findChild<QListView *>("listView");
        // Collects the names the view shows for the current folder and reports true once only
        // logo.png is listed.
        const auto listed = [view, &offered] {
            offered.clear();
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                offered << view->model()->index(row, 0, view->rootIndex()).data().toString();
            return offered == QStringList{"logo.png"};
        };
        // qWaitFor polls for up to five seconds. On timeout the dialog is rejected so its modal
        // loop ends, and the comparison below fails with the names last seen.
        if (!QTest::qWaitFor(listed))
            dialog->reject();
        else
            ModalScript::chooseFile(dialog, folder + offered.constFirst());
    })});
    m_form->PictureCMDClick();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    // Nine filters, with metafiles eighth and PNG last.
    QCOMPARE(filters.size(), 9);
    QCOMPARE(filters.value(7), QString("Metafiles (*.wmf)"));
    QCOMPARE(filters.value(8), QString("PNG Image File (*.png)"));
    QCOMPARE(offered, QStringList{"logo.png"});
    const QList<Picture> pictures = picturesOf(*m_form->ui->WP1->document());
    QCOMPARE(pictures.size(), 1);
    // 200 x 100 gives a width of 720 and a height of 720 * 100 / 200 = 360 twips.
    QCOMPARE(QSize(pictures[0].widthTwips, pictures[0].heightTwips), QSize(720, 360));
}

void tst_WPlHead::returnAddressLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("message");
    // Empty lines are skipped; here the third one is dropped, leaving four lines, each ending in a
    // newline. An empty first line inserts nothing and shows a message instead.
    QTest::newRow("empty third line")
            << QStringList{"A Ltd", "Street", "", "Town", "Land"} << "A Ltd\nStreet\nTown\nLand\n"
            << false;
    QTest::newRow("empty first line")
            << QStringList{"", "Street", "Town", "", ""} << QString() << true;
}

void tst_WPlHead::returnAddressLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, inserted);
    QFETCH(bool, message);
    TAddressBlock address;
    for (int i = 0; i < 5; ++i)
        address.Lines[i] = lines.value(i);
    TWPletterheadForm form(address, true);
    form.show();
    QString shown;
    // The script is empty when no message is expected.
    ModalScript script(
            message ? QList<ModalScript::Step>{ModalScript::messageBox(QMessageBox::Ok, &shown)}
                    : QList<ModalScript::Step>{});
    form.ReturnAddress1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(form.ui->WP1->toPlainText(), inserted);
    QCOMPARE(shown,
             message ? QString("No return address was activated in the Corrivo main screen.")
                     : QString());
}

void tst_WPlHead::dateFieldShowsTheLongDateHereAndInTheLetter()
{
    // The test can't tell the long date from the short one when the locale writes them the same
    // way.
    if (today(QLocale::LongFormat) == today(QLocale::ShortFormat))
        QSKIP("the locale's long and short dates are the same");
    m_form->AutoDate1Click();
    QCOMPARE(m_form->ui->WP1->toPlainText(), today(QLocale::LongFormat));
    // The \r ends the date's paragraph, so the time field goes on a second line.
    m_form->ui->WP1->insertText("\r");
    m_form->AutoTime1Click();
    // Each field is listed once, even when it is made of several fragments.
    QCOMPARE(fieldsOf(*m_form->ui->WP1->document()), (QStringList{"DATE", "TIME"}));
    ModalScript save({ModalScript::prompt("Dated"), ModalScript::messageBox(QMessageBox::Ok)});
    m_form->SaveLayoutCMDClick();
    QVERIFY2(save.finished(), qPrintable(save.failure()));

    MemoForm->WPRichText1->insertText("Dear Bob,");
    MemoForm->WPRichText1->moveCursor(QTextCursor::Start);
    // Inserted at the start of the letter, so the letterhead's lines come first and the letter's
    // line last.
    MemoForm->InsertLetterheadFile(letterheadPath("Dated.LHD"));
    const QStringList lines = MemoForm->WPRichText1->toPlainText().split('\n');
    QCOMPARE(lines.value(0), today(QLocale::LongFormat));
    QCOMPARE(lines.last(), QString("Dear Bob,"));
    QCOMPARE(fieldsOf(*MemoForm->WPRichText1->document()), (QStringList{"DATE", "TIME"}));

    // Loaded into the designer again, the field shows the long date.
    m_form->LoadLayout(letterheadPath("Dated.LHD"));
    // The text must begin with the long date followed by the line break.
    QVERIFY(m_form->ui->WP1->toPlainText().startsWith(today(QLocale::LongFormat) + "\n"));
}

void tst_WPlHead::characterShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("property");
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "bold";
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "italic";
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "underline";
}

void tst_WPlHead::characterShortcuts()
{
    QFETCH(int, key);
    QFETCH(QString, property);
    RichEdit *editor = m_form->ui->WP1;
    // Key clicks reach the editor only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    editor->setFocus();
    QTest::keyClicks(editor, "Acme");
    editor->selectAll();
    const auto isSet = [&] {
        const QTextCharFormat format = editor->textCursor().charFormat();
        // Bold means a weight of exactly QFont::Bold.
        return property == "bold"     ? format.fontWeight() == QFont::Bold
               : property == "italic" ? format.fontItalic()
                                      : format.fontUnderline();
    };
    QVERIFY(!isSet());
    // Each Ctrl press toggles the property over the whole selection.
    QTest::keyClick(editor, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(isSet());
    QTest::keyClick(editor, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!isSet());
}

void tst_WPlHead::savePromptsForANameAndAsksBeforeOverwriting()
{
    RichEdit *editor = m_form->ui->WP1;
    editor->insertText("First");
    QString proposed = "unset", label;
    // BitBtn2 cancels the prompt, after its proposed text and label have been read.
    ModalScript cancelled({ModalScript::on("TInputDlgForm", [&](QWidget *prompt) {
        proposed = prompt->findChild<QLineEdit *>("Edit1")->text();
        label = prompt->findChild<QLabel *>("Label1")->text();
        prompt->findChild<QAbstractButton *>("BitBtn2")->click();
    })});
    m_form->SaveLayoutCMDClick();
    QVERIFY2(cancelled.finished(), qPrintable(cancelled.failure()));
    // No name is proposed while the designer has no layout file.
    QCOMPARE(proposed, QString());
    QCOMPARE(label, QString("Enter a name for the new letterhead"));
    // Cancelling the prompt writes nothing into the template folder.
    QVERIFY(QDir(EditGlob::TemplateDir).entryList(QDir::Files).isEmpty());

    QString saved;
    ModalScript named(
            {ModalScript::prompt("Acme"), ModalScript::messageBox(QMessageBox::Ok, &saved)});
    m_form->SaveLayoutCMDClick();
    QVERIFY2(named.finished(), qPrintable(named.failure()));
    QCOMPARE(saved, QString("Saved: Acme"));
    QVERIFY(TestEnvironment::readFile(letterheadPath("Acme.LHD")).contains("First"));
    // Saving under a new name doesn't make it the designer's layout file.
    QVERIFY(m_form->LayoutFileName.isEmpty());

    // Loading does set it, so the next save proposes Acme.
    m_form->LoadLayout(letterheadPath("Acme.LHD"));
    QCOMPARE(m_form->LayoutFileName, letterheadPath("Acme.LHD"));
    editor->moveCursor(QTextCursor::End);
    editor->insertText(" Second");
    // No comes first, so the file still lacks " Second" when that answer is checked. Yes then
    // brings an extra confirmation message box.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString caption, question;
        QList<ModalScript::Step> steps{
                ModalScript::on("TInputDlgForm",
                                [&](QWidget *prompt) {
                                    proposed = prompt->findChild<QLineEdit *>("Edit1")->text();
                                    // BitBtn1 accepts the proposed name unchanged.
                                    prompt->findChild<QAbstractButton *>("BitBtn1")->click();
                                }),
                ModalScript::messageBox(answer, &question, &caption)};
        if (answer == QMessageBox::Yes)
            steps << ModalScript::messageBox(QMessageBox::Ok);
        ModalScript overwrite(steps);
        m_form->SaveLayoutCMDClick();
        QVERIFY2(overwrite.finished(), qPrintable(overwrite.failure()));
        QCOMPARE(proposed, QString("Acme"));
        QCOMPARE(caption, QString("\"Acme\" Exists"));
        QCOMPARE(question,
                 QString("\"Acme\" already exists.\nDo you want to overwrite the current "
                         "copy?\n\n"));
        // The text added before the loop reaches the file only after Yes.
        QCOMPARE(TestEnvironment::readFile(letterheadPath("Acme.LHD")).contains("Second"),
                 answer == QMessageBox::Yes);
    }
}

void tst_WPlHead::saveOverwritesAFileOfTheNameInOtherCase()
{
    TestEnvironment::writeFile(letterheadPath("beta.lhd"), "{\\rtf1 old}");
    m_form->ui->WP1->insertText("New beta");
    // Beta matches beta.lhd without regard to case; Yes overwrites it and OK closes the saved
    // message.
    ModalScript script({ModalScript::prompt("Beta"),
                        ModalScript::messageBox(QMessageBox::Yes),
                        ModalScript::messageBox(QMessageBox::Ok)});
    m_form->SaveLayoutCMDClick();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    // A single file remains, and it keeps its lower-case name.
    QCOMPARE(QDir(EditGlob::TemplateDir).entryList(QDir::Files), QStringList{"beta.lhd"});
    QVERIFY(TestEnvironment::readFile(letterheadPath("beta.lhd")).contains("New beta"));
}

void tst_WPlHead::loadOffersTheLetterheadFiles()
{
    TestEnvironment::writeFile(
            letterheadPath("Acme.LHD"),
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\qc\\f0 ACME Ltd\\par}");
    TestEnvironment::writeFile(letterheadPath("small.lhd"), "{\\rtf1 small}");
    // Memo.TPT must not be offered, while both cases of .lhd are.
    TestEnvironment::writeFile(letterheadPath("Memo.TPT"), "{\\rtf1 memo}");
    QStringList offered;
    QString folder;
    ModalScript script({ModalScript::on("OpenDialog1", [&](QWidget *window) {
        auto *dialog = static_cast<QFileDialog *>(window);
        folder = dialog->directory().absolutePath();
        auto *view = dialog->findChild<QListView *>("listView");
        // The listing fills in from the dialog's own thread, so the test waits for its rows.
        QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) > 0);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            offered << view->model()->index(row, 0, view->rootIndex()).data().toString();
        // Sorted so the comparison doesn't depend on the view's order.
        offered.sort();
        ModalScript::chooseFile(dialog, letterheadPath("Acme.LHD"));
    })});
    m_form->LoadLayoutCMDClick();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(folder, EditGlob::TemplateDir);
    QCOMPARE(offered, (QStringList{"Acme.LHD", "small.lhd"}));
    QCOMPARE(m_form->LayoutFileName, letterheadPath("Acme.LHD"));
    QCOMPARE(m_form->ui->WP1->toPlainText().trimmed(), QString("ACME Ltd"));
    // After loading, the cursor is at the start and the editor is unmodified.
    QCOMPARE(m_form->ui->WP1->textCursor().position(), 0);
    QVERIFY(!m_form->ui->WP1->isModified());
}

void tst_WPlHead::clearAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("left");
    QTest::newRow("Yes") << QMessageBox::Yes << QString();
    QTest::newRow("Cancel") << QMessageBox::Cancel << QString("Logo text");
}

void tst_WPlHead::clearAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, left);
    // A layout file name is set so the test can show that clearing keeps it.
    m_form->LayoutFileName = letterheadPath("Acme.LHD");
    m_form->ui->WP1->insertText("Logo text");
    QString question;
    ModalScript script({ModalScript::messageBox(answer, &question)});
    m_form->ClearCMDClick();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(question, QString("Erase text and graphics?"));
    QCOMPARE(m_form->ui->WP1->toPlainText(), left);
    // Either answer leaves the file name as it was.
    QCOMPARE(m_form->LayoutFileName, letterheadPath("Acme.LHD"));
}

void tst_WPlHead::closingAsksToSaveChanges_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");   // of the save question; -1: none asked
    QTest::addColumn<QString>("name"); // typed in the name prompt; "" cancels it
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    // Unchanged text closes without a question. Otherwise the question's buttons are 1 Yes, 2 No
    // and 3 Cancel; Yes opens the name prompt, and cancelling that prompt keeps the designer open.
    QTest::newRow("unchanged closes") << false << -1 << "" << true << false;
    QTest::newRow("Cancel stays") << true << 3 << "" << false << false;
    QTest::newRow("No discards") << true << 2 << "" << true << false;
    QTest::newRow("Yes saves") << true << 1 << "Acme" << true << true;
    QTest::newRow("Yes, prompt cancelled, stays") << true << 1 << "" << false << false;
}

void tst_WPlHead::closingAsksToSaveChanges()
{
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(QString, name);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    if (changed)
        m_form->ui->WP1->insertText("Unsaved letterhead");
    QString question;
    QList<ModalScript::Step> steps;
    if (answer >= 0)
        steps << ModalScript::question(answer, &question);
    if (answer == 1)
        steps << ModalScript::prompt(name, !name.isEmpty());
    if (written)
        steps << ModalScript::messageBox(QMessageBox::Ok);
    ModalScript script(steps);
    m_form->ui->CloseCMD->click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    // A hidden window counts as closed.
    QCOMPARE(!m_form->isVisible(), closed);
    if (answer >= 0)
        QCOMPARE(question, QString(" Do you want to save the letterhead first?"));
    QCOMPARE(QFileInfo::exists(letterheadPath("Acme.LHD")), written);
    // Rows that keep the designer open still hold changed text; the flag is cleared before cleanup
    // destroys the form.
    m_form->ui->WP1->setModified(false);
}

void tst_WPlHead::undoTakesBackTheLastAction()
{
    // The date field goes in as one action, which a single undo removes.
    m_form->AutoDate1Click();
    QVERIFY(!m_form->ui->WP1->toPlainText().isEmpty());
    m_form->findChild<QToolButton *>("UndoCMD")->click();
    QVERIFY(m_form->ui->WP1->toPlainText().isEmpty());
    // QTRY_VERIFY polls, so focus may arrive after the click has returned.
    QTRY_VERIFY(m_form->ui->WP1->hasFocus());
}

QTEST_MAIN(tst_WPlHead)
#include "tst_WPlHead.moc"
