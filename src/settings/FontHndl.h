#pragma once

#include <QColor>
#include <QString>

class QTextEdit;
class QWidget;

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

// Shows the font dialog (the palette's colours, its help page) preset with the stored font;
// on OK copies the chosen font back, the face cut to nameLength characters. False when the
// dialog was cancelled.
bool EditFontSetting(QWidget *parent, TFontSetting &font, int nameLength);

void SaveCaretAttributes(const QTextEdit &editor);
void RestoreCaretAttributes(QTextEdit &editor);
