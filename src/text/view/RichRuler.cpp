/*
 * Draws a ruler above a RichEdit: a scale over the paper, with grey margins and a white text area
 * at the editor's zoom, the current paragraph's first-line, left and right indent markers, and its
 * tab stops with their leader marks. A mouse press picks up a marker or adds a tab stop, moves
 * snap the marker and redraw it, and release writes the result into every selected paragraph.
 * Positions are kept in twips from the page's left margin and turned into ruler pixels by
 * xForTwips, which follows the editor's viewport, paper offset and zoom. The drag state in
 * m_dragging, m_dragTab, m_dragX and m_dragOff is shared by press, move, release and drawMarkers.
 * shownState records what was last painted, so editor signals repaint the ruler only when
 * something visible has changed.
 */
#include "RichRuler.h"

#include "MeasureUnit.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "UndoKinds.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr double grabDistance = 5.0; // pixels around a marker that pick it up

// Any unit other than Inches counts as centimetres.
double twipsPerUnit(RichRuler::Unit unit)
{
    return unit == RichRuler::Unit::Inches ? Twips::perInch : Twips::perCentimetre;
}

// An 8-pixel-wide marker with its base centred on x: a tipY below baseY points it down, as the
// first-line marker is drawn, and a tipY above points it up, as the left and right markers are.
QPainterPath triangle(double x, double baseY, double tipY)
{
    QPainterPath path;
    path.moveTo(x - 4, baseY);
    path.lineTo(x + 4, baseY);
    path.lineTo(x, tipY);
    path.closeSubpath();
    return path;
}

// A tab stop's marker standing on baseY: the stem and a foot that shows its kind.
void drawTabMarker(QPainter &painter, double x, double baseY, QTextOption::TabType kind)
{
    // The 6-pixel stem rises from baseY. A left stop's foot runs right, a right stop's runs left,
    // and centre and decimal stops have a foot on both sides.
    painter.drawLine(QPointF(x, baseY - 6), QPointF(x, baseY));
    switch (kind) {
    case QTextOption::LeftTab:
        painter.drawLine(QPointF(x, baseY), QPointF(x + 5, baseY));
        break;
    case QTextOption::RightTab:
        painter.drawLine(QPointF(x - 5, baseY), QPointF(x, baseY));
        break;
    case QTextOption::CenterTab:
        painter.drawLine(QPointF(x - 4, baseY), QPointF(x + 4, baseY));
        break;
    case QTextOption::DelimiterTab:
        painter.drawLine(QPointF(x - 4, baseY), QPointF(x + 4, baseY));
        painter.drawRect(QRectF(x + 2, baseY - 4, 1, 1)); // the decimal point
        break;
    }
}

// A stop's leader under its marker: three dots, two dashes, or a short rule of the leader's kind.
void drawLeaderMark(QPainter &painter, double x, double y, TabLeaders::Leader leader)
{
    using TabLeaders::Leader;
    // Middle dots are drawn the same as plain dots.
    switch (leader) {
    case Leader::Dots:
    case Leader::MiddleDots:
        for (double dx : {-4.0, 0.0, 4.0})
            painter.drawRect(QRectF(x + dx, y, 1, 1));
        break;
    case Leader::Hyphens:
        painter.drawLine(QPointF(x - 5, y), QPointF(x - 2, y));
        painter.drawLine(QPointF(x + 1, y), QPointF(x + 4, y));
        break;
    case Leader::Underline:
        painter.drawLine(QPointF(x - 5, y + 1), QPointF(x + 5, y + 1));
        break;
    case Leader::ThickLine:
        painter.drawRect(QRectF(x - 5, y, 10, 1));
        break;
    case Leader::DoubleLine:
        painter.drawLine(QPointF(x - 5, y), QPointF(x + 5, y));
        painter.drawLine(QPointF(x - 5, y + 2), QPointF(x + 5, y + 2));
        break;
    case Leader::None:
        break;
    }
}

// Cycles the kind offered in the tab-kind box: left, centre, right, decimal, then back to left.
QTextOption::TabType nextTabKind(QTextOption::TabType kind)
{
    switch (kind) {
    case QTextOption::LeftTab:
        return QTextOption::CenterTab;
    case QTextOption::CenterTab:
        return QTextOption::RightTab;
    case QTextOption::RightTab:
        return QTextOption::DelimiterTab;
    case QTextOption::DelimiterTab:
        break;
    }
    return QTextOption::LeftTab;
}

// The stop a hanging first line tabs to: a left stop on the left indent.
bool isHangingIndentStop(const QTextOption::Tab &tab, const QTextBlockFormat &format)
{
    // This is only true when the first line hangs (negative text indent). For example, a text
    // indent of -24 pixels matches a left stop at 24, the point where the left indent sits
    // relative to the first line.
    return format.textIndent() < 0 && tab.type == QTextOption::LeftTab
           && tab.position == -format.textIndent();
}

// Decimal stops align on the point, as the RTF reader reads them.
QTextOption::Tab tabStop(double position, QTextOption::TabType kind)
{
    // Kinds other than decimal get a null delimiter character.
    return {position, kind, kind == QTextOption::DelimiterTab ? QChar(u'.') : QChar()};
}

// A change of tab stops for one paragraph: the stops are the change's, measured from the
// paragraph's own indents, with these leaders.
QTextBlockFormat stopsChangeFor(const QTextBlockFormat &before,
                                const QTextBlockFormat &change,
                                const QList<TabLeaders::Leader> &leaders)
{
    // The change is merged onto the paragraph's own format only so that the leaders can be encoded
    // against its full stop list. Only that leader property is copied back, so the returned change
    // holds just the caller's properties plus the leaders.
    QTextBlockFormat after = before;
    after.merge(change);
    TabLeaders::setForStops(after, leaders);
    QTextBlockFormat blockChange = change;
    blockChange.setProperty(RichFormat::TabLeaders, after.property(RichFormat::TabLeaders));
    return blockChange;
}

// A change of indents for one paragraph: its tab stops, and their leaders, stay where they
// stand on the page.
QTextBlockFormat indentChangeFor(const QTextBlockFormat &before, const QTextBlockFormat &change)
{
    QTextBlockFormat after = before;
    after.merge(change);
    // This is how far the tab origin moves with the new indents. Subtracting it keeps each stop at
    // the same place on the page: if the origin moves right by 30 pixels, a stop at 100 becomes
    // 70.
    const double shift = RichFormat::tabOrigin(after) - RichFormat::tabOrigin(before);
    QList<QTextOption::Tab> tabs = before.tabPositions();
    for (QTextOption::Tab &tab : tabs) {
        // A hanging-indent stop follows the new hanging indent instead, but only if the first line
        // still hangs after the change.
        if (isHangingIndentStop(tab, before) && after.textIndent() < 0)
            tab.position = -after.textIndent(); // stays on the left indent
        else
            tab.position -= shift;
    }
    QTextBlockFormat blockChange = change;
    // With no stops, there is nothing to shift, and the change goes through unaltered.
    if (tabs.isEmpty())
        return blockChange;
    blockChange.setTabPositions(tabs);
    // Leaders are written only for paragraphs that already carried them, reattached to the shifted
    // stops in their existing order.
    if (before.hasProperty(RichFormat::TabLeaders)) {
        after.setTabPositions(tabs);
        TabLeaders::setForStops(after, TabLeaders::ofStops(before));
        blockChange.setProperty(RichFormat::TabLeaders, after.property(RichFormat::TabLeaders));
    }
    return blockChange;
}

} // namespace

// The unit starts from the measure unit setting. Without mouse tracking, move events arrive only
// while a button is held, which is exactly when a marker is being dragged.
RichRuler::RichRuler(QWidget *parent)
    : QWidget(parent)
    , m_unit(measureUnit() == MeasureUnit::Centimetres ? Unit::Centimetres : Unit::Inches)
{
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fixed height matches sizeHint, and the marker and band geometry in the draw methods are
    // laid out for it.
    setFixedHeight(28);
}

QSize RichRuler::sizeHint() const
{
    return {600, 28};
}

void RichRuler::setEditor(RichEdit *editor)
{
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (!editor)
        return;
    // Zoom and view changes, cursor moves into another paragraph, and edits are all routed through
    // updateIfChanged, so the ruler repaints only when what it shows differs.
    connect(editor, &RichEdit::viewChanged, this, &RichRuler::updateIfChanged);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &RichRuler::updateIfChanged);
    connect(editor->document(), &QTextDocument::contentsChanged, this, &RichRuler::updateIfChanged);
    update();
}

// Everything the scale and the markers are drawn from: where the margins and the text area
// are, and the current paragraph's indents and tab stops.
QList<double> RichRuler::shownState() const
{
    // The order of entries matters because the list is compared element by element with m_shown.
    // The x positions of zero and one inch capture both the scroll offset and the zoom.
    if (!m_editor)
        return {};
    const PageLayout page = m_editor->pageLayout();
    QList<double> state{xForTwips(0),
                        xForTwips(twipsPerUnit(Unit::Inches)),
                        double(page.paperWidth),
                        double(page.leftMargin),
                        double(page.rightMargin),
                        double(firstLineIndentTwips()),
                        double(leftIndentTwips()),
                        double(rightIndentTwips())};
    const QList<int> tabs = tabStopsTwips();
    const QList<QTextOption::TabType> kinds = tabStopKinds();
    const QList<TabLeaders::Leader> leaders = tabStopLeaders();
    // Each stop adds three entries: its position, kind and leader. kinds comes from the same
    // tabPositions as tabs, and leaders is read as one entry per stop too.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        state << tabs.at(i) << double(kinds.at(i)) << double(leaders.at(i));
    return state;
}

// Typing and moving within a paragraph change nothing the ruler shows: it is not repainted.
void RichRuler::updateIfChanged()
{
    // m_shown is refreshed in paintEvent, so this compares against what was actually drawn last.
    if (shownState() != m_shown)
        update();
}

void RichRuler::setUnit(Unit unit)
{
    m_unit = unit;
    update();
}

void RichRuler::setTabKind(QTextOption::TabType kind)
{
    m_tabKind = kind;
    update();
}

QRectF RichRuler::tabKindBox() const
{
    // This box sits in the ruler's top-left corner. The half-pixel offsets put its 1-pixel outline
    // on pixel centres.
    return {2.5, 5.5, 15, 15};
}

QString RichRuler::tabKindName(QTextOption::TabType kind)
{
    switch (kind) {
    case QTextOption::LeftTab:
        return tr("Left tab stop");
    case QTextOption::CenterTab:
        return tr("Centre tab stop");
    case QTextOption::RightTab:
        return tr("Right tab stop");
    case QTextOption::DelimiterTab:
        return tr("Decimal tab stop");
    }
    return QString();
}

QTextBlockFormat RichRuler::currentFormat() const
{
    // This is the format of the block holding the cursor position; with a selection, that is the
    // block at the cursor's end of it. Without an editor, an empty format makes all indents read
    // as zero.
    return m_editor ? m_editor->textCursor().blockFormat() : QTextBlockFormat();
}

int RichRuler::leftIndentTwips() const
{
    return RichFormat::pixelsToTwips(currentFormat().leftMargin());
}

int RichRuler::firstLineIndentTwips() const
{
    const QTextBlockFormat format = currentFormat();
    // The first-line marker sits at the left margin plus the text indent. For example, a left
    // margin of 48 pixels with a text indent of -24 puts it at 24 pixels, left of the left marker.
    return RichFormat::pixelsToTwips(format.leftMargin() + format.textIndent());
}

int RichRuler::rightIndentTwips() const
{
    // This is measured from the text area's right edge, and drawMarkers places it at textWidth
    // minus this value.
    return RichFormat::pixelsToTwips(currentFormat().rightMargin());
}

QList<int> RichRuler::tabStopsTwips() const
{
    QList<int> stops;
    const QTextBlockFormat format = currentFormat();
    for (const QTextOption::Tab &tab : format.tabPositions())
        stops << RichFormat::pixelsToTwips(RichFormat::tabOrigin(format) + tab.position);
    return stops;
}

QList<QTextOption::TabType> RichRuler::tabStopKinds() const
{
    QList<QTextOption::TabType> kinds;
    for (const QTextOption::Tab &tab : currentFormat().tabPositions())
        kinds << tab.type;
    return kinds;
}

QList<TabLeaders::Leader> RichRuler::tabStopLeaders() const
{
    return TabLeaders::ofStops(currentFormat());
}

double RichRuler::xForTwips(double twips) const
{
    // Without an editor, every position is 0.
    if (!m_editor)
        return 0;
    const double zoom = m_editor->zooming() / 100.0;
    // The viewport's top-left is mapped through global coordinates into the ruler. The paper's
    // left edge is added, then the page margin plus the distance, scaled by zoom. A negative twips
    // value reaches into the left margin: minus the left margin gives the paper's edge.
    const QPoint origin = mapFromGlobal(m_editor->viewport()->mapToGlobal(QPoint(0, 0)));
    const double margin = RichFormat::twipsToPixels(m_editor->pageLayout().leftMargin);
    return origin.x() + m_editor->paperLeftInViewport()
           + (margin + RichFormat::twipsToPixels(twips)) * zoom;
}

double RichRuler::twipsForX(double x) const
{
    // This inverts xForTwips from two sample points, which works because xForTwips is linear in
    // twips.
    const double zero = xForTwips(0);
    const double one = xForTwips(Twips::perInch);
    return (x - zero) / (one - zero) * Twips::perInch;
}

// Markers land on eighths of an inch or quarter centimetres.
int RichRuler::snapped(double twips) const
{
    // In inches the step is a sixteenth of a unit; in centimetres it is a quarter. A value 1.4
    // steps from zero rounds to 1 step, and one at 1.6 steps rounds to 2.
    const double step = twipsPerUnit(m_unit) / (m_unit == Unit::Inches ? 16.0 : 4.0);
    return int(std::lround(std::round(twips / step) * step));
}

// The right indent is measured from the right margin, so it snaps from there.
int RichRuler::snappedMarker(double twips) const
{
    if (m_dragging != Marker::Right || !m_editor)
        return snapped(twips);
    const PageLayout page = m_editor->pageLayout();
    const int textWidth = page.paperWidth - page.leftMargin - page.rightMargin;
    // Snapping the distance from the right edge lets the marker land exactly on the right margin
    // even when the text width is not a whole number of steps. For example, a point 1.3 steps
    // inside the edge lands at textWidth minus one step.
    return textWidth - snapped(textWidth - twips);
}

bool RichRuler::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // Tooltips appear only over the tab-kind box; elsewhere any open tooltip is hidden, and
        // the event counts as handled either way.
        if (tabKindBox().contains(help->pos()))
            QToolTip::showText(help->globalPos(), tabKindName(m_tabKind), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void RichRuler::paintEvent(QPaintEvent *)
{
    // The snapshot is taken before the no-editor return, so without an editor m_shown is empty,
    // just as shownState would then return.
    m_shown = shownState();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_editor)
        return;
    drawScale(painter);
    drawMarkers(painter);
    drawTabKindBox(painter);
}

void RichRuler::drawTabKindBox(QPainter &painter) const
{
    const QRectF box = tabKindBox();
    painter.setPen(Qt::darkGray);
    painter.setBrush(palette().button());
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    drawTabMarker(painter, box.center().x(), box.center().y() + 3, m_tabKind);
}

void RichRuler::drawScale(QPainter &painter) const
{
    const PageLayout page = m_editor->pageLayout();
    const double textWidth = page.paperWidth - page.leftMargin - page.rightMargin;
    // Twips here count from the left margin, so the paper spans from minus the left margin to the
    // text width plus the right margin. The white text area is painted over the grey band.
    const double paperLeft = xForTwips(-page.leftMargin);
    const double paperRight = xForTwips(textWidth + page.rightMargin);
    const QRectF band(paperLeft, 4, paperRight - paperLeft, height() - 10);
    painter.fillRect(band, QColor(200, 200, 200)); // the margins
    painter.fillRect(
            QRectF(xForTwips(0), band.top(), xForTwips(textWidth) - xForTwips(0), band.height()),
            Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(band);

    const double unitTwips = twipsPerUnit(m_unit);
    const int divisions = m_unit == Unit::Inches ? 8 : 4;
    const double pixelsPerUnit = xForTwips(unitTwips) - xForTwips(0);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Tick indices count divisions from the left margin across the whole paper. Whole units get a
    // number instead of a tick, except zero; the absolute value keeps numbers in the left margin
    // positive. Labels are left out when a unit is 14 pixels or less.
    const int first = int(std::floor(-page.leftMargin / unitTwips * divisions));
    const int last = int(std::ceil((textWidth + page.rightMargin) / unitTwips * divisions));
    for (int i = first; i <= last; ++i) {
        const double x = xForTwips(i * unitTwips / divisions);
        if (x < band.left() || x > band.right())
            continue;
        if (i % divisions == 0) {
            if (i != 0 && pixelsPerUnit > 14) {
                const QString number = QString::number(std::abs(i / divisions));
                painter.drawText(
                        QRectF(x - 10, band.top(), 20, band.height()), Qt::AlignCenter, number);
            }
            continue;
        }
        // Half-unit ticks are 4 pixels long, and the others 2 pixels. For example, in inches i =
        // 12 is 1.5 inches, and 12 % 4 == 0 gives a long tick. Short ticks are dropped once
        // divisions are closer than 3 pixels.
        const double length = i % (divisions / 2) == 0 ? 4.0 : 2.0;
        if (pixelsPerUnit / divisions < 3 && length < 4)
            continue;
        const double middle = band.center().y();
        painter.drawLine(QPointF(x, middle - length / 2), QPointF(x, middle + length / 2));
    }
}

void RichRuler::drawMarkers(QPainter &painter) const
{
    const PageLayout page = m_editor->pageLayout();
    const double textWidth = page.paperWidth - page.leftMargin - page.rightMargin;
    const double top = 4;
    const double bottom = height() - 6;
    double firstX = xForTwips(firstLineIndentTwips());
    double leftX = xForTwips(leftIndentTwips());
    double rightX = xForTwips(textWidth - rightIndentTwips());
    // While dragging, the dragged marker is drawn at the mouse position. Moving the left marker
    // carries the first-line marker with it, because applyDrag changes only the left margin and
    // leaves the text indent as it is.
    if (m_dragging == Marker::FirstLine)
        firstX = m_dragX;
    else if (m_dragging == Marker::Left) {
        firstX += m_dragX - leftX;
        leftX = m_dragX;
    } else if (m_dragging == Marker::Right)
        rightX = m_dragX;

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(230, 230, 230));
    painter.drawPath(triangle(firstX, top, top + 6));
    painter.drawPath(triangle(leftX, bottom, bottom - 6));
    painter.drawPath(triangle(rightX, bottom, bottom - 6));

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::black);
    const QList<int> tabs = tabStopsTwips();
    const QList<QTextOption::TabType> kinds = tabStopKinds();
    const QList<TabLeaders::Leader> leaders = tabStopLeaders();
    for (int i = 0; i < tabs.size(); ++i) {
        // A tab stop dragged off the ruler is hidden, showing that release will remove it.
        if (m_dragging == Marker::Tab && i == m_dragTab && m_dragOff)
            continue;
        const double x
                = m_dragging == Marker::Tab && i == m_dragTab ? m_dragX : xForTwips(tabs.at(i));
        drawTabMarker(painter, x, bottom, kinds.at(i));
        drawLeaderMark(painter, x, bottom + 2, leaders.at(i));
    }
}

void RichRuler::mousePressEvent(QMouseEvent *event)
{
    if (!m_editor || event->button() != Qt::LeftButton)
        return;
    // A click in the kind box only cycles the kind and starts no drag.
    if (tabKindBox().contains(event->position())) {
        setTabKind(nextTabKind(m_tabKind));
        return;
    }
    pickUpMarker(event->position().x(), event->position().y());
}

// The marker under the mouse, or a new tab stop on the scale, starts to be dragged.
void RichRuler::pickUpMarker(double x, double y)
{
    const PageLayout page = m_editor->pageLayout();
    const double textWidth = page.paperWidth - page.leftMargin - page.rightMargin;
    // The upper half holds only the first-line marker; the lower half holds the left and right
    // markers and the tab stops. Indent markers win over stops, and among several stops in reach,
    // the last one wins because the loop does not stop early.
    const bool upper = y < height() / 2.0;
    m_dragTab = -1;
    const QList<int> tabs = tabStopsTwips();
    if (upper && std::abs(x - xForTwips(firstLineIndentTwips())) <= grabDistance)
        m_dragging = Marker::FirstLine;
    else if (!upper && std::abs(x - xForTwips(leftIndentTwips())) <= grabDistance)
        m_dragging = Marker::Left;
    else if (!upper && std::abs(x - xForTwips(textWidth - rightIndentTwips())) <= grabDistance)
        m_dragging = Marker::Right;
    else {
        for (int i = 0; i < tabs.size(); ++i)
            if (std::abs(x - xForTwips(tabs.at(i))) <= grabDistance)
                m_dragTab = i;
        if (m_dragTab < 0 && (x < xForTwips(0) || x > xForTwips(textWidth)))
            return; // outside the text: nothing to pick up or add
        m_dragging = Marker::Tab;
        // A new stop gets an index one past the list, so applyDrag treats it as new, with the
        // chosen kind and no leader. It is written into the document at once, and its index is
        // then found again by looking up its snapped position.
        if (m_dragTab < 0) {
            // A click on the scale adds a stop of the chosen kind there.
            m_dragTab = int(tabs.size());
            applyDrag(x, false);
            m_dragTab = int(tabStopsTwips().indexOf(snapped(twipsForX(x))));
        }
    }
    // The drag starts at the raw press position; only moves snap it.
    m_dragX = x;
    m_dragOff = false;
    update();
}

void RichRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging == Marker::None)
        return;
    // The position is snapped through twips and converted back, so the marker is drawn where it
    // would land. Clamping to the text area happens only on release in applyDrag.
    m_dragX = xForTwips(snappedMarker(twipsForX(event->position().x())));
    // More than 10 pixels above or below the ruler counts as off it.
    m_dragOff = event->position().y() < -10 || event->position().y() > height() + 10;
    update();
}

void RichRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging == Marker::None)
        return;
    // Only a dragged tab stop reacts to being off the ruler; indent markers ignore removeTab.
    const bool off = event->position().y() < -10 || event->position().y() > height() + 10;
    applyDrag(event->position().x(), off);
    m_dragging = Marker::None;
    m_dragTab = -1;
    update();
}

// Writes the dragged marker into every selected paragraph.
void RichRuler::applyDrag(double x, bool removeTab)
{
    const PageLayout page = m_editor->pageLayout();
    const int textWidth = page.paperWidth - page.leftMargin - page.rightMargin;
    // The target is kept within the text area, from 0 to textWidth twips.
    const int twips = std::clamp(snappedMarker(twipsForX(x)), 0, textWidth);
    const QTextBlockFormat current = currentFormat();
    QTextBlockFormat change;
    switch (m_dragging) {
    case Marker::FirstLine:
        // The first line is stored relative to the left margin. For example, a target of 24 pixels
        // with a left margin of 48 gives a text indent of -24.
        change.setTextIndent(RichFormat::twipsToPixels(twips) - current.leftMargin());
        break;
    case Marker::Left:
        change.setLeftMargin(RichFormat::twipsToPixels(twips));
        break;
    case Marker::Right:
        // The right indent is stored as its distance from the text area's right edge.
        change.setRightMargin(RichFormat::twipsToPixels(textWidth - twips));
        break;
    case Marker::Tab: {
        QList<QTextOption::Tab> tabs = current.tabPositions();
        QList<TabLeaders::Leader> leaders = TabLeaders::ofStops(current);
        QTextOption::TabType kind = m_tabKind; // a new stop
        TabLeaders::Leader leader = TabLeaders::Leader::None;
        // An existing stop is taken out with its kind and leader and then put back at the new
        // place, unless it is being removed.
        if (m_dragTab >= 0 && m_dragTab < tabs.size()) {
            kind = tabs.takeAt(m_dragTab).type;
            leader = leaders.takeAt(m_dragTab);
        }
        if (!removeTab) {
            const QTextOption::Tab moved = tabStop(
                    RichFormat::twipsToPixels(twips) - RichFormat::tabOrigin(current), kind);
            // Inserting before the first stop further right keeps stops sorted, with a tie going
            // after the existing stop. The leader is inserted at the same index so the two lists
            // stay parallel.
            const auto at = std::find_if(tabs.begin(), tabs.end(), [&](const auto &tab) {
                return tab.position > moved.position;
            });
            leaders.insert(at - tabs.begin(), leader);
            tabs.insert(at, moved);
        }
        // The leaders are encoded on a copy that already holds the new stops, and only that leader
        // property is carried into the change.
        QTextBlockFormat stops = current;
        stops.setTabPositions(tabs);
        TabLeaders::setForStops(stops, leaders);
        change.setTabPositions(tabs);
        change.setProperty(RichFormat::TabLeaders, stops.property(RichFormat::TabLeaders));
        break;
    }
    case Marker::None:
        return;
    }
    // This marks the coming edit as a paragraph modification for the editor's undo labelling.
    m_editor->setPendingUndoKind(UndoKinds::ParagraphModification);
    mergeKeepingTabStops(m_editor->textCursor(), change);
}

void RichRuler::mergeKeepingTabStops(QTextCursor cursor, const QTextBlockFormat &change)
{
    // A change that sets stops without leaders, or touches neither stops, left margin nor text
    // indent (such as a right-indent drag), is merged into the selection as it is. The other cases
    // go paragraph by paragraph.
    const bool newStops = change.hasProperty(QTextFormat::TabPositions);
    if ((newStops && !change.hasProperty(RichFormat::TabLeaders))
        || (!newStops && !change.hasProperty(QTextFormat::BlockLeftMargin)
            && !change.hasProperty(QTextFormat::TextIndent))) {
        cursor.mergeBlockFormat(change);
        return;
    }
    QTextBlockFormat changed = cursor.blockFormat();
    changed.merge(change);
    // The leaders are computed once, from the cursor's paragraph with the change applied, and
    // written into each paragraph along with the stops.
    const QList<TabLeaders::Leader> leaders = TabLeaders::ofStops(changed);
    const QTextDocument *document = cursor.document();
    // The loop runs from the selection start's block through the end's block inclusive; with no
    // selection, that is just one block. The edit block makes it a single undo step.
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid();
         block = block.next()) {
        const QTextBlockFormat before = block.blockFormat();
        // Stop changes keep the same positions relative to each paragraph's own tab origin, while
        // indent changes shift each paragraph's stops so they stay put on the page.
        QTextCursor(block).mergeBlockFormat(newStops ? stopsChangeFor(before, change, leaders)
                                                     : indentChangeFor(before, change));
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}
