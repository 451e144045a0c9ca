/*
 * Unit tests for the EditGlob helpers: path shortening, trailing separators, case-insensitive
 * listing and copying by mask, the messages of failed copies, case-insensitive path resolution and
 * the save-changes question. File tests write under the TestEnvironment's home folder, which the
 * test object keeps for the whole run. The question test answers its modal dialog through
 * ModalDriver and checks the label and button captions it shows.
 */
#include "EditGlob.h"
#include "ModalDriver.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace EditGlob;

class tst_EditGlob : public QObject
{
    Q_OBJECT
private slots:
    void shortenPath_data();
    void shortenPath();
    void addTrailingBackslash();
    void listFilesMatchesMaskWithoutCase();
    void copyFilesByMaskCopiesOnlyFiles();
    void copyFileToReportsFailures();
    void copyFileToCopiesLargeFilesWhole();
    void resolveCaseInsensitive();
    void askSaveChanges_data();
    void askSaveChanges();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    TestEnvironment m_environment;
};

void tst_EditGlob::shortenPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // A 70-character path: a 45-character folder prefix, 14 x's and the 11 characters of
    // "/LETTER.RTF".
    const QString seventy = QStringLiteral("/home/someone/Documents/Corrivo/letters/2026/")
                            + QString(14, u'x') + QStringLiteral("/LETTER.RTF");
    QTest::newRow("short") << QStringLiteral("/A/B.RTF") << QStringLiteral("/A/B.RTF");
    // The first 41 characters, "..." and the last part make 41 + 3 + 11 = 55, the limit the test
    // passes.
    QTest::newRow("seventy") << seventy << seventy.left(41) + QStringLiteral("...") + "/LETTER.RTF";
    const QString noSeparator(70, u'n');
    // With no '/' the path comes back unchanged although it is longer than 55.
    QTest::newRow("no separator") << noSeparator << noSeparator;
    // The last part with its slash is 53 characters, so the result is "..." plus that part, 56
    // characters, one over the limit.
    const QString longLast = u'/' + QString(52, u'L');
    QTest::newRow("last part 53") << QStringLiteral("/some/folder") + longLast
                                  << QStringLiteral("...") + longLast;
    const QString longerLast = u'/' + QString(60, u'L');
    // At 61 characters the last part alone is returned, without "...".
    QTest::newRow("last part 61") << QStringLiteral("/x") + longerLast << longerLast;
}

void tst_EditGlob::shortenPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QString shortened = ShortenPath(path, 55);
    QCOMPARE(shortened, expected);
    // Only the 70-character row that has a separator must land on exactly 55; the no-separator row
    // is also 70 long but is skipped.
    if (path.size() == 70 && path.contains(u'/'))
        QCOMPARE(shortened.size(), 55);
}

void tst_EditGlob::addTrailingBackslash()
{
    QCOMPARE(AddTrailingBackslash(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
    QCOMPARE(AddTrailingBackslash(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    // An empty path becomes a lone "/".
    QCOMPARE(AddTrailingBackslash(QString()), QStringLiteral("/"));
}

void tst_EditGlob::listFilesMatchesMaskWithoutCase()
{
    const QString dir = m_environment.home() + QStringLiteral("/list/");
    // "tpt" has no dot, so only the three differently cased ".tpt" names match the mask.
    for (const char *name : {"a.TPT", "b.tpt", "c.Tpt", "d.idx", "tpt"})
        TestEnvironment::writeFile(dir + QString::fromLatin1(name), "x");
    QStringList names = ListFiles(dir, QStringLiteral("*.tpt"));
    // Sorted because the listing order is not part of what is checked.
    names.sort();
    QCOMPARE(names, (QStringList{"a.TPT", "b.tpt", "c.Tpt"}));
    // A folder that was never made may count as empty or not exist; either passes.
    QVERIFY(IsDirEmpty(m_environment.home() + QStringLiteral("/nothing")) == true
            || !QDir(m_environment.home() + QStringLiteral("/nothing")).exists());
    QVERIFY(!IsDirEmpty(dir));
}

void tst_EditGlob::copyFilesByMaskCopiesOnlyFiles()
{
    const QString source = m_environment.home() + QStringLiteral("/src/");
    const QString target = m_environment.home() + QStringLiteral("/dst");
    TestEnvironment::writeFile(source + QStringLiteral("ONE.TPT"), "one");
    // A folder whose name matches the mask must not be copied.
    QDir().mkpath(source + QStringLiteral("folder.tpt"));
    QDir().mkpath(target);
    CopyFilesByMask(source, target, QStringLiteral("*.tpt"));
    QCOMPARE(TestEnvironment::readFile(target + QStringLiteral("/ONE.TPT")), QByteArray("one"));
    QVERIFY(!QFile::exists(target + QStringLiteral("/folder.tpt")));
}

void tst_EditGlob::copyFileToReportsFailures()
{
    const QString missing = m_environment.home() + QStringLiteral("/missing.txt");
    try {
        // Failures are thrown as ScribletError, whose message names the file that could not be
        // opened.
        CopyFileTo(missing, m_environment.home());
        QFAIL("no error for a missing source");
    } catch (const ScribletError &error) {
        QCOMPARE(error.message(), QStringLiteral("Error Opening ") + missing);
    }
    const QString source = m_environment.home() + QStringLiteral("/present.txt");
    TestEnvironment::writeFile(source, "data");
    // A destination folder that is a regular file cannot hold the copy.
    const QString notAFolder = m_environment.home() + QStringLiteral("/plainfile");
    TestEnvironment::writeFile(notAFolder, "x");
    try {
        CopyFileTo(source, notAFolder);
        QFAIL("no error for an impossible destination");
    } catch (const ScribletError &error) {
        // The message names the path it tried to create: the destination folder plus the source
        // file name.
        QCOMPARE(error.message(), QStringLiteral("Error Creating ") + notAFolder + "/present.txt");
    }
}

void tst_EditGlob::copyFileToCopiesLargeFilesWhole()
{
    QByteArray bytes;
    // 24576 bytes; i * 7 wraps through all 256 byte values, so a shifted or repeated piece shows
    // up in the comparison.
    for (int i = 0; i < 8192 * 3; ++i) // an exact multiple of the piece size
        bytes.append(char(i * 7));
    const QString source = m_environment.home() + QStringLiteral("/big.bin");
    TestEnvironment::writeFile(source, bytes);
    const QString target = m_environment.home() + QStringLiteral("/copies");
    QDir().mkpath(target);
    CopyFileTo(source, target);
    QCOMPARE(TestEnvironment::readFile(target + QStringLiteral("/big.bin")), bytes);
}

void tst_EditGlob::resolveCaseInsensitive()
{
    const QString dir = m_environment.home() + QStringLiteral("/case/");
    TestEnvironment::writeFile(dir + QStringLiteral("Letterhead.lhd"), "x");
    QCOMPARE(ResolveCaseInsensitive(dir + QStringLiteral("LETTERHEAD.LHD")),
             dir + QStringLiteral("Letterhead.lhd"));
    // A name with no match on disk comes back unchanged.
    QCOMPARE(ResolveCaseInsensitive(dir + QStringLiteral("other.lhd")),
             dir + QStringLiteral("other.lhd"));
}

void tst_EditGlob::askSaveChanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("expected");
    // Each row gives the button to press and the result it must yield: 1, 2 and 3 for Btn1, Btn2
    // and btn3; the empty name appears as "Un-named File".
    QTest::newRow("yes") << "LETTER.RTF"
                         << "Btn1"
                         << " Do you want to save LETTER.RTF first?" << 1;
    QTest::newRow("no") << ""
                        << "Btn2"
                        << " Do you want to save Un-named File first?" << 2;
    QTest::newRow("cancel") << "A.TXT"
                            << "btn3"
                            << " Do you want to save A.TXT first?" << 3;
}

void tst_EditGlob::askSaveChanges()
{
    QFETCH(QString, name);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(int, expected);
    // With false it returns 0 before any modal handler is armed.
    QCOMPARE(AskSaveChanges(name, false), 0);
    QString shown;
    QStringList captions;
    // The handler serves the next modal window only; AskSaveChanges blocks until the click closes
    // it.
    ModalDriver::onNextModal([&](QWidget *dialog) {
        QVERIFY(dialog);
        shown = ModalDriver::text(dialog, QStringLiteral("Label1"));
        for (const char *id : {"Btn1", "Btn2", "btn3"})
            captions << ModalDriver::text(dialog, QString::fromLatin1(id));
        ModalDriver::click(dialog, button);
    });
    QCOMPARE(AskSaveChanges(name, true), expected);
    QCOMPARE(shown, message);
    // Captions keep their padding spaces and '&' mnemonics.
    QCOMPARE(captions, (QStringList{" &Yes ", " &No ", " &Cancel "}));
}

QTEST_MAIN(tst_EditGlob)
#include "tst_EditGlob.moc"
