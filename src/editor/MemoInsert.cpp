// The editor window's insert and edit commands.
#include "MemoFrm.h"

#include "DocumentCommands.h"
#include "EditGlob.h"
#include "FontHndl.h"
#include "FormatScope.h"
#include "GotoFrm.h"
#include "MkBMPpas.h"
#include "MsgDia.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "SymbFrm.h"
#include "ui_SymbFrm.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <cmath>

namespace {

// The system's long time format without a time zone, as a letter shows the time.
QString longTimeText(const QTime &time)
{
    // Uses the system's long time format, for example "HH:mm:ss t".
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removes each run of 't' (the time-zone field) together with the whitespace before it, so
    // "HH:mm:ss t" becomes "HH:mm:ss".
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\b")));
    // trimmed drops any space the removal left at either end.
    return QLocale::system().toString(time, format.trimmed());
}

} // namespace

void TMemoForm::PageBreak1Click()
{
    // Character 12, the form feed, is inserted as the page break.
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
    // Typing attributes without a size of their own type in the document's default size.
    const QFont typingFont = WPRichText1->currentCharFormat().font().resolve(
            WPRichText1->document()->defaultFont());
    TSymbolForm symbols(this);
    // The spinner starts at the typing size, rounded: 10.5 points shows as 11.
    symbols.ui->RxSpinner->setValue(qRound(typingFont.pointSizeF()));
    const bool confirmed = symbols.exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    // The symbol's font and size are set only between the save and the restore, so later typing
    // returns to the previous attributes.
    SaveCaretAttributes(*WPRichText1);
    QTextCharFormat symbolFormat = WPRichText1->currentCharFormat();
    symbolFormat.setFontFamilies({symbols.SelectedFontName});
    symbolFormat.setFontPointSize(symbols.SelectedFontSize);
    WPRichText1->setCurrentCharFormat(symbolFormat);
    // SelectedChar may be empty; then nothing is inserted, but the attributes are still restored.
    if (symbols.SelectedChar)
        WPRichText1->insertText(QString(QChar(*symbols.SelectedChar)));
    RestoreCaretAttributes(*WPRichText1);
}

void TMemoForm::ChangeFontDialog1Click()
{
    TFontSetting setting;
    GetCurrentFontSetting(*WPRichText1, setting);
    if (EditFontSetting(this, setting, 40))
        ApplyFontSetting(*WPRichText1, setting);
}

// Pictures wider or higher than six inches of screen are inserted six inches wide.
QSize TMemoForm::PictureSizeTwips(QSize pixels, int screenDpi)
{
    // At 96 dpi the limit is 576 pixels; a 500 x 400 picture returns 0 x 0 and is inserted at its
    // natural size.
    const int limit = 6 * screenDpi;
    if (pixels.width() <= limit && pixels.height() <= limit)
        return QSize(0, 0);
    // Six inches at 1440 twips per inch.
    constexpr int sixInches = 8640;
    // For 1200 x 800 pixels the ratio is 1.5 and the result is 8640 x 5760 twips. A zero height
    // uses a ratio of 1 rather than dividing by zero.
    const float ratio
            = pixels.height() == 0 ? 1.0f : float(pixels.width()) / float(pixels.height());
    return QSize(sixInches, int(std::nearbyint(sixInches / ratio)));
}

void TMemoForm::InsertPictureFile(const QString &fileName)
{
    QImage bitmap;
    TConvBMP().ConvertToBitmap(fileName, bitmap);
    // The screen's logical dpi sets the six-inch pixel limit.
    const QSize twips = PictureSizeTwips(bitmap.size(), qRound(screen()->logicalDotsPerInch()));
    WPRichText1->insertPicture(bitmap, twips.width(), twips.height());
}

void TMemoForm::Picture1Click()
{
    const QString fileName = EditGlob::ChoosePictureFile(this, EditGlob::DataDir);
    if (fileName.isEmpty())
        return;
    InsertPictureFile(fileName);
}

void TMemoForm::FileatCursorPosition1Click()
{
    QString fileName;
    if (Commands->ShowOpenWindow(fileName)) {
        const int answer
                = DiaAsk(QStringLiteral(" The text from the file:  ")
                                 + QFileInfo(fileName).fileName() + QStringLiteral(" will be")
                                 + QStringLiteral(" inserted at the cursor position."),
                         QStringLiteral(" &Continue "),
                         QString(),
                         QStringLiteral(" &Cancel "));
        // Answer 1 is the Continue button; Cancel inserts nothing.
        if (answer == 1)
            InsertFileAtCursor(fileName);
    }
    // The viewport is repainted whether or not a file was inserted.
    WPRichText1->viewport()->update();
}

void TMemoForm::InsertFileAtCursor(const QString &fileName)
{
    QFile file(fileName);
    // The error carries the file name and Qt's reason, for example "Cannot open a.txt: No such
    // file or directory".
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    SaveCaretAttributes(*WPRichText1);
    // The scope guard restores the attributes even when loadFromStream throws.
    const auto restoreAttributes = qScopeGuard([this] { RestoreCaretAttributes(*WPRichText1); });
    const QTextCharFormat typing = WPRichText1->currentCharFormat();
    // Into an empty document the file becomes the document, and the cursor goes to its start.
    const bool intoEmptyDocument = WPRichText1->document()->isEmpty();
    const int start = intoEmptyDocument ? 0 : WPRichText1->textCursor().selectionStart();
    {
        // The braces end the FormatScope's lifetime right after the load, before the end position
        // is read.
        const FormatScope byContent(*WPRichText1, FormatScope::Load, DocumentIO::Format::Auto);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        WPRichText1->loadFromStream(stream);
    }
    // characterCount includes the document's final paragraph separator, so a document that holds
    // only "Hi" gives 3 - 1 = 2.
    const int end = intoEmptyDocument ? WPRichText1->document()->characterCount() - 1
                                      : WPRichText1->textCursor().position();
    // Only text detected as Ansi gets the typing format; rich content keeps the formatting it
    // loaded with.
    if (DocumentIO::detectLoadFormat(QString(), bytes) == DocumentIO::Format::Ansi)
        giveTypingFormat(start, end, typing);
}

// Plain text carries no format of its own: it takes the typing format, as typed text would.
void TMemoForm::giveTypingFormat(int start, int end, const QTextCharFormat &typing)
{
    QTextCursor inserted(WPRichText1->document());
    inserted.setPosition(start);
    inserted.setPosition(end, QTextCursor::KeepAnchor);
    // joinPreviousEditBlock merges the format change into the insertion's undo step, so a single
    // undo removes both.
    inserted.joinPreviousEditBlock();
    inserted.setCharFormat(typing);
    inserted.endEditBlock();
}

void TMemoForm::Goto1Click()
{
    TGotoForm form(WPRichText1->pageCount(), this);
    const bool confirmed = form.exec() == QDialog::Accepted;
    const int page = form.Page();
    if (!confirmed)
        return;
    QTextCursor cursor = WPRichText1->textCursor();
    cursor.setPosition(WPRichText1->pageStartPosition(page - 1));
    WPRichText1->setTextCursor(cursor);
}

void TMemoForm::ParagraphIndentation1Click()
{
    WPRichText1->showParagraphDialog();
}

void TMemoForm::ParagraphBorders1Click()
{
    WPRichText1->showBorderDialog();
}
