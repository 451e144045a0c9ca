/*
 * Exercises the editor's insert commands through the main form: the symbol window, the goto
 * window, date and time insertion, the font dialog, picture sizing and picture files, inserting a
 * file or letterhead at the cursor, and going to a page. Each test runs in a fresh TestEnvironment
 * with an editor session started in init. Cleanup closes that session, discarding the letter, and
 * then requires that no top-level window is left visible. Commands that open a modal window are
 * driven by registering a ModalDriver::onNextModal callback first; the callback works the window
 * while the command is still running, and the test checks the document once the command returns.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "FontDialog.h"
#include "FontHndl.h"
#include "GotoFrm.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "SymbFrm.h"
#include "TestEnvironment.h"
#include "ui_GotoFrm.h"
#include "ui_SymbFrm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <QTextBlock>

class tst_InsertCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void symbolGridLayout();
    void symbolWindowOffersInstalledSymbolFonts();
    void symbolIsInsertedInItsFontAndSizeOnly();
    void symbolWindowPlusAndMinusStepTheSize();
    void symbolSizeStartsAtTheTextSize();
    void gotoWindowRules();
    void dateAndTimeFollowTheLocale();
    void fontDialogShowsAndAppliesTheCurrentFormat();
    void fontDialogKeepsSubstitutedFamily_data();
    void fontDialogKeepsSubstitutedFamily();
    void pictureSizeRule_data();
    void pictureSizeRule();
    void pictureFilesByExtension();
    void fileAtCursor_data();
    void fileAtCursor();
    void gotoPlacesCursorAtPageStart();
    void insertedTextKeepsTheTypingFont_data();
    void insertedTextKeepsTheTypingFont();

private:
    // Owned per test: created in init, reset in cleanup, and supplies the home folder that the
    // picture and file tests write into.
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_InsertCommands::init()
{
    // The environment exists before the session starts and is reset only after the session has
    // closed, so the whole session runs inside it.
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
}

void tst_InsertCommands::cleanup()
{
    // Discarding the letter keeps a save question from blocking the close; the final check fails
    // any test that leaves a dialog or window open.
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

// The expected cells fit code = column * 13 + row taken modulo 256: column 3, row 0 is 39; column
// 20 gives 260 + row, checked as 4 + row; column 21 holds nothing.
void tst_InsertCommands::symbolGridLayout()
{
    TSymbolForm form;
    form.show();
    // Showing is asynchronous, so the check waits until the window is active before reading the
    // grid.
    QTRY_VERIFY(form.isActiveWindow());
    QTableWidget *grid = form.ui->StringGrid1;
    QCOMPARE(grid->columnCount(), 24);
    QCOMPARE(grid->rowCount(), 10);
    for (int row = 0; row < 10; ++row) {
        QCOMPARE(grid->item(row, 20)->text(), QString(QChar(4 + row)));
        QCOMPARE(grid->item(row, 3)->text(), QString(QChar(39 + row)));
        QVERIFY(grid->item(row, 21)->text().isEmpty());
    }
}

void tst_InsertCommands::symbolWindowOffersInstalledSymbolFonts()
{
    const QStringList fonts = TSymbolForm::SymbolFonts();
    // Without any symbol font the combo cannot be filled, so the test is skipped rather than
    // failed.
    if (fonts.isEmpty())
        QSKIP("no symbol font installed here");
    TSymbolForm form;
    form.show();
    // The combo fills after showing; its first entry must be selected and the grid drawn in that
    // family.
    QTRY_VERIFY(form.ui->cb1->count() > 0);
    QCOMPARE(form.ui->cb1->currentIndex(), 0);
    QCOMPARE(form.ui->StringGrid1->font().family(), form.ui->cb1->currentText());
    form.close();
}

// The typing format is Times New Roman 12 italic. The spinner must open at 12, and the symbol goes
// in at 30 in the grid's family while keeping the italic. Afterwards the typing format is back to
// Times New Roman 12, so the symbol's font does not carry over to what is typed next.
void tst_InsertCommands::symbolIsInsertedInItsFontAndSizeOnly()
{
    QTextCharFormat typing;
    typing.setFontFamilies({QStringLiteral("Times New Roman")});
    typing.setFontPointSize(12);
    typing.setFontItalic(true);
    MemoForm->WPRichText1->setCurrentCharFormat(typing);
    QString grid;
    // Registered before Symbol1Click because the symbol window runs modally inside that call; the
    // callback fills 'grid' for the checks that follow.
    ModalDriver::onNextModal([&](QWidget *window) {
        auto *form = qobject_cast<TSymbolForm *>(window);
        QVERIFY(form);
        QCOMPARE(form->ui->RxSpinner->value(), 12);
        form->ui->RxSpinner->setValue(30);
        // A family listed with its foundry, where the machine has one.
        const int withFoundry = form->ui->cb1->findText(" [", Qt::MatchContains);
        if (withFoundry >= 0)
            form->ui->cb1->setCurrentIndex(withFoundry);
        form->ui->StringGrid1->setCurrentCell(5, 2); // code 13 * 2 + 5 = 31
        // Read after any combo change, since the grid takes the combo's family; the text from ' ['
        // on is dropped because the inserted character carries the bare family name.
        grid = form->ui->StringGrid1->font().family().section(" [", 0, 0);
        ModalDriver::click(form, "InsertCMD");
    });
    MemoForm->Symbol1Click();
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString(QChar(31)));
    // A cursor at 0 moved one character on reports the format of the character before it, the
    // inserted symbol.
    QTextCursor cursor(MemoForm->WPRichText1->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().fontPointSize(), 30.0);
    QCOMPARE(cursor.charFormat().fontFamilies().toStringList().value(0), grid);
    QVERIFY(cursor.charFormat().fontItalic());
    const QTextCharFormat after = MemoForm->WPRichText1->currentCharFormat();
    QCOMPARE(after.fontPointSize(), 12.0);
    QCOMPARE(after.fontFamilies().toStringList().value(0), QString("Times New Roman"));

    // A second run that clicks Button1 must leave the one-character text unchanged, so that button
    // inserts nothing.
    ModalDriver::onNextModal([](QWidget *window) { ModalDriver::click(window, "Button1"); });
    MemoForm->Symbol1Click();
    QCOMPARE(MemoForm->WPRichText1->toPlainText().size(), 1);
}

// The plus and minus keys change the spinner from the grid and from the combo alike, and the
// expectations show it held at 30 and at 8: 29 with two pluses gives 30, 9 with three minuses
// gives 8.
void tst_InsertCommands::symbolWindowPlusAndMinusStepTheSize()
{
    TSymbolForm form;
    form.show();
    form.ui->RxSpinner->setValue(29);
    QTest::keyClicks(form.ui->StringGrid1, "++");
    QCOMPARE(form.ui->RxSpinner->value(), 30);
    form.ui->RxSpinner->setValue(9);
    QTest::keyClicks(form.ui->cb1, "---");
    QCOMPARE(form.ui->RxSpinner->value(), 8);
}

// Typing attributes without a size of their own: the spinner starts at the size the text is
// typed in, and the symbol goes in at that size.
void tst_InsertCommands::symbolSizeStartsAtTheTextSize()
{
    // The typing format carries no point size of its own, so the size must come from the
    // document's default font, 11 here.
    RichEdit *editor = MemoForm->WPRichText1;
    QVERIFY(!editor->currentCharFormat().hasProperty(QTextFormat::FontPointSize));
    const qreal textSize = editor->document()->defaultFont().pointSizeF();
    QCOMPARE(textSize, 11.0);
    int preset = 0;
    ModalDriver::onNextModal([&](QWidget *window) {
        auto *form = qobject_cast<TSymbolForm *>(window);
        QVERIFY(form);
        // Read inside the callback while the window still exists; it must equal the text size, 11.
        preset = form->ui->RxSpinner->value();
        form->ui->StringGrid1->setCurrentCell(5, 2);
        ModalDriver::click(form, "InsertCMD");
    });
    MemoForm->Symbol1Click();
    QCOMPARE(preset, 11);
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().fontPointSize(), textSize);
}

// For a form built with 5, the top button turns 7 into 5 and the bottom button leaves 1 at 1. Only
// digit keys are accepted, so '3a-' leaves '3', and the go button's caption follows the number.
// Text that is not a number gives page 0, and a form built with 0 still counts 1 page.
void tst_InsertCommands::gotoWindowRules()
{
    TGotoForm form(5);
    form.ui->Edit1->setText("7");
    form.ui->RxSpinButtonTop->click();
    QCOMPARE(form.ui->Edit1->text(), QString("5"));
    form.ui->Edit1->setText("1");
    form.ui->RxSpinButtonBottom->click();
    QCOMPARE(form.ui->Edit1->text(), QString("1"));
    form.ui->Edit1->clear();
    QTest::keyClicks(form.ui->Edit1, "3a-");
    QCOMPARE(form.ui->Edit1->text(), QString("3"));
    QCOMPARE(form.ui->GotoCMD->text(), QString("&Go to Page Number  3"));
    form.ui->Edit1->setText("x");
    QCOMPARE(form.Page(), 0);
    QCOMPARE(TGotoForm(0).PageCount, 1);
}

// Inserts the short date, a '|', the long date, a '|' and the time, then splits on '|' to compare
// each piece with the system locale's formats.
void tst_InsertCommands::dateAndTimeFollowTheLocale()
{
    const QLocale locale = QLocale::system();
    MemoForm->ShortDate1Click();
    MemoForm->WPRichText1->insertText("|");
    MemoForm->LongDate1Click();
    MemoForm->WPRichText1->insertText("|");
    MemoForm->InsertTime1Click();
    const QStringList parts = MemoForm->WPRichText1->toPlainText().split(u'|');
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0], locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(parts[1], locale.toString(QDate::currentDate(), QLocale::LongFormat));
    // The clock is read after the insert, so a minute mismatch is tolerated in the first two
    // seconds of a minute, when the minute may just have turned over.
    const QTime time = QTime::currentTime();
    QVERIFY2(parts[2].contains(QString::number(time.minute()).rightJustified(2, u'0'))
                     || time.second() < 2,
             qPrintable(parts[2]));
    // The inserted time must carry no UTC marker, and any insert marks the letter as modified.
    QVERIFY(!parts[2].contains(u"UTC"));
    QVERIFY(MemoForm->IsModified);
}

// The dialog must open showing the current plain format. Bold, 14 points and the colour at index
// 13 are chosen, and all must reach the typing format, the colour as RGB 192, 192, 192.
void tst_InsertCommands::fontDialogShowsAndAppliesTheCurrentFormat()
{
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(11);
    MemoForm->WPRichText1->setCurrentCharFormat(plain);
    ModalDriver::onNextModal([](QWidget *window) {
        auto *fonts = qobject_cast<FontDialog *>(window);
        QVERIFY(fonts);
        QVERIFY(!fonts->currentFont().bold());
        QVERIFY(!fonts->currentFont().italic());
        QFont bold = fonts->currentFont();
        bold.setBold(true);
        bold.setPointSize(14);
        fonts->setCurrentFont(bold);
        auto *color = window->findChild<QComboBox *>("Color");
        color->setCurrentIndex(13); // silver
        ModalDriver::click(window, "OK");
    });
    MemoForm->ChangeFontDialog1Click();
    const QTextCharFormat chosen = MemoForm->WPRichText1->currentCharFormat();
    QCOMPARE(chosen.fontWeight(), int(QFont::Bold));
    QCOMPARE(chosen.fontPointSize(), 14.0);
    QCOMPARE(chosen.foreground().color(), QColor(192, 192, 192));

    // Resetting to the plain format shows that the second opening reads the current format again
    // rather than the last choice; Cancel must leave the size at 11.
    MemoForm->WPRichText1->setCurrentCharFormat(plain);
    bool boldShown = true;
    ModalDriver::onNextModal([&](QWidget *window) {
        boldShown = qobject_cast<FontDialog *>(window)->currentFont().bold();
        ModalDriver::click(window, "Cancel");
    });
    MemoForm->ChangeFontDialog1Click();
    QVERIFY(!boldShown);
    QCOMPARE(MemoForm->WPRichText1->currentCharFormat().fontPointSize(), 11.0);
}

void tst_InsertCommands::fontDialogKeepsSubstitutedFamily_data()
{
    // newSize 0 and an empty newFamily mean the dialog value is left as shown; 'applied' is the
    // family expected in the typing format afterwards.
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<QString>("newFamily");
    QTest::addColumn<QString>("applied");
    QTest::newRow("OK unchanged") << "Times New Roman" << 0 << ""
                                  << "Times New Roman";
    QTest::newRow("size changed") << "Times New Roman" << 16 << ""
                                  << "Times New Roman";
    QTest::newRow("Arial unchanged") << "Arial" << 0 << ""
                                     << "Arial";
    QTest::newRow("family changed") << "Times New Roman" << 0 << "DejaVu Sans"
                                    << "DejaVu Sans";
}

// Families served by a metric-compatible substitute are shown as the substitute and kept.
void tst_InsertCommands::fontDialogKeepsSubstitutedFamily()
{
    QFETCH(QString, family);
    QFETCH(int, newSize);
    QFETCH(QString, newFamily);
    QFETCH(QString, applied);
    QTextCharFormat text;
    text.setFontFamilies({family});
    text.setFontPointSize(12);
    MemoForm->WPRichText1->setCurrentCharFormat(text);
    QString shown;
    ModalDriver::onNextModal([&](QWidget *window) {
        auto *fonts = window->findChild<QFontDialog *>();
        QVERIFY(fonts);
        shown = fonts->currentFont().family();
        // Only the requested changes are made to the shown font before OK, so rows without a
        // family change hand the substitute's family back to the form.
        QFont changed = fonts->currentFont();
        if (newSize > 0)
            changed.setPointSize(newSize);
        if (!newFamily.isEmpty())
            changed.setFamily(newFamily);
        fonts->setCurrentFont(changed);
        ModalDriver::click(window, "OK");
    });
    MemoForm->ChangeFontDialog1Click();
    // QFontInfo gives the family the font system actually resolves for the requested name. Where
    // Times New Roman or Arial is served by a substitute, the dialog shows that substitute, yet
    // the typing format must keep the requested name unless another family was picked.
    QCOMPARE(shown, QFontInfo(QFont(family)).family());
    const QTextCharFormat chosen = MemoForm->WPRichText1->currentCharFormat();
    QCOMPARE(chosen.fontFamilies().toStringList().value(0), applied);
    QCOMPARE(chosen.fontPointSize(), newSize > 0 ? double(newSize) : 12.0);
}

void tst_InsertCommands::pictureSizeRule_data()
{
    // PictureSizeTwips at 96 dpi, where one pixel is 15 twips and 576 pixels are 8640 twips. When
    // a side exceeds 576 pixels the width becomes 8640 and the height follows the pixel aspect:
    // 3000x900 gives 8640 * 900 / 3000 = 2592, and 100x2000 gives 8640 * 20 = 172800. With both
    // sides at most 576 the result is (0, 0), and a zero height gives a square 8640x8640.
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSize>("twips");
    QTest::newRow("wide") << QSize(2000, 1000) << QSize(8640, 4320);
    QTest::newRow("tall") << QSize(100, 2000) << QSize(8640, 172800);
    QTest::newRow("small") << QSize(300, 200) << QSize(0, 0);
    QTest::newRow("limit itself") << QSize(576, 576) << QSize(0, 0);
    QTest::newRow("no height") << QSize(1000, 0) << QSize(8640, 8640);
    QTest::newRow("third") << QSize(3000, 900) << QSize(8640, 2592);
}

void tst_InsertCommands::pictureSizeRule()
{
    QFETCH(QSize, pixels);
    QFETCH(QSize, twips);
    QCOMPARE(TMemoForm::PictureSizeTwips(pixels, 96), twips);
}

// Counts the text fragments whose format is an image format, over all blocks; the picture test
// uses the count to tell how many pictures the document holds.
static int imagesIn(QTextDocument *document)
{
    int images = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            images += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    }
    return images;
}

void tst_InsertCommands::pictureFilesByExtension()
{
    // The file extensions are in mixed case, so accepting both files shows the picture type is
    // matched regardless of case.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpeg = m_environment->home() + "/PHOTO.Jpeg";
    const QString png = m_environment->home() + "/PHOTO.PNG";
    QVERIFY(picture.save(jpeg, "JPEG"));
    QVERIFY(picture.save(png, "PNG"));
    MemoForm->InsertPictureFile(jpeg);
    QCOMPARE(imagesIn(MemoForm->WPRichText1->document()), 1);
    MemoForm->InsertPictureFile(png);
    QCOMPARE(imagesIn(MemoForm->WPRichText1->document()), 2);
    // The cursor at End reports the format of the last character, the PNG just inserted; PNG is
    // lossless, so its pixel can be compared as exact red.
    QTextCursor last(MemoForm->WPRichText1->document());
    last.movePosition(QTextCursor::End);
    const QTextImageFormat inserted = last.charFormat().toImageFormat();
    const QImage shown = MemoForm->WPRichText1->document()
                                 ->resource(QTextDocument::ImageResource, QUrl(inserted.name()))
                                 .value<QImage>();
    QCOMPARE(shown.size(), QSize(40, 20));
    QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::red));
    // A file of a type no reader knows is refused.
    QVERIFY(QFile::copy(png, m_environment->home() + "/PHOTO.TIFF"));
    // The copy holds valid PNG data, so only its .TIFF name differs from the accepted file; the
    // throw must leave the picture count at 2.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             MemoForm->InsertPictureFile(m_environment->home() + "/PHOTO.TIFF"));
    QCOMPARE(imagesIn(MemoForm->WPRichText1->document()), 2);
    // A picture file that cannot be decoded is reported and nothing is inserted.
    TestEnvironment::writeFile(m_environment->home() + "/BROKEN.GIF", "not a gif");
    // The plain text is kept before the attempt so the check after the throw shows that nothing at
    // all was inserted.
    const QString before = MemoForm->WPRichText1->toPlainText();
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             MemoForm->InsertPictureFile(m_environment->home() + "/BROKEN.GIF"));
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), before);
}

void tst_InsertCommands::fileAtCursor_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    // Btn1 goes on with the insertion; btn3 cancels it and leaves the letter as typed.
    QTest::newRow("continue") << "Btn1"
                              << "Dear Sir, inserted text\nthe end";
    QTest::newRow("cancel") << "btn3"
                            << "Dear Sir, the end";
}

void tst_InsertCommands::fileAtCursor()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    const QString folder = m_environment->home() + "/letters";
    TestEnvironment::writeFile(folder + "/part.txt", "inserted text\n");
    EditGlob::EditorDir = folder;
    RichEdit *editor = MemoForm->WPRichText1;
    editor->insertText("Dear Sir, the end");
    QTextCursor cursor = editor->textCursor();
    // Position 10 is just after 'Dear Sir, ', so a continued insertion gives 'Dear Sir, inserted
    // text\nthe end'.
    cursor.setPosition(10);
    editor->setTextCursor(cursor);
    // Italic is set on the typing format, and the page layout is kept, to check afterwards that
    // the insertion changes neither.
    QTextCharFormat typing = editor->currentCharFormat();
    typing.setFontItalic(true);
    editor->setCurrentCharFormat(typing);
    const PageLayout layout = editor->pageLayout();
    QString question;
    ModalDriver::onNextModal([&](QWidget *window) {
        auto *files = window->findChild<QListWidget *>("flb1");
        auto *filter = window->findChild<QComboBox *>("FilterComboBox1");
        QVERIFY(files && filter);
        // The last filter entry is chosen, and the file list must then show part.txt, which is
        // found and selected.
        filter->setCurrentIndex(filter->count() - 1);
        const auto found = files->findItems("part.txt", Qt::MatchFixedString);
        QVERIFY(!found.isEmpty());
        files->setCurrentItem(found.first());
        // Registered inside the first callback because the confirmation opens during the OpenCMD
        // click, while the file window is still modal.
        ModalDriver::onNextModal([&](QWidget *ask) {
            question = ModalDriver::text(ask, "Label1");
            ModalDriver::click(ask, button);
        });
        window->findChild<QAbstractButton *>("OpenCMD")->click();
    });
    MemoForm->FileatCursorPosition1Click();
    QCOMPARE(
            question,
            QString(" The text from the file:  part.txt will be inserted at the cursor position."));
    QCOMPARE(editor->toPlainText(), expected);
    QVERIFY(editor->currentCharFormat().fontItalic());
    QCOMPARE(editor->pageLayout(), layout);
}

namespace {

// Returns the format of the first character of 'text': the cursor goes one past the start of its
// first occurrence, and charFormat reports the character before. If the text is absent, indexOf
// gives -1 and the cursor goes to position 0.
QTextCharFormat formatOf(const RichEdit &editor, const QString &text)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(editor.toPlainText().indexOf(text) + 1);
    return cursor.charFormat();
}

} // namespace

// A plain-text file or a letterhead (in Arial 11) inserted into a letter, or into an empty
// one, leaves what is typed next, and plain text itself, in the letter's typing font.
void tst_InsertCommands::insertedTextKeepsTheTypingFont_data()
{
    // A .LHD file goes through InsertLetterheadFile and any other through InsertFileAtCursor;
    // insertedInTypingFont tells whether the inserted words should take the typing font or keep
    // their own.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("emptyLetter");
    QTest::addColumn<QString>("insertedText");
    QTest::addColumn<bool>("insertedInTypingFont");
    QTest::newRow("text into a letter") << "part.txt" << false << "inserted" << true;
    QTest::newRow("text into an empty letter") << "part.txt" << true << "inserted" << true;
    QTest::newRow("letterhead into an empty letter") << "Head.LHD" << true << "Head Ltd" << false;
    QTest::newRow("letterhead into a letter") << "Head.LHD" << false << "Head Ltd" << false;
}

void tst_InsertCommands::insertedTextKeepsTheTypingFont()
{
    QFETCH(QString, file);
    QFETCH(bool, emptyLetter);
    QFETCH(QString, insertedText);
    QFETCH(bool, insertedInTypingFont);
    const QString path = m_environment->home() + u'/' + file;
    TestEnvironment::writeFile(m_environment->home() + "/part.txt", "inserted text\n");
    // The letterhead is RTF in Arial with fs22, which RTF counts in half-points, so 11 points;
    // this is the size expected when the inserted text keeps its own font.
    TestEnvironment::writeFile(m_environment->home() + "/Head.LHD",
                               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 Head Ltd\\par}");
    RichEdit *editor = MemoForm->WPRichText1;
    if (!emptyLetter)
        editor->insertText("Dear Sir");
    QTextCharFormat typing = editor->currentCharFormat();
    // DejaVu Serif 14 is set after any 'Dear Sir', so it is the typing format at the moment of
    // insertion.
    typing.setFontFamilies({"DejaVu Serif"});
    typing.setFontPointSize(14);
    editor->setCurrentCharFormat(typing);
    if (file.endsWith(".LHD"))
        MemoForm->InsertLetterheadFile(path);
    else
        MemoForm->InsertFileAtCursor(path);
    // In an empty letter the cursor is moved to the end first, so 'Typed' comes after the inserted
    // content.
    if (emptyLetter)
        editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "Typed");

    const QTextCharFormat typed = formatOf(*editor, "Typed");
    QCOMPARE(typed.fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    QCOMPARE(typed.fontPointSize(), 14.0);
    const QTextCharFormat inserted = formatOf(*editor, insertedText);
    const QString insertedFamily = inserted.fontFamilies().toStringList().value(0);
    QCOMPARE(insertedFamily, insertedInTypingFont ? "DejaVu Serif" : "Arial");
    QCOMPARE(inserted.fontPointSize(), insertedInTypingFont ? 14.0 : 11.0);
}

void tst_InsertCommands::gotoPlacesCursorAtPageStart()
{
    RichEdit *editor = MemoForm->WPRichText1;
    // Each form feed starts a new page, so three pages are expected; QTRY waits for the layout to
    // report them.
    editor->insertText("one\ftwo\fthree");
    QTRY_COMPARE(editor->pageCount(), 3);
    ModalDriver::onNextModal([](QWidget *window) {
        ModalDriver::type(window, "Edit1", "2");
        ModalDriver::click(window, "GotoCMD");
    });
    MemoForm->Goto1Click();
    // pageStartPosition takes a zero-based index and cursorPage is one-based, so page 2 is index
    // 1; its start lies after page one, hence above 0.
    QCOMPARE(editor->textCursor().position(), editor->pageStartPosition(1));
    QVERIFY(editor->textCursor().position() > 0);
    QCOMPARE(editor->cursorPage(), 2);
}

// QTEST_MAIN supplies main for this class; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(tst_InsertCommands)
#include "tst_InsertCommands.moc"
