/*
 * Tests RecoveryFolder and RecoveryStore::claimEnded against a temporary root. A run creates a
 * folder, writes a copy of the letter together with its info, and another run may claim only
 * folders whose holder has ended. The same executable also acts as that other run: started with
 * "--hold <root>", it creates a folder, writes a copy whose first line is "held", prints the
 * folder's path and sleeps. This lets tests check both a folder held by a live process and one
 * left behind by a killed one. The tests also cover refusal of damaged copies, ordering by saved
 * time, and that remove and claimEnded touch only the editor's own entries.
 */
#include "RecoveryFolder.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <csignal>

namespace {

// The letter bytes used for every copy, the helper's included, so a copy claimed from another
// process can be compared byte for byte.
const QByteArray sampleLetter = "{\\rtf1\\ansi {\\b Dear} Sam,\\par}";

// Path of the copy file inside a folder. The damage test reads and rewrites this file directly,
// bypassing RecoveryFolder.
QString copyFile(const RecoveryFolder &folder)
{
    return QDir(folder.path()).filePath("letter.recovery");
}

// Another process of this program holding a folder under the root: it writes a copy, says
// the folder's path on a line, then waits to be killed.
struct HoldingProcess
{
    QProcess process;
    QString folder;

    explicit HoldingProcess(const QString &root)
    {
        // Runs this same test binary again; main sends "--hold" and the root to holdFolder instead
        // of running the tests.
        process.start(QCoreApplication::applicationFilePath(), {"--hold", root});
        // Waits up to ten seconds for the path line. On a timeout folder stays empty, which each
        // test checks before using it.
        if (process.waitForReadyRead(10000))
            folder = QString::fromUtf8(process.readLine()).trimmed();
    }
    // Kills the helper even while it still sleeps, and waitForFinished reaps it so no process
    // outlives the test.
    ~HoldingProcess()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

class tst_RecoveryFolder : public QObject
{
    Q_OBJECT
private slots:
    void copyReadsBackAsWritten();
    void liveFolderIsNotClaimed();
    void killedRunLeavesItsCopyToClaim();
    void damagedCopyIsRefusedAndKept_data();
    void damagedCopyIsRefusedAndKept();
    void claimEndedSkipsEmptyAndOrdersByTime();
    void removeTakesOnlyItsOwnFiles();
    void claimEndedLeavesForeignEntriesAlone();
};

// writeCopy stores the letter and its info together, and a second call replaces both, so an empty
// originalPath reads back empty. A newline in the first line comes back as a space: "Dear
// Sam,\nline" gives "Dear Sam, line". removeCopy drops only the copy and leaves the folder.
void tst_RecoveryFolder::copyReadsBackAsWritten()
{
    QTemporaryDir root;
    auto folder = RecoveryFolder::create(root.path());
    QVERIFY(!folder->hasCopy());
    const QDateTime saved(QDate(2026, 3, 4), QTime(10, 20, 30));
    folder->writeCopy(sampleLetter, {"/home/a/letter one.rtf", saved, "Dear Sam,\nline"});
    QVERIFY(folder->hasCopy());
    QCOMPARE(folder->letter(), sampleLetter);
    const RecoveryInfo info = folder->info();
    QCOMPARE(info.originalPath, QString("/home/a/letter one.rtf"));
    QCOMPARE(info.saved, saved);
    QCOMPARE(info.firstLine, QString("Dear Sam, line"));
    folder->writeCopy("{\\rtf1 second}", {QString(), saved, "second"});
    QCOMPARE(folder->letter(), QByteArray("{\\rtf1 second}"));
    QCOMPARE(folder->info().originalPath, QString());
    folder->removeCopy();
    QVERIFY(!folder->hasCopy());
    QVERIFY(QFileInfo(folder->path()).isDir());
}

// Held by this process or another, a folder is not taken; the hidden folder a new run
// prepares is never looked at.
void tst_RecoveryFolder::liveFolderIsNotClaimed()
{
    QTemporaryDir root;
    auto mine = RecoveryFolder::create(root.path());
    mine->writeCopy(sampleLetter, {QString(), QDateTime::currentDateTime(), "mine"});
    // claim gives null even for the folder this process created, because this process still holds
    // it.
    QVERIFY(!RecoveryFolder::claim(mine->path()));
    HoldingProcess other(root.path());
    QVERIFY(!other.folder.isEmpty());
    QVERIFY(!RecoveryFolder::claim(other.folder));
    // Neither folder is offered: one is held here and the other by the live helper.
    QVERIFY(RecoveryStore::claimEnded(root.path()).empty());
    // The refused claims leave the helper's copy on disk.
    QVERIFY(QFileInfo::exists(QDir(other.folder).filePath("letter.recovery")));
}

void tst_RecoveryFolder::killedRunLeavesItsCopyToClaim()
{
    QTemporaryDir root;
    QString folder;
    {
        HoldingProcess other(root.path());
        folder = other.folder;
        QVERIFY(!folder.isEmpty());
        ::kill(other.process.processId(), SIGKILL);
        QVERIFY(other.process.waitForFinished());
    }
    // The dead helper's folder is the only one found, with its "held" info and the sample letter
    // intact.
    auto ended = RecoveryStore::claimEnded(root.path());
    QCOMPARE(ended.size(), size_t(1));
    QCOMPARE(ended.front()->path(), folder);
    QCOMPARE(ended.front()->info().firstLine, QString("held"));
    QCOMPARE(ended.front()->letter(), sampleLetter);
    // Claimed here, the folder is no longer free for a third run.
    QVERIFY(!RecoveryFolder::claim(folder));
}

void tst_RecoveryFolder::damagedCopyIsRefusedAndKept_data()
{
    QTest::addColumn<int>("cut");    // bytes cut from the end, -1 none
    QTest::addColumn<int>("flipAt"); // offset from the end of a changed byte, 0 none
    QTest::addColumn<bool>("noHeaderEnd");
    // "truncated" chops 5 bytes. "changed byte" sets the third byte from the end to 'Z'. "header
    // only" keeps what precedes the first "\n\n".
    QTest::newRow("truncated") << 5 << 0 << false;
    QTest::newRow("changed byte") << -1 << 3 << false;
    QTest::newRow("header only") << -1 << 0 << true;
}

void tst_RecoveryFolder::damagedCopyIsRefusedAndKept()
{
    QFETCH(int, cut);
    QFETCH(int, flipAt);
    QFETCH(bool, noHeaderEnd);
    QTemporaryDir root;
    auto folder = RecoveryFolder::create(root.path());
    folder->writeCopy(sampleLetter, {"/x/a.rtf", QDateTime::currentDateTime(), "a"});
    QByteArray bytes = TestEnvironment::readFile(copyFile(*folder));
    if (cut > 0)
        bytes.chop(cut);
    if (flipAt > 0)
        bytes[bytes.size() - flipAt] = 'Z';
    if (noHeaderEnd)
        bytes = bytes.left(bytes.indexOf("\n\n"));
    TestEnvironment::writeFile(copyFile(*folder), bytes);
    // Each kind of damage makes letter() throw. info() still reads the header, and hasCopy stays
    // true, so the damaged copy is kept rather than removed.
    QVERIFY_THROWS_EXCEPTION(ScribletError, folder->letter());
    QCOMPARE(folder->info().originalPath, QString("/x/a.rtf"));
    QVERIFY(folder->hasCopy());
}

void tst_RecoveryFolder::claimEndedSkipsEmptyAndOrdersByTime()
{
    QTemporaryDir root;
    QString empty;
    {
        // The later copy is created first, so the order checked below comes from the saved times
        // and not from creation order.
        auto later = RecoveryFolder::create(root.path());
        later->writeCopy(sampleLetter, {QString(), QDateTime::currentDateTime(), "later"});
        auto earlier = RecoveryFolder::create(root.path());
        earlier->writeCopy(sampleLetter,
                           {QString(), QDateTime::currentDateTime().addSecs(-60), "earlier"});
        // A third folder that never gets a copy. The temporary holder is dropped at once, so the
        // folder is left with no copy.
        empty = RecoveryFolder::create(root.path())->path();
    } // the run ends without removing its folders
    // The holders went out of scope without remove, so all three folders look ended. Only the two
    // with copies are returned, earliest saved first, and the empty folder is deleted.
    auto ended = RecoveryStore::claimEnded(root.path());
    QCOMPARE(ended.size(), size_t(2));
    QCOMPARE(ended.at(0)->info().firstLine, QString("earlier"));
    QCOMPARE(ended.at(1)->info().firstLine, QString("later"));
    QVERIFY(!QFileInfo::exists(empty));
}

// The copy, the lock and a temporary file of the copy go; a file of the user and links stay,
// with what they point to, and keep the folder; once they are gone the folder goes too.
void tst_RecoveryFolder::removeTakesOnlyItsOwnFiles()
{
    QTemporaryDir root;
    const QString outside = root.filePath("outside.rtf");
    TestEnvironment::writeFile(outside, sampleLetter);
    QString path;
    {
        auto folder = RecoveryFolder::create(root.path());
        path = folder->path();
        folder->writeCopy(sampleLetter, {QString(), QDateTime::currentDateTime(), "a"});
        // The name matches the copy's with a suffix, so remove deletes it along with the copy.
        TestEnvironment::writeFile(path + "/letter.recovery.AbCdEf", "half written");
        TestEnvironment::writeFile(path + "/notes.txt", "mine");
        // A link with that same kind of name is kept, and its target outside.rtf keeps its bytes.
        QVERIFY(QFile::link(outside, path + "/letter.recovery.XyZwVu"));
        // A link to the root is not followed during removal.
        QVERIFY(QFile::link(root.path(), path + "/up"));
        folder->remove();
    }
    QDir folder(path);
    // QDir lists by name by default, so the expected list is in sorted order.
    const QStringList leftovers{"letter.recovery.XyZwVu", "notes.txt", "up"};
    QCOMPARE(
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            leftovers);
    QCOMPARE(TestEnvironment::readFile(outside), sampleLetter);

    for (const QString &name : leftovers)
        QVERIFY(QFile::remove(folder.filePath(name)));
    // With the leftovers gone, claim succeeds because the earlier holder was destroyed, and remove
    // now deletes the empty folder.
    RecoveryFolder::claim(path)->remove();
    QVERIFY(!QFileInfo::exists(path));
}

// Only folders of the editor's own names are claimed, never through a link; a copy that is a
// link is not offered, and what it points to stays.
void tst_RecoveryFolder::claimEndedLeavesForeignEntriesAlone()
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    TestEnvironment::writeFile(elsewhere.filePath("letter.rtf"), sampleLetter);
    // "Old letters" does not have the editor's kind of name and must stay empty and untouched.
    QVERIFY(QDir(root.path()).mkpath("Old letters"));
    // A real folder whose copy will be a link to a file elsewhere.
    QVERIFY(QDir(root.path()).mkpath("4244-abcdef"));
    // A link with an editor-style name that points to another directory. It must not be claimed
    // through.
    QVERIFY(QFile::link(elsewhere.path(), root.filePath("4242-abcdef")));
    QVERIFY(QFile::link(elsewhere.filePath("letter.rtf"),
                        root.filePath("4244-abcdef/letter.recovery")));
    // Nothing is offered. The checks below show that no entry was deleted and the linked file is
    // unchanged.
    QVERIFY(RecoveryStore::claimEnded(root.path()).empty());
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"4242-abcdef", "4244-abcdef", "Old letters"}));
    QVERIFY(QDir(root.filePath("Old letters")).isEmpty());
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"letter.rtf"});
    QCOMPARE(TestEnvironment::readFile(elsewhere.filePath("letter.rtf")), sampleLetter);
    // The link named like a copy is still in its folder.
    QCOMPARE(QDir(root.filePath("4244-abcdef"))
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"letter.recovery"});
}

// The helper mode of HoldingProcess.
int holdFolder(const QString &root)
{
    // Prints the folder path with endl so it is flushed for the parent's waitForReadyRead, then
    // holds the folder for 60 seconds, normally until HoldingProcess kills it.
    auto folder = RecoveryFolder::create(root);
    folder->writeCopy(sampleLetter, {QString(), QDateTime::currentDateTime(), "held"});
    QTextStream(stdout) << folder->path() << Qt::endl;
    QThread::sleep(60);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only the exact form "program --hold root" selects helper mode; any other arguments go to
    // QTest.
    if (argc == 3 && QByteArray(argv[1]) == "--hold")
        return holdFolder(QString::fromLocal8Bit(argv[2]));
    tst_RecoveryFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RecoveryFolder.moc"
