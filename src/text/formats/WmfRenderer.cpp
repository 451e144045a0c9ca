/*
 * Draws a Windows metafile into a white RGB32 image. render checks the optional placeable header
 * and the standard header, sizes the image, then walks the records and hands each function and its
 * parameter range to Renderer::record. Renderer keeps the object table, the current position and a
 * budget for path work, and maps pens, brushes, shapes, lines and embedded DIBs onto a QPainter
 * whose window follows the metafile's window records. Every read goes through Reader, which gives
 * zero past the end; objects, image sides and polygon work are capped. imageFromDib puts a BMP
 * file header in front of a DIB so that Qt can load it.
 */
#include "WmfRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>
#include <vector>

namespace {

// Little-endian reads that return 0 past the end, so a cut record never reads outside.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    {}
    quint16 u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_bytes.size())
            return 0;
        return quint16(quint8(m_bytes[at]) | quint8(m_bytes[at + 1]) << 8);
    }
    qint16 i16(qsizetype at) const { return qint16(u16(at)); }
    // Low word first; each half is checked on its own, so a value cut by the end keeps its low
    // word and reads 0 for the high one.
    quint32 u32(qsizetype at) const { return u16(at) | quint32(u16(at + 2)) << 16; }
    // Bytes are read as red, green and blue in that order; data too short for all three gives
    // black.
    QColor color(qsizetype at) const
    {
        if (at < 0 || at + 3 > m_bytes.size())
            return Qt::black;
        return QColor(quint8(m_bytes[at]), quint8(m_bytes[at + 1]), quint8(m_bytes[at + 2]));
    }
    // end is clipped to the data; an empty or reversed range gives an empty view.
    QByteArrayView from(qsizetype at, qsizetype end) const
    {
        end = qMin(end, m_bytes.size());
        return at < end ? m_bytes.sliced(at, end - at) : QByteArrayView();
    }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArrayView m_bytes;
};

// An object table entry; Other entries only fill a slot for objects this renderer does not use, so
// later objects keep their numbers.
struct GraphicsObject
{
    enum Kind { Other, Pen, Brush } kind = Other;
    QPen pen;
    QBrush brush;
};

constexpr quint32 placeableKey = 0x9AC6CDD7;
// Cap on table slots; an object created when the table is full and has no free slot is dropped.
constexpr int maxObjects = 1024;
// Largest side in pixels of a rendered image, and of a natural size.
constexpr int maxSide = 2000;
// Filling and stroking cost about one unit per edge and device row it spans: what a metafile
// may spend on polygons and polylines in all. Far beyond any clip art, it keeps a hostile
// picture to a fraction of a second; the records past it are not drawn.
constexpr double maxPathWork = 600000;
// Antialiasing multiplies the cost of long self-crossing outlines: only short ones get it.
constexpr int maxAntialiasedPoints = 64;

enum Function : quint16 {
    Eof = 0x0000,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    CreatePenIndirect = 0x02FA,
    CreateBrushIndirect = 0x02FC,
    CreateFontIndirect = 0x02FB,
    CreatePalette = 0x00F7,
    CreatePatternBrush = 0x01F9,
    DibCreatePatternBrush = 0x0142,
    CreateRegion = 0x06FF,
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
    MoveTo = 0x0214,
    LineTo = 0x0213,
    Rectangle = 0x041B,
    Ellipse = 0x0418,
    Polygon = 0x0324,
    Polyline = 0x0325,
    StretchDib = 0x0F43,
    DibStretchBlt = 0x0B41,
    DibBitBlt = 0x0940,
};

class Renderer
{
public:
    // Used until an object is selected: a cosmetic black pen and a white brush.
    Renderer(const Reader &reader, QPainter &painter)
        : m_in(reader)
        , m_painter(painter)
    {
        m_painter.setPen(QPen(Qt::black, 0));
        m_painter.setBrush(Qt::white);
    }

    void record(quint16 function, qsizetype params, qsizetype end);

private:
    // The parameters store y before x.
    QPointF point(qsizetype at) const { return QPointF(m_in.i16(at + 2), m_in.i16(at)); }
    QRectF rect(qsizetype at) const
    {
        // bottom, right, top, left
        return QRectF(QPointF(m_in.i16(at + 6), m_in.i16(at + 4)),
                      QPointF(m_in.i16(at + 2), m_in.i16(at)))
                .normalized();
    }
    QPolygonF polygon(qsizetype at, qsizetype end) const
    {
        QPolygonF points;
        const int count = m_in.u16(at);
        // A point is read only while its whole 4-byte pair lies before the record end, so a count
        // of 10 in a record with room for 3 points gives 3.
        for (int i = 0; i < count && at + 2 + i * 4 + 4 <= end; ++i)
            points << QPointF(m_in.i16(at + 2 + i * 4), m_in.i16(at + 4 + i * 4));
        return points;
    }
    void addObject(GraphicsObject object)
    {
        // The first free slot, left by DeleteObject, is reused before the table grows.
        for (auto &slot : m_objects) {
            if (!slot) {
                slot = std::move(object);
                return;
            }
        }
        if (m_objects.size() < maxObjects)
            m_objects.push_back(std::move(object));
    }
    // Whether the outline fits the remaining budget; charges it when it does.
    bool chargePath(const QPolygonF &points)
    {
        const QTransform &transform = m_painter.combinedTransform();
        // Work is points × (device rows spanned + pen width in device rows + 1); 100 points over
        // 50 rows with a cosmetic pen cost 5100.
        const double rows = transform.mapRect(points.boundingRect()).height();
        const double penRows = m_painter.pen().widthF() * qAbs(transform.m22());
        const double work = double(points.size()) * (rows + penRows + 1);
        // A path that does not fit is skipped whole; a smaller later path may still fit what
        // remains.
        if (work > m_pathBudget)
            return false;
        m_pathBudget -= work;
        return true;
    }
    template<typename Draw>
    void drawPath(const QPolygonF &points, Draw draw)
    {
        if (!chargePath(points))
            return;
        // The hint stays set after this call, so later rectangles, ellipses and lines also draw
        // with it.
        m_painter.setRenderHint(QPainter::Antialiasing, points.size() <= maxAntialiasedPoints);
        draw(points);
    }
    void drawDib(const QRectF &target, QByteArrayView dib)
    {
        // A DIB that cannot be decoded draws nothing.
        const QImage image = WmfRenderer::imageFromDib(dib);
        if (!image.isNull())
            m_painter.drawImage(target, image);
    }

    const Reader &m_in;
    QPainter &m_painter;
    // Indexed by object number; an empty optional is a slot that is free or deleted.
    std::vector<std::optional<GraphicsObject>> m_objects;
    QPointF m_position;
    double m_pathBudget = maxPathWork;
};

// p is the first parameter byte and end the end of the record; each case reads its fields at fixed
// offsets from p.
void Renderer::record(quint16 function, qsizetype p, qsizetype end)
{
    switch (function) {
    case CreatePenIndirect: {
        GraphicsObject pen;
        pen.kind = GraphicsObject::Pen;
        // The low four bits of the style give no pen for 5, a dashed line for 1 and a solid line
        // for anything else; the width is bounded to 0..1000.
        const quint16 style = m_in.u16(p) & 0x0F;
        pen.pen = QPen(m_in.color(p + 6), qBound(0, int(m_in.i16(p + 2)), 1000));
        pen.pen.setStyle(style == 5 ? Qt::NoPen : style == 1 ? Qt::DashLine : Qt::SolidLine);
        addObject(pen);
        return;
    }
    case CreateBrushIndirect: {
        GraphicsObject brush;
        brush.kind = GraphicsObject::Brush;
        // Style 1 gives no fill; any other style fills with the solid colour.
        brush.brush = m_in.u16(p) == 1 ? QBrush(Qt::NoBrush) : QBrush(m_in.color(p + 2));
        addObject(brush);
        return;
    }
    case CreateFontIndirect:
    case CreatePalette:
    case CreatePatternBrush:
    case DibCreatePatternBrush:
    case CreateRegion:
        addObject(GraphicsObject{}); // keeps the numbering of later objects
        return;
    case SelectObject: {
        const quint16 index = m_in.u16(p);
        // An index past the table, a freed slot or an Other entry leaves the pen and brush as they
        // are.
        if (index < m_objects.size() && m_objects[index]) {
            if (m_objects[index]->kind == GraphicsObject::Pen)
                m_painter.setPen(m_objects[index]->pen);
            else if (m_objects[index]->kind == GraphicsObject::Brush)
                m_painter.setBrush(m_objects[index]->brush);
        }
        return;
    }
    case DeleteObject: {
        const quint16 index = m_in.u16(p);
        // Reset instead of erased, so the other objects keep their indices.
        if (index < m_objects.size())
            m_objects[index].reset();
        return;
    }
    // Moves the window without changing its size.
    case SetWindowOrg: {
        QRect window = m_painter.window();
        window.moveTopLeft(point(p).toPoint());
        m_painter.setWindow(window);
        return;
    }
    case SetWindowExt: {
        const QPointF extent = point(p);
        // A zero extent is ignored; other extents, negative ones included, are passed on to
        // setWindow.
        if (extent.x() != 0 && extent.y() != 0)
            m_painter.setWindow(
                    QRect(m_painter.window().topLeft(), QSize(int(extent.x()), int(extent.y()))));
        return;
    }
    case MoveTo:
        m_position = point(p);
        return;
    case LineTo: {
        const QPointF to = point(p);
        m_painter.drawLine(m_position, to);
        // The end of the line becomes the start of the next LineTo.
        m_position = to;
        return;
    }
    case Rectangle:
        m_painter.drawRect(rect(p));
        return;
    case Ellipse:
        m_painter.drawEllipse(rect(p));
        return;
    case Polygon:
        drawPath(polygon(p, end),
                 [this](const QPolygonF &points) { m_painter.drawPolygon(points); });
        return;
    case Polyline:
        drawPath(polygon(p, end),
                 [this](const QPolygonF &points) { m_painter.drawPolyline(points); });
        return;
    case StretchDib:
        // raster operation, usage, source h w y x, destination h w y x, DIB
        drawDib(QRectF(m_in.i16(p + 20), m_in.i16(p + 18), m_in.i16(p + 16), m_in.i16(p + 14)),
                m_in.from(p + 22, end));
        return;
    case DibStretchBlt:
        // raster operation, source h w y x, destination h w y x, DIB
        drawDib(QRectF(m_in.i16(p + 18), m_in.i16(p + 16), m_in.i16(p + 14), m_in.i16(p + 12)),
                m_in.from(p + 20, end));
        return;
    case DibBitBlt:
        // raster operation, source y x, h w, destination y x, DIB
        drawDib(QRectF(m_in.i16(p + 14), m_in.i16(p + 12), m_in.i16(p + 10), m_in.i16(p + 8)),
                m_in.from(p + 16, end));
        return;
    // Any other record is skipped.
    default:
        return;
    }
}

} // namespace

namespace WmfRenderer {

QImage imageFromDib(QByteArrayView dib)
{
    // Data shorter than a 40-byte info header gives a null image.
    if (dib.size() < 40)
        return QImage();
    const Reader in(dib);
    const quint32 headerSize = in.u32(0);
    const quint32 bitCount = in.u16(14);
    const qint64 width = qint32(in.u32(4));
    const qint64 height = qAbs(qint64(qint32(in.u32(8))));
    // Height is checked by its magnitude, so a negative height passes; both sides are limited to
    // 16384.
    if (headerSize < 12 || width <= 0 || width > 16384 || height > 16384)
        return QImage();
    quint32 colors = in.u32(32);
    // With no colour count, 8 or fewer bits per pixel mean a full palette of 2^bits entries: 4
    // bits give 16 colours, 64 bytes.
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    // Offset of the pixel data: 14 + header size + palette size, both capped; a 40-byte header
    // with 256 colours gives 14 + 40 + 1024 = 1078.
    const quint32 offset = 14 + qMin<quint32>(headerSize, 1024) + qMin<quint32>(colors, 256) * 4;
    QByteArray file("BM");
    const quint32 size = quint32(14 + dib.size());
    // Writes the file size, a reserved zero and the offset as little-endian 32-bit values after
    // the "BM" signature.
    for (quint32 value : {size, 0u, offset})
        for (int shift = 0; shift < 32; shift += 8)
            file.append(char((value >> shift) & 0xFF));
    file.append(dib.data(), dib.size());
    QImage image;
    // If loading fails, the image stays null.
    image.loadFromData(file, "BMP");
    return image;
}

QSize naturalSize(QByteArrayView wmf)
{
    const Reader in(wmf);
    // Only a metafile with the placeable header carries a size.
    if (in.u32(0) != placeableKey)
        return QSize();
    // Units per inch, or 1440 when the field is zero, scale the bounds to 96 per inch: bounds
    // 0..2880 at 1440 give 192 pixels.
    const int inch = in.u16(14) ? in.u16(14) : 1440;
    const int width = qAbs(in.i16(10) - in.i16(6)) * 96 / inch;
    const int height = qAbs(in.i16(12) - in.i16(8)) * 96 / inch;
    if (width <= 0 || height <= 0)
        return QSize();
    // Each side is capped at maxSide.
    return QSize(qMin(width, maxSide), qMin(height, maxSide));
}

QImage render(QByteArrayView wmf, QSize size)
{
    const Reader in(wmf);
    qsizetype at = 0;
    QRect window;
    if (in.u32(0) == placeableKey) {
        // The placeable bounds become the painter window; the -1 makes the inclusive QRect exactly
        // right - left wide.
        window = QRect(QPoint(in.i16(6), in.i16(8)), QPoint(in.i16(10) - 1, in.i16(12) - 1));
        // The placeable header takes 22 bytes before the standard header.
        at = 22;
    }
    const quint16 type = in.u16(at);
    const quint16 headerWords = in.u16(at + 2);
    // Only type 1 or 2 with a 9-word header is drawn; anything else gives a null image.
    if ((type != 1 && type != 2) || headerWords != 9)
        return QImage();
    // A missing or empty size falls back to the natural size, then to 200×200, and each side is
    // capped at maxSide.
    if (!size.isValid() || size.isEmpty())
        size = naturalSize(wmf);
    if (!size.isValid() || size.isEmpty())
        size = QSize(200, 200);
    size = size.boundedTo(QSize(maxSide, maxSide));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setViewport(image.rect());
    // Without a placeable header, the window starts as the image's pixels until window records
    // change it.
    painter.setWindow(window.isValid() ? window : image.rect());
    Renderer renderer(in, painter);
    // Skips the 18-byte standard header.
    at += 18;
    while (at + 6 <= in.size()) {
        const quint32 words = in.u32(at);
        const quint16 function = in.u16(at + 4);
        // The size in words includes the 6-byte record header, so fewer than 3 words cannot be a
        // record; Eof, or a record longer than the bytes left, stops the walk.
        if (function == Eof || words < 3 || words > quint32(in.size() - at) / 2)
            break;
        const qsizetype end = at + qsizetype(words) * 2;
        renderer.record(function, at + 6, end);
        at = end;
    }
    return image;
}

} // namespace WmfRenderer
