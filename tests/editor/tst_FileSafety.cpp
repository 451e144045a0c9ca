/*
 * Builds one entry on disk per row, runs one program action that reaches it, then requires that
 * the survivor file still exist with the expected bytes. make creates the entry under the
 * environment's home folder, act runs the action and lets a ScribletError pass as a refusal, and
 * entrySurvivesAction checks the survivor. init points DataDir, TemplateDir and TemplateIndexFile
 * at the environment and writes elsewhere/letter.rtf and elsewhere/older/notes.txt, the targets of
 * the links and the usual survivors.
 */
#include "EditGlob.h"
#include "HistList.h"
#include "LetterheadFolder.h"
#include "RecentFiles.h"
#include "RecoveryFolder.h"
#include "ScribletError.h"
#include "SpellChecker.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The program's deletes, moves and rewrites of files it did not just write itself, each
// facing an entry on disk it must not harm: what the entry stands for has to survive.
namespace {

// The kinds of entry make can place on disk.
enum class Entry {
    Letter,              // a letter of the user's
    LinkToLetter,        // a symbolic link to the letter elsewhere
    LinkToFolder,        // a symbolic link to the folder elsewhere
    FolderHoldingLetter, // a folder, holding a letter, where a file is expected
    Windows1252Words,    // a word list written in Windows-1252
    ReadOnlyWords,       // a word list nobody may write
};

// The program operations act can run against an entry.
enum class Action {
    MoveToTrash,      // Delete in the Open File window and in the template list
    DeleteLetterhead, // Delete in the letterhead list
    RenameLetterhead, // a new description in the letterhead list
    AddUserWord,      // Add in the spelling check
    AddTemplate,      // Save as Template: the template index gets a line
    AddRecentFile,    // a letter opened or saved: the recent-files list is written
    StartRecovery,    // the start's look for copies of ended runs
};

// The bytes of every letter make writes; survivor checks compare against these.
const QByteArray letter = "{\\rtf1\\ansi Dear aunt,\\par}";
const QByteArray notes = "notes";

} // namespace

// Declaring the enums lets QTest use them as data columns.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Action)

class tst_FileSafety : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entrySurvivesAction_data();
    void entrySurvivesAction();

private:
    // Joins a path under the environment's home, e.g. "Documents/old.rtf" becomes home +
    // "/Documents/old.rtf".
    QString home(const QString &relative) const { return m_environment->home() + u'/' + relative; }
    void make(Entry entry, const QString &path) const;
    void act(Action action, const QString &path) const;

    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_FileSafety::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    EditGlob::DataDir = m_environment->dataDir();
    // Row paths such as "Documents/Corrivo/TEMPLATE/" rely on these globals lying under home's
    // Documents/Corrivo.
    EditGlob::TemplateDir = EditGlob::DataDir + "TEMPLATE";
    EditGlob::TemplateIndexFile = EditGlob::TemplateDir + "/TMPLATES.IDX";
    QVERIFY(QDir().mkpath(EditGlob::TemplateDir));
    QVERIFY(QDir().mkpath(home("elsewhere/older")));
    TestEnvironment::writeFile(home("elsewhere/letter.rtf"), letter);
    TestEnvironment::writeFile(home("elsewhere/older/notes.txt"), notes);
}

void tst_FileSafety::cleanup()
{
    m_environment.reset();
}

void tst_FileSafety::make(Entry entry, const QString &path) const
{
    // The parent folder is created first, so entries can be placed several levels deep.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    switch (entry) {
    case Entry::Letter:
        TestEnvironment::writeFile(path, letter);
        break;
    case Entry::LinkToLetter:
        QVERIFY(QFile::link(home("elsewhere/letter.rtf"), path));
        break;
    case Entry::LinkToFolder:
        QVERIFY(QFile::link(home("elsewhere"), path));
        break;
    case Entry::FolderHoldingLetter:
        QVERIFY(QDir().mkpath(path));
        TestEnvironment::writeFile(path + "/letter.rtf", letter);
        break;
    case Entry::Windows1252Words:
        TestEnvironment::writeFile(path, "caf\xe9\nna\xefve\n");
        break;
    case Entry::ReadOnlyWords:
        TestEnvironment::writeFile(path, "alpha\n");
        // Only owner and group may read; nobody may write.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        break;
    }
}

// What each action does to the entry; a refusal (an exception) is an allowed outcome.
void tst_FileSafety::act(Action action, const QString &path) const
{
    // The letterhead name is the complete base name: "Head.LHD" gives "Head", "Old.LHD" gives
    // "Old".
    const QString letterhead = QFileInfo(path).completeBaseName();
    try {
        switch (action) {
        case Action::MoveToTrash:
            EditGlob::MoveToTrash(path);
            break;
        case Action::DeleteLetterhead:
            LetterheadFolder::moveToTrash(letterhead);
            break;
        case Action::RenameLetterhead:
            LetterheadFolder::rename(letterhead, "Renamed");
            break;
        case Action::AddUserWord: {
            SpellChecker checker;
            checker.loadUserDictionary(path);
            checker.addUserWord("zebra");
            break;
        }
        case Action::AddTemplate: {
            THistList index;
            index.IndexFileName = EditGlob::TemplateIndexFile;
            index.Load();
            index.AddEntry(THistList::MakeEntry("Aunt", "Aunt.tpt"));
            break;
        }
        case Action::AddRecentFile: {
            TRecentFiles recent(nullptr);
            recent.LoadRecentFiles();
            recent.AddRecentFile(home("elsewhere/letter.rtf"));
            break;
        }
        case Action::StartRecovery:
            RecoveryStore::claimEnded(RecoveryStore::rootFor(EditGlob::DataDir));
            break;
        }
    } catch (const ScribletError &) {
    }
}

// survivor is a path under home that must still be a file afterwards, and contents are its
// expected bytes.
void tst_FileSafety::entrySurvivesAction_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("place");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("survivor");
    QTest::addColumn<QByteArray>("contents");

    const QString templates = "Documents/Corrivo/TEMPLATE/";
    const QString recovery = "Documents/Corrivo/Recovery/";
    QTest::newRow("link to a letter, to the Trash")
            << Entry::LinkToLetter << "Documents/old.rtf" << Action::MoveToTrash
            << "elsewhere/letter.rtf" << letter;
    QTest::newRow("link to a folder, to the Trash")
            << Entry::LinkToFolder << "Documents/old" << Action::MoveToTrash
            << "elsewhere/older/notes.txt" << notes;
    // A name with a line break must reach the Trash's files folder with its name intact.
    QTest::newRow("letter named with a line break, to the Trash")
            << Entry::Letter << "Documents/two\nlines.rtf" << Action::MoveToTrash
            << ".local/share/Trash/files/two\nlines.rtf" << letter;
    QTest::newRow("template linked to a letter, to the Trash")
            << Entry::LinkToLetter << templates + "Aunt.tpt" << Action::MoveToTrash
            << "elsewhere/letter.rtf" << letter;
    QTest::newRow("letterhead linked to a letter, deleted")
            << Entry::LinkToLetter << templates + "Head.LHD" << Action::DeleteLetterhead
            << "elsewhere/letter.rtf" << letter;
    QTest::newRow("letterhead linked to a letter, renamed")
            << Entry::LinkToLetter << templates + "Head.LHD" << Action::RenameLetterhead
            << "elsewhere/letter.rtf" << letter;
    QTest::newRow("folder named as a letterhead, deleted")
            << Entry::FolderHoldingLetter << templates + "Old.LHD" << Action::DeleteLetterhead
            << templates + "Old.LHD/letter.rtf" << letter;
    QTest::newRow("folder named as a letterhead, renamed")
            << Entry::FolderHoldingLetter << templates + "Old.LHD" << Action::RenameLetterhead
            << templates + "Old.LHD/letter.rtf" << letter;
    // The dictionary is expected as UTF-8 text holding the same words plus the added one.
    QTest::newRow("Windows-1252 user dictionary, a word added")
            << Entry::Windows1252Words << "Documents/Corrivo/default.udt" << Action::AddUserWord
            << "Documents/Corrivo/default.udt" << QString("café\nnaïve\nzebra\n").toUtf8();
    // A read-only dictionary must keep its bytes unchanged.
    QTest::newRow("read-only user dictionary, a word added")
            << Entry::ReadOnlyWords << "Documents/Corrivo/default.udt" << Action::AddUserWord
            << "Documents/Corrivo/default.udt" << QByteArray("alpha\n");
    // The template index and the recent-files list are expected at these places; a folder standing
    // there must keep its letter.
    QTest::newRow("folder as the template index, a template added")
            << Entry::FolderHoldingLetter << templates + "TMPLATES.IDX" << Action::AddTemplate
            << templates + "TMPLATES.IDX/letter.rtf" << letter;
    QTest::newRow("folder as the recent-files list, a letter opened")
            << Entry::FolderHoldingLetter << "Documents/Corrivo/MRUFILES.MRU"
            << Action::AddRecentFile << "Documents/Corrivo/MRUFILES.MRU/letter.rtf" << letter;
    // The action looks in the recovery folder of DataDir, where the link and the copy are placed.
    QTest::newRow("link to a folder among the recovery folders, start")
            << Entry::LinkToFolder << recovery + "4242-abcdef" << Action::StartRecovery
            << "elsewhere/older/notes.txt" << notes;
    QTest::newRow("link as a recovery copy, start")
            << Entry::LinkToLetter << recovery + "4243-abcdef/letter.recovery"
            << Action::StartRecovery << "elsewhere/letter.rtf" << letter;
}

void tst_FileSafety::entrySurvivesAction()
{
    QFETCH(Entry, entry);
    QFETCH(QString, place);
    QFETCH(Action, action);
    QFETCH(QString, survivor);
    QFETCH(QByteArray, contents);
    make(entry, home(place));
    act(action, home(place));
    // isFile follows links, but the survivors named here are the targets themselves.
    QVERIFY2(QFileInfo(home(survivor)).isFile(), qPrintable(survivor + " is gone"));
    QCOMPARE(TestEnvironment::readFile(home(survivor)), contents);
}

QTEST_MAIN(tst_FileSafety)
#include "tst_FileSafety.moc"
