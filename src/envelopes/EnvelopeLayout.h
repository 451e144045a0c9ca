#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// An envelope size and the page it prints on: landscape, the long side across.
struct EnvelopeSize
{
    QString name;
    QPageSize::PageSizeId id;

    QPageSize pageSize() const { return QPageSize(id); }
    // Landscape, in points.
    QSizeF points() const;
};

// DL, C5, C6, #10, Monarch.
const QList<EnvelopeSize> &envelopeSizes();

struct EnvelopeText
{
    QStringList lines;
    QFont font;
    QColor color = Qt::black;
};

// What goes on an envelope: the recipient in the address window area, the return address at
// the top left unless it is left off.
struct Envelope
{
    EnvelopeText recipient;
    EnvelopeText returnAddress;
    bool printReturnAddress = true;
    EnvelopeSize size;
};

namespace EnvelopeLayout {

// The areas of a landscape envelope of that size, in points from its top-left corner.
QRectF returnAddressArea(const QSizeF &points);
QRectF recipientArea(const QSizeF &points);

// Draws the envelope with its top-left corner at the painter's origin; the painter's unit is
// the point.
void draw(QPainter &painter, const Envelope &envelope);
// Prints one envelope page on the device, which gets the envelope's paper size, landscape.
void print(QPagedPaintDevice &device, const Envelope &envelope);
QByteArray renderPdf(const Envelope &envelope, const QString &title);

} // namespace EnvelopeLayout
