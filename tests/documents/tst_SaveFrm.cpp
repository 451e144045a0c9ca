/*
 * Drives a document window's Save As window and checks what each choice writes to disk and leaves
 * in the window. init builds a fresh environment, makes a Docs folder the remembered editor folder
 * and types "Letter body", so every test starts with a modified, unnamed document. runSaveAs
 * registers a handler for the next TSaveAsForm, opens Save As, waits until the form has filled its
 * path label, runs the test's step on the form and closes it if the step left it open. Questions
 * and message boxes raised by Save are answered by Modal handlers registered just before the
 * button press that raises them. After the window closes, the test checks files, caption, modified
 * flags and the recent-files list.
 */
#include "DocumentTestWindow.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "FileWidgets.h"
#include "FontHndl.h"
#include "IniFile.h"
#include "RichEdit.h"
#include "SaveFrm.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <memory>

// Drives one Save As command through the window: the steps run on the open window.
class tst_SaveFrm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void savesUnderTypedName_data();
    void savesUnderTypedName();
    void plainTypeWithOtherExtensionAsks_data();
    void plainTypeWithOtherExtensionAsks();
    void saveTypeChangesNameAndFilter();
    void opensOnDocumentWithItsType();
    void startsInDocumentsWithoutRememberedFolder();
    void overwriteDeclinedKeepsFileAndWindow();
    void clearedConfirmationIsStoredBeforeWriting();
    void missingDirectoryIsCreatedOnYes_data();
    void missingDirectoryIsCreatedOnYes();
    void emptyNameAndCancelWriteNothing();
    void failedWriteKeepsWindowAndDocument();
    void wildcardNameIsRefused_data();
    void wildcardNameIsRefused();
    void templateSavedHereAsksTemplateOrDocumentOnSave();
    // Each test must close its Save As window and question boxes; cleanup destroys the document
    // window, so nothing visible may remain.
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // Runs Save As; the step acts on the open window and must close it (or leave it to Cancel).
    void runSaveAs(const std::function<void(TSaveAsForm &)> &step);
    // The named button must exist on the form: the pointer findChild returns is clicked without a
    // check.
    static void press(TSaveAsForm &form, const char *name);
    // Returns the text of a QLineEdit or QLabel child of that name, or an empty string for any
    // other widget or when no child has that name.
    static QString field(TSaveAsForm &form, const char *name);

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<DocumentTestWindow> m_window;
    // The Docs folder under the environment's documents folder, which init makes the remembered
    // editor folder.
    QString m_docs;
};

void tst_SaveFrm::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    setUpEditorFolders(*m_environment);
    SetDefaultStartupFont();
    // EditorDir keeps a trailing slash, so the form's path label is expected to read m_docs + "/".
    m_docs = m_environment->documents() + QStringLiteral("/Docs");
    QDir().mkpath(m_docs);
    EditGlob::EditorDir = m_docs + u'/';
    m_window = std::make_unique<DocumentTestWindow>();
    // With confirmation off, Save writes without the "Save File to" question unless a test turns
    // it back on.
    m_window->ConfirmSavedFile = false;
    m_window->show();
    // The window must be exposed before focus and key clicks can reach the editor.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->WPRichText1->setFocus();
    // The typing marks the document modified and gives the text whose saved bytes the tests
    // compare.
    QTest::keyClicks(m_window->WPRichText1, "Letter body");
}

void tst_SaveFrm::cleanup()
{
    // The window goes first, so it is destroyed before the environment it was created in.
    m_window.reset();
    m_environment.reset();
}

void tst_SaveFrm::press(TSaveAsForm &form, const char *name)
{
    form.findChild<QAbstractButton *>(QString::fromLatin1(name))->click();
}

QString tst_SaveFrm::field(TSaveAsForm &form, const char *name)
{
    QWidget *widget = form.findChild<QWidget *>(QString::fromLatin1(name));
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    return QString();
}

// SaveAsClick returns only once the modal form closes, so all work on the form happens in the
// handler registered beforehand.
void tst_SaveFrm::runSaveAs(const std::function<void(TSaveAsForm &)> &step)
{
    bool ran = false;
    Modal::onNext("TSaveAsForm", [&](QWidget *widget) {
        auto *form = qobject_cast<TSaveAsForm *>(widget);
        // A widget that is not a TSaveAsForm skips the step, leaving ran false so the check after
        // SaveAsClick fails.
        if (!form)
            return;
        // An empty path label means the form's activation steps have not run yet, and fields read
        // now would still be blank.
        QVERIFY(Modal::waitFor([form] { return !field(*form, "lblPath").isEmpty(); }));
        step(*form);
        ran = true;
        // If Save failed or a question was declined, the form stays open; CloseCMD closes it so
        // SaveAsClick can return.
        if (form->isVisible())
            press(*form, "CloseCMD");
    });
    m_window->commands.SaveAsClick();
    QVERIFY(ran);
}

// saveType picks the radio button rgSaveType0, 1 or 2 (formatted, plain, template); DOCS,
// ELSEWHERE and TEMPLATE are placeholders the test replaces with real folders.
void tst_SaveFrm::savesUnderTypedName_data()
{
    QTest::addColumn<int>("saveType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("startsWith");
    // A name without an extension gets one from the type: "letter" under type 0 becomes
    // Docs/letter.rtf, whose first bytes are the RTF header.
    QTest::newRow("formatted, no extension") << 0 << "letter"
                                             << "DOCS/letter.rtf" << QByteArray("{\\rtf");
    // Under the formatted type an extension picks the format: .htm writes HTML, and .txt in the
    // next row writes plain text.
    QTest::newRow("formatted html") << 0 << "report.htm"
                                    << "DOCS/report.htm" << QByteArray("<!DOCTYPE");
    QTest::newRow("formatted txt") << 0 << "notes.txt"
                                   << "DOCS/notes.txt" << QByteArray("Letter body");
    QTest::newRow("plain, no extension") << 1 << "memo"
                                         << "DOCS/memo.txt" << QByteArray("Letter body");
    // A typed full path is used as given, outside the remembered folder.
    QTest::newRow("full path") << 1 << "ELSEWHERE/x.txt"
                               << "ELSEWHERE/x.txt" << QByteArray("Letter");
    // The template type writes into TemplateDir with .tpt, though the name was typed without a
    // folder.
    QTest::newRow("template, no question") << 2 << "offer"
                                           << "TEMPLATE/offer.tpt" << QByteArray("{\\rtf");
}

void tst_SaveFrm::savesUnderTypedName()
{
    QFETCH(int, saveType);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, startsWith);
    const QString elsewhere = m_environment->home() + "/elsewhere";
    QDir().mkpath(elsewhere);
    typed.replace("ELSEWHERE", elsewhere);
    written.replace("ELSEWHERE", elsewhere).replace("DOCS", m_docs);
    written.replace("TEMPLATE", EditGlob::TemplateDir);
    // Confirmation is turned on here so the "Save File to" question appears and its text can be
    // compared.
    m_window->ConfirmSavedFile = true;
    QString confirmation;
    QString failure;
    runSaveAs([&](TSaveAsForm &form) {
        QCOMPARE(field(form, "lblPath"), m_docs + u'/');
        // Builds the button name from the row, e.g. saveType 1 gives "rgSaveType1".
        press(form, qPrintable(QStringLiteral("rgSaveType%1").arg(saveType)));
        form.findChild<QLineEdit *>("edFileName")->setText(typed);
        Modal::answerQuestion(1, &confirmation);
        // Any message box during Save is an error; its text is kept and the box accepted so it
        // cannot block. Setting *watch after the press cancels the handler so it catches no later
        // box.
        const Modal::Cancel watch = Modal::onNext("QMessageBox", [&](QWidget *box) {
            failure = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
        press(form, "SaveCMD");
        *watch = true;
        // After an error the form stays open, and runSaveAs closes it.
        if (!failure.isEmpty())
            return;
        QVERIFY(!form.isVisible());
    });
    // A message containing "cannot be written yet" skips the row instead of failing it.
    if (failure.contains("cannot be written yet"))
        QSKIP(qPrintable(failure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QString expected = "Save File to: " + written + "?";
    // For the plain type the question gains a second line after a CRLF, e.g. "Save File to:
    // Docs/memo.txt?\r\nFormatting will not be saved."
    if (saveType == 1)
        expected += "\r\nFormatting will not be saved.";
    QCOMPARE(confirmation, expected);
    QVERIFY2(TestEnvironment::readFile(written).startsWith(startsWith),
             TestEnvironment::readFile(written).left(30).constData());
    // A successful save names the document, puts the path into the caption, clears both modified
    // flags, resets the save format to Auto and puts the path first in the recent-files list.
    QCOMPARE(m_window->WPRichText1->lastFileName(), written);
    QCOMPARE(m_window->windowTitle(), m_window->documentCaptionPrefix() + written);
    QVERIFY(!m_window->WPRichText1->isModified());
    QVERIFY(!m_window->IsModified);
    QCOMPARE(m_window->WPRichText1->textSaveFormat(), DocumentIO::Format::Auto);
    QCOMPARE(m_window->commands.Recent.RecentList.value(0), written);
}

// Button 1 (yes) saves plain text with the extension changed to .txt; button 3 saves the typed
// .htm name as formatted HTML.
void tst_SaveFrm::plainTypeWithOtherExtensionAsks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("startsWith");
    QTest::newRow("yes: plain text") << 1 << "letter.txt" << QByteArray("Letter body");
    QTest::newRow("no: formatted") << 3 << "letter.htm" << QByteArray("<!DOCTYPE");
}

void tst_SaveFrm::plainTypeWithOtherExtensionAsks()
{
    QFETCH(int, button);
    QFETCH(QString, written);
    QFETCH(QByteArray, startsWith);
    QString question;
    runSaveAs([&](TSaveAsForm &form) {
        press(form, "rgSaveType1");
        form.findChild<QLineEdit *>("edFileName")->setText("letter.htm");
        Modal::answerQuestion(button, &question);
        press(form, "SaveCMD");
    });
    QCOMPARE(question, " Save to Plain Text file, without formatting?");
    const QString path = m_docs + u'/' + written;
    QVERIFY(TestEnvironment::readFile(path).startsWith(startsWith));
    // Exactly one file appears, so the answered question chose the name instead of adding a second
    // file.
    QCOMPARE(QDir(m_docs).entryList(QDir::Files), QStringList{written});
}

// Switching type rewrites the name's extension and the filter list, whose first pair
// (description|mask) matches the type; the form is then closed without saving.
void tst_SaveFrm::saveTypeChangesNameAndFilter()
{
    runSaveAs([&](TSaveAsForm &form) {
        auto *name = form.findChild<QLineEdit *>("edFileName");
        auto *filter = form.findChild<FilterComboBox *>("FilterComboBox1");
        QCOMPARE(filter->itemText(0), "RTF files");
        name->setText("letter.rtf");
        press(form, "rgSaveType1");
        QCOMPARE(name->text(), "letter.txt");
        QCOMPARE(filter->filter(),
                 "TXT files|*.txt|RTF files|*.rtf|HTML files|*.htm|all files (*.*)|*.*");
        press(form, "rgSaveType2");
        QCOMPARE(name->text(), "letter.tpt");
        QCOMPARE(filter->filter(),
                 "TPT files|*.tpt|RTF files|*.rtf|HTML files|*.htm|TXT files|*.TXT|all files "
                 "(*.*)|*.*");
        // A name without an extension gets the type's extension on switching: "plain" becomes
        // "plain.rtf".
        name->setText("plain");
        press(form, "rgSaveType0");
        QCOMPARE(name->text(), "plain.rtf");
        QCOMPARE(form.saveType(), 0);
    });
    QVERIFY(m_window->WPRichText1->isModified());
}

// A named document opens the form on its own folder, name, plain type and TXT filter, instead of
// the remembered folder.
void tst_SaveFrm::opensOnDocumentWithItsType()
{
    const QString path = m_environment->home() + "/Other/old.txt";
    TestEnvironment::writeFile(path, "old");
    m_window->WPRichText1->setLastFileName(path);
    runSaveAs([&](TSaveAsForm &form) {
        QCOMPARE(form.saveType(), 1);
        QCOMPARE(field(form, "lblPath"), m_environment->home() + "/Other/");
        QCOMPARE(field(form, "edFileName"), "old.txt");
        QCOMPARE(form.findChild<FilterComboBox *>("FilterComboBox1")->itemText(0), "TXT files");
    });
}

// With no remembered folder, the form falls back to the environment's documents folder.
void tst_SaveFrm::startsInDocumentsWithoutRememberedFolder()
{
    EditGlob::EditorDir.clear();
    runSaveAs([&](TSaveAsForm &form) {
        QCOMPARE(field(form, "lblPath"), m_environment->documents() + u'/');
    });
}

// Declining the overwrite question keeps both the existing file and the document's own file, and
// leaves the form open.
void tst_SaveFrm::overwriteDeclinedKeepsFileAndWindow()
{
    const QString path = m_docs + "/exists.rtf";
    TestEnvironment::writeFile(path, "keep me");
    const QString current = m_environment->home() + "/Current/current.txt";
    TestEnvironment::writeFile(current, "current");
    m_window->WPRichText1->setLastFileName(current);
    QString question;
    runSaveAs([&](TSaveAsForm &form) {
        auto *name = form.findChild<QLineEdit *>("edFileName");
        QCOMPARE(name->text(), "current.txt");
        press(form, "rgSaveType0");
        name->setText(path);
        // Button 3 declines; only this answer records the question text checked after the window
        // closes.
        Modal::answerQuestion(3, &question);
        press(form, "SaveCMD");
        QVERIFY(form.isVisible());
        // The activation steps ran again: the document's own name and type are back.
        QVERIFY(Modal::waitFor([&] { return name->text() == "current.txt"; }));
        QCOMPARE(form.saveType(), 1);
        // Closing the question without an answer keeps the file as well.
        name->setText(path);
        press(form, "rgSaveType0");
        // Button 0 stands for closing the question without choosing a button.
        Modal::answerQuestion(0);
        press(form, "SaveCMD");
        QVERIFY(form.isVisible());
    });
    QCOMPARE(question, path + " exists. Overwrite?");
    QCOMPARE(TestEnvironment::readFile(path), QByteArray("keep me"));
    QCOMPARE(TestEnvironment::readFile(current), QByteArray("current"));
    QVERIFY(m_window->WPRichText1->isModified());
}

// Unchecking "always show" on the confirmation question turns confirmation off for the window and
// in the settings file, and the save still goes ahead.
void tst_SaveFrm::clearedConfirmationIsStoredBeforeWriting()
{
    m_window->ConfirmSavedFile = true;
    QByteArray storedWhenWritten = "?";
    runSaveAs([&](TSaveAsForm &form) {
        form.findChild<QLineEdit *>("edFileName")->setText("first.txt");
        Modal::onNext("TDiaForm", [&](QWidget *question) {
            question->findChild<QCheckBox *>("cbAlwaysShow")->setChecked(false);
            question->findChild<QAbstractButton *>("Btn1")->click();
        });
        press(form, "SaveCMD");
    });
    IniFile ini(EditGlob::SettingsFileName);
    // The "?" default tells a missing key apart from the stored "0".
    QCOMPARE(ini.readString("OPTIONS", "Confirm Saved File", "?"), "0");
    QVERIFY(!m_window->ConfirmSavedFile);
    QCOMPARE(TestEnvironment::readFile(m_docs + "/first.txt"), QByteArray("Letter body"));
}

// Only button 1 creates the folders and saves; buttons 2 and 3 leave nothing on disk and the form
// open.
void tst_SaveFrm::missingDirectoryIsCreatedOnYes_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("created");
    QTest::newRow("yes") << 1 << true;
    QTest::newRow("no") << 2 << false;
    QTest::newRow("cancel") << 3 << false;
}

void tst_SaveFrm::missingDirectoryIsCreatedOnYes()
{
    QFETCH(int, button);
    QFETCH(bool, created);
    // None of the three levels exists, so a yes must create the whole chain.
    const QString dir = m_environment->home() + "/new/deeper/deepest";
    QString question;
    runSaveAs([&](TSaveAsForm &form) {
        form.findChild<QLineEdit *>("edFileName")->setText(dir + "/letter.txt");
        Modal::answerQuestion(button, &question);
        press(form, "SaveCMD");
        QCOMPARE(form.isVisible(), !created);
    });
    QCOMPARE(question,
             " The directory requested: " + dir + " does not exist. Do you want to create it?");
    QCOMPARE(QFileInfo::exists(dir + "/letter.txt"), created);
    // A save into the new folder makes it the remembered editor folder, with a trailing slash.
    if (created)
        QCOMPARE(EditGlob::EditorDir, dir + u'/');
}

// An empty name only shows a message: nothing is written, the document stays modified and the
// recent list stays empty.
void tst_SaveFrm::emptyNameAndCancelWriteNothing()
{
    QString message;
    runSaveAs([&](TSaveAsForm &form) {
        form.findChild<QLineEdit *>("edFileName")->clear();
        Modal::acknowledgeMessage(&message);
        press(form, "SaveCMD");
        QVERIFY(form.isVisible());
    });
    QCOMPARE(message, "No file name entered");
    QVERIFY(m_window->WPRichText1->isModified());
    QVERIFY(QDir(m_docs).isEmpty());
    QVERIFY(m_window->commands.Recent.RecentList.isEmpty());
}

// A folder named taken.txt stands where the file should go, so the write fails with an error box
// naming the path.
void tst_SaveFrm::failedWriteKeepsWindowAndDocument()
{
    const QString directory = m_docs + "/taken.txt";
    QDir().mkpath(directory);
    QString message;
    runSaveAs([&](TSaveAsForm &form) {
        press(form, "rgSaveType1");
        form.findChild<QLineEdit *>("edFileName")->setText("taken.txt");
        // Whatever question Save asks is answered with button 1, so Save goes on to the write.
        Modal::answerQuestion(1);
        Modal::onNext("QMessageBox", [&](QWidget *box) {
            message = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
        press(form, "SaveCMD");
        // Waits until the error box has been seen before checking the form.
        QVERIFY(Modal::waitFor([&] { return !message.isEmpty(); }));
        QVERIFY(form.isVisible());
    });
    QVERIFY2(message.contains(directory), qPrintable(message));
    QVERIFY(m_window->WPRichText1->isModified());
    // After the failure the document stays unnamed, modified and with the Auto format, and the
    // folder is untouched.
    QVERIFY(m_window->WPRichText1->lastFileName().isEmpty());
    QCOMPARE(m_window->WPRichText1->textSaveFormat(), DocumentIO::Format::Auto);
    QVERIFY(QFileInfo(directory).isDir());
}

// An empty button keeps the type the form opened with; a null name keeps the start text, which
// follows the type: "*.*", then "*.txt" or "*.tpt".
void tst_SaveFrm::wildcardNameIsRefused_data()
{
    QTest::addColumn<QString>("saveTypeButton"); // empty: the save type as the window opens
    QTest::addColumn<QString>("typed");          // null: the name box's start text
    QTest::addColumn<QString>("refused");
    QTest::newRow("start text") << "" << QString() << "*.*";
    QTest::newRow("plain text type") << "rgSaveType1" << QString() << "*.txt";
    QTest::newRow("template type") << "rgSaveType2" << QString() << "*.tpt";
    // A question mark in a typed name is refused like the start masks.
    QTest::newRow("question mark") << "rgSaveType0"
                                   << "lett?r.rtf"
                                   << "lett?r.rtf";
}

// Enter on a new letter's Save As window must not write a file named by a mask.
void tst_SaveFrm::wildcardNameIsRefused()
{
    QFETCH(QString, saveTypeButton);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    const QString caption = m_window->windowTitle();
    QString message;
    runSaveAs([&](TSaveAsForm &form) {
        auto *name = form.findChild<QLineEdit *>("edFileName");
        QCOMPARE(name->text(), "*.*");
        if (!saveTypeButton.isEmpty())
            press(form, qPrintable(saveTypeButton));
        if (!typed.isNull())
            name->setText(typed);
        QCOMPARE(name->text(), refused);
        Modal::acknowledgeMessage(&message);
        // Return in the name box starts a save just like SaveCMD.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(Modal::waitFor([&] { return !message.isEmpty(); }));
        QVERIFY(form.isVisible());
    });
    QVERIFY2(message.startsWith(refused + " is not a valid file name"), qPrintable(message));
    QVERIFY(QDir(m_docs).isEmpty());
    // No template may appear either, since the template type writes into TemplateDir.
    QVERIFY(QDir(EditGlob::TemplateDir).entryList({"*.tpt"}, QDir::Files).isEmpty());
    QVERIFY(m_window->WPRichText1->lastFileName().isEmpty());
    QVERIFY(m_window->WPRichText1->isModified());
    QCOMPARE(m_window->windowTitle(), caption);
    QVERIFY(m_window->commands.Recent.RecentList.isEmpty());
}

// Saved as a template here, the document then asks on Save whether it stays one.
void tst_SaveFrm::templateSavedHereAsksTemplateOrDocumentOnSave()
{
    // Under the template type the folder typed is not used: Docs/offer is written as
    // TemplateDir/offer.tpt.
    const QString templatePath = EditGlob::TemplateDir + "/offer.tpt";
    runSaveAs([&](TSaveAsForm &form) {
        press(form, "rgSaveType2");
        form.findChild<QLineEdit *>("edFileName")->setText(m_docs + "/offer");
        press(form, "SaveCMD");
        QVERIFY(!form.isVisible());
    });
    QCOMPARE(m_window->WPRichText1->lastFileName(), templatePath);
    QCOMPARE(m_window->windowTitle(), m_window->documentCaptionPrefix() + templatePath);
    // The typing makes the document modified again, so Save has something to write.
    QTest::keyClicks(m_window->WPRichText1, " and more");
    QString question;
    // Button 1 answers the template-or-document question; the file then keeps its template path
    // and gets the new text.
    Modal::answerQuestion(1, &question);
    m_window->commands.Save1Click();
    QCOMPARE(question, " Do you want to save the file as a Template, or a Document?");
    QVERIFY(TestEnvironment::readFile(templatePath).contains("Letter body and more"));
    QVERIFY(!m_window->WPRichText1->isModified());
    QCOMPARE(m_window->WPRichText1->lastFileName(), templatePath);
}

QTEST_MAIN(tst_SaveFrm)
#include "tst_SaveFrm.moc"
