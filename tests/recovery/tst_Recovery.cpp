/*
 * Tests the recovery copies of the letter. An autosave writes the modified letter as
 * letter.recovery into a folder of its own under the data folder's Recovery directory, and removes
 * it on save or on a close without saving. At start, the editor offers copies left by runs that
 * have ended in the Recover Letters window, and leaves alone any folder it did not make or that a
 * live run still holds. init shortens the autosave interval to one second through an environment
 * variable so the tests can wait for copies; the last test clears it to read the interval from the
 * settings. Modal windows are answered by ModalScript steps in the order they appear.
 */
#include "Autosave.h"
#include "DocumentIO.h"
#include "EditGlob.h"
#include "EditorSession.h"
#include "EditorStart.h"
#include "HostStrings.h"
#include "IniFile.h"
#include "MemoFrm.h"
#include "MemoRecovery.h"
#include "ModalScript.h"
#include "RecoverFrm.h"
#include "RecoveryFolder.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "TestEnvironment.h"
#include "ui_RecoverFrm.h"

#include <QAbstractButton>
#include <QDir>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

QString recoveryRoot(const TestEnvironment &environment)
{
    return environment.dataDir() + "Recovery/";
}

QStringList copiesUnder(const QString &root)
{
    QStringList copies;
    // A subfolder counts as a copy only when it holds letter.recovery, so empty or foreign folders
    // are not counted.
    for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFileInfo::exists(root + name + "/letter.recovery"))
            copies << root + name;
    }
    return copies;
}

// A copy left by a run that has ended: written, then its folder let go.
QString leaveCopy(const QString &root, const QByteArray &rtf, const RecoveryInfo &info)
{
    // The folder object is dropped on return, so the copy is no longer held, as if its run had
    // ended; the returned path stays usable.
    auto folder = RecoveryFolder::create(root);
    folder->writeCopy(rtf, info);
    return folder->path();
}

// A plain run followed by a bold run, so a recovered letter can be checked for its formatting as
// well as its text.
QByteArray letterRtf(const QString &plain, const QString &bold)
{
    RichDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(plain);
    QTextCharFormat strong;
    strong.setFontWeight(QFont::Bold);
    cursor.insertText(bold, strong);
    return DocumentIO::save(document, DocumentIO::Format::Rtf);
}

void startEditor()
{
    // All parameters are zeroed before the start mode is set.
    TRunMemoParams params = {};
    params.StartMode = smShowOnly;
    EditorStart::run(&params);
}

// Started by the host for a new letter to the address.
void startNewLetterTo(const QStringList &address)
{
    HostStrings strings;
    TRunMemoParams params = {};
    // Each address line fills the next Address entry, so the array needs room for as many lines as
    // are given (three in this file).
    for (int i = 0; i < address.size(); ++i)
        params.Address[i] = strings.add(address.at(i));
    params.StartMode = smNewLetter;
    EditorStart::run(&params);
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are listed too, so nothing a start added could be missed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

} // namespace

class tst_Recovery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modifiedLetterIsCopiedUntilSaved();
    void cleanCloseLeavesNoCopy();
    void recoverWindowBringsBackTheLetter();
    void damagedCopyIsReportedAndKept();
    void recoverAsksToSaveTheOpenLetter();
    void recoverAsksBeforeReplacingTheHostsNewLetter();
    void startLeavesWhatRecoveryDidNotMake_data();
    void startLeavesWhatRecoveryDidNotMake();
    void liveCopyOfAnotherEditorIsNotOffered();
    void intervalComesFromTheSettings();

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_Recovery::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    // One second makes autosaves come quickly enough for the waits below.
    qputenv("SCRIBLET_AUTOSAVE_SECONDS", "1");
}

void tst_Recovery::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    qunsetenv("SCRIBLET_AUTOSAVE_SECONDS");
    m_environment.reset();
}

// The copy follows the letter, never touches the user's file, and goes when the letter is
// saved.
void tst_Recovery::modifiedLetterIsCopiedUntilSaved()
{
    const QString own = m_environment->home() + "/own.rtf";
    TestEnvironment::writeFile(own, letterRtf("Saved text ", "here"));
    startEditor();
    QVERIFY(MemoForm);
    MemoForm->WPRichText1->loadFromFile(own);
    MemoForm->SetModifiedState(false);
    // 1.5 seconds spans more than one one-second interval, which shows that an unmodified letter
    // makes no copy.
    QTest::qWait(1500);
    QVERIFY(copiesUnder(recoveryRoot(*m_environment)).isEmpty()); // not modified

    MemoForm->WPRichText1->moveCursor(QTextCursor::End);
    QTest::keyClicks(MemoForm->WPRichText1, " and typed");
    // Typing marks the letter modified, and a copy must appear within 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(copiesUnder(recoveryRoot(*m_environment)).size(), 1, 5000);
    const QString folder = copiesUnder(recoveryRoot(*m_environment)).first();
    const QByteArray ownBefore = TestEnvironment::readFile(own);
    // Claiming fails while the running editor's autosave holds the folder.
    auto held = RecoveryFolder::claim(folder);
    QVERIFY(!held); // the running editor holds it
    QTest::keyClicks(MemoForm->WPRichText1, " more");
    QTRY_VERIFY_WITH_TIMEOUT(
            TestEnvironment::readFile(folder + "/letter.recovery").contains("more"), 5000);
    // The copy records the letter's own file name.
    QVERIFY(TestEnvironment::readFile(folder + "/letter.recovery").contains("own.rtf"));
    // The user's file stays unchanged until the letter is saved.
    QCOMPARE(TestEnvironment::readFile(own), ownBefore);

    MemoForm->ConfirmSavedFile = false;
    MemoForm->Save1Click();
    QVERIFY(!MemoForm->WPRichText1->isModified());
    // Saving removes the copy.
    QVERIFY(copiesUnder(recoveryRoot(*m_environment)).isEmpty());
    QVERIFY(TestEnvironment::readFile(own).contains("more"));
}

void tst_Recovery::cleanCloseLeavesNoCopy()
{
    startEditor();
    QTest::keyClicks(MemoForm->WPRichText1, "Unsaved words");
    QTRY_COMPARE_WITH_TIMEOUT(copiesUnder(recoveryRoot(*m_environment)).size(), 1, 5000);
    // Answers 2 to the save question.
    ModalScript script({ModalScript::question(2)}); // do not save
    MemoForm->close();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QTRY_VERIFY(MemoForm.isNull());
    // The recovery root is left empty, hidden entries included.
    QVERIFY(QDir(recoveryRoot(*m_environment))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

void tst_Recovery::recoverWindowBringsBackTheLetter()
{
    const QString root = recoveryRoot(*m_environment);
    const QDateTime saved(QDate(2026, 5, 6), QTime(7, 8));
    const QString original = m_environment->home() + "/Plans.rtf";
    // Two copies from ended runs, the second saved a minute later; one names its original file and
    // the other has none.
    leaveCopy(root, letterRtf("Dear Kim, see ", "the plan"), {original, saved, "Dear Kim, see"});
    leaveCopy(root, letterRtf("Notes", ""), {QString(), saved.addSecs(60), "Notes"});
    QStringList rows;
    ModalScript script({ModalScript::on("RecoverForm", [&](QWidget *window) {
        auto *form = static_cast<TRecoverForm *>(window);
        QCOMPARE(form->windowTitle(), QString("Recover Letters"));
        // Column 1 holds the file name or "Un-named File", and column 2 the first words.
        for (int i = 0; i < form->ui->lvCopies->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = form->ui->lvCopies->topLevelItem(i);
            rows << item->text(1) + "|" + item->text(2);
        }
        // Either form of the hour is accepted.
        QVERIFY(form->ui->lvCopies->topLevelItem(0)->text(0).contains("7:08")
                || form->ui->lvCopies->topLevelItem(0)->text(0).contains("07:08"));
        // Row 1, the un-named copy, is discarded, and Recover then takes the one left.
        form->ui->lvCopies->setCurrentItem(form->ui->lvCopies->topLevelItem(1));
        form->ui->DiscardCMD->click();
        form->ui->RecoverCMD->click(); // the window closes with its last copy
    })});
    startEditor();
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 5000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
    // The copy with the earlier time is listed first.
    QCOMPARE(rows, (QStringList{"Plans.rtf|Dear Kim, see", "Un-named File|Notes"}));
    RichEdit &editor = *MemoForm->WPRichText1;
    QCOMPARE(editor.toPlainText(), QString("Dear Kim, see the plan"));
    QTextCursor cursor(editor.document());
    // charFormat reads the character before the cursor, so +1 places the cursor just after the "p"
    // of "plan" to read that bold letter.
    cursor.setPosition(editor.toPlainText().indexOf("plan") + 1);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    // A recovered letter counts as modified and takes back its original file name and its title.
    QVERIFY(editor.isModified());
    QCOMPARE(editor.lastFileName(), original);
    QVERIFY(MemoForm->windowTitle().endsWith("Plans.rtf"));
    // The recovered letter is now this run's copy; the two old ones are gone.
    const QStringList copies = copiesUnder(root);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first(), MemoRecovery::autosave(*MemoForm)->folderPath());
}

void tst_Recovery::damagedCopyIsReportedAndKept()
{
    const QString root = recoveryRoot(*m_environment);
    const QString folder = leaveCopy(
            root, letterRtf("Lost", ""), {QString(), QDateTime::currentDateTime(), "Lost"});
    QByteArray bytes = TestEnvironment::readFile(folder + "/letter.recovery");
    // Cutting off the last 4 bytes damages the copy.
    bytes.chop(4);
    TestEnvironment::writeFile(folder + "/letter.recovery", bytes);
    QString report;
    // The script clicks Recover, accepts the error box while keeping its text, then closes the
    // window that comes back.
    ModalScript script(
            {ModalScript::on("RecoverForm",
                             [](QWidget *window) {
                                 static_cast<TRecoverForm *>(window)->ui->RecoverCMD->click();
                             }),
             ModalScript::messageBox(QMessageBox::Ok, &report),
             ModalScript::on("RecoverForm", [](QWidget *window) {
                 static_cast<TRecoverForm *>(window)->ui->CloseCMD->click();
             })});
    startEditor();
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 8000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
    // The report names the damaged copy's folder.
    QVERIFY2(report.contains("damaged") && report.contains(folder), qPrintable(report));
    QVERIFY(MemoForm->WPRichText1->toPlainText().isEmpty());
    // The damaged copy stays where it was.
    QCOMPARE(copiesUnder(root), QStringList{folder});
}

// Cancel keeps the open letter and the copy; No lets the copy replace the letter.
void tst_Recovery::recoverAsksToSaveTheOpenLetter()
{
    startEditor();
    QTest::keyClicks(MemoForm->WPRichText1, "Open letter");
    // Left after the editor has started, so only the offerRecovery call below shows it.
    const QString copy = leaveCopy(recoveryRoot(*m_environment),
                                   letterRtf("From the copy", ""),
                                   {QString(), QDateTime::currentDateTime(), "From the copy"});
    const auto recoverAnswering = [](int answer) {
        QList<ModalScript::Step> steps{
                ModalScript::on("RecoverForm",
                                [](QWidget *window) {
                                    static_cast<TRecoverForm *>(window)->ui->RecoverCMD->click();
                                }),
                ModalScript::question(answer)};
        // Answer 3 cancels, after which the window comes back and the next step closes it; answer
        // 2 goes straight on to recovery.
        if (answer == 3)
            steps << ModalScript::on("RecoverForm", [](QWidget *window) { window->close(); });
        ModalScript script(steps);
        MemoRecovery::offerRecovery(*MemoForm);
        QVERIFY2(script.finished(), qPrintable(script.failure()));
    };
    recoverAnswering(3);
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString("Open letter"));
    // Cancel kept both the open letter and the copy.
    QVERIFY(QFileInfo::exists(copy + "/letter.recovery"));
    recoverAnswering(2);
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString("From the copy"));
    // After recovery, the old copy's folder is removed.
    QVERIFY(!QFileInfo::exists(copy));
}

// The new letter the host asked for holds the address and no file keeps it: Cancel keeps it
// and the copy, No lets the copy take its place.
void tst_Recovery::recoverAsksBeforeReplacingTheHostsNewLetter()
{
    const QString copy = leaveCopy(recoveryRoot(*m_environment),
                                   letterRtf("From the copy", ""),
                                   {QString(), QDateTime::currentDateTime(), "From the copy"});
    const auto recover = [](QWidget *window) {
        static_cast<TRecoverForm *>(window)->ui->RecoverCMD->click();
    };
    QString question;
    ModalScript script({ModalScript::on("RecoverForm", recover),
                        ModalScript::question(3, &question),
                        ModalScript::on("RecoverForm", [](QWidget *window) { window->close(); })});
    // Starts a new letter with a three-line address, and the copy left above is offered at once.
    startNewLetterTo({"Ms Orla Quinn", "3 Quay Street", "Galway"});
    QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 8000);
    QVERIFY2(script.failure().isEmpty(), qPrintable(script.failure()));
    // The host's new letter has no file, so the question calls it "Un-named File".
    QVERIFY2(question.contains("Un-named File"), qPrintable(question));
    // Cancel kept the address in the letter.
    QVERIFY(MemoForm->WPRichText1->toPlainText().contains("Ms Orla Quinn"));
    QVERIFY(QFileInfo::exists(copy + "/letter.recovery"));

    // Answer 2 lets the copy replace the new letter, and no window follows.
    ModalScript replace({ModalScript::on("RecoverForm", recover), ModalScript::question(2)});
    MemoRecovery::offerRecovery(*MemoForm);
    QVERIFY2(replace.finished(), qPrintable(replace.failure()));
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString("From the copy"));
}

// What a start finds under the recovery folder and did not make stays as it was: a folder of
// the user's, a link to a folder elsewhere, a folder of the editor's kind of name holding a
// letter.
void tst_Recovery::startLeavesWhatRecoveryDidNotMake_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::newRow("a folder the user keeps") << "My old letters" << false;
    QTest::newRow("a link to a folder elsewhere") << "4242-abcdef" << true;
    QTest::newRow("a folder named like the editor's") << "4243-abcdef" << false;
}

void tst_Recovery::startLeavesWhatRecoveryDidNotMake()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    const QString root = recoveryRoot(*m_environment);
    const QString entry = root + name;
    // In the link case the files live in a folder under home, and the entry under the recovery
    // root is a link to that folder.
    const QString kept = link ? m_environment->home() + "/victim" : entry;
    const QByteArray letter = letterRtf("Dear aunt", "");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(kept + "/older"));
    TestEnvironment::writeFile(kept + "/letter-to-aunt.rtf", letter);
    TestEnvironment::writeFile(kept + "/older/notes.txt", "notes");
    // QFile::link makes a symbolic link on Unix.
    if (link)
        QVERIFY(QFile::link(kept, entry));
    startEditor();
    // A short wait lets the start's recovery check run; no modal window means nothing was offered.
    QTest::qWait(300);
    QVERIFY(!QApplication::activeModalWidget());
    // Only the two original entries remain, unchanged and with nothing added.
    QCOMPARE(entriesOf(kept), (QStringList{"letter-to-aunt.rtf", "older"}));
    QCOMPARE(TestEnvironment::readFile(kept + "/letter-to-aunt.rtf"), letter);
    QCOMPARE(TestEnvironment::readFile(kept + "/older/notes.txt"), QByteArray("notes"));
    // The link is still a link, and no plain folder was turned into one.
    QCOMPARE(QFileInfo(entry).isSymLink(), link);
}

// A copy whose run still holds it is not offered (the other editor is a folder held here).
void tst_Recovery::liveCopyOfAnotherEditorIsNotOffered()
{
    const QString root = recoveryRoot(*m_environment);
    // Kept alive for the whole test, so the folder stays held as if another editor were running.
    auto otherEditor = RecoveryFolder::create(root);
    otherEditor->writeCopy(letterRtf("Theirs", ""), {QString(), QDateTime::currentDateTime(), "x"});
    startEditor();
    QTest::qWait(300);
    QVERIFY(!QApplication::activeModalWidget());
    // Its copy is neither offered nor deleted.
    QVERIFY(otherEditor->hasCopy());
}

// The General page of the preferences sets the interval of the running editor and the next.
void tst_Recovery::intervalComesFromTheSettings()
{
    // Without the override, the interval is the default of 120 seconds.
    qunsetenv("SCRIBLET_AUTOSAVE_SECONDS");
    startEditor();
    QCOMPARE(MemoRecovery::autosave(*MemoForm)->intervalSeconds(), 120);
    // Zero minutes first, then five.
    for (const int minutes : {0, 5}) {
        int shown = -1;
        ModalScript script({ModalScript::on("TPrefForm", [&](QWidget *window) {
            auto *spin = window->findChild<QSpinBox *>("seAutosaveMinutes");
            shown = spin->value();
            spin->setValue(minutes);
            window->findChild<QAbstractButton *>("SaveChangesCMD")->click();
        })});
        MemoForm->Preferences1Click();
        QVERIFY2(script.finished(), qPrintable(script.failure()));
        // The page shows the interval in force before the change: 2 minutes the first time, then
        // the 0 just saved.
        QCOMPARE(shown, minutes == 0 ? 2 : 0);
        // The running editor takes the new interval at once: 0 minutes gives 0 seconds, and 5
        // minutes gives 300.
        QCOMPARE(MemoRecovery::autosave(*MemoForm)->intervalSeconds(), minutes * 60);
    }
    MemoForm->close();
    QTRY_VERIFY(MemoForm.isNull());
    // After the close, the INI file holds 5 minutes, and the next start reads it as 300 seconds.
    QCOMPARE(IniFile(m_environment->dataDir() + "SCRIBLET.INI")
                     .readInteger("OPTIONS", "Autosave Minutes", -1),
             5);
    startEditor();
    QCOMPARE(MemoRecovery::autosave(*MemoForm)->intervalSeconds(), 300);
}

QTEST_MAIN(tst_Recovery)
#include "tst_Recovery.moc"
