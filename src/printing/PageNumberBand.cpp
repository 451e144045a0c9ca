/*
 * Draws the page-number label into the header or footer band of a printed page. DrawBand makes
 * sure the shared settings are loaded and asks bandWanted whether this page and band get a number.
 * It then builds the font, position and optional rule from the settings and draws between save and
 * restore, so the painter's state is left as it was found.
 */
#include "PageNumberBand.h"

#include "FontHndl.h"
#include "TpgNum.h"

#include <QFontMetrics>
#include <QPainter>

namespace PageNumberBand {

QString PageNumberLabel(const TPgNumInfo &info, int page)
{
    // The blanks are always added: a TextBefore of "Page" and an empty TextAfter give "Page 3 "
    // for page 3.
    return info.TextBefore + u' ' + QString::number(page) + u' ' + info.TextAfter;
}

static bool bandWanted(const TPgNumInfo &info, int page, Band kind)
{
    // Pages before StartPage get no number in either band.
    if (!info.PrintPageNumbers || page < info.StartPage)
        return false;
    // A HeaderFooter of 0 means the header only and 1 the footer only; any other value means both.
    if (kind == Band::Header)
        return info.HeaderFooter != 1;
    return info.HeaderFooter != 0;
}

static QFont labelFont(const TPgNumInfo &info, const QPaintDevice *device)
{
    QFont font(info.FontName);
    // The size is clamped to at least 1 point, so a zero or negative setting still gives a usable
    // font.
    font.setPointSize(qMax<int>(info.FontSize, 1));
    font.setBold(info.FontBold);
    font.setItalic(info.FontItalic);
    // The font is rebuilt for the painter's device, so its metrics follow that device's
    // resolution.
    return QFont(font, device);
}

static int labelLeft(const TPgNumInfo &info, const QRect &band, int labelWidth)
{
    // An Alignment of 1 places the label at the left and 2 at the right; anything else centres it.
    // For a band at x 100 that is 400 wide and a label 60 wide, the centred left edge is 100 + 200
    // - 30 = 270.
    switch (info.Alignment) {
    case 1:
        return band.x();
    case 2:
        return band.x() + band.width() - labelWidth;
    default:
        return band.x() + band.width() / 2 - labelWidth / 2;
    }
}

void DrawBand(QPainter &canvas, const QRect &band, int page, Band kind)
{
    EnsurePgNumInfo();
    const TPgNumInfo &info = *PgNumInfo;
    if (!bandWanted(info, page, kind))
        return;
    const QString label = PageNumberLabel(info, page);
    canvas.save();
    canvas.setFont(labelFont(info, canvas.device()));
    const QFontMetrics metrics(canvas.font(), canvas.device());
    // The height of a line of text in the label's font, not of the letter's ink: the line then
    // runs under the header's text and over the footer's, clear of both.
    const int textHeight = metrics.height();
    const int left = labelLeft(info, band, metrics.horizontalAdvance(label));
    const int lineY = band.y() + textHeight;
    // The rule lies one text line below the band's top. A header label sits above it, from the
    // band's top, while a footer label starts at the rule and sits below it.
    const int labelTop = kind == Band::Header ? band.y() : lineY;
    canvas.setPen(Qt::black);
    if (info.DrawLine)
        canvas.drawLine(band.x(), lineY, band.x() + band.width(), lineY);
    canvas.setPen(ColorFromIndex(info.FontColor));
    // drawText takes the baseline, so the ascent is added to the label's top.
    canvas.drawText(QPoint(left, labelTop + metrics.ascent()), label);
    canvas.restore();
}

} // namespace PageNumberBand
