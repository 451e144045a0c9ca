#pragma once

#include "TabLeaders.h"

#include <QPointer>
#include <QTextOption>
#include <QWidget>

class RichEdit;
class QTextBlockFormat;
class QTextCursor;

// The ruler above the editing control: inches or centimetres counted from the left margin,
// the page margins, and the current paragraph's indents and tab stops. Dragging a marker
// changes the selected paragraphs; a click on the scale adds a tab stop of the kind shown in
// the box at the ruler's left end (a click on the box chooses the next kind), dragging a stop
// off the ruler removes it. A stop with a leader has a small mark of it under its marker; a
// moved stop keeps its leader.
class RichRuler : public QWidget
{
    Q_OBJECT
public:
    enum class Unit { Inches, Centimetres };
    enum class Marker { None, FirstLine, Left, Right, Tab };

    explicit RichRuler(QWidget *parent = nullptr);

    void setEditor(RichEdit *editor);
    RichEdit *editor() const { return m_editor; }

    Unit unit() const { return m_unit; }
    void setUnit(Unit unit);

    // Marker positions in twips from the left page margin, as the ruler shows them.
    int firstLineIndentTwips() const;
    int leftIndentTwips() const;
    int rightIndentTwips() const; // from the right page margin
    QList<int> tabStopsTwips() const;
    QList<QTextOption::TabType> tabStopKinds() const;
    QList<TabLeaders::Leader> tabStopLeaders() const;

    // The kind of tab stop a click on the scale adds: left, centre, right or decimal.
    QTextOption::TabType tabKind() const { return m_tabKind; }
    void setTabKind(QTextOption::TabType kind);
    // The box that shows the kind; a click on it chooses the next one.
    QRectF tabKindBox() const;
    static QString tabKindName(QTextOption::TabType kind);

    // The ruler's x coordinate of a distance from the left margin, and back.
    double xForTwips(double twips) const;
    double twipsForX(double x) const;

    QSize sizeHint() const override;

    // Merges a paragraph format change into the selected paragraphs. A change of indent moves
    // each paragraph's tab stops with it, so that they keep their place on the page. A change of
    // tab stops with leaders gives each paragraph the leaders the change gives the cursor's one.
    static void mergeKeepingTabStops(QTextCursor cursor, const QTextBlockFormat &change);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QTextBlockFormat currentFormat() const;
    int snapped(double twips) const;
    int snappedMarker(double twips) const;
    void applyDrag(double x, bool removeTab);
    void drawScale(QPainter &painter) const;
    void drawMarkers(QPainter &painter) const;
    void drawTabKindBox(QPainter &painter) const;
    void pickUpMarker(double x, double y);
    QList<double> shownState() const;
    void updateIfChanged();

    QPointer<RichEdit> m_editor;
    Unit m_unit = Unit::Inches;
    Marker m_dragging = Marker::None;
    int m_dragTab = -1; // index of the dragged tab stop
    double m_dragX = 0;
    bool m_dragOff = false;
    QTextOption::TabType m_tabKind = QTextOption::LeftTab;
    QList<double> m_shown; // what the last paint showed, as shownState() gives it
};
