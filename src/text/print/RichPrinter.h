#pragma once

#include "PageLayout.h"
#include "RichDocument.h"

#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// A copy of a document laid out as printed pages: the page view's breaks on the paper size.
class PrintedPages
{
public:
    explicit PrintedPages(const RichDocument &document);
    ~PrintedPages();

    int pageCount() const { return m_pageCount; }
    const PageLayout &pageLayout() const { return m_layout; }
    // The paper in layout pixels (96 to the inch).
    QSizeF paperSize() const;
    QTextDocument &document() const { return *m_document; }
    // The document printed, for its headers and footers; null once it is gone.
    const RichDocument *source() const { return m_source; }

private:
    std::unique_ptr<QTextDocument> m_document;
    QPointer<const RichDocument> m_source;
    PageLayout m_layout;
    int m_pageCount = 1;
};

// The print engine: prints a document page by page as the page view lays it out, and lets the
// program draw into each page's header and footer band. Printing and the page preview draw
// their pages through drawPage, so both show the same.
class RichPrinter
{
public:
    // canvas, band in device pixels, page number from 1
    using BandHandler = std::function<void(QPainter &, const QRect &, int)>;
    BandHandler PrintHeader;
    BandHandler PrintFooter;

    struct PageOptions
    {
        bool paragraphBorders = true;
        // Shown highlighted when they differ (text positions).
        int selectionStart = 0;
        int selectionEnd = 0;
    };

    // Prints pages first to last (from 1); 0 and 0 print the whole document. The device gets
    // the document's paper size with no margins. Returns the number of pages printed; throws
    // ScribletError when the device cannot be printed on.
    int print(const RichDocument &document,
              QPagedPaintDevice &device,
              int firstPage = 0,
              int lastPage = 0) const;

    // Draws one page (from 1) with the paper's top-left corner at the painter's origin; scale
    // is the painter's device pixels per layout pixel. The band handlers get the bands in
    // those device pixels, on a white brush.
    void drawPage(QPainter &painter,
                  const PrintedPages &pages,
                  int page,
                  double scale,
                  const PageOptions &options) const;
};
