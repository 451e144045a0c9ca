/*
 * Edits an envelope in a dialog whose fields start from the given one. Every edit rebuilds the
 * envelope from the fields through envelope() and hands it to the preview. Print and Save as PDF
 * use the same envelope(), so they output what the preview shows.
 */
#include "EnvelopeFrm.h"

#include "EditGlob.h"
#include "ErrorReport.h"
#include "PrinterSetupDialog.h"
#include "SafeWrite.h"
#include "ui_EnvelopeFrm.h"

#include <QFileInfo>
#include <QPrinter>

TEnvelopeForm::TEnvelopeForm(const Envelope &initial, QPrinter &printer, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TEnvelopeForm)
    , m_initial(initial)
    , m_printer(printer)
{
    ui->setupUi(this);
    ui->edRecipient->setPlainText(initial.recipient.lines.join(u'\n'));
    ui->edReturnAddress->setPlainText(initial.returnAddress.lines.join(u'\n'));
    ui->cbOmitReturnAddress->setChecked(!initial.printReturnAddress);
    // The combo lists envelopeSizes in order, so its index is the list index that envelope() reads
    // back.
    for (const EnvelopeSize &size : envelopeSizes())
        ui->cmbEnvelopeSize->addItem(size.name);
    ui->cmbEnvelopeSize->setCurrentText(initial.size.name);
    connect(ui->edRecipient, &QPlainTextEdit::textChanged, this, &TEnvelopeForm::updatePreview);
    connect(ui->edReturnAddress, &QPlainTextEdit::textChanged, this, &TEnvelopeForm::updatePreview);
    connect(ui->cbOmitReturnAddress, &QCheckBox::toggled, this, &TEnvelopeForm::updatePreview);
    connect(ui->cmbEnvelopeSize,
            &QComboBox::currentIndexChanged,
            this,
            &TEnvelopeForm::updatePreview);
    connect(ui->PrintCMD, &QPushButton::clicked, this, guarded([this] { PrintCMDClick(); }));
    connect(ui->SavePdfCMD, &QPushButton::clicked, this, guarded([this] { SavePdfCMDClick(); }));
    connect(ui->CloseCMD, &QPushButton::clicked, this, &QDialog::accept);
    // Sets the starting state of the field; updatePreview keeps it in line with the checkbox
    // afterwards.
    ui->edReturnAddress->setEnabled(initial.printReturnAddress);
    updatePreview();
}

TEnvelopeForm::~TEnvelopeForm()
{
    delete ui;
}

Envelope TEnvelopeForm::envelope() const
{
    // Starts from the initial envelope, so its fonts and colours carry over. An index of -1, when
    // no size is selected, picks the first size.
    Envelope envelope = m_initial;
    envelope.recipient.lines = ui->edRecipient->toPlainText().split(u'\n');
    envelope.returnAddress.lines = ui->edReturnAddress->toPlainText().split(u'\n');
    envelope.printReturnAddress = !ui->cbOmitReturnAddress->isChecked();
    envelope.size = envelopeSizes().value(qMax(0, ui->cmbEnvelopeSize->currentIndex()));
    return envelope;
}

void TEnvelopeForm::updatePreview()
{
    ui->edReturnAddress->setEnabled(!ui->cbOmitReturnAddress->isChecked());
    ui->pnlPreview->setEnvelope(envelope());
}

void TEnvelopeForm::PrintCMDClick()
{
    RequireInstalledPrinter();
    EnvelopeLayout::print(m_printer, envelope());
}

void TEnvelopeForm::SavePdfCMDClick()
{
    const QString fileName = EditGlob::ChoosePdfFile(this,
                                                     QStringLiteral("SaveEnvelopeDialog"),
                                                     QStringLiteral("Save Envelope as PDF"),
                                                     QStringLiteral("envelope.pdf"));
    // A cancelled dialog returns an empty name, and nothing is written.
    if (fileName.isEmpty())
        return;
    // The PDF title is the file name without its last suffix, so "/x/my.env.pdf" gives "my.env".
    SafeWrite::writeFile(
            fileName,
            EnvelopeLayout::renderPdf(envelope(), QFileInfo(fileName).completeBaseName()));
}
