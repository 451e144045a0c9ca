// The editor window's insert and edit commands.
#include "MemoFrm.h"

#include "FontDialog.h"
#include "FontHndl.h"
#include "RichEdit.h"
#include "SymbFrm.h"
#include "ui_SymbFrm.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

const std::array<const char16_t *, 15> colorNames = {u"Black",
                                                     u"Red",
                                                     u"Green",
                                                     u"Blue",
                                                     u"Yellow",
                                                     u"Fuchsia",
                                                     u"Purple",
                                                     u"Maroon",
                                                     u"Lime",
                                                     u"Aqua",
                                                     u"Teal",
                                                     u"Navy",
                                                     u"White",
                                                     u"Silver",
                                                     u"Gray"};

QList<std::pair<QString, QColor>> paletteColors()
{
    QList<std::pair<QString, QColor>> colors;
    for (int index = 0; index < int(colorNames.size()); ++index)
        colors.append({QString::fromUtf16(colorNames[index]), ColorFromIndex(index)});
    return colors;
}

// The system's long time format without a time zone, as a letter shows the time.
QString longTimeText(const QTime &time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\b")));
    return QLocale::system().toString(time, format.trimmed());
}

} // namespace

void TMemoForm::PageBreak1Click()
{
    WPRichText1->insertText(QString(QChar(12)));
}

void TMemoForm::ShortDate1Click()
{
    WPRichText1->insertText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TMemoForm::LongDate1Click()
{
    WPRichText1->insertText(QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat));
}

void TMemoForm::InsertTime1Click()
{
    WPRichText1->insertText(longTimeText(QTime::currentTime()));
}

void TMemoForm::Symbol1Click()
{
    const QTextCharFormat attributes = WPRichText1->currentCharFormat();
    TSymbolForm symbols(this);
    symbols.ui->RxSpinner->setValue(qRound(attributes.fontPointSize()));
    const bool confirmed = symbols.exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    SaveCaretAttributes(*WPRichText1);
    QTextCharFormat symbolFormat = WPRichText1->currentCharFormat();
    symbolFormat.setFontFamilies({symbols.SelectedFontName});
    symbolFormat.setFontPointSize(symbols.SelectedFontSize);
    WPRichText1->setCurrentCharFormat(symbolFormat);
    if (symbols.SelectedChar)
        WPRichText1->insertText(QString(QChar(*symbols.SelectedChar)));
    RestoreCaretAttributes(*WPRichText1);
}

void TMemoForm::ChangeFontDialog1Click()
{
    TFontSetting setting;
    GetCurrentFontSetting(*WPRichText1, setting);
    FontDialog dialog(paletteColors(), this);
    QFont font(setting.FontName);
    font.setPointSize(qMax<int>(setting.FontSize, 1));
    font.setBold(setting.FontBold);
    font.setItalic(setting.FontItalic);
    font.setStrikeOut(setting.FontStrikeout);
    font.setUnderline(setting.FontUnderline);
    dialog.setCurrentFont(font);
    dialog.setCurrentColor(ColorFromIndex(setting.FontColor));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    setting.FontName = chosen.family().left(40);
    setting.FontSize = quint8(qBound(1, chosen.pointSize(), 255));
    setting.FontColor = quint8(IndexFromColor(dialog.currentColor()));
    setting.FontBold = chosen.bold();
    setting.FontItalic = chosen.italic();
    setting.FontStrikeout = chosen.strikeOut();
    setting.FontUnderline = chosen.underline();
    ApplyFontSetting(*WPRichText1, setting);
}
