/*
 * Exercises IniFile, which reads and writes section and key values in a text file. init gives each
 * test a fresh TestEnvironment and cleanup drops it, and every test works on test.ini in that
 * environment's home folder, so no file survives from one test to the next. Read tests write raw
 * bytes and compare the parsed value against a default that marks "not found". Write tests compare
 * the whole file afterwards, which pins down where lines go and what is kept. The last group
 * checks that a refused write throws ScribletError and changes nothing on disk.
 */
#include "IniFile.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// A byte literal that may hold NUL bytes.
template<std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the literal's terminating NUL, so N - 1 keeps every byte, embedded NULs included,
    // which the const char * constructor would cut at the first NUL.
    return QByteArray(literal, N - 1);
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void missingFileGivesDefaults();
    void unreadableFileGivesDefaults();

    void write_data();
    void write();
    void writeCreatesFileAndRoundTrips();
    void writeKeepsLegacyTextReadable();
    void valueWithLineBreakStaysOneLine();
    void refusedWriteThrowsAndLeavesNoFile_data();
    void refusedWriteThrowsAndLeavesNoFile();
    void readOnlyFileIsNotReplaced();

    void noWindowLeft();

private:
    // Built on each call because m_env, and with it the home folder, is replaced for every test.
    QString path() const { return m_env->home() + QStringLiteral("/test.ini"); }
    std::unique_ptr<TestEnvironment> m_env;
};

void TestIniFile::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestIniFile::cleanup()
{
    m_env.reset();
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // readString passes "<default>" as the default, so rows expecting it mean the key was not
    // found.
    const QString def = QStringLiteral("<default>");
    QTest::newRow("plain") << QByteArray("[S]\nk=v\n") << u"S"_s << u"k"_s << u"v"_s;
    // Section and key names both match without regard to case, while the value keeps its own case.
    QTest::newRow("names ignore case") << QByteArray("[Paper Margins]\nPAPER width=x\n")
                                       << u"PAPER MARGINS"_s << u"Paper Width"_s << u"x"_s;
    QTest::newRow("value trimmed")
            << QByteArray("[S]\nk=  \t two words \t \n") << u"S"_s << u"k"_s << u"two words"_s;
    QTest::newRow("blanks around names")
            << QByteArray("  [ S ]  \n  k  =  v\n") << u"S"_s << u"k"_s << u"v"_s;
    // An empty value is still a found key: the result is an empty string, not "<default>".
    QTest::newRow("empty value is not the default")
            << QByteArray("[S]\nk=\n") << u"S"_s << u"k"_s << QString();
    // Only the first '=' splits the key from the value.
    QTest::newRow("equals sign inside value")
            << QByteArray("[S]\nk=a=b\n") << u"S"_s << u"k"_s << u"a=b"_s;
    QTest::newRow("missing section") << QByteArray("[T]\nk=v\n") << u"S"_s << u"k"_s << def;
    QTest::newRow("missing key") << QByteArray("[S]\nother=v\n") << u"S"_s << u"k"_s << def;
    QTest::newRow("key of next section")
            << QByteArray("[S]\na=1\n[T]\nk=v\n") << u"S"_s << u"k"_s << def;
    // A key above the first header belongs to no section, so it is not found under S.
    QTest::newRow("key before any section") << QByteArray("k=v\n[S]\n") << u"S"_s << u"k"_s << def;
    QTest::newRow("comment is no key") << QByteArray("[S]\n;k=x\n") << u"S"_s << u"k"_s << def;
    // When a key appears twice, with names differing only in case, the first one in the file is
    // returned.
    QTest::newRow("first duplicate wins")
            << QByteArray("[S]\nk=first\nK=second\n") << u"S"_s << u"k"_s << u"first"_s;
    QTest::newRow("CR LF lines") << QByteArray("[S]\r\nk=v\r\nm=w\r\n") << u"S"_s << u"k"_s
                                 << u"v"_s;
    QTest::newRow("no final line end") << QByteArray("[S]\nk=v") << u"S"_s << u"k"_s << u"v"_s;
    // Lines that are neither a header nor key=value are skipped: an unclosed header, a line
    // without '=', an empty key and NUL bytes. Parsing goes on to the real entry.
    QTest::newRow("garbage and binary lines")
            << bytes("\x00\x01\xff garbage\n[broken\n[S]\nno equals\n=novalue\n\x00=\x01\nk=v\n")
            << u"S"_s << u"k"_s << u"v"_s;
    QTest::newRow("UTF-8") << QByteArray("[S]\nk=caf\xc3\xa9\n") << u"S"_s << u"k"_s
                           << QStringLiteral("caf\u00e9");
    // Bytes that are not valid UTF-8 are read as Windows-1252, where 0xE9 is é and 0x80 is the
    // euro sign.
    QTest::newRow("Windows-1252 fallback") << QByteArray("[S]\nk=caf\xe9 \x80\n") << u"S"_s
                                           << u"k"_s << QStringLiteral("caf\u00e9 \u20ac");
    // A leading UTF-8 byte order mark does not stick to the first section name.
    QTest::newRow("byte order mark")
            << QByteArray("\xef\xbb\xbf[S]\nk=v\n") << u"S"_s << u"k"_s << u"v"_s;
    // Values longer than IniFile::MaxValueLength are cut to that length rather than rejected.
    QTest::newRow("long value cut") << QByteArray("[S]\nk=" + QByteArray(5000, 'x') + '\n')
                                    << u"S"_s << u"k"_s << QString(IniFile::MaxValueLength, u'x');
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TestEnvironment::writeFile(path(), content);
    QCOMPARE(IniFile(path()).readString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    // readInteger passes -999 as the default, so rows expecting it mean the text was rejected as
    // an integer.
    QTest::newRow("decimal") << QByteArray("1440") << 1440;
    QTest::newRow("negative") << QByteArray("-42") << -42;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("blanks") << QByteArray("  5  ") << 5;
    // Hex digits are accepted after 0x or 0X: 0x2FD0 is 2·4096 + 15·256 + 13·16 = 12240.
    QTest::newRow("hex") << QByteArray("0x2FD0") << 12240;
    QTest::newRow("hex upper X") << QByteArray("0X1f") << 31;
    // Eight hex digits fill 32 bits and are taken as that bit pattern, so 0xFFFFFFFF reads as -1,
    // while a ninth digit no longer fits and gives the default.
    QTest::newRow("hex all bits") << QByteArray("0xFFFFFFFF") << -1;
    QTest::newRow("hex too wide") << QByteArray("0x100000000") << -999;
    QTest::newRow("hex prefix only") << QByteArray("0x") << -999;
    QTest::newRow("hex bad digit") << QByteArray("0x2G") << -999;
    // A sign is allowed only in the decimal form.
    QTest::newRow("hex with sign") << QByteArray("0x-1") << -999;
    QTest::newRow("word") << QByteArray("yes") << -999;
    QTest::newRow("trailing text") << QByteArray("12abc") << -999;
    QTest::newRow("empty") << QByteArray("") << -999;
    // 99999999999 exceeds the int range, so the default comes back instead of a wrapped value.
    QTest::newRow("out of range") << QByteArray("99999999999") << -999;
    // Leading zeros are read as decimal, not octal.
    QTest::newRow("zero leading") << QByteArray("007") << 7;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // Each value is wrapped into a one-key file under section S.
    TestEnvironment::writeFile(path(), "[S]\nk=" + value + '\n');
    QCOMPARE(IniFile(path()).readInteger(QStringLiteral("S"), QStringLiteral("k"), -999), expected);
}

void TestIniFile::readBool_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // Booleans are parsed as integers: any non-zero value is true and zero in any form is false.
    // Text that is not an integer keeps the default, and so does a missing key.
    QTest::newRow("1") << QByteArray("[S]\nk=1") << false << true;
    QTest::newRow("0") << QByteArray("[S]\nk=0") << true << false;
    QTest::newRow("any non-zero") << QByteArray("[S]\nk=-3") << false << true;
    QTest::newRow("hex zero") << QByteArray("[S]\nk=0x0") << true << false;
    QTest::newRow("word keeps default true") << QByteArray("[S]\nk=yes") << true << true;
    QTest::newRow("word keeps default false") << QByteArray("[S]\nk=yes") << false << false;
    QTest::newRow("missing") << QByteArray("[S]\n") << true << true;
}

void TestIniFile::readBool()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    TestEnvironment::writeFile(path(), content);
    QCOMPARE(IniFile(path()).readBool(QStringLiteral("S"), QStringLiteral("k"), defaultValue),
             expected);
}

void TestIniFile::missingFileGivesDefaults()
{
    const IniFile ini(path());
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
             QStringLiteral("d"));
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("k"), 12), 12);
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("k"), true), true);
    QVERIFY(!ini.sectionExists(QStringLiteral("S")));
    // Reading never creates the file.
    QVERIFY(!QFile::exists(path()));
}

void TestIniFile::unreadableFileGivesDefaults()
{
    // A folder at the file's path makes the file unreadable; reading then falls back to the
    // default instead of failing.
    QVERIFY(QDir().mkpath(path())); // a folder where the file should be
    QCOMPARE(IniFile(path()).readInteger(QStringLiteral("S"), QStringLiteral("k"), 12), 12);
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Holds a comment, a line outside any section, a control character and a blank line, none of
    // which a write may disturb.
    const QByteArray mixed = "; settings\n"
                             "stray line\n"
                             "[A]\n"
                             "one = 1\n"
                             "; keep me\n"
                             "junk \x01 line\n"
                             "\n"
                             "[B]\n"
                             "two=2\n";
    // The key matches despite its case. Only the text after '=' is replaced, so the key part "one
    // " keeps its blank and spelling, while the new value gets no leading blank.
    QTest::newRow("update in place keeps the rest")
            << mixed << u"a"_s << u"ONE"_s << u"9"_s
            << QByteArray("; settings\nstray line\n[A]\none =9\n; keep me\njunk \x01 line\n\n"
                          "[B]\ntwo=2\n");
    // A new key goes after the section's last non-blank line, ahead of the blank line that
    // separates it from [B].
    QTest::newRow("new key at end of its section")
            << mixed << u"A"_s << u"three"_s << u"3"_s
            << QByteArray("; settings\nstray line\n[A]\none = 1\n; keep me\njunk \x01 line\n"
                          "three=3\n\n[B]\ntwo=2\n");
    QTest::newRow("new key in last section")
            << mixed << u"B"_s << u"three"_s << u"3"_s << mixed + "three=3\n";
    // A new section is appended after a blank line; in an empty file no blank line comes first.
    QTest::newRow("new section at end of file")
            << mixed << u"C"_s << u"k"_s << u"v"_s << mixed + "\n[C]\nk=v\n";
    QTest::newRow("empty file") << QByteArray() << u"C"_s << u"k"_s << u"v"_s
                                << QByteArray("[C]\nk=v\n");
    // The whole file is rewritten with LF line ends, untouched lines included.
    QTest::newRow("CR LF read, LF written")
            << QByteArray("[S]\r\nk=old\r\nm=keep\r\n") << u"S"_s << u"k"_s << u"new"_s
            << QByteArray("[S]\nk=new\nm=keep\n");
    // Only the first of the duplicate keys changes, the same one readString returns.
    QTest::newRow("first duplicate updated") << QByteArray("[S]\nk=a\nk=b\n") << u"S"_s << u"K"_s
                                             << u"c"_s << QByteArray("[S]\nk=c\nk=b\n");
    // The lowercase "s" finds [S], and the header keeps its spelling.
    QTest::newRow("section header only")
            << QByteArray("[S]\n") << u"s"_s << u"k"_s << u"v"_s << QByteArray("[S]\nk=v\n");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TestEnvironment::writeFile(path(), before);
    // The file is compared right after writeString returns, so the write reaches disk within that
    // call.
    IniFile(path()).writeString(section, key, value);
    QCOMPARE(TestEnvironment::readFile(path()), after);
}

void TestIniFile::writeCreatesFileAndRoundTrips()
{
    IniFile ini(path());
    ini.writeString(QStringLiteral("Text"), QStringLiteral("Label"), QStringLiteral("page "));
    ini.writeInteger(QStringLiteral("Numbers"), QStringLiteral("Negative"), -1440);
    ini.writeBool(QStringLiteral("Numbers"), QStringLiteral("Yes"), true);
    ini.writeBool(QStringLiteral("Numbers"), QStringLiteral("No"), false);
    ini.writeString(QStringLiteral("Text"), QStringLiteral("Long"), QString(5000, u'y'));
    // The 5000-character value is written in full; only reading cuts it. Sections appear in the
    // order they were first written, each later one after a blank line.
    QVERIFY(TestEnvironment::readFile(path()).startsWith("[Text]\nLabel=page \nLong=yyyy"));
    QVERIFY(TestEnvironment::readFile(path()).contains(
            "\n[Numbers]\nNegative=-1440\nYes=1\nNo=0\n"));

    // Trailing blanks are lost on reading; long values come back cut.
    QCOMPARE(ini.readString(QStringLiteral("text"), QStringLiteral("label"), QString()),
             QStringLiteral("page"));
    // The long value comes back at exactly MaxValueLength characters.
    QCOMPARE(ini.readString(QStringLiteral("Text"), QStringLiteral("Long"), QString()).size(),
             IniFile::MaxValueLength);
    QCOMPARE(ini.readInteger(QStringLiteral("Numbers"), QStringLiteral("Negative"), 0), -1440);
    QVERIFY(ini.readBool(QStringLiteral("Numbers"), QStringLiteral("Yes"), false));
    QVERIFY(!ini.readBool(QStringLiteral("Numbers"), QStringLiteral("No"), true));
    // sectionExists also matches regardless of case.
    QVERIFY(ini.sectionExists(QStringLiteral("NUMBERS")));
}

void TestIniFile::writeKeepsLegacyTextReadable()
{
    // The existing value is stored as Windows-1252, where 0xFC is ü.
    TestEnvironment::writeFile(path(), "[S]\nname=M\xfcller\n");
    IniFile ini(path());
    ini.writeString(QStringLiteral("S"), QStringLiteral("city"), QStringLiteral("K\u00f6ln"));
    // Writing re-encodes the whole file as UTF-8, the old line included, so that line still reads
    // back as "Müller".
    QCOMPARE(TestEnvironment::readFile(path()),
             QByteArray("[S]\nname=M\xc3\xbcller\ncity=K\xc3\xb6ln\n"));
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("name"), QString()),
             QStringLiteral("M\u00fcller"));
}

void TestIniFile::valueWithLineBreakStaysOneLine()
{
    IniFile ini(path());
    // The value holds CR LF and LF, either of which could otherwise start a new [X] section.
    ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\r\n[X]\ny=1"));
    QVERIFY(!ini.sectionExists(QStringLiteral("X")));
    // Each line-break character becomes one space: CR LF gives two spaces and the lone LF gives
    // one, so everything stays inside the one value.
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QString()),
             QStringLiteral("a  [X] y=1"));
}

void TestIniFile::refusedWriteThrowsAndLeavesNoFile_data()
{
    QTest::addColumn<QString>("relativePath");
    // A write must fail in three cases: the parent path is a file, the parent folder does not
    // exist (writing does not create it), and the target itself is a folder.
    QTest::newRow("parent is a regular file") << QStringLiteral("blocker/test.ini");
    QTest::newRow("parent missing") << QStringLiteral("missing/test.ini");
    QTest::newRow("target is a folder") << QStringLiteral("folder");
}

void TestIniFile::refusedWriteThrowsAndLeavesNoFile()
{
    QFETCH(QString, relativePath);
    // Both blocker and folder exist for every row, so the checks below can see whether either was
    // altered.
    TestEnvironment::writeFile(m_env->home() + QStringLiteral("/blocker"), "not a folder");
    QVERIFY(QDir().mkpath(m_env->home() + QStringLiteral("/folder")));
    const QString target = m_env->home() + u'/' + relativePath;
    IniFile ini(target);
    try {
        ini.writeInteger(QStringLiteral("S"), QStringLiteral("k"), 1);
        // Reached only when writeInteger returns normally.
        QFAIL("the write did not fail");
    } catch (const ScribletError &error) {
        // The message names the full target path.
        QCOMPARE(error.message(), QStringLiteral("Unable to write to ") + target);
    }
    QCOMPARE(TestEnvironment::readFile(m_env->home() + QStringLiteral("/blocker")),
             QByteArray("not a folder"));
    // The folder must stay empty, so a failed write leaves no partial or temporary file inside it.
    QCOMPARE(QDir(m_env->home() + QStringLiteral("/folder"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void TestIniFile::readOnlyFileIsNotReplaced()
{
    TestEnvironment::writeFile(path(), "[S]\nk=1\n");
    // Only the owner may read, and write permission is gone.
    QFile::setPermissions(path(), QFile::ReadOwner);
    IniFile ini(path());
    QVERIFY_THROWS_EXCEPTION(ScribletError,
                             ini.writeInteger(QStringLiteral("S"), QStringLiteral("k"), 2));
    // The write is refused and the content stays as it was.
    QCOMPARE(TestEnvironment::readFile(path()), QByteArray("[S]\nk=1\n"));
}

void TestIniFile::noWindowLeft()
{
    // Each run of this class must end with no visible top-level window left behind.
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(TestIniFile)
#include "tst_IniFile.moc"
