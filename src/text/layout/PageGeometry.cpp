/*
 * Maps a letter's page layout, given in twips, onto document geometry in pixels, and draws what
 * lies outside the body text: paragraph borders, headers and footers. In the view, pages are
 * stacked down the screen with deskGap below each sheet, and the root frame's bottom margin is
 * widened by that gap so the layout's pages line up with the sheets. For printing,
 * preparePrintLayout lays the body out on a fixed 96-dpi device with margins that leave out the
 * gap, so layout pages match the paper. Headers and footers are separate documents, picked per
 * page by kind, set to the width between the margins, and given their page fields before each
 * draw.
 */
#include "PageGeometry.h"

#include "PageFields.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "TabLeaderPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

namespace {

// A device that only reports metrics: 96 dpi both ways, so text laid out on it measures the same
// whatever screen or printer is used. It has no paint engine, so it is only for layout and is
// never painted on; other metrics get a fixed 4096.
class LayoutDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // With a ratio of 1, Qt's scaled form of the ratio is just the scale factor.
            return int(devicePixelRatioFScale());
        case PdmWidthMM:
        case PdmHeightMM:
            return 1000;
        default:
            return 4096;
        }
    }
};

// Takes the format by value and replaces only its four margins, so its other properties stay and
// the result compares equal to the current format when no margin differs. extraBottom is added to
// the bottom margin only.
QTextFrameFormat
marginsFormat(QTextFrameFormat format, const PageLayout &layout, double extraBottom)
{
    format.setLeftMargin(RichFormat::twipsToPixels(layout.leftMargin));
    format.setRightMargin(RichFormat::twipsToPixels(layout.rightMargin));
    format.setTopMargin(RichFormat::twipsToPixels(layout.topMargin));
    format.setBottomMargin(RichFormat::twipsToPixels(layout.bottomMargin) + extraBottom);
    return format;
}

} // namespace

QSizeF PageGeometry::paperSize(const PageLayout &layout)
{
    return {RichFormat::twipsToPixels(layout.paperWidth),
            RichFormat::twipsToPixels(layout.paperHeight)};
}

QSizeF PageGeometry::viewPageSize(const PageLayout &layout)
{
    const QSizeF paper = paperSize(layout);
    // Each view page is the paper plus deskGap below it, so sheet i starts at i times this height.
    return {paper.width(), paper.height() + deskGap};
}

QRectF PageGeometry::sheetRect(const PageLayout &layout, int index)
{
    const QSizeF paper = paperSize(layout);
    // For example, with paper 1000 px high and a gap of 24, sheet 2 has its top at y 2048.
    return {QPointF(0, index * viewPageSize(layout).height()), paper};
}

int PageGeometry::pageAt(const PageLayout &layout, double y)
{
    // Floor and then clamp at 0: a y above the first sheet gives page 0, and a y inside a gap
    // belongs to the sheet above it. With 1024 px per view page, y 1500 gives page 1.
    return qMax(0, int(std::floor(y / viewPageSize(layout).height())));
}

bool PageGeometry::hasViewMargins(const QTextDocument &document, const PageLayout &layout)
{
    const QTextFrameFormat current = document.rootFrame()->frameFormat();
    // Builds the wanted format from the current one and compares them, so this is true only when
    // all four margins, gap included, already match.
    return marginsFormat(current, layout, deskGap) == current;
}

bool PageGeometry::applyViewMargins(QTextDocument &document, const PageLayout &layout)
{
    const QTextFrameFormat current = document.rootFrame()->frameFormat();
    const QTextFrameFormat wanted = marginsFormat(current, layout, deskGap);
    // Reports whether the format was changed, and leaves it untouched when it already matches.
    if (wanted == current)
        return false;
    document.rootFrame()->setFrameFormat(wanted);
    return true;
}

void PageGeometry::preparePrintLayout(QTextDocument &document, const PageLayout &layout)
{
    // Margins without the gap: each print page is exactly the paper.
    document.documentLayout()->setPaintDevice(layoutDevice());
    document.setUseDesignMetrics(true);
    document.rootFrame()->setFrameFormat(
            marginsFormat(document.rootFrame()->frameFormat(), layout, 0));
    document.setPageSize(paperSize(layout));
}

QPaintDevice *PageGeometry::layoutDevice()
{
    // One device, created on first use, is shared by the body, headers and footers. preparedPart
    // compares against this pointer to tell whether a document was already set up.
    static LayoutDevice device;
    return &device;
}

void PageGeometry::drawParagraphBorders(QPainter &painter,
                                        const QTextDocument &document,
                                        const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // Starts at the paragraph nearest the clip's top-left and walks down until a paragraph starts
    // below the clip. The walk stops after 2000 paragraphs.
    QTextBlock block = document.findBlock(layout->hitTest(clip.topLeft(), Qt::FuzzyHit));
    for (int visited = 0; block.isValid() && visited < 2000; block = block.next(), ++visited) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > clip.bottom())
            break;
        const QTextBlockFormat format = block.blockFormat();
        const int sides = format.intProperty(RichFormat::BorderSides);
        if (sides == 0)
            continue;
        // The box is the bounding rectangle less the block's margins, pushed out by the spacing on
        // every side. The pen is at least half a pixel wide, so a zero width still draws a line.
        const double spacing
                = RichFormat::twipsToPixels(format.intProperty(RichFormat::BorderSpacingTwips));
        const double width = qMax(
                0.5, RichFormat::twipsToPixels(format.intProperty(RichFormat::BorderWidthTwips)));
        const QColor color = format.hasProperty(RichFormat::BorderColor)
                                     ? format.colorProperty(RichFormat::BorderColor)
                                     : QColor(Qt::black);
        const QRectF box = QRectF(rect.left() + format.leftMargin(),
                                  rect.top() + format.topMargin(),
                                  rect.width() - format.leftMargin() - format.rightMargin(),
                                  rect.height() - format.topMargin() - format.bottomMargin())
                                   .adjusted(-spacing, -spacing, spacing, spacing);
        painter.setPen(QPen(color, width));
        if (sides & RichFormat::BorderTop)
            painter.drawLine(box.topLeft(), box.topRight());
        if (sides & RichFormat::BorderBottom)
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        if (sides & RichFormat::BorderLeft)
            painter.drawLine(box.topLeft(), box.bottomLeft());
        if (sides & RichFormat::BorderRight)
            painter.drawLine(box.topRight(), box.bottomRight());
    }
}

QString
PageGeometry::headerFooterKind(const RichDocument &document, const QString &part, int pageIndex)
{
    const PageLayout &layout = document.pageLayout();
    QStringList candidates;
    // Candidates in priority order: the first page's 'f' kind when titlePage is set; then 'r' on
    // even indices and 'l' on odd ones when facingPages is set; then the plain part; then 'r'. The
    // first kind the document has wins, and none gives an empty string. With facing pages and
    // index 3, "header" tries "headerl", "header", "headerr".
    if (pageIndex == 0 && layout.titlePage)
        candidates << part + u'f';
    if (layout.facingPages)
        candidates << part + (pageIndex % 2 == 0 ? u'r' : u'l');
    candidates << part << part + u'r';
    const QStringList kinds = document.headerFooterKinds();
    for (const QString &kind : std::as_const(candidates))
        if (kinds.contains(kind))
            return kind;
    return QString();
}

namespace {

const QStringList headerAndFooter{QStringLiteral("header"), QStringLiteral("footer")};

// The page's header or footer ("header" / "footer"), laid out at the width between the page
// margins; null when the page has none.
RichDocument *preparedPart(const RichDocument &document, const QString &part, int pageIndex)
{
    const QString kind = PageGeometry::headerFooterKind(document, part, pageIndex);
    if (kind.isEmpty())
        return nullptr;
    const PageLayout &layout = document.pageLayout();
    const double width
            = RichFormat::twipsToPixels(layout.paperWidth - layout.leftMargin - layout.rightMargin);
    RichDocument *text = document.headerFooter(kind);
    // A different paint device marks a part not yet prepared, so the device, design metrics and
    // zero margin are set only once per part.
    if (text->documentLayout()->paintDevice() != PageGeometry::layoutDevice()) {
        text->documentLayout()->setPaintDevice(PageGeometry::layoutDevice());
        text->setUseDesignMetrics(true);
        text->setDocumentMargin(0);
    }
    if (!qFuzzyCompare(text->textWidth(), width))
        text->setTextWidth(width);
    return text;
}

// Where on the paper a header or footer is drawn.
QRectF partRect(const RichDocument &document, const QString &part, const RichDocument &text)
{
    const PageLayout &layout = document.pageLayout();
    const double height = text.documentLayout()->documentSize().height();
    // A header's top lies headerDistance below the paper's top. A footer's bottom lies
    // footerDistance above the paper's bottom, so its top is that line minus its laid-out height.
    const double top
            = part == u"header"
                      ? RichFormat::twipsToPixels(layout.headerDistance)
                      : RichFormat::twipsToPixels(layout.paperHeight - layout.footerDistance)
                                - height;
    return {RichFormat::twipsToPixels(layout.leftMargin), top, text.textWidth(), height};
}

} // namespace

void PageGeometry::drawHeaderFooter(QPainter &painter,
                                    const RichDocument &document,
                                    int pageIndex,
                                    int pageCount)
{
    for (const QString &part : headerAndFooter) {
        RichDocument *text = preparedPart(document, part, pageIndex);
        if (!text)
            continue;
        // Fields get the page number counted from 1 and are set again for each page drawn.
        PageFields::update(*text, pageIndex + 1, pageCount);
        const QRectF rect = partRect(document, part, *text);
        painter.save();
        painter.translate(rect.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        context.clip = QRectF(QPointF(0, 0), rect.size());
        text->documentLayout()->draw(&painter, context);
        // Tab leaders are drawn after the text, inside the same clip.
        TabLeaderPainter::draw(painter, *text, context.clip);
        painter.restore();
    }
}

// Same placement as drawHeaderFooter but without updating fields, so each height comes from the
// part's current layout.
QList<QRectF> PageGeometry::headerFooterRects(const RichDocument &document, int pageIndex)
{
    QList<QRectF> rects;
    for (const QString &part : headerAndFooter)
        if (const RichDocument *text = preparedPart(document, part, pageIndex))
            rects.append(partRect(document, part, *text));
    return rects;
}
