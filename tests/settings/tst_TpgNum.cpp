/*
 * Checks the page-number settings on their own. EnsurePgNumInfo loads the global PgNumInfo once
 * and keeps it until FreePgNumInfo; SavePgNumInfo writes the PAGE NUMBERS section; LoadPgNumInfo
 * reads that section into a record the caller passes in. init points EditGlob::SettingsFileName at
 * a fresh data folder and frees any loaded record, so each test starts with no file and nothing
 * loaded. cleanup frees the record again and closes the settings file before the environment goes.
 */
#include "EditGlob.h"
#include "IniUnit.h"
#include "TestEnvironment.h"
#include "TpgNum.h"

#include <QDir>
#include <QtTest>

class TestTpgNum : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ensureWithoutFileGivesDefaults();
    void ensureReadsOnceUntilFreed();
    void saveWritesKeysInOrder();
    void loadCutsAndKeepsLowBytes();

    void noWindowLeft();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestTpgNum::init()
{
    m_env = std::make_unique<TestEnvironment>();
    QVERIFY(QDir().mkpath(m_env->dataDir()));
    EditGlob::SettingsFileName = m_env->dataDir() + "SCRIBLET.INI";
    FreePgNumInfo();
}

void TestTpgNum::cleanup()
{
    FreePgNumInfo();
    CloseSettingsFile();
    m_env.reset();
}

void TestTpgNum::ensureWithoutFileGivesDefaults()
{
    QVERIFY(!PgNumInfo);
    EnsurePgNumInfo();
    QVERIFY(PgNumInfo);
    const TPgNumInfo &info = *PgNumInfo;
    QVERIFY(!info.PrintPageNumbers);
    QCOMPARE(info.Alignment, quint8(0));
    QCOMPARE(info.HeaderFooter, quint8(1));
    QCOMPARE(info.FontSize, quint8(10));
    QCOMPARE(info.FontColor, quint8(15));
    QCOMPARE(info.FontName, "Arial");
    QVERIFY(!info.FontBold && !info.FontItalic && info.DrawLine);
    QCOMPARE(info.TextBefore, "page "); // the trailing blank is kept until written
    QCOMPARE(info.TextAfter, QString());
    QCOMPARE(info.StartPage, quint8(2));
    // Giving the defaults leaves no settings file open.
    QVERIFY(!SettingsFileIsOpen());
}

void TestTpgNum::ensureReadsOnceUntilFreed()
{
    TestEnvironment::writeFile(EditGlob::SettingsFileName, "[PAGE NUMBERS]\nFont Size=12\n");
    EnsurePgNumInfo();
    QCOMPARE(PgNumInfo->FontSize, quint8(12));
    // A change made in memory, which a second Ensure has to keep.
    PgNumInfo->StartPage = 5;
    TestEnvironment::writeFile(EditGlob::SettingsFileName, "[PAGE NUMBERS]\nFont Size=14\n");
    const TPgNumInfo *kept = PgNumInfo.get();
    // While a record is loaded, Ensure ignores the rewritten file and returns the same object.
    EnsurePgNumInfo();
    QCOMPARE(PgNumInfo.get(), kept);
    QCOMPARE(PgNumInfo->FontSize, quint8(12));
    QCOMPARE(PgNumInfo->StartPage, quint8(5));

    FreePgNumInfo();
    QVERIFY(!PgNumInfo);
    // After Free, the next Ensure reads the file again: the size becomes 14 and StartPage goes
    // back to its default of 2.
    EnsurePgNumInfo();
    QCOMPARE(PgNumInfo->FontSize, quint8(14));
    QCOMPARE(PgNumInfo->StartPage, quint8(2));
}

void TestTpgNum::saveWritesKeysInOrder()
{
    TPgNumInfo info;
    info.Alignment = 2;
    info.TextAfter = "of many";
    SavePgNumInfo(info);
    // Every key is written, defaults included, in this fixed order.
    QCOMPARE(TestEnvironment::readFile(EditGlob::SettingsFileName),
             QByteArray("[PAGE NUMBERS]\nPrint Page Numbers=0\nHeader/Footer=1\n"
                        "Right/Left/Center=2\nFont Size=10\nFont Color=15\nFont Name=Arial\n"
                        "Font Bold=0\nFont Italic=0\nDraw Line=1\nText Before pg#=page \n"
                        "Text After pg#=of many\nStart Page=2\n"));

    TPgNumInfo loaded;
    // Set to 0 so that the 2 can only come from the file.
    loaded.Alignment = 0;
    LoadPgNumInfo(loaded);
    QCOMPARE(loaded.Alignment, quint8(2));
    QCOMPARE(loaded.TextBefore, "page"); // read back without its trailing blank
    QCOMPARE(loaded.TextAfter, "of many");
}

void TestTpgNum::loadCutsAndKeepsLowBytes()
{
    // The section and key names are lower case here and still match, so the lookup ignores case.
    TestEnvironment::writeFile(EditGlob::SettingsFileName,
                               "[page numbers]\nprint page numbers=1\nFont Name="
                                       + QByteArray(30, 'A')
                                       + "\nText Before pg#=" + QByteArray(100, 'B')
                                       + "\nText After pg#=" + QByteArray(81, 'C')
                                       + "\nStart Page=300\nFont Size=0x0C\nDraw Line=no\n"
                                         "Header/Footer=0\nFont Bold=1\n");
    TPgNumInfo info;
    LoadPgNumInfo(info);
    QVERIFY(info.PrintPageNumbers);
    // The font name is cut to 20 characters and both texts to 80.
    QCOMPARE(info.FontName, QString(20, u'A'));
    QCOMPARE(info.TextBefore, QString(80, u'B'));
    QCOMPARE(info.TextAfter, QString(80, u'C'));
    // Only the low byte of 300 is kept: 300 - 256 = 44.
    QCOMPARE(info.StartPage, quint8(300 % 256));
    // The value 0x0C is read as hexadecimal, giving 12.
    QCOMPARE(info.FontSize, quint8(12));
    QVERIFY(info.DrawLine); // "no" is no number: the default stays
    QCOMPARE(info.HeaderFooter, quint8(0));
    QVERIFY(info.FontBold);
}

void TestTpgNum::noWindowLeft()
{
    // Declared last, so it runs after every other test in this class.
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(TestTpgNum)
#include "tst_TpgNum.moc"
