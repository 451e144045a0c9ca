#pragma once

#include "EnvelopeLayout.h"

#include <QDialog>

namespace Ui {
class TEnvelopeForm;
}

class QPrinter;

// The envelope window: recipient and return address (editable), whether the return address
// is printed, the envelope size and a live preview; Print sends it to the current printer,
// Save as PDF writes it to a file.
class TEnvelopeForm : public QDialog
{
    Q_OBJECT
public:
    // The fonts and the size of the given envelope are kept; its texts fill the fields.
    TEnvelopeForm(const Envelope &initial, QPrinter &printer, QWidget *parent = nullptr);
    ~TEnvelopeForm() override;

    Ui::TEnvelopeForm *ui;

    // The envelope as the fields describe it now.
    Envelope envelope() const;

    void PrintCMDClick();
    void SavePdfCMDClick();

private:
    void updatePreview();

    Envelope m_initial;
    QPrinter &m_printer;
};
