#pragma once

#include "EnvelopeLayout.h"

#include <QWidget>

// The envelope drawn to scale, centred in the widget, as it will print.
class EnvelopePreview : public QWidget
{
    Q_OBJECT
public:
    explicit EnvelopePreview(QWidget *parent = nullptr);

    void setEnvelope(const Envelope &envelope);
    const Envelope &envelope() const { return m_envelope; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Envelope m_envelope;
};
