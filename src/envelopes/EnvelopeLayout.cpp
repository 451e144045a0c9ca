#include "EnvelopeLayout.h"

#include "PdfExport.h"
#include "ScribletError.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr double inch = 72.0;

// The block of lines from the area's top-left corner, each line in the text's font. The
// painter's unit is the point whatever the device's resolution, so the font is sized for it.
void drawLines(QPainter &painter, const QRectF &area, const EnvelopeText &text)
{
    QFont font = text.font;
    font.setPointSizeF(font.pointSizeF() * inch / painter.device()->logicalDpiY());
    painter.save();
    painter.setFont(font);
    painter.setPen(text.color);
    const QFontMetricsF metrics(font, painter.device());
    double y = area.top();
    for (const QString &line : text.lines) {
        painter.drawText(QPointF(area.left(), y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

} // namespace

QSizeF EnvelopeSize::points() const
{
    const QSizeF portrait = pageSize().size(QPageSize::Point);
    return QSizeF(qMax(portrait.width(), portrait.height()),
                  qMin(portrait.width(), portrait.height()));
}

const QList<EnvelopeSize> &envelopeSizes()
{
    static const QList<EnvelopeSize> sizes = {
            {QStringLiteral("DL"), QPageSize::EnvelopeDL},
            {QStringLiteral("C5"), QPageSize::EnvelopeC5},
            {QStringLiteral("C6"), QPageSize::EnvelopeC6},
            {QStringLiteral("#10"), QPageSize::Envelope10},
            {QStringLiteral("Monarch"), QPageSize::EnvelopeMonarch},
    };
    return sizes;
}

namespace EnvelopeLayout {

QRectF returnAddressArea(const QSizeF &points)
{
    const double margin = 0.3 * inch;
    return QRectF(margin, margin, points.width() * 0.45, points.height() * 0.35);
}

// The right half, below the middle: where window envelopes show the address and postal
// services read it.
QRectF recipientArea(const QSizeF &points)
{
    return QRectF(points.width() * 0.42,
                  points.height() * 0.45,
                  points.width() * 0.55,
                  points.height() * 0.5);
}

void draw(QPainter &painter, const Envelope &envelope)
{
    const QSizeF points = envelope.size.points();
    painter.fillRect(QRectF(QPointF(0, 0), points), Qt::white);
    if (envelope.printReturnAddress)
        drawLines(painter, returnAddressArea(points), envelope.returnAddress);
    drawLines(painter, recipientArea(points), envelope.recipient);
}

void print(QPagedPaintDevice &device, const Envelope &envelope)
{
    const QSizeF points = envelope.size.points();
    device.setPageSize(envelope.size.pageSize());
    device.setPageOrientation(QPageLayout::Landscape);
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device))
        throw ScribletError(QStringLiteral("The printer could not be started."));
    // Points to device pixels; the painter's origin is the paper's corner.
    const double scale = device.width() / points.width();
    painter.scale(scale, scale);
    draw(painter, envelope);
}

QByteArray renderPdf(const Envelope &envelope, const QString &title)
{
    return PdfExport::renderPages(
            title, [&envelope](QPagedPaintDevice &device) { print(device, envelope); });
}

} // namespace EnvelopeLayout
