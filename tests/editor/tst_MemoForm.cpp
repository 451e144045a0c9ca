/*
 * Drives the memo editor through EditorStart::run, the entry point the host calls with a
 * TRunMemoParams record, and checks the MemoForm window it leaves behind: its text, fonts,
 * modified state, dialogs and the SCRIBLET.INI settings it reads and writes. init gives each test
 * a fresh TestEnvironment with host files in place. cleanup closes any editor without a save
 * prompt, removes the host files and requires that no top-level window stays visible. Tests that
 * expect a message box register a handler with ModalDriver::onNextModal before the call that shows
 * it. HostCall keeps the strings that the parameter record refers to alive beside it.
 */
#include "EditGlob.h"
#include "EditorStart.h"
#include "FontHndl.h"
#include "HostStrings.h"
#include "MeasureUnit.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "RichRuler.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Builds a host record the way the address book does.
struct HostCall
{
    // strings.add returns the values stored in params, so the HostStrings owner lives in the same
    // object for as long as the record is used.
    HostStrings strings;
    // Value-initialised, so any field not set in the constructor starts zeroed.
    TRunMemoParams params = {};

    HostCall(const QStringList &address,
             int mode,
             const QString &text,
             const QStringList &returnAddress = {"Sender Ltd", "1 Main Street", "Springfield"})
    {
        // Both blocks always get five lines. QStringList::value gives an empty string past the
        // end, so {"", "second line"} yields an empty first line, "second line" and three empty
        // lines.
        for (int i = 0; i < 5; ++i) {
            params.Address[i] = strings.add(address.value(i));
            params.ReturnAddress[i] = strings.add(returnAddress.value(i));
        }
        // StartMode holds one byte, so the mode is narrowed here.
        params.StartMode = uint8_t(mode);
        params.StartText = strings.add(text);
    }
};

// The empty third line is dropped from the inserted address, which is why the new-letter test
// expects four text lines.
const QStringList sampleAddress
        = {"Mr Thomas Brennan", "Brennan & Sons Ltd.", "", "Ennis", "Ireland"};

// Returns the text of the QLabel child of the form with that object name, such as the "stChanged"
// status panel.
QString statusText(const char *name)
{
    return MemoForm->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// A cursor reports the format of the character before its position. Stepping one character past
// the block start therefore gives the format of the block's first character.
QTextCharFormat formatOfBlock(int block)
{
    QTextCursor cursor(MemoForm->WPRichText1->document()->findBlockByNumber(block));
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat();
}

} // namespace

// QTest runs each private slot between init and cleanup. A slot ending in _data supplies the rows
// for the slot of the same name.
class tst_MemoForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newLetterInsertsAddressInAddressFont();
    void newLetterWithoutAddress();
    void otherModesOnlyShowTheEditor_data();
    void otherModesOnlyShowTheEditor();
    void openFileModeLoadsWithoutCaption();
    void openFileModeStartsUnmodified_data();
    void openFileModeStartsUnmodified();
    void typingAfterReturnKeepsStartupFont();
    void showOnlyModeTypesInControlDefaultFont();
    void unreadableStartFileKeepsEmptyEditor();
    void secondCallOnlyRaisesTheWindow();
    void secondCallBringsOpenEditorToTheFront();
    void longHostLinesAreCut();
    void invalidUtf8HostTextIsReadAsWindows1252();
    void firstStartProvidesHostFiles();
    void laterStartCopiesNothing();
    void hostWithoutFilesStartsQuietly();
    void typingSetsModifiedState();
    void closeAsksToSave_data();
    void closeAsksToSave();
    void closeWritesPlacementAndFolder();
    void settingsShapeTheStart();
    void minimisedStateStartsMinimised();
    void placementHoldsOverRestarts();
    void placementOffTheScreenComesBack_data();
    void placementOffTheScreenComesBack();
    void viewToggleWritesAllFourKeys();
    void addressCommandsWithEmptyBlocks();
    void uncreatableDocumentsFolderIsReported();

private:
    // Sends a host call with the default return address from HostCall.
    void start(const QStringList &address, int mode, const QString &text = QString());
    void closeEditor();
    // Replaced for every test by init and released by cleanup.
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_MemoForm::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    // Places the host files for the editor's first start to copy; firstStartProvidesHostFiles
    // checks the result.
    TestEnvironment::provideHostFiles();
}

void tst_MemoForm::cleanup()
{
    // The editor is closed first, so its close-time settings writes reach the data folder while
    // the environment still exists.
    closeEditor();
    TestEnvironment::removeHostFiles();
    m_environment.reset();
    // Catches any window or message box a test left open.
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_MemoForm::start(const QStringList &address, int mode, const QString &text)
{
    HostCall call(address, mode, text);
    EditorStart::run(&call.params);
}

void tst_MemoForm::closeEditor()
{
    // MemoForm becomes null once the form is destroyed, so there is nothing to do when no editor
    // was started or it already closed.
    if (!MemoForm)
        return;
    // With the modified state cleared, close does not stop at the save question that
    // closeAsksToSave exercises.
    MemoForm->SetModifiedState(false);
    MemoForm->close();
    // The form may be destroyed after close returns, so the check polls the event loop until the
    // pointer clears.
    QTRY_VERIFY(MemoForm.isNull());
}

// The address goes in as bold 10 pt Arial, while the typing format stays 10 pt Times New Roman.
// The insertion does not count as a change: the panel shows eight spaces and Save stays disabled.
// The data folder is created and becomes the current directory.
void tst_MemoForm::newLetterInsertsAddressInAddressFont()
{
    start(sampleAddress, smNewLetter, "thomas@example.com");
    QVERIFY(MemoForm);
    QVERIFY(MemoForm->isVisible());
    QCOMPARE(MemoForm->windowTitle(), QString("Inkalo 3.1.64.2  Un-named File"));
    QCOMPARE(MemoForm->RecipientEmail, QString("thomas@example.com"));
    QCOMPARE(MemoForm->WPRichText1->toPlainText(),
             QString("Mr Thomas Brennan\nBrennan & Sons Ltd.\nEnnis\nIreland\n"));
    const QTextCharFormat address = formatOfBlock(0);
    QCOMPARE(address.fontFamilies().toStringList().value(0), QString("Arial"));
    QCOMPARE(address.fontPointSize(), 10.0);
    QCOMPARE(address.fontWeight(), int(QFont::Bold));
    const QTextCharFormat typing = MemoForm->WPRichText1->currentCharFormat();
    QCOMPARE(typing.fontFamilies().toStringList().value(0), QString("Times New Roman"));
    QCOMPARE(typing.fontPointSize(), 10.0);
    QVERIFY(!MemoForm->WPRichText1->isModified());
    QCOMPARE(statusText("stChanged"), QString(8, u' '));
    QVERIFY(!MemoForm->findChild<QToolButton *>("SaveCMD")->isEnabled());
    QVERIFY(QDir(m_environment->dataDir()).exists());
    QCOMPARE(QDir::currentPath() + u'/', m_environment->dataDir());
}

void tst_MemoForm::newLetterWithoutAddress()
{
    // An empty first line means no address is inserted, even though the second line has text.
    start({"", "second line"}, smNewLetter);
    QVERIFY(MemoForm);
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString());
    MemoForm->activateWindow();
    // Action states are checked after activation, and QTRY waits for them to update. The
    // return-address item stays enabled because the default return block is filled.
    QTRY_VERIFY(!MemoForm->action("CorrivoAddress1")->isEnabled());
    QVERIFY(MemoForm->action("CorrivoReturnAddress1")->isEnabled());
    const QTextCharFormat typing = MemoForm->WPRichText1->currentCharFormat();
    QCOMPARE(typing.fontFamilies().toStringList().value(0), QString("Times New Roman"));
}

void tst_MemoForm::otherModesOnlyShowTheEditor_data()
{
    // Each row is a numeric start mode that is expected to leave the editor empty, without a
    // recipient and with no family on the typing format.
    QTest::addColumn<int>("mode");
    QTest::newRow("1") << 1;
    QTest::newRow("7") << 7;
}

void tst_MemoForm::otherModesOnlyShowTheEditor()
{
    QFETCH(int, mode);
    start(sampleAddress, mode, "ignored");
    QVERIFY(MemoForm && MemoForm->isVisible());
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString());
    QVERIFY(MemoForm->RecipientEmail.isEmpty());
    // A null family list means no font family was set for typing.
    QVERIFY(MemoForm->WPRichText1->currentCharFormat().fontFamilies().isNull());
}

// Open-file mode loads the text and records the file in lastFileName, but the title still reads
// Un-named File.
void tst_MemoForm::openFileModeLoadsWithoutCaption()
{
    const QString file = m_environment->home() + "/note.txt";
    TestEnvironment::writeFile(file, "Dear Aoife,\nthank you.\n");
    start(sampleAddress, smOpenFile, file);
    QVERIFY(MemoForm);
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString("Dear Aoife,\nthank you.\n"));
    QCOMPARE(MemoForm->WPRichText1->lastFileName(), file);
    QCOMPARE(MemoForm->windowTitle(), QString("Inkalo 3.1.64.2  Un-named File"));
}

void tst_MemoForm::openFileModeStartsUnmodified_data()
{
    // The rows hold plain text and RTF with the same visible text, so both loaders are checked for
    // a clean start.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << "note.txt" << QByteArray("Dear Aoife,\nthank you.\n");
    QTest::newRow("rtf") << "note.rtf"
                         << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}"
                                       "\\f0\\fs24 Dear Aoife,\\par thank you.\\par}");
}

void tst_MemoForm::openFileModeStartsUnmodified()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString file = m_environment->home() + u'/' + name;
    TestEnvironment::writeFile(file, content);
    start(sampleAddress, smOpenFile, file);
    QVERIFY(MemoForm);
    QVERIFY(MemoForm->WPRichText1->toPlainText().startsWith("Dear Aoife,"));
    // Lets any queued change notifications from loading arrive before the unmodified state is
    // checked. The single "x" typed afterwards must then flip it.
    QCoreApplication::processEvents();
    QVERIFY(!MemoForm->IsModified);
    QVERIFY(!MemoForm->WPRichText1->isModified());
    QCOMPARE(statusText("stChanged"), QString(8, u' '));
    QVERIFY(!MemoForm->findChild<QToolButton *>("SaveCMD")->isEnabled());
    MemoForm->WPRichText1->moveCursor(QTextCursor::End);
    QTest::keyClicks(MemoForm->WPRichText1, "x");
    QVERIFY(MemoForm->IsModified);
    QCOMPARE(statusText("stChanged"), QString("modified"));
    QVERIFY(MemoForm->findChild<QToolButton *>("SaveCMD")->isEnabled());
}

// The font the text at position shows in: its own attributes over the document's default.
static QFont shownFont(int position)
{
    // The cursor is put at position + 1 because charFormat reports the character before the
    // cursor. Position 0 therefore reads the first character. resolve fills attributes the
    // character leaves unset from the document's default font.
    QTextCursor cursor(MemoForm->WPRichText1->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().font().resolve(MemoForm->WPRichText1->document()->defaultFont());
}

void tst_MemoForm::typingAfterReturnKeepsStartupFont()
{
    start(sampleAddress, smNewLetter);
    QVERIFY(MemoForm);
    RichEdit *edit = MemoForm->WPRichText1;
    edit->setFocus();
    // Ctrl+End moves past the address and Return starts a new block. typed is then the position of
    // the first character typed into it.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    const int typed = edit->textCursor().position();
    QTest::keyClicks(edit, "Dear Thomas");
    // The new paragraph must not inherit the bold Arial of the address line above it.
    const QFont font = shownFont(typed);
    QCOMPARE(font.family(), QString("Times New Roman"));
    QCOMPARE(font.pointSizeF(), 10.0);
    QVERIFY(!font.bold());
}

void tst_MemoForm::showOnlyModeTypesInControlDefaultFont()
{
    // Show-only mode inserts no address, so the text takes the control's default font, 11 pt
    // Arial.
    start(sampleAddress, smShowOnly);
    QVERIFY(MemoForm);
    RichEdit *edit = MemoForm->WPRichText1;
    edit->setFocus();
    QTest::keyClicks(edit, "Dear");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "Thomas");
    // "Dear" fills positions 0 to 3 and the block break sits at 4, so 5 is the "T" of "Thomas".
    // Both paragraphs are checked.
    for (int position : {0, 5}) {
        const QFont font = shownFont(position);
        QCOMPARE(font.family(), QString("Arial"));
        QCOMPARE(font.pointSizeF(), 11.0);
    }
}

void tst_MemoForm::unreadableStartFileKeepsEmptyEditor()
{
    QString shown;
    // The error box appears during start, so the handler must be registered first. Closing the box
    // lets start continue.
    ModalDriver::onNextModal([&](QWidget *box) {
        QVERIFY(box);
        shown = box->property("text").toString();
        box->close();
    });
    // The named file is never written, so loading fails.
    start(sampleAddress, smOpenFile, m_environment->home() + "/missing.rtf");
    QCOMPARE(shown, QString("error trying to create new TMemoForm"));
    QVERIFY(MemoForm && MemoForm->isVisible());
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString());
}

// A second call while an editor exists only restores that window. It keeps the first call's
// recipient and address and creates no second TMemoForm.
void tst_MemoForm::secondCallOnlyRaisesTheWindow()
{
    start(sampleAddress, smNewLetter, "first@example.com");
    QPointer<TMemoForm> first = MemoForm;
    first->showMinimized();
    QTRY_VERIFY(first->isMinimized());
    start({"Somebody Else"}, smNewLetter, "second@example.com");
    QCOMPARE(MemoForm, first);
    QTRY_VERIFY(!first->isMinimized());
    QCOMPARE(first->RecipientEmail, QString("first@example.com"));
    QCOMPARE(first->Address.Lines[0], QString("Mr Thomas Brennan"));
    int editors = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        editors += qobject_cast<TMemoForm *>(widget) ? 1 : 0;
    QCOMPARE(editors, 1);
}

void tst_MemoForm::secondCallBringsOpenEditorToTheFront()
{
    start(sampleAddress, smNewLetter, "first@example.com");
    QPointer<TMemoForm> first = MemoForm;
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
    // A real second top-level window takes activation, so the test can show that the second call
    // brings the editor back to the front. It is destroyed when the test returns, before cleanup
    // checks visibility.
    QWidget other;
    other.setWindowTitle("another window of the host");
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    start({"Somebody Else"}, smNewLetter, "second@example.com");
    QCOMPARE(MemoForm, first);
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
    QVERIFY(!first->isMinimized());
    QCOMPARE(first->RecipientEmail, QString("first@example.com"));
    QCOMPARE(first->Address.Lines[0], QString("Mr Thomas Brennan"));
}

void tst_MemoForm::longHostLinesAreCut()
{
    // Five copies of "0123456789" plus "ABCDE" make 55 characters. Only the first 40 are kept,
    // which is four copies of the digits.
    const QString line55 = QString("0123456789").repeated(5) + "ABCDE";
    start({line55, "short"}, smShowOnly);
    QCOMPARE(MemoForm->Address.Lines[0], line55.left(40));
    QCOMPARE(MemoForm->Address.Lines[1], QString("short"));
    QCOMPARE(MemoForm->ReturnAddress.Lines[0], QString("Sender Ltd"));
}

void tst_MemoForm::invalidUtf8HostTextIsReadAsWindows1252()
{
    // Built by hand so that no return address is passed. The zeroed record leaves those fields
    // empty.
    HostStrings strings;
    TRunMemoParams params = {};
    // The bytes 0xFC and 0x80 are not valid UTF-8. Read as Windows-1252 they become "ü" and "€",
    // as the comparison expects.
    params.Address[0] = strings.add(QByteArray("M\xfcller \x80 5"));
    params.StartMode = smShowOnly;
    EditorStart::run(&params);
    QCOMPARE(MemoForm->Address.Lines[0], QStringLiteral("Müller € 5"));
}

void tst_MemoForm::firstStartProvidesHostFiles()
{
    start(sampleAddress, smShowOnly);
    // On first start the templates, the American dictionary pair and ADDICT.THR are copied into
    // the data folder. EditGlob paths point there, with TemplateDir carrying no trailing slash.
    const QString templates = m_environment->dataDir() + "TEMPLATE/";
    QVERIFY(QFile::exists(templates + "TMPLATES.IDX"));
    QVERIFY(QFile::exists(templates + "BUSIN1.TPT"));
    QVERIFY(QFile::exists(m_environment->dataDir() + "American.dct"));
    QVERIFY(QFile::exists(m_environment->dataDir() + "American.aff"));
    QVERIFY(QFile::exists(m_environment->dataDir() + "ADDICT.THR"));
    QCOMPARE(EditGlob::TemplateDir, m_environment->dataDir() + "TEMPLATE");
    QCOMPARE(EditGlob::SettingsFileName, m_environment->dataDir() + "SCRIBLET.INI");
}

void tst_MemoForm::laterStartCopiesNothing()
{
    // With files already in the data folder the start is a later one. No template is added, the
    // user's thesaurus keeps its content, and no dictionary appears even though the program
    // folder's copy is removed too.
    const QString templates = m_environment->dataDir() + "TEMPLATE/";
    TestEnvironment::writeFile(templates + "MINE.TPT", "{\\rtf1 mine}");
    TestEnvironment::writeFile(m_environment->dataDir() + "ADDICT.THR", "user thesaurus");
    QFile::remove(TestEnvironment::programDir() + "American.dct");
    start(sampleAddress, smShowOnly);
    QVERIFY(!QFile::exists(templates + "BUSIN1.TPT"));
    QCOMPARE(TestEnvironment::readFile(m_environment->dataDir() + "ADDICT.THR"),
             QByteArray("user thesaurus"));
    QVERIFY(!QFile::exists(m_environment->dataDir() + "American.dct"));
}

void tst_MemoForm::hostWithoutFilesStartsQuietly()
{
    // With no host files to copy, start must show no message box and still create an empty
    // TEMPLATE folder.
    TestEnvironment::removeHostFiles();
    start(sampleAddress, smNewLetter);
    QVERIFY(MemoForm && MemoForm->isVisible());
    QVERIFY(QDir(m_environment->dataDir() + "TEMPLATE").exists());
    QVERIFY(QDir(m_environment->dataDir() + "TEMPLATE").isEmpty());
    QVERIFY(!QFile::exists(m_environment->dataDir() + "American.dct"));
}

void tst_MemoForm::typingSetsModifiedState()
{
    start(sampleAddress, smNewLetter);
    QTest::keyClicks(MemoForm->WPRichText1, "Dear Thomas");
    QVERIFY(MemoForm->IsModified);
    QCOMPARE(statusText("stChanged"), QString("modified"));
    QVERIFY(MemoForm->findChild<QToolButton *>("SaveCMD")->isEnabled());
    // Clearing the state puts the eight-space text back in the status panel.
    MemoForm->SetModifiedState(false);
    QCOMPARE(statusText("stChanged"), QString(8, u' '));
}

void tst_MemoForm::closeAsksToSave_data()
{
    // button is the object name of the dialog button to click, spelled as the dialog has it.
    // closes and saved are the expected outcomes: Yes saves and closes, No closes unsaved, and
    // Cancel keeps the editor open.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << "Btn1" << true << true;
    QTest::newRow("no") << "Btn2" << true << false;
    QTest::newRow("cancel") << "btn3" << false << false;
}

void tst_MemoForm::closeAsksToSave()
{
    QFETCH(QString, button);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const QString file = m_environment->home() + "/letter.txt";
    TestEnvironment::writeFile(file, "old text");
    start(sampleAddress, smOpenFile, file);
    MemoForm->WPRichText1->moveCursor(QTextCursor::Start);
    // Typing at the start makes the text "new old text", which is what a save must write.
    QTest::keyClicks(MemoForm->WPRichText1, "new ");
    QString question;
    ModalDriver::onNextModal([&](QWidget *dialog) {
        question = ModalDriver::text(dialog, "Label1");
        ModalDriver::click(dialog, button);
    });
    MemoForm->close();
    // The question names the file without its folder and begins with a space.
    QCOMPARE(question, QString(" Do you want to save letter.txt first?"));
    QTRY_COMPARE(MemoForm.isNull(), closes);
    QCOMPARE(TestEnvironment::readFile(file), QByteArray(saved ? "new old text" : "old text"));
    // After Cancel the edit must still be in the open editor.
    if (!closes)
        QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString("new old text"));
}

void tst_MemoForm::closeWritesPlacementAndFolder()
{
    start(sampleAddress, smShowOnly);
    // The folder set here must appear under DIRECTORIES after close. Window State 0 is stored for
    // a normal window.
    EditGlob::EditorDir = "/some/letters";
    MemoForm->setGeometry(40, 50, 700, 500);
    closeEditor();
    QSettings ini(m_environment->dataDir() + "SCRIBLET.INI", QSettings::IniFormat);
    QCOMPARE(ini.value("MEMO FORM/Width").toInt(), 700);
    QCOMPARE(ini.value("MEMO FORM/Height").toInt(), 500);
    QCOMPARE(ini.value("MEMO FORM/Window State").toInt(), 0);
    QCOMPARE(ini.value("DIRECTORIES/Editor Directory").toString(), QString("/some/letters"));
}

void tst_MemoForm::settingsShapeTheStart()
{
    // Window State 2 starts the window maximised, Measurement Units 1 selects centimetres, and
    // Status Bar 0 hides the status bar. Paper Width is hexadecimal: 0x2FD0 = 12240.
    TestEnvironment::writeFile(m_environment->dataDir() + "SCRIBLET.INI",
                               "[MEMO FORM]\nWindow State=2\nLeft=5\n"
                               "[PAPER MARGINS]\nMeasurement Units=1\nPaper Width=0x2FD0\n"
                               "Left Margin=720\n"
                               "[VIEW OPTIONS]\nStatus Bar=0\n");
    start(sampleAddress, smShowOnly);
    QTRY_VERIFY(MemoForm->isMaximized());
    QCOMPARE(measureUnit(), MeasureUnit::Centimetres);
    QCOMPARE(MemoForm->findChild<RichRuler *>("WPRuler1")->unit(), RichRuler::Unit::Centimetres);
    QCOMPARE(MemoForm->WPRichText1->pageLayout().paperWidth, 12240);
    QCOMPARE(MemoForm->WPRichText1->pageLayout().leftMargin, 720);
    QVERIFY(!MemoForm->findChild<QWidget *>("StatusBar1")->isVisible());
    QVERIFY(!MemoForm->action("StatusBarItem")->isChecked());
    closeEditor();
    const QByteArray ini = TestEnvironment::readFile(m_environment->dataDir() + "SCRIBLET.INI");
    // Left and Top are not overwritten from the maximised window, so the preset Left=5 survives
    // the close.
    QVERIFY(ini.contains("Left=5"));
    QVERIFY(ini.contains("Window State=2"));
    // The measurement unit is global and outlives the environment, so it is set back for the tests
    // that follow.
    setMeasureUnit(MeasureUnit::Inches);
}

void tst_MemoForm::minimisedStateStartsMinimised()
{
    TestEnvironment::writeFile(m_environment->dataDir() + "SCRIBLET.INI",
                               "[MEMO FORM]\nWindow State=1\n");
    start(sampleAddress, smNewLetter, "a@example.com");
    QVERIFY(MemoForm->isVisible());
    // Minimising may be applied after the window is shown, so the test waits before checking it.
    QTest::qWait(100);
    QVERIFY(MemoForm->isMinimized());
    closeEditor();
    const QByteArray ini = TestEnvironment::readFile(m_environment->dataDir() + "SCRIBLET.INI");
    QVERIFY2(ini.contains("Window State=1"), ini.constData());
}

// "Left" and "Top" place the window's frame where it was: each restart finds it there again,
// however wide the frame is.
void tst_MemoForm::placementHoldsOverRestarts()
{
    const QString settings = m_environment->dataDir() + "SCRIBLET.INI";
    TestEnvironment::writeFile(settings, "[MEMO FORM]\nLeft=120\nTop=90\nWidth=700\nHeight=500\n");
    // Three starts in a row catch any drift. The frame's top-left must equal Left/Top, and the
    // client size must equal Width/Height.
    for (int run = 1; run <= 3; ++run) {
        start(sampleAddress, smShowOnly);
        QVERIFY(QTest::qWaitForWindowExposed(MemoForm));
        const QRect frame = MemoForm->frameGeometry();
        // Without a window frame, frame and client positions would coincide and the check could
        // not tell them apart.
        QVERIFY2(frame != MemoForm->geometry(), "the window has a frame");
        QCOMPARE(frame.topLeft(), QPoint(120, 90));
        QCOMPARE(MemoForm->size(), QSize(700, 500));
        closeEditor();
        QSettings ini(settings, QSettings::IniFormat);
        QCOMPARE(ini.value("MEMO FORM/Left").toInt(), 120);
        QCOMPARE(ini.value("MEMO FORM/Top").toInt(), 90);
        QCOMPARE(ini.value("MEMO FORM/Width").toInt(), 700);
        QCOMPARE(ini.value("MEMO FORM/Height").toInt(), 500);
    }
}

void tst_MemoForm::placementOffTheScreenComesBack_data()
{
    // An empty row writes no SCRIBLET.INI, so the default centred placement is used.
    QTest::addColumn<QByteArray>("placement");
    QTest::newRow("left of and above the screen")
            << QByteArray("[MEMO FORM]\nLeft=-500\nTop=-300\nWidth=600\nHeight=400\n");
    QTest::newRow("right of and below the screen")
            << QByteArray("[MEMO FORM]\nLeft=5000\nTop=4000\nWidth=600\nHeight=400\n");
    // Centred, the default size is wider and taller than the test screen.
    QTest::newRow("no placement saved") << QByteArray();
}

void tst_MemoForm::placementOffTheScreenComesBack()
{
    QFETCH(QByteArray, placement);
    const QString settings = m_environment->dataDir() + "SCRIBLET.INI";
    if (!placement.isEmpty())
        TestEnvironment::writeFile(settings, placement);
    start(sampleAddress, smShowOnly);
    QVERIFY(QTest::qWaitForWindowExposed(MemoForm));
    const QRect area = MemoForm->screen()->availableGeometry();
    const QRect frame = MemoForm->frameGeometry();
    // The frame corner must lie in the available area with at least 100 pixels of that area to its
    // right and below it. The placement saved on close must lie in the area as well.
    QVERIFY2(area.contains(frame.topLeft()),
             qPrintable(QString("frame at %1,%2").arg(frame.x()).arg(frame.y())));
    QVERIFY(area.right() - frame.left() >= 100 && area.bottom() - frame.top() >= 100);
    closeEditor();
    QSettings ini(settings, QSettings::IniFormat);
    QVERIFY(area.contains(
            QPoint(ini.value("MEMO FORM/Left").toInt(), ini.value("MEMO FORM/Top").toInt())));
}

void tst_MemoForm::viewToggleWritesAllFourKeys()
{
    start(sampleAddress, smShowOnly);
    // One toggle writes all four VIEW OPTIONS keys as "1"/"0" strings, not just the Ruler key.
    MemoForm->action("Ruler1")->trigger();
    QVERIFY(!MemoForm->action("Ruler1")->isChecked());
    QSettings ini(m_environment->dataDir() + "SCRIBLET.INI", QSettings::IniFormat);
    QCOMPARE(ini.value("VIEW OPTIONS/Main Tool Bar").toString(), QString("1"));
    QCOMPARE(ini.value("VIEW OPTIONS/Format Tool Bar").toString(), QString("1"));
    QCOMPARE(ini.value("VIEW OPTIONS/Ruler").toString(), QString("0"));
    QCOMPARE(ini.value("VIEW OPTIONS/Status Bar").toString(), QString("1"));
    // The status bar toggle acts at once on the StatusBar1 widget.
    MemoForm->action("StatusBarItem")->trigger();
    QVERIFY(!MemoForm->findChild<QWidget *>("StatusBar1")->isVisible());
}

void tst_MemoForm::addressCommandsWithEmptyBlocks()
{
    // The empty list given as return address overrides HostCall's default, so both blocks are
    // empty.
    HostCall call({}, smShowOnly, QString(), {});
    EditorStart::run(&call.params);
    QString shown;
    ModalDriver::onNextModal([&](QWidget *box) {
        shown = box->property("text").toString();
        box->close();
    });
    // The items are disabled while their block is empty; the handlers still answer.
    MemoForm->CorrivoAddress1Click();
    QCOMPARE(shown, QString("No address was selected in the Corrivo main screen."));
    ModalDriver::onNextModal([&](QWidget *box) {
        shown = box->property("text").toString();
        box->close();
    });
    MemoForm->CorrivoReturnAddress1Click();
    QCOMPARE(shown, QString("No return address was activated in the Corrivo main screen."));
}

void tst_MemoForm::uncreatableDocumentsFolderIsReported()
{
    // HOME/Documents is a regular file: the data folder cannot be made.
    TestEnvironment::writeFile(m_environment->documents(), "not a folder");
    QString shown;
    ModalDriver::onNextModal([&](QWidget *box) {
        shown = box->property("text").toString();
        box->close();
    });
    start(sampleAddress, smNewLetter);
    // The start reports the folder it could not create and then opens the editor with the address
    // anyway.
    QVERIFY(shown.startsWith("Unable to create the folder "));
    QVERIFY(MemoForm && MemoForm->isVisible());
    QCOMPARE(MemoForm->WPRichText1->toPlainText().left(17), QString("Mr Thomas Brennan"));
    // Closing can store neither the window placement nor the recent files, and says so.
    QStringList messages;
    // Closing may raise more than one message. A repeating 20 ms timer records and closes whatever
    // modal box is active, where onNextModal answers a single box. The timer stops when it is
    // destroyed at the end of the test.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            messages << box->property("text").toString();
            box->close();
        }
    });
    closer.start(20);
    closeEditor();
    QVERIFY2(!messages.isEmpty() && messages.first().startsWith("Unable to write to "),
             qPrintable(messages.join('|')));
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_MemoForm)
#include "tst_MemoForm.moc"
