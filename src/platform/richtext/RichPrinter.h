#pragma once

#include <QRect>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class RichDocument;

// The print engine: prints a document page by page as the page view lays it out, and lets the
// program draw into each page's header and footer band.
class RichPrinter
{
public:
    // canvas, band in device pixels, page number from 1
    using BandHandler = std::function<void(QPainter &, const QRect &, int)>;
    BandHandler PrintHeader;
    BandHandler PrintFooter;

    // Prints pages first to last (from 1); 0 and 0 print the whole document. The device gets
    // the document's paper size with no margins. Returns the number of pages printed.
    int print(const RichDocument &document,
              QPagedPaintDevice &device,
              int firstPage = 0,
              int lastPage = 0) const;
};
