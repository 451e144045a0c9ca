#include "ParagraphImages.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// A few screens of text at any zoom.
constexpr qint64 budgetBytes = 24 * 1024 * 1024;
// Paragraphs remembered as drawn once, or with an image.
constexpr qsizetype maxEntries = 4096;
// A paragraph larger than this on screen is drawn each time.
constexpr qint64 maxPixels = 2 * 1024 * 1024;

} // namespace

qint64 ParagraphImages::budget()
{
    return budgetBytes;
}

bool ParagraphImages::alignToPixels(QPainter *painter, const QPointF &origin)
{
    const QTransform world = painter->worldTransform();
    if (world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0
        || painter->paintEngine()->type() != QPaintEngine::Raster
        || painter->device()->devicePixelRatio() != 1 || painter->opacity() != 1
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // Positions in a paragraph are 64ths: scaled by a number of 20 binary places, and moved by
    // whole pixels, they stay exact.
    const auto exact = [](qreal scale) {
        return std::round(std::ldexp(scale, 20)) / (1 << 20);
    };
    // Halves go down and right wherever they are, so that a paragraph scrolled by whole pixels
    // lands on the pixels it was drawn on (std::round takes -21.5 up but 266.5 down).
    const auto nearestPixel = [](qreal at) {
        return std::floor(at + 0.5);
    };
    const QPointF at = world.map(origin);
    painter->setWorldTransform(QTransform(exact(world.m11()),
                                          0,
                                          0,
                                          exact(world.m22()),
                                          nearestPixel(at.x()),
                                          nearestPixel(at.y())));
    return true;
}

bool ParagraphImages::draw(QPainter *painter, const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    const size_t key = signature(painter, block);
    const auto found = m_entries.find(layout);
    if (found == m_entries.end() || found->signature != key) {
        forget(layout);
        m_entries.insert(layout, Entry{key, layout->position(), QImage(), QPoint(), ++m_uses});
        keepWithinBudget();
        return false; // drawn once as it is
    }
    Entry &entry = *found;
    entry.lastUse = ++m_uses;
    if (!entry.imageTried) {
        if (layout->position() == entry.position)
            return false; // shown again where it was
        entry.imageTried = true;
        entry.image = drawnImage(painter, *layout, &entry.offset);
        m_bytes += entry.image.sizeInBytes();
    }
    if (entry.image.isNull())
        return false; // too large to keep
    const QTransform world = painter->worldTransform();
    const QPoint origin(qRound(world.dx()), qRound(world.dy()));
    painter->setWorldTransform(QTransform());
    painter->drawImage(origin + entry.offset, entry.image);
    painter->setWorldTransform(world);
    keepWithinBudget();
    return true;
}

void ParagraphImages::forget(const QTextLayout *layout)
{
    const auto found = m_entries.constFind(layout);
    if (found == m_entries.cend())
        return;
    m_bytes -= found->image.sizeInBytes();
    m_entries.erase(found);
}

void ParagraphImages::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

// What the paragraph's pixels depend on besides its text, which is forgotten when it changes:
// its lines, the scale and the pen.
size_t ParagraphImages::signature(const QPainter *painter, const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    const QTransform world = painter->worldTransform();
    size_t seed = qHashMulti(0,
                             world.m11(),
                             world.m22(),
                             painter->pen().color().rgba(),
                             block.revision(),
                             block.length(),
                             layout->lineCount());
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        seed = qHashMulti(
                seed, line.x(), line.y(), line.width(), line.textStart(), line.textLength());
    }
    return seed;
}

QImage
ParagraphImages::drawnImage(const QPainter *painter, const QTextLayout &layout, QPoint *offset)
{
    // Ink reaches out of the lines (italics, accents), by less than half a line.
    QRectF lines;
    qreal reach = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines |= line.rect();
        reach = qMax(reach, line.height() / 2);
    }
    const QTransform scale = QTransform::fromScale(painter->worldTransform().m11(),
                                                   painter->worldTransform().m22());
    const QRect pixels
            = scale.mapRect(lines.adjusted(-reach, -reach, reach, reach)).toAlignedRect();
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > maxPixels)
        return QImage();
    *offset = pixels.topLeft();

    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter onImage(&image);
    onImage.setRenderHints(painter->renderHints());
    onImage.setPen(painter->pen());
    onImage.setWorldTransform(scale * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
    layout.draw(&onImage, -layout.position());
    return image;
}

void ParagraphImages::keepWithinBudget()
{
    if (m_bytes <= budgetBytes && m_entries.size() <= maxEntries)
        return;
    QList<std::pair<quint64, const QTextLayout *>> byUse;
    byUse.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byUse.append({it->lastUse, it.key()});
    std::sort(byUse.begin(), byUse.end());
    for (const auto &[use, layout] : byUse) {
        if (m_bytes <= budgetBytes * 3 / 4 && m_entries.size() <= maxEntries * 3 / 4)
            break;
        forget(layout);
    }
}
