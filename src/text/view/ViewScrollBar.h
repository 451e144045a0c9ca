#pragma once

#include <QScrollBar>

// The page view's scroll bar. When only its value changes it repaints where its handle was and
// where it is now, not the whole bar: in a long letter a Page Down moves the handle by a pixel
// or two, and the whole bar with its gradients costs about a tenth of the key's paint.
class ViewScrollBar : public QScrollBar
{
public:
    explicit ViewScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;

private:
    QRect handleRect(int value) const;

    int m_shownValue = 0;
};
