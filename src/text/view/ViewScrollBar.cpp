/*
 * ViewScrollBar repaints only the old and new handle areas when just the value moves, remembering
 * the shown value between calls.
 */
#include "ViewScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

ViewScrollBar::ViewScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
    , m_shownValue(value())
{}

void ViewScrollBar::sliderChange(SliderChange change)
{
    // The previous value is kept to know where the old handle was drawn.
    const int was = m_shownValue;
    m_shownValue = value();
    // Some styles grey an arrow out at either end.
    const auto atEnd = [this](int value) {
        return value <= minimum() || value >= maximum();
    };
    // Any other change, or a value at or leaving an end, goes to the base class.
    if (change != SliderValueChange || atEnd(was) || atEnd(value())) {
        QScrollBar::sliderChange(change);
        return;
    }
    // The union is widened on every side to cover the handle's frame and shading.
    constexpr int edge = 2; // the handle's frame and shading
    update((handleRect(was) | handleRect(value())).adjusted(-edge, -edge, edge, edge));
}

QRect ViewScrollBar::handleRect(int value) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderValue = value;
    option.sliderPosition = value;
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}
