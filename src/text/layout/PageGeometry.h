#pragma once

#include "PageLayout.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

class QPaintDevice;
class QPainter;
class QTextDocument;
class RichDocument;

// How pages of a document are laid out by QTextDocumentLayout. Lengths are layout pixels
// (96 to the inch, 15 twips each) at 100% zoom; the view scales them when painting.
namespace PageGeometry {

// Grey desk between pages (below each page and above the first).
constexpr double deskGap = 16.0;

QSizeF paperSize(const PageLayout &layout);

// The page size the editing view gives the layout: each page followed by its desk gap.
QSizeF viewPageSize(const PageLayout &layout);
// The sheet of page `index` (from 0) in the view's document coordinates.
QRectF sheetRect(const PageLayout &layout, int index);
// Page (from 0) holding the document y coordinate.
int pageAt(const PageLayout &layout, double y);

// Whether the root frame has the margins the view uses for this layout.
bool hasViewMargins(const QTextDocument &document, const PageLayout &layout);
// Sets the root frame margins the view uses (the desk gap joins the bottom margin);
// returns false when they were already set. Recorded on the undo stack as Qt does.
bool applyViewMargins(QTextDocument &document, const PageLayout &layout);

// Lays out a copy of a document for printing: page size = paper, margins = page margins,
// both on the same fixed layout device as the view, so pages break where they do on screen.
void preparePrintLayout(QTextDocument &document, const PageLayout &layout);

// Paragraph borders (RichFormat::BorderSides ...) around the bordered paragraphs in the clip,
// in layout coordinates: Qt's layout does not draw them, so the view and printing do.
void drawParagraphBorders(QPainter &painter, const QTextDocument &document, const QRectF &clip);

// The header or footer ("header" / "footer") a page shows: the first page's own when the
// layout has a title page, the left or right page's when it has facing pages, else the
// common one; "" when the document has none.
QString headerFooterKind(const RichDocument &document, const QString &part, int pageIndex);
// Draws the page's header and footer in paper coordinates (the paper's top-left at 0, 0), their
// page number fields showing this page of pageCount.
void drawHeaderFooter(QPainter &painter,
                      const RichDocument &document,
                      int pageIndex,
                      int pageCount);

// Where the page's header and footer are drawn, in paper coordinates.
QList<QRectF> headerFooterRects(const RichDocument &document, int pageIndex);

// A paint device of 96 dots per inch for text layout: layout does not depend on the screen.
QPaintDevice *layoutDevice();

} // namespace PageGeometry
