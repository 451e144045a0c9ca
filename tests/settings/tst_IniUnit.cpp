/*
 * Tests the settings file unit. ReadEditorSettings and LoadPaperMargins are run against missing,
 * complete, hand-written and unreadable files, and each Save function is run both alone on an
 * empty file and mixed into existing hand-edited text. init points EditGlob::SettingsFileName at a
 * fresh data folder and sets the measure unit to inches, which decides what paper margins store.
 * cleanup closes the settings file first. Other tests check that the settings file object stays
 * open after a refused write and is reused by the next operation, and that a save failing on a
 * full mount leaves the file as it was.
 */
#include "EditGlob.h"
#include "IniFile.h"
#include "IniUnit.h"
#include "MeasureUnit.h"
#include "ScribletError.h"
#include "SmallMount.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>

// Registered so these types can be QFETCH columns.
Q_DECLARE_METATYPE(TPaperMargins)
Q_DECLARE_METATYPE(MeasureUnit)

namespace {

// One row of saveOperation. name becomes the row name, save is run once in an empty data folder,
// and written is the whole file expected afterwards.
struct SaveCase
{
    const char *name;
    std::function<void()> save;
    QByteArray written; // the whole file, written into an empty one
};

const std::vector<SaveCase> &saveCases()
{
    // Static, so saveOperation_data and saveOperation index the same vector for the whole run.
    static const std::vector<SaveCase> cases = {
            {"fax driver",
             [] { SaveFaxDriverName("Fax on LPT1"); },
             "[FAX DRIVER]\nFax Driver Name=Fax on LPT1\n"},
            {"editor directory",
             [] { SaveEditorDirectory("/home/u/Letters/"); },
             "[DIRECTORIES]\nEditor Directory=/home/u/Letters/\n"},
            {"default letterhead",
             [] { SaveDefaultLetterhead("Office"); },
             "[LETTERHEAD]\nDefault=Office\n"},
            {"normal window",
             [] {
                 // The fields map as state, left, top, width, height, and a negative top is
                 // written as it is.
                 SaveWindowPlacement({0, 10, -20, 700, 500});
             },
             "[MEMO FORM]\nLeft=10\nTop=-20\nWidth=700\nHeight=500\nWindow State=0\n"},
            {"maximised window",
             [] {
                 // With state 2 only Window State is written and the position and size are
                 // skipped.
                 SaveWindowPlacement({2, 10, 20, 700, 500});
             },
             "[MEMO FORM]\nWindow State=2\n"},
            {"word wrap", [] { SaveWordWrap(true); }, "[FORMATTING]\nWrap Text to Window=1\n"},
            {"confirm printing",
             [] { SaveConfirmPrinting(false); },
             "[OPTIONS]\nConfirm Printing=0\n"},
            {"confirm save", [] { SaveConfirmSave(false); }, "[OPTIONS]\nConfirm Saved File=0\n"},
            {"spell start", [] { SaveSpellStart(0); }, "[SPELL CHECK]\nStarting Point=0\n"},
            {"spell start other", [] { SaveSpellStart(7); }, "[SPELL CHECK]\nStarting Point=1\n"},
            {"live spell", [] { SaveLiveSpell(false); }, "[SPELL CHECK]\nLive Spell Check=0\n"},
            {"show address",
             [] { SaveShowAddress(false); },
             "[INITIAL ADDRESS]\nShow Automatically=0\n"},
            {"show hints", [] { SaveShowHints(false); }, "[VIEW OPTIONS]\nShow Hints=0\n"},
            {"tool bar appearance",
             [] { SaveToolBarAppearance(false); },
             "[VIEW OPTIONS]\nTool Bar Appearance=0\n"},
            {"view options",
             [] {
                 // The flags map in the order main tool bar, format tool bar, ruler, status bar.
                 SaveViewOptions({true, false, true, false});
             },
             "[VIEW OPTIONS]\nMain Tool Bar=1\nFormat Tool Bar=0\nRuler=1\nStatus Bar=0\n"},
            {"paper margins",
             [] {
                 // The fields map as width, height, top, bottom, left, right, units. The record's
                 // unit 1 is stored as 0 because init chose inches.
                 SavePaperMargins({11906, 16838, 720, 1080, 1440, 1800, 1});
             },
             "[PAPER MARGINS]\nLeft Margin=1440\nRight Margin=1800\nTop Margin=720\n"
             "Bottom Margin=1080\nPaper Width=11906\nPaper Height=16838\nMeasurement Units=0\n"},
    };
    return cases;
}

} // namespace

class TestIniUnit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noFileGivesDefaults();
    void readsEveryKey();
    void windowStateDecidesPlacement_data();
    void windowStateDecidesPlacement();
    void paperMargins_data();
    void paperMargins();

    void saveOperation_data();
    void saveOperation();
    void saveKeepsOtherSettings();
    void maximisedCloseKeepsStoredPlacement();
    void measurementUnitSaved_data();
    void measurementUnitSaved();
    void savedSettingsReadBack();
    void refusedWriteLeavesFileObjectOpen();
    void fullDiskKeepsSettingsFile_data();
    void fullDiskKeepsSettingsFile();

    void noWindowLeft();

private:
    QByteArray settingsText() const
    {
        return TestEnvironment::readFile(EditGlob::SettingsFileName);
    }
    void writeSettings(const QByteArray &text) const
    {
        TestEnvironment::writeFile(EditGlob::SettingsFileName, text);
    }

    std::unique_ptr<TestEnvironment> m_env;
};

void TestIniUnit::init()
{
    m_env = std::make_unique<TestEnvironment>();
    QVERIFY(QDir().mkpath(m_env->dataDir()));
    EditGlob::SettingsFileName = m_env->dataDir() + "SCRIBLET.INI";
    // Every test starts in inches, so the expected files above store unit 0.
    setMeasureUnit(MeasureUnit::Inches);
}

void TestIniUnit::cleanup()
{
    CloseSettingsFile();
    m_env.reset();
}

void TestIniUnit::noFileGivesDefaults()
{
    TEditorSettings settings;
    ReadEditorSettings(settings);
    QCOMPARE(settings.FaxDriverName, QString());
    QCOMPARE(settings.EditorDir, QString());
    QCOMPARE(settings.WrapTextToWindow, false);
    QVERIFY(settings.View.MainToolBar && settings.View.FormatToolBar && settings.View.Ruler
            && settings.View.StatusBar);
    QVERIFY(settings.ShowHints && settings.FlatToolBars);
    QVERIFY(settings.ConfirmPrinting && settings.ConfirmSavedFile);
    QCOMPARE(settings.SpellStartingPoint, quint8(1));
    QVERIFY(settings.LiveSpellCheck && settings.ShowAddressAutomatically);
    QCOMPARE(settings.Placement.WindowState, 0);
    QCOMPARE(settings.Placement.Width, 660);
    // With no file, the spell starting point defaults to 1 and the window to 660 by 412 in the
    // normal state.
    QCOMPARE(settings.Placement.Height, 412);

    TPaperMargins margins{};
    LoadPaperMargins(margins);
    QCOMPARE(margins, DefaultPaperMargins);
    QCOMPARE(DefaultPaperMargins, (TPaperMargins{12240, 15840, 1440, 1440, 1440, 1440, 0}));

    // Reading never creates the file.
    QVERIFY(!QFile::exists(EditGlob::SettingsFileName));
    QVERIFY(!SettingsFileIsOpen());
}

void TestIniUnit::readsEveryKey()
{
    // Lowercase section and key names still match, and the value "  Office Fax  " is trimmed.
    // "0x20" for Left is read as hex, giving 32.
    writeSettings("[fax driver]\nfax driver name=  Office Fax  \n"
                  "[DIRECTORIES]\nEditor Directory=/data/letters/\n"
                  "[FORMATTING]\nWrap Text to Window=1\n"
                  "[VIEW OPTIONS]\nMain Tool Bar=0\nFormat Tool Bar=0\nRuler=0\nStatus Bar=0\n"
                  "Show Hints=0\nTool Bar Appearance=0\n"
                  "[OPTIONS]\nConfirm Printing=0\nConfirm Saved File=yes\n"
                  "[SPELL CHECK]\nStarting Point=0\nLive Spell Check=0\n"
                  "[MEMO FORM]\nWindow State=0\nLeft=0x20\nTop=40\nWidth=800\nHeight=600\n"
                  "[LETTERHEAD]\nDefault=Office\n"
                  "[INITIAL ADDRESS]\nShow Automatically=0\n");
    TEditorSettings settings;
    ReadEditorSettings(settings);
    QCOMPARE(settings.FaxDriverName, "Office Fax");
    QCOMPARE(settings.EditorDir, "/data/letters/");
    QCOMPARE(settings.WrapTextToWindow, true);
    QVERIFY(!settings.View.MainToolBar && !settings.View.FormatToolBar && !settings.View.Ruler
            && !settings.View.StatusBar);
    QVERIFY(!settings.ShowHints && !settings.FlatToolBars && !settings.ConfirmPrinting);
    QVERIFY(settings.ConfirmSavedFile); // "yes" is no number: the default stays
    QCOMPARE(settings.SpellStartingPoint, quint8(0));
    QVERIFY(!settings.LiveSpellCheck);
    QCOMPARE(settings.Placement.Left, 32);
    QCOMPARE(settings.Placement.Top, 40);
    QCOMPARE(settings.Placement.Width, 800);
    QCOMPARE(settings.Placement.Height, 600);
    QCOMPARE(settings.DefaultLetterhead, "Office");
    QVERIFY(!settings.ShowAddressAutomatically);
    QVERIFY(!SettingsFileIsOpen());
}

void TestIniUnit::windowStateDecidesPlacement_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<int>("expectedState");
    QTest::addColumn<int>("expectedLeft");
    QTest::addColumn<int>("expectedWidth");

    // With state 0, or an unreadable state that counts as 0, the stored position and size are
    // used. With 1 or 2 the placement is left as it was: Left keeps the preset 111 and Width keeps
    // the default 660.
    QTest::newRow("normal") << QByteArray("0") << 0 << 5 << 900;
    QTest::newRow("minimised") << QByteArray("1") << 1 << 111 << 660;
    QTest::newRow("maximised") << QByteArray("2") << 2 << 111 << 660;
    QTest::newRow("unreadable") << QByteArray("max") << 0 << 5 << 900;
}

void TestIniUnit::windowStateDecidesPlacement()
{
    QFETCH(QByteArray, state);
    QFETCH(int, expectedState);
    QFETCH(int, expectedLeft);
    QFETCH(int, expectedWidth);
    writeSettings("[MEMO FORM]\nWindow State=" + state
                  + "\nLeft=5\nTop=6\nWidth=900\nHeight=700\n");
    TEditorSettings settings;
    settings.Placement.Left = 111; // the window's placement before reading
    ReadEditorSettings(settings);
    QCOMPARE(settings.Placement.WindowState, expectedState);
    QCOMPARE(settings.Placement.Left, expectedLeft);
    QCOMPARE(settings.Placement.Width, expectedWidth);
}

void TestIniUnit::paperMargins_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<TPaperMargins>("expected");

    // 0x2FD0 is 12240, the default width, while the height changes. An unlisted key keeps its
    // default.
    QTest::newRow("hex width") << QByteArray("Paper Width=0x2FD0\nPaper Height=16838\n")
                               << TPaperMargins{12240, 16838, 1440, 1440, 1440, 1440, 0};
    // Keys match regardless of case. The record order is width, height, top, bottom, left, right,
    // units, so "left margin=1" lands in the fifth field.
    QTest::newRow("every key") << QByteArray("left margin=1\nRIGHT MARGIN=2\nTop Margin=3\n"
                                             "Bottom Margin=4\nPaper Width=5\nPaper Height=6\n"
                                             "Measurement Units=1\n")
                               << TPaperMargins{5, 6, 3, 4, 1, 2, 1};
    // A unit of 3 is kept as read, though saving only ever stores 0 or 1.
    QTest::newRow("hand-written unit") << QByteArray("Measurement Units=3\n")
                                       << TPaperMargins{12240, 15840, 1440, 1440, 1440, 1440, 3};
    // The unit keeps its low byte: 257 % 256 = 1.
    QTest::newRow("unit keeps low byte") << QByteArray("Measurement Units=257\n")
                                         << TPaperMargins{12240, 15840, 1440, 1440, 1440, 1440, 1};
    // "1 inch" and an empty value are not numbers, so those margins keep their defaults.
    QTest::newRow("unreadable") << QByteArray("Left Margin=1 inch\nTop Margin=\n")
                                << DefaultPaperMargins;
}

void TestIniUnit::paperMargins()
{
    QFETCH(QByteArray, section);
    QFETCH(TPaperMargins, expected);
    writeSettings("[PAPER MARGINS]\n" + section);
    TPaperMargins margins = DefaultPaperMargins;
    LoadPaperMargins(margins);
    QCOMPARE(margins, expected);
}

void TestIniUnit::saveOperation_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(saveCases().size()); ++i)
        QTest::newRow(saveCases()[i].name) << i;
}

void TestIniUnit::saveOperation()
{
    QFETCH(int, index);
    const SaveCase &saveCase = saveCases()[index];
    saveCase.save();
    QCOMPARE(settingsText(), saveCase.written);
    QVERIFY(!SettingsFileIsOpen());
}

void TestIniUnit::saveKeepsOtherSettings()
{
    // The comment line, the unknown key and the blank line must survive.
    const QByteArray before = "; edited by hand\n[OPTIONS]\nConfirm Printing=1\nOther=x\n\n"
                              "[VIEW OPTIONS]\nRuler=1\n";
    writeSettings(before);
    SaveConfirmPrinting(false);
    SaveViewOptions({false, true, false, true});
    // Existing keys are changed in place. Missing keys are added at the end of their section in
    // the order main tool bar, format tool bar, status bar.
    QCOMPARE(settingsText(),
             QByteArray("; edited by hand\n[OPTIONS]\nConfirm Printing=0\nOther=x\n\n"
                        "[VIEW OPTIONS]\nRuler=0\nMain Tool Bar=0\nFormat Tool Bar=1\n"
                        "Status Bar=1\n"));
}

void TestIniUnit::maximisedCloseKeepsStoredPlacement()
{
    writeSettings("[MEMO FORM]\nLeft=5\nTop=6\nWidth=900\nHeight=700\nWindow State=0\n");
    // A maximised close changes only Window State and leaves the stored normal placement.
    SaveWindowPlacement({2, 0, 0, 1920, 1080});
    QCOMPARE(settingsText(),
             QByteArray("[MEMO FORM]\nLeft=5\nTop=6\nWidth=900\nHeight=700\nWindow State=2\n"));
}

void TestIniUnit::measurementUnitSaved_data()
{
    QTest::addColumn<MeasureUnit>("unit");
    QTest::addColumn<int>("stored");
    // Only centimetres stores 1. Inches, twips and points all store 0.
    QTest::newRow("inches") << MeasureUnit::Inches << 0;
    QTest::newRow("centimetres") << MeasureUnit::Centimetres << 1;
    QTest::newRow("twips") << MeasureUnit::Twips << 0;
    QTest::newRow("points") << MeasureUnit::Points << 0;
}

void TestIniUnit::measurementUnitSaved()
{
    QFETCH(MeasureUnit, unit);
    QFETCH(int, stored);
    setMeasureUnit(unit);
    TPaperMargins margins = DefaultPaperMargins;
    // The record is given the opposite value, so the check shows the stored unit comes from the
    // global measure unit.
    margins.Units = 1 - stored; // the record's own unit is not what is stored
    SavePaperMargins(margins);
    TPaperMargins loaded{};
    LoadPaperMargins(loaded);
    QCOMPARE(int(loaded.Units), stored);
    QCOMPARE(loaded.PaperWidth, 12240);
}

void TestIniUnit::savedSettingsReadBack()
{
    SaveFaxDriverName("  Fax  ");
    SaveEditorDirectory("/x/");
    SaveDefaultLetterhead("Home");
    SaveWordWrap(true);
    SaveConfirmPrinting(false);
    SaveConfirmSave(false);
    SaveSpellStart(0);
    SaveLiveSpell(false);
    SaveShowAddress(false);
    SaveShowHints(false);
    SaveToolBarAppearance(false);
    SaveViewOptions({false, false, false, false});
    // State 0 makes position and size be written, so they can be read back.
    SaveWindowPlacement({0, 1, 2, 3, 4});

    TEditorSettings settings;
    ReadEditorSettings(settings);
    QCOMPARE(settings.FaxDriverName, "Fax"); // blanks do not survive
    QCOMPARE(settings.EditorDir, "/x/");
    QCOMPARE(settings.DefaultLetterhead, "Home");
    QVERIFY(settings.WrapTextToWindow);
    QVERIFY(!settings.ConfirmPrinting && !settings.ConfirmSavedFile && !settings.LiveSpellCheck);
    QCOMPARE(settings.SpellStartingPoint, quint8(0));
    QVERIFY(!settings.ShowAddressAutomatically && !settings.ShowHints && !settings.FlatToolBars);
    QVERIFY(!settings.View.MainToolBar && !settings.View.StatusBar);
    QCOMPARE(settings.Placement.Left, 1);
    QCOMPARE(settings.Placement.Height, 4);
}

// A plain file where the data folder should be makes the write fail. SaveViewOptions throws
// ScribletError naming the file, and the settings file object stays open.
void TestIniUnit::refusedWriteLeavesFileObjectOpen()
{
    // A regular file where the data folder should be: the write fails, even for root.
    const QString folder = m_env->home() + "/blocked";
    TestEnvironment::writeFile(folder, "not a folder");
    EditGlob::SettingsFileName = folder + "/SCRIBLET.INI";

    try {
        SaveViewOptions({false, false, false, false});
        QFAIL("the write did not fail");
    } catch (const ScribletError &error) {
        QCOMPARE(error.message(), "Unable to write to " + EditGlob::SettingsFileName);
    }
    QVERIFY(SettingsFileIsOpen());
    const IniFile *leftOpen = &OpenSettingsFile();

    // The next operation reuses the object and closes it at its end.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    // The same object, compared by address, is returned. The next save writes through it and
    // closes it at its end.
    QCOMPARE(&OpenSettingsFile(), leftOpen);
    SaveFaxDriverName("Fax");
    QVERIFY(!SettingsFileIsOpen());
    QCOMPARE(settingsText(), QByteArray("[FAX DRIVER]\nFax Driver Name=Fax\n"));
}

void TestIniUnit::fullDiskKeepsSettingsFile_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("100 B") << 100;
    // File sizes run from 100 bytes up to 1 MB.
    QTest::newRow("3 KB") << 3 * 1024;
    QTest::newRow("15 KB") << 15 * 1024;
    QTest::newRow("1 MB") << 1024 * 1024;
}

// Closing the editor writes the settings file; on a full disk it must keep every section.
void TestIniUnit::fullDiskKeepsSettingsFile()
{
    QFETCH(int, size);
    const QString folder = m_env->home() + "/full";
    SmallMount mount(folder);
    // The test is skipped with the reason SmallMount gives when the mount cannot be made.
    if (!mount.mounted())
        QSKIP(qPrintable(mount.reason()));
    QByteArray before = "[MEMO FORM]\nLeft=1\nWindow State=0\n[RECENT NAMES]\n";
    // Adds "Name<key>=Recipient <key>" lines under [RECENT NAMES] until the text reaches at least
    // size bytes.
    for (int key = 0; before.size() < size; ++key)
        before += "Name" + QByteArray::number(key) + "=Recipient " + QByteArray::number(key) + '\n';
    EditGlob::SettingsFileName = folder + "/SCRIBLET.INI";
    writeSettings(before);
    // The mount is filled only after the file is written, so it is the save that runs out of room.
    mount.fill();

    QString error;
    try {
        SaveWindowPlacement({0, 10, 20, 700, 500});
    } catch (const ScribletError &failure) {
        error = failure.message();
    }
    // Closed before the file is read back, whether or not the save threw.
    CloseSettingsFile();
    QCOMPARE(error, "Unable to write to " + EditGlob::SettingsFileName);
    QCOMPARE(settingsText(), before);
    // Hidden files are counted too, so a leftover temporary file from the failed save would push
    // the count above two.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestIniUnit::noWindowLeft()
{
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(TestIniUnit)
#include "tst_IniUnit.moc"
