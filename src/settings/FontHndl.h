#pragma once

#include <QColor>
#include <QString>

class QTextEdit;

// A stored font; an empty FontName marks a record that has not been loaded.
struct TFontSetting
{
    QString FontName; // at most 40 characters
    quint8 FontSize = 0;
    quint8 FontColor = 0; // palette index
    bool FontBold = false;
    bool FontItalic = false;
    bool FontStrikeout = false;
    bool FontUnderline = false;

    bool operator==(const TFontSetting &) const = default;
};

extern TFontSetting StartupFont;
extern TFontSetting AddressFont;

QColor ColorFromIndex(int index);
int IndexFromColor(const QColor &color);

void SetDefaultStartupFont();
void SetDefaultAddressFont();

void WriteFontSetting(const TFontSetting &font, const QString &section);
TFontSetting ReadFontSetting(const TFontSetting &defaults, const QString &section);

// Makes the record the editor's current character format; styles already set stay.
void ApplyFontSetting(QTextEdit &editor, const TFontSetting &font);
void GetCurrentFontSetting(const QTextEdit &editor, TFontSetting &font);

void SaveCaretAttributes(const QTextEdit &editor);
void RestoreCaretAttributes(QTextEdit &editor);
