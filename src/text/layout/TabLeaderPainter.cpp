/*
 * Draws tab leaders over text that has already been laid out, using only the document's layout
 * results. draw walks the paragraphs from the first one the clip touches (a whole top-level table
 * when the clip starts inside one) and stops at the first root-frame paragraph below the clip. For
 * each paragraph with the TabLeaders property, drawBlockLeaders finds every tab character,
 * measures the room it spans on its line and matches it to a stop as the layout does. It then
 * draws a glyph leader on a grid of the glyph's advance, or a rule near the underline position, in
 * the colour of the tab's text. The painter is saved and restored around the whole pass, so pens
 * set per tab do not leak.
 */
#include "TabLeaderPainter.h"

#include "RichFormat.h"
#include "TabLeaders.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

using TabLeaders::Leader;

// The room one tab spans on its line, in document coordinates.
struct Span
{
    // Left and right are x positions and baseline is a y position, all in document coordinates.
    double left;
    double right;
    double baseline;
};

// Takes a document position, not an offset within the paragraph. When no fragment holds it, the
// paragraph's own character format is used.
QTextCharFormat formatAt(const QTextBlock &block, int position)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat();
    }
    return block.charFormat();
}

// The colour the text at position is drawn in: its run's, or the last selection's over it that
// sets one.
QColor textColour(const QTextCharFormat &run,
                  int position,
                  const QList<QAbstractTextDocumentLayout::Selection> &selections)
{
    // A run with no foreground brush is drawn in black.
    QColor colour = run.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                            : run.foreground().color();
    // Later selections override earlier ones, so the last matching selection wins. The range is
    // half-open: a tab at selectionEnd keeps its run's colour.
    for (const QAbstractTextDocumentLayout::Selection &selection : selections)
        if (selection.format.hasProperty(QTextFormat::ForegroundBrush)
            && selection.cursor.selectionStart() <= position
            && position < selection.cursor.selectionEnd())
            colour = selection.format.foreground().color();
    return colour;
}

// The stop a tab that starts at x (from the line's start) goes to, as the layout picks it: the
// first one beyond x in the paragraph's list; -1 for the default stops.
qsizetype stopAfter(const QList<QTextOption::Tab> &tabs, double x)
{
    // The 0.01 tolerance keeps a stop lying at x itself from being chosen. For example, with stops
    // at 100 and 200, x = 100.005 gives index 1.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (tabs.at(i).position > x + 0.01)
            return i;
    return -1;
}

// Repeats the character's glyph across the span, on a grid of its advance from the page's left.
void drawGlyphLeader(QPainter &painter, const Span &span, const QFont &font, QChar character)
{
    // Glyph index 0 is the font's missing glyph, so no leader is drawn rather than a row of boxes.
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> glyph = raw.glyphIndexesForString(QString(character));
    if (glyph.isEmpty() || glyph.first() == 0)
        return;
    const double advance = raw.advancesForGlyphIndexes(glyph).first().x();
    // A zero advance would never move x, so the loop below could not end.
    if (advance <= 0)
        return;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    // Starts at the first multiple of the advance at or after left and keeps only glyphs whose
    // whole advance ends by right. With advance 4, left 10 and right 25, glyphs go at 12, 16 and
    // 20 (24 + 4 exceeds 25.01).
    for (double x = std::ceil(span.left / advance) * advance; x + advance <= span.right + 0.01;
         x += advance) {
        glyphs << glyph.first();
        positions << QPointF(x, span.baseline);
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // The positions are already absolute, so the run is drawn from the origin.
    painter.drawGlyphRun(QPointF(0, 0), run);
}

void drawRule(QPainter &painter, const Span &span, double y, double width)
{
    // The pen keeps the colour the caller set. The flat cap ends the line exactly at the span's
    // edges.
    QPen pen = painter.pen();
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(span.left, y), QPointF(span.right, y));
}

void drawLeader(QPainter &painter, const Span &span, const QFont &font, Leader leader)
{
    const QFontMetricsF metrics(font);
    const double rule = qMax(0.5, metrics.lineWidth());
    // The rule sits at least one rule width below the baseline, even when the font's underline
    // position is smaller.
    const double under = span.baseline + qMax(metrics.underlinePos(), rule);
    switch (leader) {
    case Leader::Dots:
        drawGlyphLeader(painter, span, font, u'.');
        break;
    case Leader::MiddleDots:
        drawGlyphLeader(painter, span, font, QChar(0x00B7));
        break;
    case Leader::Hyphens:
        drawGlyphLeader(painter, span, font, u'-');
        break;
    case Leader::Underline:
        drawRule(painter, span, under, rule);
        break;
    case Leader::ThickLine:
        drawRule(painter, span, under + rule / 2, rule * 2.5);
        break;
    case Leader::DoubleLine:
        drawRule(painter, span, under, rule);
        // The second line is three rule widths below the first, but never less than 2 pixels.
        drawRule(painter, span, under + qMax(rule * 3, 2.0), rule);
        break;
    case Leader::None:
        break;
    }
}

void drawBlockLeaders(QPainter &painter,
                      const QTextBlock &block,
                      const QRectF &blockRect,
                      const QList<QAbstractTextDocumentLayout::Selection> &selections)
{
    const QTextBlockFormat format = block.blockFormat();
    const QList<Leader> leaders = TabLeaders::ofStops(format);
    // This also returns when the paragraph gives no leaders at all.
    if (std::all_of(leaders.begin(), leaders.end(), [](Leader l) { return l == Leader::None; }))
        return;
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    const QTextLayout *layout = block.layout();
    // The font is resolved for the layout's paint device so its metrics match those the text was
    // laid out with.
    const QPaintDevice *device = block.document()->documentLayout()->paintDevice();
    const QString text = block.text();
    for (int i = text.indexOf(u'\t'); i >= 0; i = text.indexOf(u'\t', i + 1)) {
        const QTextLine line = layout->lineForTextPosition(i);
        if (!line.isValid())
            continue;
        // The tab's room is the gap between the cursor x before and after it, relative to the
        // paragraph's rectangle.
        const double left = line.cursorToX(i);
        const double right = line.cursorToX(i + 1);
        // The stop is found from the tab's start measured from its line's start, as the layout
        // measures it. A tab narrower than a pixel is skipped.
        const qsizetype stop = stopAfter(tabs, left - line.cursorToX(line.textStart()));
        if (stop < 0 || leaders.at(stop) == Leader::None || right - left < 1)
            continue;
        const QTextCharFormat run = formatAt(block, block.position() + i);
        const QFont font = device ? QFont(run.font(), device) : run.font();
        painter.setPen(textColour(run, block.position() + i, selections));
        // The baseline is the line's top plus its ascent, offset by the paragraph's top.
        const Span span{blockRect.left() + left,
                        blockRect.left() + right,
                        blockRect.top() + line.y() + line.ascent()};
        drawLeader(painter, span, font, leaders.at(stop));
    }
}

// The first paragraph to look at for clip: table cells of a row stand side by side, so a clip
// that starts in a table starts with the whole table.
QTextBlock firstBlockIn(const QTextDocument &document, const QRectF &clip)
{
    const QTextBlock block
            = document.findBlock(document.documentLayout()->hitTest(clip.topLeft(), Qt::FuzzyHit));
    const QTextFrame *outermost = nullptr;
    // Climbs from the paragraph's frame to the frame just below the root frame, so nested cells
    // resolve to their top-level table.
    for (QTextFrame *frame = QTextCursor(block).currentFrame();
         frame && frame != document.rootFrame();
         frame = frame->parentFrame())
        outermost = frame;
    return outermost ? document.findBlock(outermost->firstPosition()) : block;
}

} // namespace

void TabLeaderPainter::draw(QPainter &painter,
                            const QTextDocument &document,
                            const QRectF &clip,
                            const QList<QAbstractTextDocumentLayout::Selection> &selections)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    painter.save();
    for (QTextBlock block = firstBlockIn(document, clip); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        // Only a root-frame paragraph below the clip ends the walk. Inside a table, a later cell
        // of the same row can lie higher than an earlier cell that is already below the clip.
        if (rect.top() > clip.bottom()
            && document.frameAt(block.position()) == document.rootFrame())
            break;
        // Paragraphs that end above the clip are passed over but do not stop the walk.
        if (block.blockFormat().hasProperty(RichFormat::TabLeaders) && rect.bottom() >= clip.top())
            drawBlockLeaders(painter, block, rect, selections);
    }
    painter.restore();
}
