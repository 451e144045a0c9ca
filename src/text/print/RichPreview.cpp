/*
 * A framed widget that shows one page of a RichEdit's document on a grey desk, drawn through
 * RichPrinter so that the preview matches print output. Document changes only mark the preview
 * dirty. The auto-update timer then lays a dirty document out again as a fresh PrintedPages copy,
 * and paintEvent draws the current page of that copy. The zoom is either the set percentage or, in
 * the stretch modes, computed from the room available. reportChanges emits signals only when the
 * required size or the shown zoom actually changes.
 */
#include "RichPreview.h"

#include "RichDocument.h"
#include "RichEdit.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

// Grey desk around the sheet, in pixels.
constexpr int deskMargin = 10;
// zoomIn and zoomOut walk this ascending list; a zoom between two steps moves to the nearest step
// in that direction.
constexpr int minimumZoom = 1;
constexpr int maximumZoom = 500;
constexpr int zoomSteps[] = {10, 25, 34, 50, 75, 100, 125, 150, 200, 300, 400, 500};

} // namespace

RichPreview::RichPreview(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

RichPreview::~RichPreview() = default;

void RichPreview::setEditor(RichEdit *editor)
{
    // The old connections are dropped so that a previous editor's document no longer marks this
    // preview dirty.
    for (const QMetaObject::Connection &connection : std::as_const(m_documentConnections))
        disconnect(connection);
    m_documentConnections.clear();
    m_editor = editor;
    if (editor) {
        RichDocument *document = editor->richDocument();
        m_documentConnections << connect(document, &QTextDocument::contentsChanged, this, [this] {
            documentChanged();
        }) << connect(document, &RichDocument::pageLayoutChanged, this, [this] {
            documentChanged();
        });
    }
    // Lays out at once instead of waiting for the timer; with no editor the pages are cleared.
    updatePreview();
}

void RichPreview::setPrintMode(PrintMode mode)
{
    m_printMode = mode;
    // reportChanges emits OnChangeOptions itself when the size changed, so a mode change is
    // announced exactly once.
    if (!reportChanges())
        emit OnChangeOptions();
    update();
}

void RichPreview::setZooming(int percent)
{
    m_zooming = qBound(minimumZoom, percent, maximumZoom);
    reportChanges();
    update();
}

int RichPreview::currentZooming() const
{
    // In a stretch mode the set zoom is ignored but kept for when the mode is left.
    if (m_printMode & (ppmStretchWidth | ppmStretchHeight))
        return stretchedZoom();
    return m_zooming;
}

int RichPreview::stretchedZoom() const
{
    const QSizeF paper = paperPixels();
    // Example: a room 500 px wide after the desk margins, with 816 px letter paper and
    // ppmStretchWidth, gives 500 × 100 / 816 ≈ 61 percent. With both stretch flags set, the
    // smaller zoom wins.
    const QRect room = contentsRect().adjusted(deskMargin, deskMargin, -deskMargin, -deskMargin);
    double zoom = maximumZoom;
    if (m_printMode & ppmStretchWidth)
        zoom = qMin(zoom, room.width() * 100.0 / paper.width());
    if (m_printMode & ppmStretchHeight)
        zoom = qMin(zoom, room.height() * 100.0 / paper.height());
    return qBound(minimumZoom, int(zoom), maximumZoom);
}

void RichPreview::zoomIn()
{
    const int current = currentZooming();
    // From 100 the next step is 125; at 500 or above the zoom stays at 500.
    int next = maximumZoom;
    for (int step : zoomSteps) {
        if (step > current) {
            next = step;
            break;
        }
    }
    // Clearing the stretch flags first makes the new zoom the one shown.
    m_printMode &= ~(ppmStretchWidth | ppmStretchHeight);
    setZooming(next);
}

void RichPreview::zoomOut()
{
    const int current = currentZooming();
    // Keeps the last step below the current zoom: from 100 it is 75, and at 10 or below it drops
    // to 1.
    int next = minimumZoom;
    for (int step : zoomSteps) {
        if (step < current)
            next = step;
    }
    m_printMode &= ~(ppmStretchWidth | ppmStretchHeight);
    setZooming(next);
}

int RichPreview::pageCount() const
{
    // Without laid-out pages one blank page is counted, so page 0 stays valid.
    return m_pages ? m_pages->pageCount() : 1;
}

void RichPreview::setPageNumber(int page)
{
    // Out-of-range pages are clamped; only a real change repaints and emits the signal.
    page = qBound(0, page, pageCount() - 1);
    if (page == m_pageNumber)
        return;
    m_pageNumber = page;
    update();
    emit OnChangePagenumber(page);
}

void RichPreview::nextPage()
{
    setPageNumber(m_pageNumber + 1);
}

void RichPreview::previousPage()
{
    setPageNumber(m_pageNumber - 1);
}

void RichPreview::setAutoUpdate(int milliseconds)
{
    m_autoUpdate = qMax(0, milliseconds);
    if (m_autoUpdate > 0)
        m_updateTimer.start(m_autoUpdate, this);
    else
        m_updateTimer.stop();
}

void RichPreview::documentChanged()
{
    m_dirty = true;
}

void RichPreview::timerEvent(QTimerEvent *event)
{
    // Other timers go to the base class, and a tick with no document change does nothing.
    if (event->timerId() != m_updateTimer.timerId())
        return QFrame::timerEvent(event);
    if (m_dirty)
        updatePreview();
}

void RichPreview::updatePreview()
{
    m_dirty = false;
    if (m_editor)
        m_pages = std::make_unique<PrintedPages>(*m_editor->richDocument());
    else
        m_pages.reset();
    setPageNumber(m_pageNumber); // the document may have fewer pages now
    reportChanges();
    update();
}

QSizeF RichPreview::paperPixels() const
{
    if (m_pages)
        return m_pages->paperSize();
    // 816 × 1056 is 8.5 × 11 inches at 96 pixels per inch.
    return QSizeF(816, 1056); // letter
}

QSize RichPreview::requiredSize() const
{
    const QSizeF sheet = paperPixels() * currentZooming() / 100.0;
    const int frame = 2 * frameWidth() + 2 * deskMargin;
    // Example: letter at 34 percent is 277.44 × 359.04, rounded up to 278 × 360. A 1-pixel frame
    // and the desk add 22 to each, giving 300 × 382.
    return QSize(qCeil(sheet.width()) + frame, qCeil(sheet.height()) + frame);
}

QRect RichPreview::sheetRect() const
{
    const QSizeF sheet = paperPixels() * currentZooming() / 100.0;
    const QRect room = contentsRect();
    // A sheet that fits is centred; a larger one starts at the desk margin, so its top-left stays
    // visible.
    const int left = qMax(deskMargin, (room.width() - qCeil(sheet.width())) / 2);
    const int top = qMax(deskMargin, (room.height() - qCeil(sheet.height())) / 2);
    return QRect(room.topLeft() + QPoint(left, top),
                 QSize(qCeil(sheet.width()), qCeil(sheet.height())));
}

// Tells the owner about a new required size or zoom, once each; true when the size was new.
bool RichPreview::reportChanges()
{
    const QSize size = requiredSize();
    const int zoom = currentZooming();
    const bool sizeChanged = size != m_reportedSize;
    if (sizeChanged) {
        m_reportedSize = size;
        emit OnChangeOptions();
    }
    if (zoom != m_reportedZoom) {
        m_reportedZoom = zoom;
        emit OnChangeCurrentZooming(zoom);
    }
    return sizeChanged;
}

void RichPreview::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_printMode & (ppmStretchWidth | ppmStretchHeight))
        reportChanges();
}

void RichPreview::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.fillRect(contentsRect(), palette().color(QPalette::Dark));
    const QRect sheet = sheetRect();
    painter.fillRect(sheet, Qt::white);
    if (m_printMode & ppmPrintFrame) {
        painter.setPen(Qt::black);
        // Widening the rectangle up and left by one puts the line just outside the sheet on every
        // side.
        painter.drawRect(sheet.adjusted(-1, -1, 0, 0));
    }
    if (!m_pages)
        return;
    painter.setClipRect(sheet);
    painter.translate(sheet.topLeft());
    // The engine draws at the device's resolution; the world transform brings that to the zoom.
    const double deviceScale = logicalDpiY() / 96.0;
    const double zoom = currentZooming() / 100.0;
    // Example: at 144 dpi deviceScale is 1.5, and drawPage scales by it again, so at 50 percent
    // the net scale is 0.5 / 1.5 × 1.5 = 0.5.
    painter.scale(zoom / deviceScale, zoom / deviceScale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    RichPrinter engine;
    if (m_printMode & ppmUseEvents) {
        engine.PrintHeader = PrintHeader;
        engine.PrintFooter = PrintFooter;
    }
    RichPrinter::PageOptions options;
    options.paragraphBorders = m_printMode & ppmUseBorders;
    // Equal selection bounds add no highlight in drawPage.
    if (m_editor && !(m_printMode & ppmIgnoreSelection)) {
        const QTextCursor cursor = m_editor->textCursor();
        options.selectionStart = cursor.selectionStart();
        options.selectionEnd = cursor.selectionEnd();
    }
    // drawPage counts pages from 1.
    engine.drawPage(painter, *m_pages, m_pageNumber + 1, deviceScale, options);
}
