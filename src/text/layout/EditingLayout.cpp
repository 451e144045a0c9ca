/*
 * Lays out a paged document of left-to-right paragraphs without lists, tables or borders on its
 * own, matching Qt's document layout, and hands any other document back to QTextDocumentLayout.
 * Each change clears the changed paragraphs' lines and calls run(), which breaks fresh paragraphs
 * into lines and moves unchanged ones. run() stops where a paragraph after the change no longer
 * moves, where its reach ends, or at the end of the document. Paragraphs from m_frontier on are
 * still unlaid; m_slices lays them out in time-limited slices, while drawing, hit testing and size
 * queries first lay out as far as they need. Until then the height is an estimate, emitted by
 * reportSize() only when it changes. An unsupported paragraph switches the text to Qt's layout
 * until the whole text is replaced.
 */
#include "EditingLayout.h"

#include <private/qfont_p.h>
#include <private/qguiapplication_p.h>

#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimerEvent>

#include <limits>

namespace {

// Pages laid out at once below a change; drawing lays out whatever is shown besides.
constexpr int pagesAfterChange = 1;
// Typing pauses this long before the pages further down are laid out again.
constexpr int idleDelayMs = 250;
// The longest one slice of that work may keep the program from its input.
constexpr qint64 sliceBudgetNs = 3'000'000;

// Stands for "no clip" when drawing; layOutTo() clamps it to INT_MAX before use.
constexpr qreal unlimited = std::numeric_limits<qreal>::max();

// A line's height, its height for page breaking, where it ends and how far it is raised,
// computed as Qt's document layout does at a scale of 1.
struct LineHeights
{
    // The distance the flow advances past the line.
    QFixed height;
    // The height tested against the page bottom when deciding whether the line must move to the
    // next page.
    QFixed breakHeight;
    // Where the line's drawn height ends below its top; the flow ends a paragraph at the larger of
    // this and the advance.
    QFixed bottom;
    // Subtracted from the line's y when it is placed, so a fixed or minimum height moves the text
    // within its line.
    QFixed adjustment;
};

// format.lineHeight() applies the block's line height rule to the rounded natural height. Example
// with FixedHeight 20, ascent 12 and leading 2: height is 20 and adjustment is 14 - 16 = -2, so
// the line is placed 2 lower. With the proportional types breakHeight is the line's own height and
// adjustment is 0.
LineHeights lineHeights(const QTextBlockFormat &format, const QTextLine &line)
{
    LineHeights result;
    // Rounded up to whole pixels, so proportional heights are computed from an integral height.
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

// The paragraph's bounding rect in document coordinates, which is where drawing and hit testing
// compare it to the clip and the point.
QRectF blockRect(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    return layout->boundingRect().translated(layout->position());
}

} // namespace

EditingLayout::EditingLayout(QTextDocument *document)
    : QTextDocumentLayout(document)
{}

// --- changes --------------------------------------------------------------------------------

bool EditingLayout::documentSupported() const
{
    // Any failed condition sends the text to Qt's layout. The conditions are a positive page size,
    // no child frames, no frame border, no fixed frame size, the default DPI on the paint device
    // if there is one, and no extra space for separators.
    const QTextDocument *doc = document();
    const QSizeF page = doc->pageSize();
    const QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    return page.width() > 0 && page.height() > 0 && doc->rootFrame()->childFrames().isEmpty()
           && frame.border() == 0 && frame.width().type() == QTextLength::VariableLength
           && frame.height().type() == QTextLength::VariableLength
           && (!paintDevice() || paintDevice()->logicalDpiY() == qt_defaultDpi())
           && !(doc->defaultTextOption().flags()
                & QTextOption::AddSpaceForLineAndParagraphSeparators);
}

// `whole` holds when the whole text was replaced, for example by setting new content. Only that
// gives a text on Qt's layout another chance at this one.
void EditingLayout::documentChanged(int from, int oldLength, int length)
{
    const bool whole = oldLength == 0 && length == document()->characterCount();
    if (whole)
        m_qtOnly = false;
    if (m_qtOnly || !documentSupported()) {
        if (m_ownLayout)
            useQtLayout(false);
        else
            QTextDocumentLayout::documentChanged(from, oldLength, length);
        return;
    }
    // Keeps the frontier on the same paragraph. Example: frontier 500, 10 characters at 100
    // replaced by 30, so the frontier becomes 520. A frontier inside the changed range falls back
    // to its start.
    if (m_frontier >= from + oldLength)
        m_frontier += length - oldLength;
    else if (m_frontier > from)
        m_frontier = from;
    // Taking over from Qt's layout lays the whole document out anew.
    if (!m_ownLayout) {
        // A layout status under 100 means Qt's layout has not finished. Asking it for its size
        // finishes it first.
        if (layoutStatus() < 100)
            QTextDocumentLayout::documentSize(); // Qt's layout finishes and stops its timer
        m_ownLayout = true;
        layOutAll();
        return;
    }
    // Only the touched paragraphs lose their lines, so run() breaks them again and merely moves
    // the rest. qMax covers a deletion at position 0, and `end` is the paragraph after the last
    // changed character.
    QTextBlock block = document()->findBlock(from);
    const QTextBlock end = document()->findBlock(qMax(0, from + length - 1)).next();
    for (; block.isValid() && block != end; block = block.next())
        block.clearLayout();
    if (whole)
        layOutAll();
    else
        layOutChange(from, length);
}

// Forgets all lines and estimates, lays out the first pagesAfterChange + 1 pages at once, and
// leaves the rest to slices that start at once.
void EditingLayout::layOutAll()
{
    m_images.clear();
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        block.clearLayout();
    m_frontier = 0;
    m_estimateY = 0;
    m_estimateFrontier = 0;
    m_frontierShift = 0;
    m_freshBeyondFrontier = true;
    // Setting no stopPagesAfter leaves the two-page stop fixed, since no paragraph counts as
    // changed here.
    Reach reach;
    reach.stopY = QFixed::fromReal((pagesAfterChange + 1) * document()->pageSize().height());
    reach.shown = true;
    qreal bottom = 0;
    if (run(document()->firstBlock(), reach, &bottom) == RunEnd::Unsupported) {
        useQtLayout(true);
        return;
    }
    // Everything may have moved, so the whole area is repainted.
    emit update(QRectF(0, 0, qreal(INT_MAX), qreal(INT_MAX)));
    reportSize();
    continueInSlices(0);
}

// Lays out from the first changed paragraph until the layout converges, or until the page after
// the one holding the last changed paragraph is full.
void EditingLayout::layOutChange(int from, int length)
{
    QTextDocument *doc = document();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(qMax(from, from + length - 1));
    // If the change lies past the frontier, its paragraphs are still unlaid. The flag keeps later
    // runs from treating unmoved paragraphs there as settled.
    if (isPaginating() && frontierBlock().blockNumber() < first.blockNumber()) {
        // Below the pages still to be laid out: laid out, and repainted, when they are.
        m_freshBeyondFrontier = true;
        return;
    }
    const QTextBlock start = first;
    const qreal top = flowBefore(start, frameMeasures()).y.toReal();
    // A long insertion (a letter read in) is laid out as far as the pages below a short one.
    Reach reach;
    // The stop is first set two pages below `top`. run() lowers it to the end of the page after
    // the last changed paragraph. Example with pages of 1000 and top 2300: stopY starts at 4300,
    // and if the last changed paragraph ends at 2450 it becomes (2 + 1 + 1) * 1000 = 4000.
    reach.lastChangedBlock = last.isValid() ? last.blockNumber() : first.blockNumber();
    // Keeps run() from stopping before it has laid out the first changed paragraph.
    reach.throughBlock = first.blockNumber();
    reach.stopPagesAfter = pagesAfterChange;
    reach.shown = true;
    reach.stopY = QFixed::fromReal(top + (pagesAfterChange + 1) * doc->pageSize().height());
    qreal bottom = top;
    const RunEnd end = run(start, reach, &bottom);
    if (end == RunEnd::Unsupported) {
        useQtLayout(true);
        return;
    }
    // Counts the changes that settled on the paragraph right after the changed ones.
    if (end == RunEnd::Converged && m_convergedAt == reach.lastChangedBlock + 1)
        ++m_quickChanges;
    // A stopped run left everything below in question, so the repaint reaches the bottom. A
    // converged run ends where the unmoved paragraph begins.
    const qreal reachEnd = end == RunEnd::Stopped ? qreal(INT_MAX) : bottom;
    // qMax keeps the repainted rect at least one pixel tall.
    emit update(QRectF(0, top, doc->pageSize().width(), qMax<qreal>(1, reachEnd - top)));
    reportSize();
    if (isPaginating())
        continueInSlices(idleDelayMs);
}

// With forThisText the text stays on Qt's layout until the whole text is replaced; without it any
// later change may bring it back. Qt's layout is then handed the whole document.
void EditingLayout::useQtLayout(bool forThisText)
{
    m_ownLayout = false;
    m_qtOnly = forThisText;
    m_images.clear();
    m_frontier = -1;
    m_slices.stop();
    QTextDocumentLayout::documentChanged(0, 0, document()->characterCount());
}

// An idle delay after a change lets typing finish before the pages below are laid out again. A
// delay of 0 continues with the next slice as soon as events allow.
void EditingLayout::continueInSlices(int delayMs)
{
    m_slices.start(delayMs, this);
}

void EditingLayout::timerEvent(QTimerEvent *event)
{
    // Only m_slices belongs to this layout; every other timer is passed on to Qt's layout.
    if (event->timerId() != m_slices.timerId()) {
        // Qt's own timers report its layout's size, which is not the document's here.
        const QSignalBlocker quiet(m_ownLayout ? this : nullptr);
        QTextDocumentLayout::timerEvent(event);
        return;
    }
    // Stopped so that each slice runs once and schedules the next only if work remains.
    m_slices.stop();
    if (!isPaginating())
        return;
    // The clock and budget make run() stop after the first paragraph that ends past sliceBudgetNs.
    QElapsedTimer clock;
    clock.start();
    Reach reach;
    reach.clock = &clock;
    reach.budgetNs = sliceBudgetNs;
    const QTextBlock start = frontierBlock();
    const qreal top = flowBefore(start, frameMeasures()).y.toReal();
    qreal bottom = top;
    const RunEnd end = run(start, reach, &bottom);
    if (end == RunEnd::Unsupported) {
        useQtLayout(true);
        return;
    }
    emit update(QRectF(0, top, document()->pageSize().width(), qMax<qreal>(1, bottom - top)));
    reportSize();
    if (isPaginating())
        continueInSlices(0);
}

// Lays out everything left, with no stop, for callers that need the true height. A switch to Qt's
// layout inside the loop ends pagination, which ends the loop.
void EditingLayout::finishPagination()
{
    while (isPaginating()) {
        Reach reach;
        if (run(frontierBlock(), reach, nullptr) == RunEnd::Unsupported)
            useQtLayout(true);
    }
    m_slices.stop();
    reportSize();
}

// Lays out at least down to `y` for drawing or hit testing. These stops depend on where the view
// is, so they leave the height estimate as it was.
void EditingLayout::layOutTo(qreal y)
{
    if (!isPaginating())
        return;
    // Laid out that far already: a run would still lay out one more paragraph, on every paint.
    if (flowBefore(frontierBlock(), frameMeasures()).y.toReal() > y)
        return;
    Reach reach;
    reach.stopY = QFixed::fromReal(qMin(y, qreal(INT_MAX)));
    reach.shown = true;
    reach.refinesEstimate = false;
    if (run(frontierBlock(), reach, nullptr) == RunEnd::Unsupported)
        useQtLayout(true);
    reportSize();
}

// A stopY far below zero is always passed, so run() stops at the first paragraph after `block`.
// Example: frontier at paragraph 30 and `block` 40 lays out 30 to 40 and leaves the frontier at
// 41.
void EditingLayout::layOutThrough(const QTextBlock &block)
{
    if (!isPaginating() || frontierBlock().blockNumber() > block.blockNumber())
        return;
    Reach reach;
    reach.throughBlock = block.blockNumber();
    reach.refinesEstimate = false;
    reach.stopY = -QFixed::fromReal(qreal(INT_MAX) / 2);
    if (run(frontierBlock(), reach, nullptr) == RunEnd::Unsupported)
        useQtLayout(true);
    reportSize();
}

// Emits only when width or height differ from the size last reported.
void EditingLayout::reportSize()
{
    const QSizeF size(document()->pageSize().width(), documentHeightEstimate());
    if (size == m_reportedSize)
        return;
    m_reportedSize = size;
    emit documentSizeChanged(size);
}

// While slices remain and no paragraph past the frontier is fresh, the last full height is shifted
// by how far the frontier paragraph has moved.
qreal EditingLayout::documentHeightEstimate() const
{
    if (!isPaginating())
        return m_height.toReal();
    if (!m_freshBeyondFrontier)
        return (m_height + m_frontierShift).toReal();
    // Laid out for the first time: the rest is as tall, a character, as what came before.
    const int position = qMax(1, m_estimateFrontier);
    return m_estimateY.toReal() * document()->characterCount() / position;
}

QTextBlock EditingLayout::frontierBlock() const
{
    return document()->findBlock(m_frontier);
}

// --- the flow -------------------------------------------------------------------------------

EditingLayout::Frame EditingLayout::frameMeasures() const
{
    // Example: page width 800, margins 20 and 30, padding 5. left = 25 and right = 25 + 800 - 10 -
    // 20 - 30 = 765, which is 35 in from the right edge.
    const QTextFrameFormat format = document()->rootFrame()->frameFormat();
    const QSizeF page = document()->pageSize();
    // Qt's layout takes the frame's margins and padding in whole pixels.
    const auto whole = [](qreal value) {
        return QFixed::fromReal(value).round();
    };
    const QFixed padding = whole(format.padding());
    const QFixed leftMargin = whole(format.leftMargin());
    const QFixed rightMargin = whole(format.rightMargin());
    Frame frame;
    frame.left = leftMargin + padding;
    frame.right
            = frame.left + QFixed::fromReal(page.width()) - 2 * padding - leftMargin - rightMargin;
    frame.pageTopMargin = whole(format.topMargin()) + padding;
    frame.pageBottomMargin = whole(format.bottomMargin()) + padding;
    frame.top = frame.pageTopMargin;
    frame.bottom = frame.pageBottomMargin;
    frame.pageHeight = QFixed::fromReal(page.height());
    return frame;
}

// Moves the page bottom down one page and puts y below the next page's top margin, unless y
// already lies further down. Example: page 1000, margins 50, page bottom 950 becomes 1950 and y at
// least 1050.
void EditingLayout::newPage(Flow &flow, const Frame &frame) const
{
    flow.pageBottom += frame.pageHeight;
    flow.y = qMax(flow.y,
                  flow.pageBottom - frame.pageHeight + frame.pageBottomMargin
                          + frame.pageTopMargin);
}

// Where the flow stands after the paragraph before `block`, read from its last line.
EditingLayout::Flow EditingLayout::flowBefore(const QTextBlock &block, const Frame &frame) const
{
    // With no laid-out paragraph above, the flow starts at the first page's top margin.
    Flow flow;
    flow.y = frame.top;
    flow.pageBottom = frame.pageHeight - frame.pageBottomMargin;
    QTextBlock previous = block.previous();
    while (previous.isValid() && previous.layout()->lineCount() == 0)
        previous = previous.previous();
    if (!previous.isValid())
        return flow;
    const QTextLayout *layout = previous.layout();
    const QTextBlockFormat format = previous.blockFormat();
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const LineHeights heights = lineHeights(format, line);
    // Undoes the adjustment that placed the line, giving the top the flow had when it placed it.
    const QFixed lineTop = QFixed::fromReal(layout->position().y() + line.y()) + heights.adjustment;
    flow.y = qMax(lineTop + heights.height, lineTop + heights.bottom);
    // The page is the one holding the line's top. Example: page 1000, line top 2300, so the page
    // bottom is 3000 less the bottom margin.
    flow.pageBottom = ((lineTop / frame.pageHeight).truncate() + 1) * frame.pageHeight
                      - frame.pageBottomMargin;
    // breakLines() and placeLines() add the page break after the paragraph past its last line, so
    // it is added again here.
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
        newPage(flow, frame);
    flow.hasPrevious = true;
    flow.previousFormat = format;
    return flow;
}

namespace {

// Adjoining margins collapse into the larger of the two. The first paragraph's top margin is never
// added.
void enterBlock(const QTextBlockFormat &format,
                QFixed &y,
                bool hasPrevious,
                const QTextBlockFormat &previous)
{
    if (hasPrevious)
        y += QFixed::fromReal(qMax(format.topMargin(), previous.bottomMargin()));
}

} // namespace

// Breaks the paragraph's lines and places them, as Qt's layout does for a left-to-right
// paragraph without floats beside it.
void EditingLayout::breakLines(const QTextBlock &block, Flow &flow, const Frame &frame)
{
    const QTextDocument *doc = document();
    const QTextBlockFormat format = block.blockFormat();
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        newPage(flow, frame);
    enterBlock(format, flow.y, flow.hasPrevious, flow.previousFormat);

    QTextLayout *layout = block.layout();
    // The paragraph's lines are about to change, so m_images forgets this layout.
    m_images.forget(layout);
    const QFixed indent = QFixed::fromReal(format.indent() * doc->indentWidth());
    const QFixed left = frame.left + QFixed::fromReal(format.leftMargin()) + indent;
    const QFixed right = frame.right - QFixed::fromReal(format.rightMargin());
    // The layout sits at the frame's left edge; indents are carried by each line's x.
    layout->setPosition(QPointF(frame.left.toReal(), flow.y.toReal()));

    QTextOption option = doc->defaultTextOption();
    // run() rejects right-to-left paragraphs, so the direction is fixed here.
    option.setTextDirection(Qt::LeftToRight);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = doc->defaultTextOption().alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    option.setAlignment(QGuiApplicationPrivate::visualAlignment(Qt::LeftToRight, alignment));
    // Non-breakable paragraphs wrap only at explicit line breaks.
    if (format.nonBreakableLines())
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    const bool mayBreakAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const QFixed top = flow.y;
    QFixed bottom;
    bool firstLine = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        // Only the first line takes the text indent.
        const QFixed lineLeft = firstLine ? left + QFixed::fromReal(format.textIndent()) : left;
        firstLine = false;
        const QFixed width = right - lineLeft;
        line.setLineWidth(width.toReal());
        if (QFixed::fromReal(line.naturalTextWidth()) > width) {
            // A word wider than the line takes a line as wide as itself, broken anywhere.
            if (mayBreakAnywhere) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                layout->setTextOption(option);
            }
            line.setLineWidth(qMax<qreal>(line.naturalTextWidth(), width.toReal()));
            if (mayBreakAnywhere) {
                option.setWrapMode(QTextOption::WordWrap);
                layout->setTextOption(option);
            }
        }
        const LineHeights heights = lineHeights(format, line);
        // Moves the line to the next page while it does not fit. A line taller than a whole page
        // stays, or the loop would never end.
        while (flow.y + heights.breakHeight > flow.pageBottom
               && frame.pageHeight >= heights.breakHeight)
            newPage(flow, frame);
        // Line positions are relative to the layout; the adjustment raises or lowers the text
        // within its line.
        line.setPosition(QPointF((lineLeft - frame.left).toReal(),
                                 (flow.y - top - heights.adjustment).toReal()));
        bottom = flow.y + heights.bottom;
        flow.y += heights.height;
    }
    layout->endLayout();
    // The paragraph ends below whichever is lower, the last advance or the last line's drawn
    // bottom.
    flow.y = qMax(flow.y, bottom);
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
        newPage(flow, frame);
    flow.hasPrevious = true;
    flow.previousFormat = format;
}

// Moves the lines of an unchanged paragraph to where the flow puts them now; true when any
// of them moved.
bool EditingLayout::placeLines(const QTextBlock &block, Flow &flow, const Frame &frame)
{
    // Repeats breakLines()' placement with the lines it already has. Only positions change, so
    // text wrapping stays the same.
    const QTextBlockFormat format = block.blockFormat();
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        newPage(flow, frame);
    enterBlock(format, flow.y, flow.hasPrevious, flow.previousFormat);

    QTextLayout *layout = block.layout();
    const QPointF position(frame.left.toReal(), flow.y.toReal());
    bool moved = layout->position() != position;
    layout->setPosition(position);
    const QFixed top = flow.y;
    QFixed bottom;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        const LineHeights heights = lineHeights(format, line);
        while (flow.y + heights.breakHeight > flow.pageBottom
               && frame.pageHeight >= heights.breakHeight)
            newPage(flow, frame);
        const qreal y = (flow.y - top - heights.adjustment).toReal();
        // Only moved lines are set, and any move at all makes the paragraph count as moved.
        if (line.y() != y) {
            moved = true;
            line.setPosition(QPointF(line.x(), y));
        }
        bottom = flow.y + heights.bottom;
        flow.y += heights.height;
    }
    flow.y = qMax(flow.y, bottom);
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
        newPage(flow, frame);
    flow.hasPrevious = true;
    flow.previousFormat = format;
    return moved;
}

// Lays out paragraphs from `block` on: those without lines are broken into lines, the others
// moved. Ends where a paragraph after the changed ones stands where it stood (all that follows
// it does too), at the end of the document, or where the reach ends; the next paragraph is then
// the frontier.
EditingLayout::RunEnd EditingLayout::run(QTextBlock block, const Reach &given, qreal *bottom)
{
    // Copied because stopY is lowered once the last changed paragraph is placed.
    Reach reach = given;
    const Frame frame = frameMeasures();
    // Taken before the run, since the run moves m_frontier.
    const int frontier = isPaginating() ? frontierBlock().blockNumber() : -1;
    Flow flow = flowBefore(block, frame);
    int number = block.blockNumber();
    bool progressed = false;
    for (; block.isValid(); block = block.next(), ++number) {
        // Any such paragraph makes the whole text go to Qt's layout.
        if (!block.isVisible() || block.textList() || block.textDirection() != Qt::LeftToRight)
            return RunEnd::Unsupported;
        // A stop needs at least one paragraph laid out and a paragraph past throughBlock. It is
        // then due past stopY or over the time budget.
        if (progressed && number > reach.throughBlock
            && (flow.y > reach.stopY
                || (reach.clock && reach.clock->nsecsElapsed() > reach.budgetNs))) {
            if (number <= reach.lastChangedBlock)
                m_freshBeyondFrontier = true; // changed paragraphs left without lines
            // The paragraph not yet laid out becomes the frontier, and the next run starts from
            // it.
            m_frontier = block.position();
            // Records the height so far, to extrapolate the rest of the text, and how far the
            // frontier paragraph's old position lies from where the flow now puts it.
            if (reach.refinesEstimate) {
                m_estimateY = flow.y;
                m_estimateFrontier = m_frontier;
                m_frontierShift = flow.y - QFixed::fromReal(block.layout()->position().y());
            }
            return RunEnd::Stopped;
        }
        if (block.layout()->lineCount() == 0) {
            // Only paragraphs laid out to be shown keep Qt's layout cache; those laid out by
            // slices do not.
            block.layout()->setCacheEnabled(reach.shown);
            breakLines(block, flow, frame);
        } else {
            const Flow before = flow;
            const bool moved = placeLines(block, flow, frame);
            // An unmoved paragraph settles the layout only after the changed ones, and only where
            // what follows it already stands. That holds above the frontier from before the run,
            // or when nothing past the frontier is fresh.
            const bool settles
                    = number > reach.lastChangedBlock
                      && ((frontier >= 0 && number < frontier) || !m_freshBeyondFrontier);
            if (!moved && settles) {
                m_convergedAt = number;
                // Converging at or past the old frontier leaves nothing below to lay out.
                if (frontier < 0 || number >= frontier)
                    m_frontier = -1;
                if (bottom)
                    *bottom = before.y.toReal();
                return RunEnd::Converged;
            }
        }
        progressed = true;
        if (bottom)
            *bottom = flow.y.toReal();
        // Once the last changed paragraph is placed, the stop moves up to the end of the page
        // stopPagesAfter pages below it, if that is higher.
        if (number == reach.lastChangedBlock && reach.stopPagesAfter >= 0) {
            const int page = (flow.y / frame.pageHeight).truncate();
            reach.stopY = qMin(reach.stopY, (page + 1 + reach.stopPagesAfter) * frame.pageHeight);
        }
    }
    // Reaching the end gives the true height, the flow plus the bottom margin, and ends
    // pagination.
    m_height = flow.y + frame.bottom;
    m_frontier = -1;
    m_freshBeyondFrontier = false;
    return RunEnd::Done;
}

// --- questions about the layout -------------------------------------------------------------

int EditingLayout::pageCount() const
{
    // A page count needs the full height, so pagination is finished first. If that switched to
    // Qt's layout, Qt answers. Example: height 2500 on pages of 1000 gives 3.
    if (!m_ownLayout)
        return QTextDocumentLayout::pageCount();
    const_cast<EditingLayout *>(this)->finishPagination();
    if (!m_ownLayout)
        return QTextDocumentLayout::pageCount();
    return qCeil(m_height.toReal() / document()->pageSize().height());
}

QSizeF EditingLayout::documentSize() const
{
    if (!m_ownLayout)
        return QTextDocumentLayout::documentSize();
    // Same as for the page count: finished first, and Qt answers if the text moved to its layout.
    const_cast<EditingLayout *>(this)->finishPagination();
    if (!m_ownLayout)
        return QTextDocumentLayout::documentSize();
    return {document()->pageSize().width(), m_height.toReal()};
}

QRectF EditingLayout::frameBoundingRect(QTextFrame *frame) const
{
    // The root frame spans the whole document; other frames are Qt's.
    if (!m_ownLayout || frame != document()->rootFrame())
        return QTextDocumentLayout::frameBoundingRect(frame);
    return {QPointF(0, 0), documentSize()};
}

QRectF EditingLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!m_ownLayout)
        return QTextDocumentLayout::blockBoundingRect(block);
    // Hidden paragraphs have no rect.
    if (!block.isValid() || !block.isVisible())
        return {};
    // Lays out as far as this paragraph, so its layout has lines and a position.
    const_cast<EditingLayout *>(this)->layOutThrough(block);
    if (!m_ownLayout)
        return QTextDocumentLayout::blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    QRectF rect = layout->boundingRect();
    rect.moveTopLeft(layout->position());
    return rect;
}

// The first laid-out paragraph that starts at or above `y`, or the first paragraph.
QTextBlock EditingLayout::firstBlockReaching(qreal y) const
{
    const QTextDocument *doc = document();
    int low = 0;
    // Only paragraphs above the frontier have positions. A frontier at 0 makes high -1, the loop
    // is skipped and qMax returns paragraph 0.
    int high = (isPaginating() ? frontierBlock().blockNumber() : doc->blockCount()) - 1;
    while (low < high) {
        // Rounding the middle up makes `low = middle` always progress. The search relies on
        // positions growing with paragraph numbers.
        const int middle = (low + high + 1) / 2;
        if (doc->findBlockByNumber(middle).layout()->position().y() <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return doc->findBlockByNumber(qMax(0, low));
}

int EditingLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    // Lays out down to the point first. That may switch the text to Qt's layout, so m_ownLayout is
    // checked again.
    if (m_ownLayout)
        const_cast<EditingLayout *>(this)->layOutTo(point.y());
    if (!m_ownLayout)
        return QTextDocumentLayout::hitTest(point, accuracy);
    QTextBlock block = firstBlockReaching(point.y());
    // The search goes by where paragraphs start, so the paragraph above is tested as well.
    if (block.previous().isValid())
        block = block.previous();
    const int limit = isPaginating() ? frontierBlock().blockNumber() : INT_MAX;
    int position = block.position();
    bool exact = false;
    const QTextLayout *hitLayout = nullptr;
    for (; block.isValid() && block.blockNumber() < limit; block = block.next()) {
        const QRectF rect = blockRect(block);
        if (point.y() < rect.top())
            break;
        // A point below this paragraph maps, at the least, to its end. A point in the gap before
        // the next paragraph keeps that position when the loop breaks.
        if (point.y() > rect.bottom()) {
            position = qMax(position, block.position() + block.length());
            continue;
        }
        const QTextLayout *layout = block.layout();
        const QPointF at = point - layout->position();
        int offset = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF lineRect = line.naturalTextRect();
            if (lineRect.top() > at.y()) {
                offset = qMin(offset, line.textStart());
            } else if (lineRect.bottom() <= at.y()) {
                offset = qMax(offset, line.textStart() + line.textLength());
            } else {
                // Inside a line's height, the hit is exact only when the point is also within the
                // line's text.
                exact = lineRect.left() <= at.x() && lineRect.right() >= at.x();
                offset = line.xToCursor(at.x(),
                                        accuracy == Qt::ExactHit
                                                ? QTextLine::CursorOnCharacter
                                                : QTextLine::CursorBetweenCharacters);
                break;
            }
        }
        position = block.position() + offset;
        hitLayout = layout;
        break;
    }
    // An exact hit must land on text, or the answer is -1.
    if (accuracy == Qt::ExactHit && !exact)
        return -1;
    // Positions are clamped to the document, extended by any preedit text in the hit paragraph.
    int last = document()->rootFrame()->lastPosition();
    if (hitLayout && !hitLayout->preeditAreaText().isEmpty())
        last += int(hitLayout->preeditAreaText().length());
    return qBound(0, position, last);
}

// --- drawing --------------------------------------------------------------------------------

void EditingLayout::draw(QPainter *painter, const PaintContext &given)
{
    // Text is moved by up to half a pixel onto whole pixels: paragraphs that close to the
    // clip are drawn too.
    PaintContext context = given;
    // Widened by one device pixel, as the comment above explains.
    if (context.clip.isValid() && painter->worldTransform().m22() > 0) {
        const qreal pixel = 1 / painter->worldTransform().m22();
        context.clip.adjust(-pixel, -pixel, pixel, pixel);
    }
    // Lays out down to the clip's bottom, or everything when there is no clip.
    if (m_ownLayout)
        layOutTo(context.clip.isValid() ? context.clip.bottom() : unlimited);
    if (!m_ownLayout) {
        QTextDocumentLayout::draw(painter, context);
        return;
    }
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    const QRectF page(QPointF(0, 0),
                      QSizeF(document()->pageSize().width(), documentHeightEstimate()));
    if (frame.background() != Qt::NoBrush)
        painter->fillRect(context.clip.isValid() ? context.clip : page, frame.background());
    // Paragraphs are clipped to the area between the frame's left and right margins.
    const QRectF text = page.adjusted(frame.leftMargin(), 0, -frame.rightMargin(), 0);
    const QRectF clip = context.clip.isValid() ? context.clip & text : text;
    // Only paragraphs above the frontier have lines; drawing starts at the first one reaching the
    // clip.
    const int limit = isPaginating() ? frontierBlock().blockNumber() : INT_MAX;
    QTextBlock block = firstBlockReaching(context.clip.isValid() ? context.clip.top() : 0);
    for (; block.isValid() && block.blockNumber() < limit; block = block.next()) {
        if (context.clip.isValid() && block.layout()->position().y() > context.clip.bottom())
            break;
        drawBlock(painter, context, block, clip);
    }
}

void EditingLayout::drawBlock(QPainter *painter,
                              const PaintContext &context,
                              const QTextBlock &block,
                              const QRectF &clip)
{
    const QTextLayout *layout = block.layout();
    const QRectF rect = blockRect(block);
    // Paragraphs wholly above or below the clip are not drawn.
    if (context.clip.isValid()
        && (rect.bottom() < context.clip.top() || rect.top() > context.clip.bottom()))
        return;
    const QTextBlockFormat format = block.blockFormat();
    if (format.background() != Qt::NoBrush) {
        painter->save();
        // Anchors a patterned background to the paragraph rather than to the page.
        painter->setBrushOrigin(rect.topLeft());
        painter->fillRect(rect, format.background());
        painter->restore();
    }

    const int start = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection &selection : context.selections) {
        // Selections become ranges within this paragraph. Example: selection 110 to 115 in a
        // paragraph starting at 100 becomes range 10, length 5.
        const int from = selection.cursor.selectionStart() - start;
        const int to = selection.cursor.selectionEnd() - start;
        if (from < length && to > 0 && to > from) {
            selections.append({from, to - from, selection.format});
        } else if (!selection.cursor.hasSelection()
                   && selection.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(selection.cursor.position())) {
            // A full-width selection without a selected range marks the whole line holding the
            // cursor.
            const QTextLine line = layout->lineForTextPosition(selection.cursor.position() - start);
            QTextLayout::FormatRange range{line.textStart(), line.textLength(), selection.format};
            if (range.start + range.length == length - 1)
                ++range.length; // the paragraph's end too
            selections.append(range);
        }
    }

    const QPen pen = painter->pen();
    const QTransform world = painter->worldTransform();
    painter->setPen(context.palette.color(QPalette::Text));
    // The positioned painter draws at -position. Otherwise the layout draws at its own position.
    const bool onScreen = ParagraphImages::alignToPixels(painter, layout->position());
    const QPointF at = onScreen ? -layout->position() : QPointF();
    // m_images is tried only on screen with no selection and no preedit text; the layout draws
    // itself otherwise or when m_images.draw() returns false.
    if (!onScreen || !selections.isEmpty() || !layout->preeditAreaText().isEmpty()
        || !m_images.draw(painter, block))
        layout->draw(painter, at, selections, clip.translated(at));
    int cursor = context.cursorPosition;
    if (cursor >= start && cursor < start + length)
        layout->drawCursor(painter, at, cursor - start, cursorWidth());
    else if (cursor < -1 && !layout->preeditAreaText().isEmpty())
        layout->drawCursor(
                painter, at, layout->preeditAreaPosition() - (cursor + 2), cursorWidth());
    // Restores the transform, which the pixel alignment may have changed.
    painter->setWorldTransform(world);
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        // The ruler length resolves against the paragraph's width. It runs through the middle of
        // an empty paragraph and along the bottom of any other.
        const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
                                    .value(rect.width());
        painter->setPen(context.palette.color(QPalette::Dark));
        const qreal y = length == 1 ? rect.center().y() : rect.bottom();
        painter->drawLine(
                QLineF(rect.center().x() - width / 2, y, rect.center().x() + width / 2, y));
    }
    painter->setPen(pen);
}
