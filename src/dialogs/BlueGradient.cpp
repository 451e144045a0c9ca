#include "BlueGradient.h"

#include <QPainter>
#include <QWidget>

void PaintBlueGradient(QWidget *window)
{
    QPainter painter(window);
    PaintBlueGradient(painter, window->width(), window->height());
}

void PaintBlueGradient(QPainter &painter, int width, int height)
{
    // 256 bands of equal height, enough of them to cover the window; the rest is clipped.
    const int band = (height + 255) / 256;
    for (int i = 0; i < 256; ++i)
        painter.fillRect(0, band * i, width, band, QColor(0, 0, i));
}
