/*
 * Keeps one process-wide TPgNumInfo and moves it to and from the "PAGE NUMBERS" section of the
 * settings file. EnsurePgNumInfo creates and loads it once, FreePgNumInfo destroys it, and Load
 * and Save each open the shared settings file for their run and close it at the end. Loading
 * passes each field's current value as the default, so a missing key keeps what the object already
 * held, which for a fresh object are the class's initial values.
 */
#include "TpgNum.h"

#include "IniFile.h"
#include "IniUnit.h"

// Null until EnsurePgNumInfo runs and again after FreePgNumInfo; callers dereference it without
// checking.
std::unique_ptr<TPgNumInfo> PgNumInfo;

namespace {

const QString section = QStringLiteral("PAGE NUMBERS");
const QString printKey = QStringLiteral("Print Page Numbers");
const QString headerFooterKey = QStringLiteral("Header/Footer");
const QString alignmentKey = QStringLiteral("Right/Left/Center");
const QString fontSizeKey = QStringLiteral("Font Size");
const QString fontColorKey = QStringLiteral("Font Color");
const QString fontNameKey = QStringLiteral("Font Name");
const QString fontBoldKey = QStringLiteral("Font Bold");
const QString fontItalicKey = QStringLiteral("Font Italic");
const QString drawLineKey = QStringLiteral("Draw Line");
const QString textBeforeKey = QStringLiteral("Text Before pg#");
const QString textAfterKey = QStringLiteral("Text After pg#");
const QString startPageKey = QStringLiteral("Start Page");

// Limits applied on reading: longer stored text is cut to these lengths, while SavePgNumInfo
// writes strings without cutting them.
constexpr int fontNameLength = 20;
constexpr int labelTextLength = 80;

quint8 readByte(const IniFile &ini, const QString &key, quint8 defaultValue)
{
    // Keeps only the low 8 bits, so a stored 258 reads as 2 and -1 reads as 255.
    return static_cast<quint8>(ini.readInteger(section, key, defaultValue) & 0xFF);
}

QString readText(const IniFile &ini, const QString &key, const QString &defaultValue, int length)
{
    return ini.readString(section, key, defaultValue).left(length);
}

} // namespace

void EnsurePgNumInfo()
{
    // Later calls keep the existing object and any unsaved changes in it instead of reloading.
    if (PgNumInfo)
        return;
    PgNumInfo = std::make_unique<TPgNumInfo>();
    LoadPgNumInfo(*PgNumInfo);
}

void LoadPgNumInfo(TPgNumInfo &info)
{
    const IniFile &ini = OpenSettingsFile();
    info.PrintPageNumbers = ini.readBool(section, printKey, info.PrintPageNumbers);
    info.HeaderFooter = readByte(ini, headerFooterKey, info.HeaderFooter);
    info.Alignment = readByte(ini, alignmentKey, info.Alignment);
    info.FontSize = readByte(ini, fontSizeKey, info.FontSize);
    info.FontColor = readByte(ini, fontColorKey, info.FontColor);
    info.FontName = readText(ini, fontNameKey, info.FontName, fontNameLength);
    info.FontBold = ini.readBool(section, fontBoldKey, info.FontBold);
    info.FontItalic = ini.readBool(section, fontItalicKey, info.FontItalic);
    info.DrawLine = ini.readBool(section, drawLineKey, info.DrawLine);
    info.TextBefore = readText(ini, textBeforeKey, info.TextBefore, labelTextLength);
    info.TextAfter = readText(ini, textAfterKey, info.TextAfter, labelTextLength);
    info.StartPage = readByte(ini, startPageKey, info.StartPage);
    CloseSettingsFile();
}

void SavePgNumInfo(const TPgNumInfo &info)
{
    IniFile &ini = OpenSettingsFile();
    ini.writeBool(section, printKey, info.PrintPageNumbers);
    ini.writeInteger(section, headerFooterKey, info.HeaderFooter);
    ini.writeInteger(section, alignmentKey, info.Alignment);
    ini.writeInteger(section, fontSizeKey, info.FontSize);
    ini.writeInteger(section, fontColorKey, info.FontColor);
    ini.writeString(section, fontNameKey, info.FontName);
    ini.writeBool(section, fontBoldKey, info.FontBold);
    ini.writeBool(section, fontItalicKey, info.FontItalic);
    ini.writeBool(section, drawLineKey, info.DrawLine);
    ini.writeString(section, textBeforeKey, info.TextBefore);
    ini.writeString(section, textAfterKey, info.TextAfter);
    ini.writeInteger(section, startPageKey, info.StartPage);
    CloseSettingsFile();
}

void FreePgNumInfo()
{
    PgNumInfo.reset();
}
