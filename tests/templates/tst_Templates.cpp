/*
 * Tests the save-as-template command and the Select Template window against real files in a
 * per-test HOME. Each test lays out template files and an index whose lines join a description and
 * a file name with ]|[. It then triggers a menu action or builds a TSelectTemplateForm directly.
 * Queued Steps answer each modal window and record what it showed. The transcript, files and index
 * left behind are then compared; init opens the editor and cleanup closes it around every test.
 */
#include "DocumentCommands.h"
#include "DocumentIO.h"
#include "EditGlob.h"
#include "EditorSession.h"
#include "HistList.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "SelTmplt.h"
#include "TestEnvironment.h"
#include "ui_SelTmplt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>

using namespace EditGlob;

namespace {

// One answer to a modal window; it records what the window showed in the transcript.
using Step = std::function<void(QWidget *modal, QStringList &transcript)>;

// The step expects a QInputDialog. It records "title / label [current text]", replaces the text
// and accepts. Any other modal gives "no input box" and is left open.
Step typeInto(const QString &text)
{
    return [text](QWidget *modal, QStringList &transcript) {
        auto *box = qobject_cast<QInputDialog *>(modal);
        if (!box) {
            transcript << "no input box";
            return;
        }
        transcript << box->windowTitle() + " / " + box->labelText() + " [" + box->textValue() + "]";
        // insert() stands in for typing, which QTest offers for ASCII only.
        auto *edit = qobject_cast<QLineEdit *>(ModalDriver::child(box, "Edit"));
        // A failure here returns from the lambda only, but still marks the test failed.
        QVERIFY(edit);
        edit->selectAll();
        edit->insert(text);
        box->accept();
    };
}

// Rejecting the box is how the code under test sees a cancelled prompt; the transcript gets "title
// cancelled".
Step cancelInput()
{
    return [](QWidget *modal, QStringList &transcript) {
        auto *box = qobject_cast<QInputDialog *>(modal);
        transcript << (box ? box->windowTitle() + " cancelled" : QString("no input box"));
        if (box)
            box->reject();
    };
}

// Records the message box text after "message: " and accepts it.
Step acknowledge()
{
    return [](QWidget *modal, QStringList &transcript) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        transcript << (box ? "message: " + box->text() : QString("no message"));
        if (box)
            box->accept();
    };
}

// Answers the program's question window with button 1 to 3.
Step answerQuestion(int button)
{
    // Button 1 maps to Btn1, 2 to Btn2 and 3 to btn3, matched case and all. Any other number gives
    // an empty name, and click only warns.
    return [button](QWidget *modal, QStringList &transcript) {
        transcript << "question: " + ModalDriver::text(modal, "Label1");
        ModalDriver::click(modal, QStringList{"Btn1", "Btn2", "btn3"}.value(button - 1));
    };
}

Step cancelFileDialog()
{
    return [](QWidget *modal, QStringList &transcript) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        transcript << (dialog ? QString("file dialog") : QString("no file dialog"));
        if (dialog)
            static_cast<QDialog *>(dialog)->reject();
    };
}

// Runs the steps on the modal windows that come up one after another.
void drive(QList<Step> steps, QStringList &transcript)
{
    // An empty list arms nothing, so no modal is waited for.
    if (steps.isEmpty())
        return;
    // Each step arms the next only after it has run, so steps meet windows in the order they
    // appear. For example, {typeInto, acknowledge} answers the input box, then the message that
    // follows it. The transcript is captured by reference and must outlive every step.
    const Step first = steps.takeFirst();
    ModalDriver::onNextModal([first, steps, &transcript](QWidget *modal) {
        first(modal, transcript);
        drive(steps, transcript);
    });
}

// Builds a minimal RTF document: the text in Arial at 12 pt, then a bold word, so tests can check
// both content and kept formatting. Only Latin-1 text survives toLatin1.
QByteArray rtfWith(const QString &text)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + text.toLatin1()
           + " {\\b bold}\\par}";
}

QString templatePath(const QString &name)
{
    return TemplateDir + '/' + name;
}

void writeTemplate(const QString &name, const QString &text = "Template text")
{
    TestEnvironment::writeFile(templatePath(name), rtfWith(text));
}

void writeIndex(const QByteArray &bytes)
{
    TestEnvironment::writeFile(TemplateIndexFile, bytes);
}

// Parses the index with THistList, so the result shows how that class reads the file rather than
// its raw bytes.
QStringList indexLines()
{
    THistList index;
    index.IndexFileName = TemplateIndexFile;
    index.Load();
    return index;
}

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Lists hidden files and both cases of the extension, sorted so comparisons do not depend on
// directory order.
QStringList templateFiles()
{
    QStringList names = QDir(TemplateDir).entryList({"*.TPT", "*.tpt"}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class tst_Templates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveAsTemplateNames_data();
    void saveAsTemplateNames();
    void saveAsTemplateStops_data();
    void saveAsTemplateStops();
    void duplicateDescriptionIsAskedAgain();
    void everyNameTakenStopsWithMessage();
    void failedTemplateWriteAddsNoIndexLine();
    void separatorInDescriptionKeepsItWhole();
    void listShowsNewestFirstThenUnindexedFiles();
    void oddIndexLinesThroughTheList();
    void actionsNeedASelection();
    void deleteMovesToTrashAndSelects_data();
    void deleteMovesToTrashAndSelects();
    void editDescriptionRewritesLine();
    void showFileNamesHidesFileList();
    void openFromTemplate_data();
    void openFromTemplate();
    void openFromTemplateWithModifiedLetter_data();
    void openFromTemplateWithModifiedLetter();
    void vanishedTemplateIsReported();

private:
    void saveAsTemplate(const QList<Step> &steps);

    // Created in init and reset in cleanup after the editor closes, so each test gets a new HOME.
    std::unique_ptr<TestEnvironment> m_environment;
    QStringList m_transcript;
};

void tst_Templates::initTestCase()
{
    // Each test lays out its own template folder.
    TestEnvironment::removeHostFiles();
}

void tst_Templates::init()
{
    // The new HOME must be in place before the editor starts; the check after the start expects
    // the template folder to exist then.
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
    QVERIFY(QFileInfo(TemplateDir).isDir());
    m_transcript.clear();
}

void tst_Templates::cleanup()
{
    // The editor closes while HOME is still valid. Any window still visible afterwards fails the
    // test.
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

// The steps are armed first because trigger runs the modal windows before it returns. Afterwards
// no modal may remain, or some step did not answer.
void tst_Templates::saveAsTemplate(const QList<Step> &steps)
{
    drive(steps, m_transcript);
    MemoForm->action("SaveasTemplate1")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_Templates::saveAsTemplateNames_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    // Spaces and punctuation are dropped and the first six letters or digits kept: "My letter #1,
    // 2004" gives Mylett, plus .TPT.
    QTest::newRow("letters and digits, first 6")
            << "My letter #1, 2004" << QStringList() << "Mylett.TPT";
    // A taken name gets a number appended, starting at 2.
    QTest::newRow("taken: 2") << "My letter #1, 2004" << QStringList{"Mylett.TPT"} << "Mylett2.TPT";
    QTest::newRow("taken: 3") << "My letter #1, 2004" << QStringList{"Mylett.TPT", "Mylett2.TPT"}
                              << "Mylett3.TPT";
    // Taken names match ignoring case, so mylett.tpt blocks Mylett.TPT.
    QTest::newRow("taken in other case")
            << "My letter" << QStringList{"mylett.tpt"} << "Mylett2.TPT";
    QTest::newRow("short") << "Hi!" << QStringList() << "Hi.TPT";
    // With no letter or digit left, TPL is used.
    QTest::newRow("only punctuation") << "****" << QStringList() << "TPL.TPT";
    QTest::newRow("only punctuation, taken") << "***" << QStringList{"TPL.TPT"} << "TPL2.TPT";
    // Only ASCII letters count. In "Grüße an Zoë", ü and ß drop out, leaving G, r, e, a, n, Z as
    // the first six.
    QTest::newRow("non-ASCII letters dropped")
            << QString::fromUtf8("Grüße an Zoë") << QStringList() << "GreanZ.TPT";
}

void tst_Templates::saveAsTemplateNames()
{
    QFETCH(QString, description);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    for (const QString &name : existing)
        writeTemplate(name);
    // An older line checks that the new line goes first and the old one is kept.
    writeIndex("Older]|[OLD.TPT\r\n");
    // Typing makes the letter modified, so the test can check that saving a template leaves it so.
    QTest::keyClicks(MemoForm->WPRichText1, "Dear friend");
    QVERIFY(MemoForm->WPRichText1->isModified());

    saveAsTemplate({typeInto(description), acknowledge()});

    // The title ends in a space, hence two spaces before the slash; the [] shows the box starts
    // empty.
    QCOMPARE(m_transcript,
             (QStringList{"Enter a Description  / Enter a Description for this Template []",
                          "message: " + description + " saved"}));
    const QString path = templatePath(expected);
    QVERIFY2(TestEnvironment::readFile(path).startsWith("{\\rtf1"), qPrintable(path));
    QCOMPARE(indexLines(), (QStringList{description + "]|[" + expected, "Older]|[OLD.TPT"}));
    // The raw bytes also pin CRLF line endings and the UTF-8 encoding.
    QCOMPARE(TestEnvironment::readFile(TemplateIndexFile),
             (description + "]|[" + expected + "\r\nOlder]|[OLD.TPT\r\n").toUtf8());
    // The template's path is the current name; the letter itself is still unsaved.
    RichEdit *editor = MemoForm->WPRichText1;
    QCOMPARE(editor->lastFileName(), path);
    QVERIFY(editor->isModified());
    QVERIFY(MemoForm->IsModified);
    // Saving a template leaves the letter's save format at Auto.
    QCOMPARE(editor->textSaveFormat(), DocumentIO::Format::Auto);
    QCOMPARE(MemoForm->windowTitle(), CaptionPrefix + "Un-named File");
}

void tst_Templates::saveAsTemplateStops_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("expected");
    const QString prompt = "Enter a Description  / Enter a Description for this Template []";
    // The duplicate prompt presets the rejected text. "Thanks" matches the index's THANKS ignoring
    // case.
    const QString duplicate = "Duplicate Description  / To save confusion, you should alter this "
                              "description. [Thanks]";
    const QString mustEnter = "message: You must enter some kind of description";
    // Every row ends with "You must enter some kind of description": an empty answer, a cancel, or
    // a duplicate followed by an empty answer.
    QTest::newRow("empty description")
            << QList<Step>{typeInto(""), acknowledge()} << QStringList{prompt, mustEnter};
    QTest::newRow("cancelled") << QList<Step>{cancelInput(), acknowledge()}
                               << QStringList{"Enter a Description  cancelled", mustEnter};
    QTest::newRow("duplicate emptied")
            << QList<Step>{typeInto("Thanks"), typeInto(""), acknowledge()}
            << QStringList{prompt, duplicate, mustEnter};
}

void tst_Templates::saveAsTemplateStops()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, expected);
    writeTemplate("THANKS.TPT");
    const QByteArray index = "THANKS]|[THANKS.TPT\r\n";
    // A stopped save must leave this file and the exact index bytes untouched.
    writeIndex(index);

    saveAsTemplate(steps);

    QCOMPARE(m_transcript, expected);
    QCOMPARE(templateFiles(), QStringList{"THANKS.TPT"});
    QCOMPARE(TestEnvironment::readFile(TemplateIndexFile), index);
    // The letter takes no template path as its name.
    QVERIFY(MemoForm->WPRichText1->lastFileName().isEmpty());
}

void tst_Templates::duplicateDescriptionIsAskedAgain()
{
    writeTemplate("MYLETT.TPT");
    // The index line differs only in case, so "My Letter" is a duplicate. Giving the same text
    // again is accepted the second time.
    writeIndex("my LETTER]|[MYLETT.TPT\r\n");

    saveAsTemplate({typeInto("My Letter"), typeInto("My Letter"), acknowledge()});

    QCOMPARE(m_transcript.value(1),
             "Duplicate Description  / To save confusion, you should alter this description. "
             "[My Letter]");
    QCOMPARE(m_transcript.value(2), "message: My Letter saved");
    // MYLETT.TPT is taken ignoring case, so the file becomes MyLett2.TPT, with the description's
    // case kept.
    QCOMPARE(indexLines(), (QStringList{"My Letter]|[MyLett2.TPT", "my LETTER]|[MYLETT.TPT"}));
    QVERIFY(QFileInfo::exists(templatePath("MyLett2.TPT")));
}

void tst_Templates::everyNameTakenStopsWithMessage()
{
    writeTemplate("Memo.TPT");
    // Memo.TPT plus Memo0 to Memo255 make 257 files. The save is expected to find no free name
    // among them and stop with a message.
    for (int number = 0; number < 256; ++number)
        writeTemplate(QString("Memo%1.TPT").arg(number));
    const QStringList before = templateFiles();

    saveAsTemplate({typeInto("Memo"), acknowledge()});

    QCOMPARE(m_transcript.size(), 2);
    QVERIFY2(m_transcript.at(1).contains("Every template file name for this description is taken"),
             qPrintable(m_transcript.at(1)));
    QCOMPARE(templateFiles(), before);
    // No line is added, and the test wrote no index, so the list stays empty.
    QVERIFY(indexLines().isEmpty());
}

void tst_Templates::failedTemplateWriteAddsNoIndexLine()
{
    // The name is free, but the file cannot be written: its link points nowhere.
    QVERIFY(QFile::link(m_environment->home() + "/missing/folder/Memo.TPT",
                        templatePath("Memo.TPT")));
    writeIndex("Older]|[OLD.TPT\r\n");

    saveAsTemplate({typeInto("Memo"), acknowledge()});

    QCOMPARE(m_transcript.size(), 2);
    QVERIFY2(m_transcript.at(1).startsWith("message: ") && !m_transcript.at(1).endsWith(" saved"),
             qPrintable(m_transcript.at(1)));
    // The failed write must not have created the link's target folder or file.
    QVERIFY(!QFileInfo::exists(m_environment->home() + "/missing/folder/Memo.TPT"));
    QCOMPARE(indexLines(), QStringList{"Older]|[OLD.TPT"});
    // The save format and name stay as they were before the failed save.
    QCOMPARE(MemoForm->WPRichText1->textSaveFormat(), DocumentIO::Format::Auto);
    QVERIFY(MemoForm->WPRichText1->lastFileName().isEmpty());
}

void tst_Templates::separatorInDescriptionKeepsItWhole()
{
    saveAsTemplate({typeInto("Offer ]|[ 2026"), acknowledge()});

    // The typed separator is stored as ] | [ so it cannot split the line. The file is Offer2
    // because the first six letters and digits are O, f, f, e, r and the 2 of 2026, not a
    // taken-name number.
    QCOMPARE(indexLines(), QStringList{"Offer ] | [ 2026]|[Offer2.TPT"});
    // Building the form reads the index, so its lists can be checked without exec().
    TSelectTemplateForm form;
    QCOMPARE(items(form.ui->lbDescription), QStringList{"Offer ] | [ 2026"});
    QCOMPARE(items(form.ui->lbFileName), QStringList{"Offer2.TPT"});
}

void tst_Templates::listShowsNewestFirstThenUnindexedFiles()
{
    // SECOND.TPT is taken, so the new "Second" template gets Second2.TPT. HAND.TPT and Another.tpt
    // have no index line.
    for (const char *name : {"FIRST.TPT", "SECOND.TPT", "HAND.TPT", "Another.tpt"})
        writeTemplate(name);
    // GONE.TPT has no file, so its line is dropped from the list.
    writeIndex("First]|[FIRST.TPT\r\nGone]|[GONE.TPT\r\n");
    saveAsTemplate({typeInto("Second"), acknowledge()});
    QCOMPARE(indexLines().value(0), "Second]|[Second2.TPT");

    TSelectTemplateForm form;
    QCOMPARE(form.windowTitle(), "Select Template");
    // Indexed lines come first, newest first since a save prepends. Unindexed files follow in this
    // order, each with its file name as description.
    const QStringList descriptions{"Second", "First", "Another.tpt", "HAND.TPT", "SECOND.TPT"};
    const QStringList files{"Second2.TPT", "FIRST.TPT", "Another.tpt", "HAND.TPT", "SECOND.TPT"};
    QCOMPARE(items(form.ui->lbDescription), descriptions);
    QCOMPARE(items(form.ui->lbFileName), files);
    // Each description item carries its own row as UserRole data.
    for (int row = 0; row < descriptions.size(); ++row)
        QCOMPARE(form.ui->lbDescription->item(row)->data(Qt::UserRole).value<qsizetype>(), row);
    // The index now holds the purged and completed list.
    QStringList lines;
    for (int row = 0; row < descriptions.size(); ++row)
        lines << descriptions.at(row) + "]|[" + files.at(row);
    QCOMPARE(indexLines(), lines);
    QCOMPARE(TestEnvironment::readFile(TemplateIndexFile), (lines.join("\r\n") + "\r\n").toUtf8());
}

void tst_Templates::oddIndexLinesThroughTheList()
{
    writeTemplate("CASE.TPT");
    writeTemplate("EMPTY.TPT");
    writeTemplate("OLD.TPT");
    // No separator, an empty description, a name in another case, CR-only endings, a
    // Windows-1252 line, a file outside the template folder and a blank line.
    writeIndex("no separator here\r]|[EMPTY.TPT\rCase differs]|[case.tpt\r"
               "Caf\xe9 cr\xe8me]|[OLD.TPT\r../outside]|[../MRUFILES.MRU\r\r");
    // Gives the ../ line a real file to name outside the template folder; the form still drops
    // that line.
    TestEnvironment::writeFile(DataDir + "MRUFILES.MRU", "keep me\r\n");

    TSelectTemplateForm form;

    // Kept lines are those whose file exists in the template folder. The no-separator, ../ and
    // blank lines go. The empty description stays empty, and the Windows-1252 bytes read as é and
    // è.
    QCOMPARE(items(form.ui->lbDescription),
             (QStringList{"", "Case differs", QString::fromUtf8("Café crème")}));
    QCOMPARE(items(form.ui->lbFileName), (QStringList{"EMPTY.TPT", "case.tpt", "OLD.TPT"}));
    // The rewritten index is UTF-8 with CRLF endings, so é becomes two bytes.
    QCOMPARE(TestEnvironment::readFile(TemplateIndexFile),
             QByteArray("]|[EMPTY.TPT\r\nCase differs]|[case.tpt\r\nCaf\xc3\xa9 "
                        "cr\xc3\xa8me]|[OLD.TPT\r\n"));

    // The line in another case reaches its file.
    form.ui->lbDescription->setCurrentRow(1);
    // EditTemplateCMD accepts the form with the path of the file on disk, CASE.TPT, not the case
    // the index wrote.
    ModalDriver::click(&form, "EditTemplateCMD");
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.SelectedTemplate, templatePath("CASE.TPT"));
}

void tst_Templates::actionsNeedASelection()
{
    writeTemplate("A.TPT");
    TSelectTemplateForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A new acknowledge step is armed before each click, because each button reports the missing
    // selection in its own message box.
    for (const char *button : {"EditDescriptionCMD", "DeleteCMD", "UseCMD", "EditTemplateCMD"}) {
        drive({acknowledge()}, m_transcript);
        ModalDriver::click(&form, button);
        // The form must stay open after each refusal.
        QVERIFY(form.isVisible());
    }
    QCOMPARE(m_transcript, QStringList(4, "message: Select a description first"));
    // DeleteCMD without a selection deleted nothing.
    QVERIFY(QFileInfo::exists(templatePath("A.TPT")));
    ModalDriver::click(&form, "CloseCMD");
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(form.SelectedTemplate.isEmpty());
}

void tst_Templates::deleteMovesToTrashAndSelects_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("selected");
    // "middle" deletes Two, and row 1 then holds Three. "last" deletes Three and selects the new
    // last row. Answer 3 cancels and keeps everything, and the selection stays at row 1.
    QTest::newRow("middle") << 1 << 1 << QStringList{"One", "Three"} << 1;
    QTest::newRow("last") << 2 << 1 << QStringList{"One", "Two"} << 1;
    QTest::newRow("cancelled") << 1 << 3 << QStringList{"One", "Two", "Three"} << 1;
}

void tst_Templates::deleteMovesToTrashAndSelects()
{
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    QFETCH(int, selected);
    const QStringList files{"ONE.TPT", "TWO.TPT", "THREE.TPT"};
    for (const QString &name : files)
        writeTemplate(name, name);
    writeIndex("One]|[ONE.TPT\r\nTwo]|[TWO.TPT\r\nThree]|[THREE.TPT\r\n");
    TSelectTemplateForm form;
    form.show();
    form.ui->lbDescription->setCurrentRow(row);
    // Selecting a description selects the same row in the file-name list.
    QCOMPARE(form.ui->lbFileName->currentRow(), row);

    drive({answerQuestion(answer)}, m_transcript);
    ModalDriver::click(&form, "DeleteCMD");

    const QStringList descriptions{"One", "Two", "Three"};
    QCOMPARE(m_transcript,
             QStringList{"question: Delete " + descriptions.at(row)
                         + "?\r\nThe template file goes to the Trash."});
    QCOMPARE(items(form.ui->lbDescription), remaining);
    QCOMPARE(form.ui->lbDescription->currentRow(), selected);
    QCOMPARE(form.ui->lbFileName->currentRow(), selected);
    QCOMPARE(indexLines().size(), remaining.size());
    // With XDG_DATA_HOME unset, the generic data location lies under the test HOME, so this trash
    // belongs to the test.
    const QString trashed = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + "/Trash/files/" + files.at(row);
    QCOMPARE(QFileInfo::exists(templatePath(files.at(row))), answer == 3);
    QCOMPARE(QFileInfo::exists(trashed), answer != 3);
    // The trashed file keeps its content, the RTF written with the file name as text.
    if (answer != 3)
        QCOMPARE(TestEnvironment::readFile(trashed), rtfWith(files.at(row)));
}

void tst_Templates::editDescriptionRewritesLine()
{
    writeTemplate("ONE.TPT");
    writeTemplate("TWO.TPT");
    writeIndex("One]|[ONE.TPT\r\nTwo]|[TWO.TPT\r\n");
    TSelectTemplateForm form;
    form.show();
    // Selecting in the file-name list also moves the description list, which the edit then uses;
    // the prompt shows [Two].
    form.ui->lbFileName->setCurrentRow(1);

    // The first edit types a separator, which is stored as ] | [. The second edit is cancelled and
    // must change nothing.
    drive({typeInto("Second ]|[ one")}, m_transcript);
    ModalDriver::click(&form, "EditDescriptionCMD");
    drive({cancelInput()}, m_transcript);
    ModalDriver::click(&form, "EditDescriptionCMD");

    QCOMPARE(m_transcript,
             (QStringList{"Edit Letterhead description / Edit Letterhead description [Two]",
                          "Edit Letterhead description cancelled"}));
    QCOMPARE(items(form.ui->lbDescription), (QStringList{"One", "Second ] | [ one"}));
    QCOMPARE(form.ui->lbDescription->currentRow(), 1);
    QCOMPARE(indexLines(), (QStringList{"One]|[ONE.TPT", "Second ] | [ one]|[TWO.TPT"}));
}

void tst_Templates::showFileNamesHidesFileList()
{
    writeTemplate("ONE.TPT");
    TSelectTemplateForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Checks the form's designed client size and description width before the toggle.
    QCOMPARE(form.ui->ClientArea->size(), QSize(538, 308));
    QVERIFY(form.ui->CheckBox1->isChecked());
    QTRY_COMPARE(form.ui->lbDescription->width(), 159);
    const int width = form.ui->lbDescription->width();
    // Unchecking hides the file-name list while the description list keeps its width; the short
    // wait lets a pending layout run before comparing.
    QTest::mouseClick(form.ui->CheckBox1, Qt::LeftButton);
    QVERIFY(!form.ui->CheckBox1->isChecked());
    QTRY_VERIFY(!form.ui->lbFileName->isVisible());
    QTest::qWait(50);
    QCOMPARE(form.ui->lbDescription->width(), width);
    QTest::mouseClick(form.ui->CheckBox1, Qt::LeftButton);
    QTRY_VERIFY(form.ui->lbFileName->isVisible());
    // Checking again shows the list with a real width rather than a collapsed one.
    QTRY_VERIFY(form.ui->lbFileName->width() > 50);
}

void tst_Templates::openFromTemplate_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("unnamed");
    // Use and double-click load the template as a new unnamed letter. Edit opens the template file
    // under its own path. Close loads nothing.
    QTest::newRow("use") << "OpenFromTemplate1"
                         << "UseCMD" << true;
    QTest::newRow("edit") << "OpenFromTemplate1"
                          << "EditTemplateCMD" << false;
    QTest::newRow("template list, use") << "TemplateList1"
                                        << "UseCMD" << true;
    QTest::newRow("double click") << "OpenFromTemplate1"
                                  << "double click" << true;
    QTest::newRow("closed") << "OpenFromTemplate1"
                            << "CloseCMD" << false;
}

void tst_Templates::openFromTemplate()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, button);
    QFETCH(bool, unnamed);
    writeTemplate("THANKS.TPT", "Thank you very much");
    writeTemplate("OTHER.TPT", "Other");
    writeIndex("Other]|[OTHER.TPT\r\nThanks]|[THANKS.TPT\r\n");
    RichEdit *editor = MemoForm->WPRichText1;

    // Runs during the trigger call below, while the form waits in its exec().
    ModalDriver::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TSelectTemplateForm *>(modal);
        QVERIFY(form);
        form->ui->lbDescription->setCurrentRow(1);
        if (button == "double click") {
            QListWidget *list = form->ui->lbDescription;
            // A single click selects the row first; the double-click on the same point then opens
            // it.
            const QRect rect = list->visualItemRect(list->item(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            ModalDriver::click(form, button);
        }
        // Any form the button left open is rejected, so the menu action can return.
        if (form->isVisible())
            form->reject();
    });
    MemoForm->action(menuItem)->trigger();

    // Closing without a choice leaves the letter empty and unmodified.
    if (button == "CloseCMD") {
        QVERIFY(editor->toPlainText().isEmpty());
        QVERIFY(!MemoForm->IsModified);
        return;
    }
    QVERIFY2(editor->toPlainText().startsWith("Thank you very much bold"),
             qPrintable(editor->toPlainText()));
    // Sets the position just inside "bold", because charFormat reports the format of the character
    // before the cursor.
    QTextCursor cursor(editor->document());
    cursor.setPosition(editor->toPlainText().indexOf("bold") + 1);
    QVERIFY(cursor.charFormat().font().bold());
    QCOMPARE(editor->textLoadFormat(), DocumentIO::Format::Auto);
    QVERIFY(editor->isModified());
    QVERIFY(MemoForm->IsModified);
    const QString path = templatePath("THANKS.TPT");
    // Use clears the name; Edit keeps the template path, and the caption shows it through
    // ShortenPath with 40.
    QCOMPARE(editor->lastFileName(), unnamed ? QString() : path);
    QCOMPARE(MemoForm->windowTitle(),
             CaptionPrefix + (unnamed ? QString("Un-named File") : ShortenPath(path, 40)));
    // Either way the template path goes to the top of the recent list.
    QCOMPARE(MemoForm->Commands->Recent.RecentList.value(0), path);
}

void tst_Templates::openFromTemplateWithModifiedLetter_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    // Answer 2 discards the draft and loads the template. Answer 3 cancels. Answer 1 asks for a
    // file name, and cancelling that dialog keeps the draft.
    QTest::newRow("no") << 2 << true;
    QTest::newRow("cancel") << 3 << false;
    QTest::newRow("yes, save dialog cancelled") << 1 << false;
}

void tst_Templates::openFromTemplateWithModifiedLetter()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    writeTemplate("THANKS.TPT", "Thank you");
    writeIndex("Thanks]|[THANKS.TPT\r\n");
    RichEdit *editor = MemoForm->WPRichText1;
    const QString letter = m_environment->home() + "/letters/draft.rtf";
    TestEnvironment::writeFile(letter, rtfWith("Draft"));
    // Loading gives the letter a name, so the question can show its path.
    editor->loadFromFile(letter);
    QTest::keyClicks(editor, "changed ");
    QVERIFY(editor->isModified());

    // The first step uses the only template; the question about the modified letter comes after
    // that choice.
    QList<Step> steps{[](QWidget *modal, QStringList &transcript) {
                          auto *form = qobject_cast<TSelectTemplateForm *>(modal);
                          transcript << (form ? QString("template list") : QString("no list"));
                          if (!form)
                              return;
                          form->ui->lbDescription->setCurrentRow(0);
                          ModalDriver::click(form, "UseCMD");
                      },
                      answerQuestion(answer)};
    // Only answer 1 leads to a save dialog, so its step is added only then.
    if (answer == 1)
        steps << cancelFileDialog();
    drive(steps, m_transcript);
    MemoForm->action("OpenFromTemplate1")->trigger();

    // The question text itself starts with a space, hence the two spaces after "question:".
    QCOMPARE(m_transcript.value(1), "question:  Do you want to save " + letter + " first?");
    if (answer == 1)
        QCOMPARE(m_transcript.value(2), "file dialog");
    QCOMPARE(editor->toPlainText().startsWith("Thank you"), replaced);
    QCOMPARE(editor->lastFileName(), replaced ? QString() : letter);
    // The letter stays modified in every case: a loaded template counts as a change, and a kept
    // draft still has its typing.
    QVERIFY(editor->isModified());
}

void tst_Templates::vanishedTemplateIsReported()
{
    writeTemplate("THANKS.TPT");
    TSelectTemplateForm form;
    form.show();
    form.ui->lbDescription->setCurrentRow(0);
    // The file vanishes after the form listed it, so Use must report it and leave the form open.
    QFile::remove(templatePath("THANKS.TPT"));
    drive({acknowledge()}, m_transcript);
    ModalDriver::click(&form, "UseCMD");
    QCOMPARE(m_transcript, QStringList{"message: Can't find " + templatePath("THANKS.TPT")});
    QVERIFY(form.isVisible());
    QVERIFY(form.SelectedTemplate.isEmpty());
    form.close();
}

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a test
// function.
QTEST_MAIN(tst_Templates)
#include "tst_Templates.moc"
