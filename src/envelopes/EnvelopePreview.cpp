/*
 * Keeps a copy of the envelope and paints it scaled to fit the widget, with the same drawing the
 * printout uses and a thin frame around the paper.
 */
#include "EnvelopePreview.h"

#include <QPainter>

EnvelopePreview::EnvelopePreview(QWidget *parent)
    : QWidget(parent)
{
    // The first size is set at once, so points() has a page to measure before any envelope is set.
    m_envelope.size = envelopeSizes().constFirst();
    setMinimumSize(320, 180);
}

void EnvelopePreview::setEnvelope(const Envelope &envelope)
{
    m_envelope = envelope;
    update();
}

void EnvelopePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    const QSizeF points = m_envelope.size.points();
    // Leaves 8 pixels on each side. A widget of 320x180 and a paper of 624x312 points gives
    // min(304/624, 164/312) = 0.487.
    const double scale = qMin((width() - 16) / points.width(), (height() - 16) / points.height());
    painter.translate((width() - points.width() * scale) / 2,
                      (height() - points.height() * scale) / 2);
    painter.scale(scale, scale);
    EnvelopeLayout::draw(painter, m_envelope);
    // A pen of width 0 draws one device pixel at any scale.
    painter.setPen(QPen(Qt::darkGray, 0));
    painter.drawRect(QRectF(QPointF(0, 0), points));
}
