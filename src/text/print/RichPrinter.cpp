/*
 * Lays a RichDocument out for paper and draws its pages. PrintedPages clones the document,
 * prepares the clone's page geometry and table row heights, and keeps the source document for
 * headers and footers. drawPage renders one page of the clone, scaled from CSS pixels to the
 * device. It then adds tab leaders, optional borders, the source's header and footer, the page's
 * footnotes and finally the caller's band handlers. print sizes a paged device from the layout's
 * twips and sends a range of pages to it.
 */
#include "RichPrinter.h"

#include "FootnoteArea.h"
#include "PageGeometry.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "ScribletError.h"
#include "TabLeaderPainter.h"
#include "TableRowHeights.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextCursor>

namespace {

struct Bands
{
    QRect header;
    QRect footer;
};

// The header band spans the top margin over the text width, the footer band the bottom one.
Bands bandsOf(const PageLayout &layout, double scale)
{
    // Example: at scale 1 a 1440-twip margin is 96 pixels.
    const auto pixels = [scale](int twips) {
        return qRound(RichFormat::twipsToPixels(twips) * scale);
    };
    const int left = pixels(layout.leftMargin);
    const int width = pixels(layout.paperWidth - layout.leftMargin - layout.rightMargin);
    return {QRect(left, 0, width, pixels(layout.topMargin)),
            QRect(left,
                  pixels(layout.paperHeight - layout.bottomMargin),
                  width,
                  pixels(layout.bottomMargin))};
}

QAbstractTextDocumentLayout::Selection selectionOf(QTextDocument &document, int start, int end)
{
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(&document);
    // Both ends are clamped to positions that exist in this document.
    selection.cursor.setPosition(qBound(0, start, document.characterCount() - 1));
    selection.cursor.setPosition(qBound(0, end, document.characterCount() - 1),
                                 QTextCursor::KeepAnchor);
    selection.format.setBackground(QColor(0, 0, 128));
    selection.format.setForeground(Qt::white);
    return selection;
}

} // namespace

PrintedPages::PrintedPages(const RichDocument &document)
    : m_document(document.clone())
    , m_source(&document)
    , m_layout(document.pageLayout())
{
    // Print layout and row fitting are applied to the clone, not to the source passed in.
    PageGeometry::preparePrintLayout(*m_document, m_layout);
    TableRowHeights::fit(*m_document);
    // At least one page is reported even if the layout gives none.
    m_pageCount = qMax(1, m_document->pageCount());
}

PrintedPages::~PrintedPages() = default;

QSizeF PrintedPages::paperSize() const
{
    return PageGeometry::paperSize(m_layout);
}

void RichPrinter::drawPage(QPainter &painter,
                           const PrintedPages &pages,
                           int page,
                           double scale,
                           const PageOptions &options) const
{
    QTextDocument &document = pages.document();
    const QSizeF paper = pages.paperSize();
    // All pages lie one below another in one layout. Shifting up by index × paper height and
    // clipping to that band puts the page at the origin. Example: page 3 of 1056-pixel pages
    // starts at y = 2112.
    const int index = page - 1;
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0, -index * paper.height());
    const QRectF clip(0, index * paper.height(), paper.width(), paper.height());
    painter.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    if (options.selectionStart != options.selectionEnd)
        context.selections.append(
                selectionOf(document, options.selectionStart, options.selectionEnd));
    document.documentLayout()->draw(&painter, context);
    // Leaders and borders are painted over the text with the same clip and selections.
    TabLeaderPainter::draw(painter, document, clip, context.selections);
    if (options.paragraphBorders)
        PageGeometry::drawParagraphBorders(painter, document, clip);
    // Restoring drops the page shift, so the header, footer and footnotes draw in page
    // coordinates.
    painter.restore();
    if (const RichDocument *source = pages.source()) {
        painter.save();
        painter.scale(scale, scale);
        // Takes the page index from 0 and the total page count.
        PageGeometry::drawHeaderFooter(painter, *source, index, pages.pageCount());
        const double paperHeight = paper.height();
        FootnoteArea::draw(painter,
                           pages.pageLayout(),
                           FootnoteArea::notesOnPage(document, paperHeight, index));
        painter.restore();
    }

    // Band rectangles are already scaled, and the handlers run last, after every other restore, so
    // they draw over everything else.
    const Bands bands = bandsOf(pages.pageLayout(), scale);
    painter.save();
    painter.setBrush(Qt::white);
    if (PrintHeader)
        PrintHeader(painter, bands.header, page);
    if (PrintFooter)
        PrintFooter(painter, bands.footer, page);
    painter.restore();
}

int RichPrinter::print(const RichDocument &document,
                       QPagedPaintDevice &device,
                       int firstPage,
                       int lastPage) const
{
    const PrintedPages pages(document);
    const int pageCount = pages.pageCount();
    // Both bounds at zero or below select every page. Otherwise each bound is clamped: 0 and 7 on
    // a 5-page document give 1 to 5, and 4 and 2 give page 4 alone.
    if (firstPage <= 0 && lastPage <= 0) {
        firstPage = 1;
        lastPage = pageCount;
    }
    firstPage = qBound(1, firstPage, pageCount);
    lastPage = qBound(firstPage, lastPage, pageCount);

    const PageLayout &layout = pages.pageLayout();
    // Dividing twips by 20 gives points, and ExactMatch keeps a custom size from being snapped to
    // a standard one.
    device.setPageSize(QPageSize(QSizeF(layout.paperWidth / 20.0, layout.paperHeight / 20.0),
                                 QPageSize::Point,
                                 QString(),
                                 QPageSize::ExactMatch));
    // Zero device margins leave placement to the page layout's own margins.
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device))
        throw ScribletError(QStringLiteral("The printer could not be started."));
    // Example: at 300 dpi the scale from CSS pixels is 3.125.
    const double scale = device.logicalDpiY() / 96.0;
    for (int page = firstPage; page <= lastPage; ++page) {
        // begin has already opened the first page, so newPage is called only between pages.
        if (page > firstPage)
            device.newPage();
        drawPage(painter, pages, page, scale, PageOptions());
    }
    // The number of pages sent to the device.
    return lastPage - firstPage + 1;
}
