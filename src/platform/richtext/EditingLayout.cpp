#include "EditingLayout.h"

#include <private/qfixed_p.h>
#include <private/qfont_p.h>
#include <private/qguiapplication_p.h>

#include <QPaintDevice>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimerEvent>

namespace {

// Typing pauses this long before Qt's layout catches up with it.
constexpr int catchUpDelayMs = 40;
// Characters between the paragraph typed in and a change below it that are laid out again
// rather than catching up separately.
constexpr int combineReach = 4000;

// A line's height, its height for page breaking, where it ends and how far it is raised,
// computed as Qt's document layout does at a scale of 1.
struct LineHeights
{
    QFixed height;
    QFixed breakHeight;
    QFixed bottom;
    QFixed adjustment;
};

LineHeights lineHeights(const QTextBlockFormat &format, const QTextLine &line)
{
    LineHeights result;
    const qreal raw = qCeil(line.ascent() + line.descent() + line.leading());
    result.height = QFixed::fromReal(format.lineHeight(raw, 1));
    result.bottom = QFixed::fromReal(format.lineHeight(line.height(), 1));
    const int type = format.lineHeightType();
    if (type == QTextBlockFormat::FixedHeight || type == QTextBlockFormat::MinimumHeight) {
        result.breakHeight = result.bottom;
        if (type == QTextBlockFormat::FixedHeight)
            result.adjustment = QFixed::fromReal(line.ascent() + qMax(line.leading(), qreal(0)))
                                - ((result.height * 4) / 5);
        else
            result.adjustment = QFixed::fromReal(line.height()) - result.height;
    } else {
        result.breakHeight = QFixed::fromReal(line.height());
        result.adjustment = 0;
    }
    return result;
}

struct LinePlace
{
    qreal y;
    QFixed height;
    QFixed bottom;

    bool operator==(const LinePlace &) const = default;
};

QList<LinePlace> linePlaces(const QTextLayout &layout, const QTextBlockFormat &format)
{
    QList<LinePlace> places;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const LineHeights heights = lineHeights(format, line);
        places.append({line.y(), heights.height, heights.bottom});
    }
    return places;
}

} // namespace

EditingLayout::EditingLayout(QTextDocument *document)
    : QTextDocumentLayout(document)
{}

void EditingLayout::documentChanged(int from, int oldLength, int length)
{
    changeDocument(from, oldLength, length);
    const QTextBlock block = document()->findBlock(from);
    m_lastBlock = block.isValid() ? block.blockNumber() : -1;
    m_lastFormatIndex = block.isValid() ? block.blockFormatIndex() : -1;
}

void EditingLayout::changeDocument(int from, int oldLength, int length)
{
    const int blocks = document()->blockCount();
    const bool sameBlocks = blocks == m_blockCount;
    m_blockCount = blocks;
    if (sameBlocks && relayoutInPlace(from, length)) {
        ++m_quickChanges;
        // Edits in place after the first paragraph typed in leave its position as it is.
        const int paragraph = document()->findBlock(from).position();
        m_pendingFrom = m_pendingFrom < 0 ? paragraph : qMin(m_pendingFrom, paragraph);
        const QTextLayout *layout = document()->findBlock(m_pendingFrom).layout();
        m_pendingReach = layout->position().y() + layout->lineAt(layout->lineCount() - 1).y();
        m_catchUp.start(catchUpDelayMs, this);
        return;
    }
    // Qt's layout starts from its bookmark before `from`: those before the paragraph typed in
    // are still right, those after it are not. A change close below it is laid out together
    // with it; for one further away Qt's layout catches up first.
    if (m_pendingFrom >= 0 && from > m_pendingFrom) {
        const int gap = from - m_pendingFrom;
        if (gap <= combineReach) {
            from = m_pendingFrom;
            oldLength += gap;
            length += gap;
        } else {
            catchUp();
        }
    }
    forgetPending();
    QTextDocumentLayout::documentChanged(from, oldLength, length);
}

// Qt's layout keeps bookmarks (text position and height) every so often down the document to
// start its work from; typing in place moves the text positions after the paragraph without
// telling it. Laying out from that paragraph on renews them: done when typing pauses, before
// Qt's layout works after it, and before anything below it is drawn or hit.
void EditingLayout::catchUp()
{
    if (m_pendingFrom < 0)
        return;
    const int from = m_pendingFrom;
    forgetPending();
    QTextDocumentLayout::documentChanged(from, 1, 1);
}

void EditingLayout::forgetPending()
{
    m_pendingFrom = -1;
    m_catchUp.stop();
}

// Drawing and hit testing start from the last bookmark above the point: the bookmarks after
// the paragraph typed in lie below its last line.
void EditingLayout::draw(QPainter *painter, const PaintContext &context)
{
    if (m_pendingFrom >= 0 && (!context.clip.isValid() || context.clip.top() > m_pendingReach))
        catchUp();
    QTextDocumentLayout::draw(painter, context);
}

int EditingLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    if (m_pendingFrom >= 0 && point.y() > m_pendingReach)
        const_cast<EditingLayout *>(this)->catchUp();
    return QTextDocumentLayout::hitTest(point, accuracy);
}

void EditingLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_catchUp.timerId()) {
        catchUp();
        return;
    }
    QTextDocumentLayout::timerEvent(event);
}

// Lays out the changed paragraph again as Qt's layout would (left to right, no floats, lists,
// tables or long words) and keeps the result when its lines stand where they stood.
bool EditingLayout::relayoutInPlace(int from, int length)
{
    QTextDocument *doc = document();
    const QSizeF pageSize = doc->pageSize();
    QTextFrame *root = doc->rootFrame();
    if (pageSize.width() <= 0 || pageSize.height() <= 0 || layoutStatus() != 100
        || !root->childFrames().isEmpty() || !paintDevice()
        || paintDevice()->logicalDpiY() != qt_defaultDpi()
        || doc->defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        return false;
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || !block.isVisible() || block.textList()
        || block.textDirection() != Qt::LeftToRight)
        return false;
    // A change that reaches the paragraph's end may be a new paragraph format (spacing, page
    // break): only the same format as at the last change will do.
    const int end = block.position() + block.length() - 1;
    if (from + length > end + 1
        || (from + length == end + 1
            && (block.blockNumber() != m_lastBlock
                || block.blockFormatIndex() != m_lastFormatIndex)))
        return false;
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    if (layout->lineCount() == 0 || format.nonBreakableLines())
        return false;

    // Where Qt put the paragraph and how wide it made its first line give the line widths it
    // used; the format must agree with them.
    const QTextFrameFormat frame = root->frameFormat();
    const QFixed border = QFixed::fromReal(frame.border());
    const QFixed padding = QFixed::fromReal(frame.padding());
    const QFixed pageHeight = QFixed::fromReal(pageSize.height());
    const QFixed pageTopMargin = QFixed::fromReal(frame.topMargin()) + border + padding;
    const QFixed pageBottomMargin = QFixed::fromReal(frame.bottomMargin()) + border + padding;
    const QFixed xLeft = QFixed::fromReal(layout->position().x());
    const QFixed top = QFixed::fromReal(layout->position().y());
    const QTextLine first = layout->lineAt(0);
    const QFixed indent = QFixed::fromReal(format.indent() * doc->indentWidth());
    const QFixed left = xLeft + QFixed::fromReal(format.leftMargin()) + indent;
    const QFixed textIndent = QFixed::fromReal(format.textIndent());
    if (xLeft + QFixed::fromReal(first.x()) != left + textIndent)
        return false;
    const QFixed right = xLeft + QFixed::fromReal(first.x()) + QFixed::fromReal(first.width());
    const int page = (top / pageHeight).truncate();
    QFixed pageBottom = (page + 1) * pageHeight - pageBottomMargin;
    if (top < page * pageHeight + pageTopMargin || top > pageBottom)
        return false; // the paragraph starts in a margin: Qt's flow decides that

    const QList<LinePlace> before = linePlaces(*layout, format);
    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = doc->defaultTextOption().alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QGuiApplicationPrivate::visualAlignment(Qt::LeftToRight, alignment));
    layout->setTextOption(option);

    QFixed y = top;
    bool fits = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        const QFixed lineLeft
                = line.lineNumber() == 0 ? left + QFixed::fromReal(format.textIndent()) : left;
        line.setLineWidth((right - lineLeft).toReal());
        if (QFixed::fromReal(line.naturalTextWidth()) > right - lineLeft)
            fits = false; // a word wider than the line: Qt breaks it anywhere
        const LineHeights heights = lineHeights(format, line);
        while (y + heights.breakHeight > pageBottom && pageHeight >= heights.breakHeight) {
            pageBottom += pageHeight;
            y = qMax(y, pageBottom - pageHeight + pageBottomMargin + pageTopMargin);
        }
        line.setPosition(
                QPointF((lineLeft - xLeft).toReal(), (y - top - heights.adjustment).toReal()));
        y += heights.height;
    }
    layout->endLayout();
    if (!fits || linePlaces(*layout, format) != before)
        return false; // Qt's layout lays it out again and moves what follows

    const QRectF changed = blockBoundingRect(block);
    emit update(QRectF(0, changed.top(), pageSize.width(), changed.height()));
    return true;
}
