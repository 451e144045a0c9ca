/*
 * Tests the font settings helpers. These cover the 16-colour palette mapping between an index and
 * a QColor, the startup and address font defaults, writing and reading a TFontSetting record in a
 * section of the settings file, and applying a record to or reading it from a QTextEdit's current
 * character format. init points EditGlob::SettingsFileName at a fresh TestEnvironment data folder
 * before each test. cleanup closes the settings file before dropping that environment, so every
 * test starts without a file.
 */
#include "EditGlob.h"
#include "FontHndl.h"
#include "IniUnit.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QTextEdit>
#include <QtTest>

class TestFontHndl : public QObject
{
    Q_OBJECT

private slots:
    void addressFontStartsUnloaded();
    void init();
    void cleanup();

    void palette_data();
    void palette();
    void colourOutsidePalette();
    void defaults();

    void writeUsesExactKeys();
    void readWithoutSectionGivesDefaults();
    void readCutsAndKeepsLowBytes();

    void applyAddsStylesAndKeepsExisting();
    void applyUnloadedRecordKeepsFace();
    void currentFontSetting();
    void caretAttributesRestored();

    void noWindowLeft();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

// Declared first so it runs before defaults() assigns AddressFont. The global starts as a default
// record with an empty name.
void TestFontHndl::addressFontStartsUnloaded()
{
    QCOMPARE(AddressFont, TFontSetting{});
    QVERIFY(AddressFont.FontName.isEmpty());
}

void TestFontHndl::init()
{
    m_env = std::make_unique<TestEnvironment>();
    QVERIFY(QDir().mkpath(m_env->dataDir()));
    EditGlob::SettingsFileName = m_env->dataDir() + "SCRIBLET.INI";
}

void TestFontHndl::cleanup()
{
    // The settings file is closed while its folder still exists; the environment and its folder go
    // afterwards.
    CloseSettingsFile();
    m_env.reset();
}

void TestFontHndl::palette_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("indexBack");

    // Index 15 is black again, so black maps back to the first index, 0, which is why indexBack is
    // 0 for row 15.
    const QList<QColor> colours = {QColor(0, 0, 0),
                                   QColor(255, 0, 0),
                                   QColor(0, 128, 0),
                                   QColor(0, 0, 255),
                                   QColor(255, 255, 0),
                                   QColor(255, 0, 255),
                                   QColor(128, 0, 128),
                                   QColor(128, 0, 0),
                                   QColor(0, 255, 0),
                                   QColor(0, 255, 255),
                                   QColor(0, 128, 128),
                                   QColor(0, 0, 128),
                                   QColor(255, 255, 255),
                                   QColor(192, 192, 192),
                                   QColor(128, 128, 128),
                                   QColor(0, 0, 0)};
    for (int i = 0; i < colours.size(); ++i)
        QTest::addRow("%d", i) << i << colours[i] << (i == 15 ? 0 : i);
    // Any index outside 0 to 15 gives black.
    QTest::newRow("16 is black") << 16 << QColor(Qt::black) << 0;
    QTest::newRow("-1 is black") << -1 << QColor(Qt::black) << 0;
    QTest::newRow("255 is black") << 255 << QColor(Qt::black) << 0;
}

void TestFontHndl::palette()
{
    QFETCH(int, index);
    QFETCH(QColor, colour);
    QFETCH(int, indexBack);
    QCOMPARE(ColorFromIndex(index), colour);
    QCOMPARE(IndexFromColor(colour), indexBack);
}

void TestFontHndl::colourOutsidePalette()
{
    // A colour not in the palette gives 0.
    QCOMPARE(IndexFromColor(QColor(255, 165, 0)), 0); // orange
    // Even one unit off a palette colour misses, so matching is exact.
    QCOMPARE(IndexFromColor(QColor(192, 192, 193)), 0);
    // Only red, green and blue are compared, so this colour still finds index 13.
    QCOMPARE(IndexFromColor(QColor(192, 192, 192, 10)), 13); // alpha is no colour
}

void TestFontHndl::defaults()
{
    SetDefaultStartupFont();
    QCOMPARE(StartupFont, (TFontSetting{"Times New Roman", 10, 0, false, false, false, false}));
    SetDefaultAddressFont();
    QCOMPARE(AddressFont, (TFontSetting{"Arial", 10, 0, true, false, false, false}));
}

void TestFontHndl::writeUsesExactKeys()
{
    // Each key is written on its own line, and underline is written under "FontUnderline" with no
    // space. Reading back with the lowercase section name shows section names match regardless of
    // case.
    WriteFontSetting({"Courier New", 12, 13, true, false, true, true}, "STARTUP FONT");
    QCOMPARE(TestEnvironment::readFile(EditGlob::SettingsFileName),
             QByteArray("[STARTUP FONT]\nFont Name=Courier New\nFont Size=12\nFont Color=13\n"
                        "Font Bold=1\nFont Italic=0\nFont Strikeout=1\nFontUnderline=1\n"));
    QCOMPARE(ReadFontSetting(TFontSetting{}, "startup font"),
             (TFontSetting{"Courier New", 12, 13, true, false, true, true}));
}

void TestFontHndl::readWithoutSectionGivesDefaults()
{
    // The file has only another section, so the read returns the record passed in unchanged and
    // does not leave the file open.
    TestEnvironment::writeFile(EditGlob::SettingsFileName, "[INITIAL ADDRESS]\nFont Size=20\n");
    SetDefaultStartupFont();
    StartupFont = ReadFontSetting(StartupFont, "STARTUP FONT");
    QCOMPARE(StartupFont, (TFontSetting{"Times New Roman", 10, 0, false, false, false, false}));
    QVERIFY(!SettingsFileIsOpen());
}

void TestFontHndl::readCutsAndKeepsLowBytes()
{
    // A 50-character name is cut to 40, while the 30-character name below is kept whole. Size 300
    // keeps its low byte, 300 % 256 = 44. "0x0D" is read as hex, giving 13.
    const QByteArray longName(50, 'N');
    TestEnvironment::writeFile(EditGlob::SettingsFileName,
                               "[INITIAL ADDRESS]\nFont Name=" + longName
                                       + "\nFont Size=300\nFont Color=0x0D\nFont Bold=yes\n"
                                         "Font Underline=1\nFont Italic=2\n");
    SetDefaultAddressFont();
    const TFontSetting read = ReadFontSetting(AddressFont, "INITIAL ADDRESS");
    QCOMPARE(read.FontName, QString(40, u'N'));
    QCOMPARE(read.FontSize, quint8(300 % 256));
    QCOMPARE(read.FontColor, quint8(13));
    QVERIFY(read.FontBold);       // "yes" is no number: the default (bold) stays
    QVERIFY(read.FontItalic);     // any non-zero number
    QVERIFY(!read.FontUnderline); // the key is written without a space

    TestEnvironment::writeFile(EditGlob::SettingsFileName,
                               "[STARTUP FONT]\nFont Name=" + QByteArray(30, 'M') + '\n');
    QCOMPARE(ReadFontSetting(StartupFont, "STARTUP FONT").FontName, QString(30, u'M'));
}

void TestFontHndl::applyAddsStylesAndKeepsExisting()
{
    QTextEdit editor;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontUnderline(true);
    editor.setCurrentCharFormat(bold);

    // Applying only turns styles on. Bold and underline already set stay though the record has
    // them off, while italic and strikeout are added. Colour index 13 gives (192, 192, 192).
    ApplyFontSetting(editor, {"Times New Roman", 14, 13, false, true, true, false});
    editor.insertPlainText("abc");
    const QTextCharFormat typed = editor.currentCharFormat();
    QCOMPARE(typed.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QCOMPARE(typed.fontPointSize(), 14.0);
    QCOMPARE(typed.foreground().color(), QColor(192, 192, 192));
    QCOMPARE(typed.fontWeight(), int(QFont::Bold)); // kept though the record is plain
    QVERIFY(typed.fontUnderline());                 // kept
    QVERIFY(typed.fontItalic());
    QVERIFY(typed.fontStrikeOut());

    QTextCursor cursor(editor.document());
    cursor.setPosition(2);
    // Position 2 lies inside "abc", so this checks that the inserted text carries the applied
    // size, not only the current format.
    QCOMPARE(cursor.charFormat().fontPointSize(), 14.0); // the typed text has the format
}

void TestFontHndl::applyUnloadedRecordKeepsFace()
{
    QTextEdit editor;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{"Courier New"});
    format.setFontPointSize(11);
    editor.setCurrentCharFormat(format);
    // A default record with an empty name and size 0 keeps the face and size already set, but its
    // colour index 0 still makes the text black.
    ApplyFontSetting(editor, TFontSetting{});
    QCOMPARE(editor.currentCharFormat().fontFamilies().toStringList(), QStringList{"Courier New"});
    QCOMPARE(editor.currentCharFormat().fontPointSize(), 11.0);
    QCOMPARE(editor.currentCharFormat().foreground().color(), QColor(Qt::black));
}

void TestFontHndl::currentFontSetting()
{
    QTextEdit editor;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QString(45, u'F')});
    format.setFontPointSize(16);
    format.setForeground(QColor(255, 165, 0));
    format.setFontItalic(true);
    format.setFontStrikeOut(true);
    editor.setCurrentCharFormat(format);

    TFontSetting font;
    GetCurrentFontSetting(editor, font);
    // The 45-character family is cut to 40. Orange is not in the palette, so its index is 0.
    QCOMPARE(font, (TFontSetting{QString(40, u'F'), 16, 0, false, true, true, false}));

    ApplyFontSetting(editor, {"Arial", 9, 13, true, false, false, true});
    GetCurrentFontSetting(editor, font);
    // Italic and strikeout from the earlier format stay on after applying, so all four styles read
    // back as set.
    QCOMPARE(font, (TFontSetting{"Arial", 9, 13, true, true, true, true}));
}

void TestFontHndl::caretAttributesRestored()
{
    QTextEdit editor;
    ApplyFontSetting(editor, {"Times New Roman", 10, 3, false, false, false, false});
    // Saves the caret format before the address is typed in another font. After restoring it, the
    // next typed "x" and the format read back are the saved ones.
    SaveCaretAttributes(editor);
    ApplyFontSetting(editor, {"Arial", 20, 1, true, true, false, false});
    editor.insertPlainText("Address");
    RestoreCaretAttributes(editor);
    editor.insertPlainText("x");

    TFontSetting font;
    GetCurrentFontSetting(editor, font);
    QCOMPARE(font, (TFontSetting{"Times New Roman", 10, 3, false, false, false, false}));
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    QCOMPARE(cursor.charFormat().fontPointSize(), 10.0);
}

void TestFontHndl::noWindowLeft()
{
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(TestFontHndl)
#include "tst_FontHndl.moc"
