/*
 * Prints a RichDocument page by page. print lays out a clone with
 * PageGeometry::preparePrintLayout, clamps the requested page range, and sizes the device to the
 * paper with no margins. For each page it then paints that page's slice of the laid-out clone and
 * hands the header and footer bands to the optional PrintHeader and PrintFooter callbacks.
 */
#include "RichPrinter.h"

#include "PageGeometry.h"
#include "RichDocument.h"
#include "RichFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <memory>

namespace {

struct Bands
{
    QRect header;
    QRect footer;
};

// The header band spans the top margin over the text width, the footer band the bottom one.
Bands bandsOf(const PageLayout &layout, double scale)
{
    // Twips become 96-dpi layout pixels first, then device pixels through scale.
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

void drawPageText(
        QPainter &painter, QTextDocument &document, const QSizeF &paper, int index, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    // Shifting up by index page heights brings that page to the origin, and the clip keeps
    // neighbouring pages out.
    painter.translate(0, -index * paper.height());
    const QRectF clip(0, index * paper.height(), paper.width(), paper.height());
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    PageGeometry::drawParagraphBorders(painter, document, clip);
    painter.restore();
}

} // namespace

int RichPrinter::print(const RichDocument &document,
                       QPagedPaintDevice &device,
                       int firstPage,
                       int lastPage) const
{
    const PageLayout layout = document.pageLayout();
    // The clone is laid out for print, so the caller's document and its own layout stay untouched.
    std::unique_ptr<QTextDocument> copy(document.clone());
    PageGeometry::preparePrintLayout(*copy, layout);
    const int pageCount = qMax(1, copy->pageCount());
    if (firstPage <= 0 && lastPage <= 0) {
        firstPage = 1;
        lastPage = pageCount;
    }
    // Example: pages 5 to 2 of a 3-page document print page 3 alone; 0 to 2 prints pages 1 and 2.
    firstPage = qBound(1, firstPage, pageCount);
    lastPage = qBound(firstPage, lastPage, pageCount);

    // A point is 20 twips, so the page size is given in points.
    device.setPageSize(QPageSize(QSizeF(layout.paperWidth / 20.0, layout.paperHeight / 20.0),
                                 QPageSize::Point,
                                 QString(),
                                 QPageSize::ExactMatch));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&device);
    // Layout pixels are at 96 dpi; a 600-dpi device gets a scale of 6.25.
    const double scale = device.logicalDpiY() / 96.0;
    const QSizeF paper = PageGeometry::paperSize(layout);
    const Bands bands = bandsOf(layout, scale);
    for (int page = firstPage; page <= lastPage; ++page) {
        if (page > firstPage)
            device.newPage();
        drawPageText(painter, *copy, paper, page - 1, scale);
        painter.setBrush(Qt::white);
        // The handlers start with a white brush.
        if (PrintHeader)
            PrintHeader(painter, bands.header, page);
        if (PrintFooter)
            PrintFooter(painter, bands.footer, page);
    }
    return lastPage - firstPage + 1;
}
