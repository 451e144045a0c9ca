#pragma once

class QWidget;
class QPainter;

// Paints a window's client area from black at the top to pure blue at the bottom in 256 bands.
void PaintBlueGradient(QWidget *window);
void PaintBlueGradient(QPainter &painter, int width, int height);
