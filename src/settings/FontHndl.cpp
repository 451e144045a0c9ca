/*
 * Keeps two global font records and moves them between the settings file, a QTextEdit's current
 * character format and the font dialog. A record holds the face cut to 40 characters, size and
 * colour index as single bytes, and four style flags, with colours mapped to a StandardColors
 * palette index. ReadFontSetting and WriteFontSetting each open and close the shared settings file
 * around their keys. SaveCaretAttributes and RestoreCaretAttributes share one static format, so a
 * restore gives back the last save.
 */
#include "FontHndl.h"

#include "FontDialog.h"
#include "HelpContexts.h"
#include "HelpViewer.h"
#include "IniFile.h"
#include "IniUnit.h"
#include "StandardColors.h"

#include <QTextCharFormat>
#include <QTextEdit>

TFontSetting StartupFont;
TFontSetting AddressFont;

namespace {

constexpr int fontNameLength = 40;

const QString fontNameKey = QStringLiteral("Font Name");
const QString fontSizeKey = QStringLiteral("Font Size");
const QString fontColorKey = QStringLiteral("Font Color");
const QString fontBoldKey = QStringLiteral("Font Bold");
const QString fontItalicKey = QStringLiteral("Font Italic");
const QString fontStrikeoutKey = QStringLiteral("Font Strikeout");
const QString fontUnderlineKey = QStringLiteral("FontUnderline");

quint8 lowByte(int value)
{
    // Keeps the low eight bits rather than clamping, so a stored size of 300 reads as 44.
    return static_cast<quint8>(value & 0xFF);
}

// The remembered character format of SaveCaretAttributes.
QTextCharFormat &caretAttributes()
{
    // A function-local static, built on first use and shared by every editor passed in.
    static QTextCharFormat format;
    return format;
}

} // namespace

QColor ColorFromIndex(int index)
{
    return StandardColors::color(index);
}

int IndexFromColor(const QColor &color)
{
    // A negative result from indexOf becomes palette index 0.
    return qMax(0, StandardColors::indexOf(color));
}

void SetDefaultStartupFont()
{
    StartupFont
            = TFontSetting{QStringLiteral("Times New Roman"), 10, 0, false, false, false, false};
}

void SetDefaultAddressFont()
{
    AddressFont = TFontSetting{QStringLiteral("Arial"), 10, 0, true, false, false, false};
}

void WriteFontSetting(const TFontSetting &font, const QString &section)
{
    IniFile &ini = OpenSettingsFile();
    ini.writeString(section, fontNameKey, font.FontName);
    ini.writeInteger(section, fontSizeKey, font.FontSize);
    ini.writeInteger(section, fontColorKey, font.FontColor);
    ini.writeBool(section, fontBoldKey, font.FontBold);
    ini.writeBool(section, fontItalicKey, font.FontItalic);
    ini.writeBool(section, fontStrikeoutKey, font.FontStrikeout);
    ini.writeBool(section, fontUnderlineKey, font.FontUnderline);
    CloseSettingsFile();
}

TFontSetting ReadFontSetting(const TFontSetting &defaults, const QString &section)
{
    const IniFile &ini = OpenSettingsFile();
    TFontSetting font;
    // Each key falls back to the matching field of defaults when it is missing; the face is cut to
    // 40 characters, and size and colour keep only their low byte.
    font.FontName = ini.readString(section, fontNameKey, defaults.FontName).left(fontNameLength);
    font.FontSize = lowByte(ini.readInteger(section, fontSizeKey, defaults.FontSize));
    font.FontColor = lowByte(ini.readInteger(section, fontColorKey, defaults.FontColor));
    font.FontBold = ini.readBool(section, fontBoldKey, defaults.FontBold);
    font.FontItalic = ini.readBool(section, fontItalicKey, defaults.FontItalic);
    font.FontStrikeout = ini.readBool(section, fontStrikeoutKey, defaults.FontStrikeout);
    font.FontUnderline = ini.readBool(section, fontUnderlineKey, defaults.FontUnderline);
    CloseSettingsFile();
    return font;
}

void ApplyFontSetting(QTextEdit &editor, const TFontSetting &font)
{
    QTextCharFormat format = editor.currentCharFormat();
    // A record that was never loaded has no face and no size; those stay as they are.
    if (!font.FontName.isEmpty())
        format.setFontFamilies({font.FontName});
    if (font.FontSize > 0)
        format.setFontPointSize(font.FontSize);
    // Colour is set every time, index 0 included. The style flags only switch styles on, so a
    // record with FontBold false leaves bold that is already set in place.
    format.setForeground(ColorFromIndex(font.FontColor));
    if (font.FontBold)
        format.setFontWeight(QFont::Bold);
    if (font.FontItalic)
        format.setFontItalic(true);
    if (font.FontStrikeout)
        format.setFontStrikeOut(true);
    if (font.FontUnderline)
        format.setFontUnderline(true);
    editor.setCurrentCharFormat(format);
}

void GetCurrentFontSetting(const QTextEdit &editor, TFontSetting &font)
{
    const QTextCharFormat format = editor.currentCharFormat();
    const QFont face = format.font();
    const QStringList families = format.fontFamilies().toStringList();
    font.FontName = (families.isEmpty() ? face.family() : families.first()).left(fontNameLength);
    // An explicit point size in the format wins over the font's own. qRound and then qBound to
    // 1..255 make it fit the byte, so 10.5 becomes 11 and 0 becomes 1.
    const int pointSize
            = qRound(format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                    : face.pointSizeF());
    font.FontSize = static_cast<quint8>(qBound(1, pointSize, 255));
    // A format without a foreground brush gives index 0.
    font.FontColor = static_cast<quint8>(format.hasProperty(QTextFormat::ForegroundBrush)
                                                 ? IndexFromColor(format.foreground().color())
                                                 : 0);
    // Weights from QFont::Bold upward, ExtraBold and Black included, count as bold.
    font.FontBold = format.fontWeight() >= QFont::Bold;
    font.FontItalic = format.fontItalic();
    font.FontStrikeout = format.fontStrikeOut();
    font.FontUnderline = format.fontUnderline();
}

void SaveCaretAttributes(const QTextEdit &editor)
{
    caretAttributes() = editor.currentCharFormat();
}

void RestoreCaretAttributes(QTextEdit &editor)
{
    editor.setCurrentCharFormat(caretAttributes());
}

bool EditFontSetting(QWidget *parent, TFontSetting &font, int nameLength)
{
    QList<std::pair<QString, QColor>> colors;
    // The loop stops one short of StandardColors::count, so the last palette entry is not offered
    // in the dialog.
    for (int index = 0; index < StandardColors::count - 1; ++index)
        colors.append({StandardColors::name(index), StandardColors::color(index)});
    FontDialog dialog(colors, parent);
    dialog.setProperty("helpContext", HelpContext::FontDialog);
    QObject::connect(&dialog, &FontDialog::helpRequested, &dialog, [] {
        HelpViewer::showContext(HelpContext::FontDialog);
    });
    QFont preset(font.FontName);
    // The zero size of a record that was never loaded is raised to 1, since QFont takes only a
    // positive point size.
    preset.setPointSize(qMax<int>(font.FontSize, 1));
    preset.setBold(font.FontBold);
    preset.setItalic(font.FontItalic);
    preset.setStrikeOut(font.FontStrikeout);
    preset.setUnderline(font.FontUnderline);
    dialog.setCurrentFont(preset);
    dialog.setCurrentColor(ColorFromIndex(font.FontColor));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.currentFont();
    font.FontName = chosen.family().left(nameLength);
    // pointSize() is -1 for a font sized in pixels; qBound turns that into 1.
    font.FontSize = quint8(qBound(1, chosen.pointSize(), 255));
    font.FontColor = quint8(IndexFromColor(dialog.currentColor()));
    font.FontBold = chosen.bold();
    font.FontItalic = chosen.italic();
    font.FontStrikeout = chosen.strikeOut();
    font.FontUnderline = chosen.underline();
    return true;
}
