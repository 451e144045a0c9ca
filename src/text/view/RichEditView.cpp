// The page view of RichEdit: pages on a desk, zoom by painter scale over a layout made at
// 100%, cursor reports, points mapped between the viewport and the document.
#include "RichEdit.h"
#include "RichEditViewState.h"

#include "FootnoteArea.h"
#include "PageGeometry.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "TabLeaderPainter.h"
#include "TableRowHeights.h"
#include "UndoKinds.h"
#include "ViewScrollBar.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>

namespace {

const QColor deskColor(128, 128, 128);
const QColor shadowColor(64, 64, 64);

// Pixels that lie wholly inside a sheet's rectangle, which its white fill surely covers.
QRect innerPixels(const QRectF &sheet)
{
    return QRect(QPoint(int(std::floor(sheet.left())) + 1, int(std::floor(sheet.top())) + 1),
                 QPoint(int(std::ceil(sheet.right())) - 2, int(std::ceil(sheet.bottom())) - 2));
}

// The desk around the sheets, and each sheet's shadow to its right and below: the sheets
// themselves are painted white after it, so no pixel is filled twice over a whole sheet.
void paintDesk(QPainter &painter, const QRegion &area, const QList<QRectF> &sheets)
{
    QRegion desk = area;
    for (const QRectF &sheet : sheets)
        desk -= innerPixels(sheet);
    for (const QRect &rect : desk)
        painter.fillRect(rect, deskColor);
    for (const QRectF &sheet : sheets) {
        const QRectF shadow = sheet.translated(2, 2);
        painter.fillRect(QRectF(sheet.right(), shadow.top(), 2, shadow.height()), shadowColor);
        painter.fillRect(QRectF(shadow.left(), sheet.bottom(), sheet.width(), 2), shadowColor);
    }
}

// How far a paragraph's border may lie outside its text, in layout pixels.
constexpr double borderReach = 16.0;

constexpr int scrollMargin = 4; // kept around a rectangle scrolled into view

// The scroll value nearest to `value` at which the span from `low` to `high` (view pixels at
// `value`) lies within `size`.
int valueShowing(double low, double high, int size, int value)
{
    if (low < 0)
        return value + int(std::floor(low)) - scrollMargin;
    if (high > size)
        return value + int(std::ceil(high)) - size + scrollMargin;
    return value;
}

QObject *textControl(QTextEdit *edit)
{
    for (QObject *child : edit->children())
        if (child->inherits("QWidgetTextControl"))
            return child;
    return nullptr;
}

bool pageFrameMatches(const RichDocument &document)
{
    return PageGeometry::hasViewMargins(document, document.pageLayout());
}

// Lines pushed to the next page lie below the block's bounding rectangle.
double linesBottom(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    const double top = block.document()->documentLayout()->blockBoundingRect(block).top();
    if (layout->lineCount() == 0)
        return top;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return top + last.y() + last.height();
}

} // namespace

RichEdit::~RichEdit()
{
    delete m_view;
}

void RichEdit::setUpView()
{
    m_view = new View;
    m_document->documentLayout()->setPaintDevice(PageGeometry::layoutDevice());
    m_document->setUseDesignMetrics(true);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new ViewScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The paint covers the whole area it is given: no background fill before it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // QTextEdit gives the document its own font, the control's default: Arial 11 point, with
    // the document's style strategy.
    QFont controlDefault(QStringLiteral("Arial"));
    controlDefault.setPointSize(11);
    setFont(RichDocument::withoutLatinShaping(controlDefault));

    // The layout reports rectangles at 100%; the view maps them itself.
    if (QObject *control = textControl(this)) {
        disconnect(control, SIGNAL(updateRequest(QRectF)), nullptr, nullptr);
        disconnect(control, SIGNAL(visibilityRequest(QRectF)), nullptr, nullptr);
        disconnect(control, SIGNAL(documentSizeChanged(QSizeF)), nullptr, nullptr);
        connect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(repaintControlRect(QRectF)));
        control->installEventFilter(this);
    }
    connect(m_document->documentLayout(),
            &QAbstractTextDocumentLayout::update,
            this,
            [this](const QRectF &rect) { repaintDocumentRect(rect); });
    connect(m_document->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged,
            this,
            [this](const QSizeF &size) {
                const PageLayout layout = pageLayout();
                const auto lastPage = [&layout](const QSizeF &shown) {
                    return shown.isValid() ? PageGeometry::pageAt(layout, shown.height() - 1) : -1;
                };
                const bool pagesChanged = lastPage(m_view->documentSize) != lastPage(size);
                m_view->documentSize = size;
                adjustScrollBars();
                if (pagesChanged)
                    repaintHeadersAndFooters();
            });
    connect(m_document, &RichDocument::pageLayoutChanged, this, [this] { applyPageGeometry(); });
    // The page margins put back on the root frame are the view's, no change of the text; while
    // they are, the document counts as modified for a moment.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_view->applyingGeometry)
            emit changed();
    });
    // Qt reports the change while the document is still inside it: margins are put back later.
    connect(m_document, &QTextDocument::contentsChange, this, [this] {
        if (m_view->framePending || m_view->applyingGeometry || pageFrameMatches(*m_document))
            return;
        m_view->framePending = true;
        QMetaObject::invokeMethod(
                this, [this] { ensurePageFrame(); }, Qt::QueuedConnection);
    });
    // The view follows the cursor wherever it is moved: keys, Goto, Find, insertions.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        showCaretSteady();
        reportCursorPosition();
        if (m_view->scrollFollowsCursor)
            ensureDocumentRectVisible(caretRect(textCursor()));
    });
    connect(this, &QTextEdit::selectionChanged, this, [this] { viewport()->update(); });

    m_view->undo = new UndoKindTracker(m_document, this);
    connect(m_view->undo, &UndoKindTracker::kindChanged, this, &RichEdit::undoKindChanged);

    applyPageGeometry();
    m_document->clearUndoRedoStacks();
    m_document->setModified(false);
}

// --- geometry -------------------------------------------------------------------------------

void RichEdit::applyPageGeometry()
{
    m_view->applyingGeometry = true;
    const PageLayout layout = m_document->pageLayout();
    const bool wasModified = m_document->isModified();
    const bool emptyHistory = m_document->availableUndoSteps() == 0;
    if (PageGeometry::hasViewMargins(*m_document, layout)) {
        // nothing to change: an empty edit block would still report a change
    } else if (emptyHistory) {
        // Nothing the user did: no undo step and no undo kind reported.
        const QSignalBlocker quiet(m_view->undo);
        PageGeometry::applyViewMargins(*m_document, layout);
        m_document->clearUndoRedoStacks();
        m_document->setModified(wasModified);
    } else {
        QTextCursor cursor(m_document);
        cursor.joinPreviousEditBlock();
        PageGeometry::applyViewMargins(*m_document, layout);
        cursor.endEditBlock();
    }
    const double width = m_view->wrapToWindow ? qMax(50.0, viewport()->width() / m_view->scale())
                                              : PageGeometry::paperSize(layout).width();
    {
        // Line width and page size are the view's, no change of the text.
        // Each of them lays out the whole text again: only what changed is set.
        const QSignalBlocker quiet(this);
        const int wrapWidth = int(std::lround(width));
        const QSizeF pageSize
                = m_view->wrapToWindow ? QSizeF(width, -1) : PageGeometry::viewPageSize(layout);
        if (lineWrapColumnOrWidth() != wrapWidth)
            setLineWrapColumnOrWidth(wrapWidth); // resets the page size
        if (m_document->pageSize() != pageSize)
            m_document->setPageSize(pageSize);
    }
    fitTableRows(emptyHistory, wasModified);
    m_view->applyingGeometry = false;
    adjustScrollBars();
    viewport()->update();
    reportCursorPosition();
}

// Rows of a given height, filled to it for the text as now laid out; like the page margins,
// part of the user's last step, or of no step on a document just loaded.
void RichEdit::fitTableRows(bool emptyHistory, bool wasModified)
{
    if (m_document->rootFrame()->childFrames().isEmpty()
        || !TableRowHeights::fit(*m_document, false))
        return;
    const QSignalBlocker quiet(m_view->undo);
    QTextCursor cursor(m_document);
    if (emptyHistory)
        cursor.beginEditBlock();
    else
        cursor.joinPreviousEditBlock();
    TableRowHeights::fit(*m_document);
    cursor.endEditBlock();
    if (emptyHistory) {
        m_document->clearUndoRedoStacks();
        m_document->setModified(wasModified);
    }
}

// Clearing or loading the document gives it a fresh root frame without the page margins.
void RichEdit::ensurePageFrame()
{
    if (!m_view || m_view->applyingGeometry || !m_view->framePending)
        return;
    m_view->framePending = false;
    if (!pageFrameMatches(*m_document))
        applyPageGeometry();
}

QRectF RichEdit::caretRect(const QTextCursor &cursor) const
{
    // QTextEdit reports it shifted by its scroll offsets.
    return QRectF(cursorRect(cursor))
            .translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QTextCursor RichEdit::cursorAtViewportPoint(const QPointF &point) const
{
    QTextCursor cursor(m_document);
    const int position
            = m_document->documentLayout()->hitTest(viewportToDocument(point), Qt::FuzzyHit);
    cursor.setPosition(qMax(0, position));
    return cursor;
}

double RichEdit::paperLeftInViewport() const
{
    const double z = m_view->scale();
    const double paperWidth = m_document->textWidth() * z;
    const double centred = (viewport()->width() - paperWidth) / 2;
    const double left = m_view->wrapToWindow ? 0.0 : qMax(PageGeometry::deskGap * z, centred);
    return left - horizontalScrollBar()->value();
}

QPointF RichEdit::documentToViewport(const QPointF &point) const
{
    const double z = m_view->scale();
    const double top = m_view->wrapToWindow ? 0.0 : PageGeometry::deskGap * z;
    return {paperLeftInViewport() + point.x() * z,
            top + point.y() * z - verticalScrollBar()->value()};
}

QRectF RichEdit::documentToViewport(const QRectF &rect) const
{
    return {documentToViewport(rect.topLeft()), rect.size() * m_view->scale()};
}

QPointF RichEdit::viewportToDocument(const QPointF &point) const
{
    const double z = m_view->scale();
    const double top = m_view->wrapToWindow ? 0.0 : PageGeometry::deskGap * z;
    return {(point.x() - paperLeftInViewport()) / z,
            (point.y() + verticalScrollBar()->value() - top) / z};
}

void RichEdit::adjustScrollBars()
{
    if (!m_view)
        return;
    const double z = m_view->scale();
    if (!m_view->documentSize.isValid())
        m_view->documentSize = m_document->documentLayout()->documentSize();
    const QSizeF size = m_view->documentSize;
    const double desk = m_view->wrapToWindow ? 0.0 : PageGeometry::deskGap * z;
    double height = size.height();
    if (!m_view->wrapToWindow) {
        // The last sheet is shown whole; the range changes only when the page count does.
        const double page = PageGeometry::viewPageSize(pageLayout()).height();
        height = qMax(1.0, std::ceil(height / page)) * page;
    }
    const int contentWidth = int(std::ceil(size.width() * z + 2 * desk));
    const int contentHeight = int(std::ceil(height * z));
    const QSize port = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - port.width()));
    horizontalScrollBar()->setPageStep(port.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, contentHeight - port.height()));
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setSingleStep(20);
    emit viewChanged();
}

// The text control asks for its caret and selection rectangles in layout coordinates; what
// changes there is inside them.
void RichEdit::repaintControlRect(const QRectF &rect)
{
    if (m_view->controlTimerRunning)
        return;
    if (rect.isValid())
        repaintWithin(rect);
    else
        viewport()->update();
}

void RichEdit::repaintWithin(const QRectF &rect)
{
    const QRectF shown = documentToViewport(rect);
    const QRectF port(viewport()->rect());
    const QRectF dirty = shown.adjusted(-2, -2, 2, 2) & port.adjusted(-1, -1, 1, 1);
    if (!dirty.isEmpty())
        viewport()->update(dirty.toAlignedRect());
}

// Repaints whole rows of the view: paragraph borders reach beyond the text they surround, and
// the layout reports "to the right edge" or "to the end" as INT_MAX.
void RichEdit::repaintDocumentRect(const QRectF &rect)
{
    if (!rect.isValid()) {
        viewport()->update();
        return;
    }
    const double z = m_view->scale();
    const double reach = (borderReach + 2) * z;
    const double top = documentToViewport(rect.topLeft()).y() - reach;
    const double bottom = top + rect.height() * z + 2 * reach;
    const double from = qMax(-1.0, std::floor(top));
    const double to = qMin(viewport()->height() + 1.0, std::ceil(bottom));
    if (to > from)
        viewport()->update(0, int(from), viewport()->width(), int(to - from));
}

// Headers and footers may show the page count.
void RichEdit::repaintHeadersAndFooters()
{
    if (m_view->wrapToWindow)
        return;
    const PageLayout layout = pageLayout();
    const QPointF top = viewportToDocument(QPointF(0, 0));
    const QPointF bottom = viewportToDocument(QPointF(0, viewport()->height()));
    const int last = PageGeometry::pageAt(layout, bottom.y());
    for (int page = PageGeometry::pageAt(layout, top.y()); page <= last; ++page) {
        const QPointF paper = PageGeometry::sheetRect(layout, page).topLeft();
        for (const QRectF &part : PageGeometry::headerFooterRects(*m_document, page))
            repaintWithin(part.translated(paper));
    }
}

int RichEdit::verticalValueShowing(const QRectF &rect, int value) const
{
    const QRectF shown
            = documentToViewport(rect).translated(0, verticalScrollBar()->value() - value);
    return valueShowing(shown.top(), shown.bottom(), viewport()->height(), value);
}

void RichEdit::ensureDocumentRectVisible(const QRectF &rect)
{
    if (!isVisible())
        return; // a hidden view has no size to scroll in yet
    QScrollBar *vertical = verticalScrollBar();
    vertical->setValue(verticalValueShowing(rect, vertical->value()));
    const QRectF shown = documentToViewport(rect);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setValue(
            valueShowing(shown.left(), shown.right(), viewport()->width(), horizontal->value()));
}

// --- properties -----------------------------------------------------------------------------

RichEdit::EditOptions RichEdit::editOptions() const
{
    return m_view->options;
}

void RichEdit::setEditOptions(EditOptions options)
{
    m_view->options = options;
}

int RichEdit::normalizedZoom(int percent)
{
    if (percent < 1)
        return 100;
    return percent <= 10 ? 10 : percent;
}

int RichEdit::zooming() const
{
    return m_view->zoom;
}

void RichEdit::setZooming(int percent)
{
    const int zoom = normalizedZoom(percent);
    if (zoom == m_view->zoom)
        return;
    m_view->zoom = zoom;
    if (m_view->wrapToWindow)
        applyPageGeometry();
    adjustScrollBars();
    ensureDocumentRectVisible(caretRect(textCursor()));
    viewport()->update();
    emit zoomingChanged(zoom);
}

bool RichEdit::insertMode() const
{
    return !overwriteMode();
}

void RichEdit::setInsertMode(bool inserting)
{
    setOverwriteMode(!inserting);
    setCursorWidth(inserting ? 1 : 3); // a broad caret shows overwriting
    viewport()->update();
}

bool RichEdit::wordWrapToWindow() const
{
    return m_view->wrapToWindow;
}

void RichEdit::setWordWrapToWindow(bool toWindow)
{
    if (toWindow == m_view->wrapToWindow)
        return;
    m_view->wrapToWindow = toWindow;
    applyPageGeometry();
}

void RichEdit::reformat()
{
    applyPageGeometry();
    m_document->markContentsDirty(0, m_document->characterCount());
}

void RichEdit::hideSelection()
{
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
}

int RichEdit::undoKind() const
{
    return m_view->undo->currentKind();
}

QString RichEdit::undoKindName(int kind)
{
    return UndoKinds::name(kind);
}

void RichEdit::setPendingUndoKind(int kind)
{
    m_view->undo->setPendingKind(kind);
}

int RichEdit::fontNumber(const QString &face) const
{
    const QStringList families = QFontDatabase::families();
    for (qsizetype i = 0; i < families.size(); ++i)
        if (families.at(i).compare(face, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString RichEdit::fontName(int number) const
{
    return QFontDatabase::families().value(number);
}

Qt::Alignment RichEdit::currentParagraphAlignment() const
{
    return alignment() & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
}

void RichEdit::setCurrentParagraphAlignment(Qt::Alignment alignment)
{
    setPendingUndoKind(UndoKinds::ParagraphModification);
    setAlignment(alignment | Qt::AlignAbsolute);
}

// --- pages and cursor reports ---------------------------------------------------------------

int RichEdit::pageCount() const
{
    const_cast<RichEdit *>(this)->ensurePageFrame();
    if (m_view->wrapToWindow) {
        const double height = m_document->documentLayout()->documentSize().height();
        return qMax(1, int(std::ceil(height / PageGeometry::paperSize(pageLayout()).height())));
    }
    return qMax(1, m_document->pageCount());
}

int RichEdit::pageStartPosition(int pageIndexFrom0) const
{
    const_cast<RichEdit *>(this)->ensurePageFrame();
    const int page = qBound(0, pageIndexFrom0, pageCount() - 1);
    if (page == 0)
        return 0;
    const PageLayout layout = pageLayout();
    const double pageHeight = m_view->wrapToWindow ? PageGeometry::paperSize(layout).height()
                                                   : PageGeometry::viewPageSize(layout).height();
    const double top = page * pageHeight;
    // First line whose top lies on the page.
    QAbstractTextDocumentLayout *documentLayout = m_document->documentLayout();
    QTextBlock block = m_document->findBlock(documentLayout->hitTest(
            QPointF(0, top + RichFormat::twipsToPixels(layout.topMargin)), Qt::FuzzyHit));
    while (block.previous().isValid() && linesBottom(block.previous()) > top)
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        const QRectF blockRect = documentLayout->blockBoundingRect(block);
        if (linesBottom(block) <= top)
            continue;
        QTextLayout *textLayout = block.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            if (blockRect.top() + line.y() >= top)
                return block.position() + line.textStart();
        }
    }
    return m_document->characterCount() - 1;
}

int RichEdit::cursorPage() const
{
    const_cast<RichEdit *>(this)->ensurePageFrame();
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
    const double y = m_document->documentLayout()->blockBoundingRect(block).top()
                     + (line.isValid() ? line.y() : 0);
    if (m_view->wrapToWindow)
        return 1 + int(y / PageGeometry::paperSize(pageLayout()).height());
    return 1 + PageGeometry::pageAt(pageLayout(), y);
}

int RichEdit::cursorLine() const
{
    const_cast<RichEdit *>(this)->ensurePageFrame();
    const QTextCursor cursor = textCursor();
    QTextBlock block = cursor.block();
    QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
    const int lineIndex = line.isValid() ? line.lineNumber() : 0;
    if (m_view->wrapToWindow)
        return 1 + lineIndex + [&] {
            int before = 0;
            for (QTextBlock b = block.previous(); b.isValid(); b = b.previous())
                before += qMax(1, b.layout()->lineCount());
            return before;
        }();
    // Count the lines above on the same page.
    QAbstractTextDocumentLayout *documentLayout = m_document->documentLayout();
    const PageLayout pages = pageLayout();
    const double blockTop = documentLayout->blockBoundingRect(block).top();
    const int page = PageGeometry::pageAt(pages, blockTop + (line.isValid() ? line.y() : 0));
    int count = 0;
    for (int i = 0; i < lineIndex; ++i)
        if (PageGeometry::pageAt(pages, blockTop + layout->lineAt(i).y()) == page)
            ++count;
    for (block = block.previous(); block.isValid(); block = block.previous()) {
        const double top = documentLayout->blockBoundingRect(block).top();
        QTextLayout *previous = block.layout();
        int onPage = 0;
        for (int i = 0; i < previous->lineCount(); ++i)
            if (PageGeometry::pageAt(pages, top + previous->lineAt(i).y()) == page)
                ++onPage;
        if (onPage == 0)
            break;
        count += onPage;
    }
    return count + 1;
}

int RichEdit::cursorColumn() const
{
    const QTextCursor cursor = textCursor();
    const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    return cursor.positionInBlock() - (line.isValid() ? line.textStart() : 0) + 1;
}

void RichEdit::reportCursorPosition()
{
    if (!m_view)
        return;
    // The cursor's paragraph may lie below what the layout has reached yet.
    m_document->documentLayout()->blockBoundingRect(textCursor().block());
    const int page = cursorPage();
    const int line = cursorLine();
    const int column = cursorColumn();
    if (page != m_view->lastPage || line != m_view->lastLine) {
        m_view->lastPage = page;
        m_view->lastLine = line;
        emit cursorLineChanged(page, line);
    }
    if (column != m_view->lastColumn) {
        m_view->lastColumn = column;
        emit cursorColumnChanged(column);
    }
}

// --- painting -------------------------------------------------------------------------------

void RichEdit::paintEvent(QPaintEvent *event)
{
    ensurePageFrame();
    QPainter painter(viewport());
    const double z = m_view->scale();
    const PageLayout layout = pageLayout();
    if (m_view->wrapToWindow) {
        painter.fillRect(event->rect(), palette().base());
    } else {
        const QRectF visible(viewportToDocument(event->rect().topLeft()),
                             viewportToDocument(event->rect().bottomRight()));
        const int first = PageGeometry::pageAt(layout, visible.top());
        const int laidOut = PageGeometry::pageAt(layout, m_view->documentSize.height() - 1);
        const int last = qMin(laidOut, PageGeometry::pageAt(layout, visible.bottom()));
        QList<QRectF> sheets;
        for (int page = first; page <= last; ++page)
            sheets.append(documentToViewport(PageGeometry::sheetRect(layout, page)));
        paintDesk(painter, event->region(), sheets);
        for (int page = first; page <= last; ++page) {
            const QRectF &shown = sheets.at(page - first);
            painter.fillRect(shown, Qt::white);
            painter.save();
            painter.translate(shown.topLeft());
            painter.scale(z, z);
            PageGeometry::drawHeaderFooter(painter, *m_document, page, laidOut + 1);
            FootnoteArea::draw(
                    painter,
                    layout,
                    FootnoteArea::notesOnPage(
                            *m_document, PageGeometry::viewPageSize(layout).height(), page));
            painter.restore();
        }
    }

    painter.save();
    painter.translate(documentToViewport(QPointF(0, 0)));
    painter.scale(z, z);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(viewportToDocument(event->rect().topLeft()),
                          viewportToDocument(event->rect().bottomRight()));
    context.palette = palette();
    context.palette.setColor(QPalette::Text, Qt::black);
    if (m_view->caretOn && hasFocus() && !isReadOnly())
        context.cursorPosition = textCursor().position();
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    for (const ExtraSelection &extra : extraSelections())
        context.selections.append({extra.cursor, extra.format});
    m_document->documentLayout()->draw(&painter, context);
    TabLeaderPainter::draw(painter, *m_document, context.clip, context.selections);
    PageGeometry::drawParagraphBorders(painter, *m_document, context.clip);
    painter.restore();
    drawPictureHandles(painter);
}

void RichEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_view->caretTimer.timerId()) {
        m_view->caretOn = !m_view->caretOn;
        repaintWithin(caretRect(textCursor())); // the caret's few pixels, not its rows
        return;
    }
    QTextEdit::timerEvent(event);
}

// The text control blinks a caret of its own, which the view does not draw: the repaints its
// timer asks for are dropped.
bool RichEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Timer || watched != textControl(this))
        return QTextEdit::eventFilter(watched, event);
    const QScopedValueRollback running(m_view->controlTimerRunning, true);
    watched->event(event);
    return true;
}

void RichEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    showCaretSteady();
    viewport()->update();
}

// The caret shows, and blinks again only once the cursor has rested for a while: keys in quick
// succession repaint no blinks.
void RichEdit::showCaretSteady()
{
    m_view->caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus())
        m_view->caretTimer.start(flash / 2, this);
}

void RichEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    m_view->caretTimer.stop();
    viewport()->update();
}

void RichEdit::resizeEvent(QResizeEvent *event)
{
    // QTextEdit would set the scroll ranges for an unzoomed document; those ranges showed a
    // scroll bar that ours then hid, which resized the view again, for ever.
    QAbstractScrollArea::resizeEvent(event);
    if (m_view->wrapToWindow)
        applyPageGeometry();
    adjustScrollBars();
}

// Scrolling moves the view by whole pixels, and everything in it is anchored to the text: what
// stays in view is moved, only what comes into it is painted. Widgets laid over the view
// (spelling marks) stay where they are.
void RichEdit::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy, viewport()->rect());
    emit viewChanged();
}
