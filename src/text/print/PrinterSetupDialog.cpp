/*
 * A dialog that lists the installed printers by name and shows the chosen one's state, make and
 * model, location and description whenever the choice changes. execute is the entry point. It
 * stops early through RequireInstalledPrinter, preselects the QPrinter's current printer, and
 * writes a name back only when the user accepts a different printer.
 */
#include "PrinterSetupDialog.h"
#include "ui_PrinterSetupDialog.h"

#include "ScribletError.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

// A state not listed here gives an empty status text.
QString stateText(QPrinter::PrinterState state)
{
    switch (state) {
    case QPrinter::Idle:
        return QStringLiteral("Ready");
    case QPrinter::Active:
        return QStringLiteral("Printing");
    case QPrinter::Aborted:
        return QStringLiteral("Stopped");
    case QPrinter::Error:
        return QStringLiteral("Error");
    }
    return QString();
}

} // namespace

void RequireInstalledPrinter()
{
    // Checked before any dialog opens, so an empty printer list is reported as an error rather
    // than offered as an empty choice.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw ScribletError(QStringLiteral("No printer is installed. Add one in the system's "
                                           "printer settings, or use Export as PDF."));
}

PrinterSetupDialog::PrinterSetupDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PrinterSetupDialog)
{
    ui->setupUi(this);
    ui->buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->printerName->addItems(QPrinterInfo::availablePrinterNames());
    connect(ui->printerName, &QComboBox::currentIndexChanged, this, [this] { showDetails(); });
    // The items were added before the connection was made, so the details for the first printer
    // are filled in here.
    showDetails();
}

PrinterSetupDialog::~PrinterSetupDialog()
{
    delete ui;
}

QString PrinterSetupDialog::printerName() const
{
    return ui->printerName->currentText();
}

void PrinterSetupDialog::setPrinterName(const QString &name)
{
    // A name that is not among the installed printers leaves the current choice as it is.
    const int index = ui->printerName->findText(name);
    if (index >= 0)
        ui->printerName->setCurrentIndex(index);
}

void PrinterSetupDialog::showDetails()
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName());
    // An unknown name gives a null info, which leaves the status blank.
    ui->status->setText(info.isNull() ? QString() : stateText(info.state()));
    ui->type->setText(info.makeAndModel());
    ui->location->setText(info.location());
    ui->comment->setText(info.description());
}

bool PrinterSetupDialog::execute(QPrinter &printer, QWidget *parent)
{
    RequireInstalledPrinter();
    PrinterSetupDialog dialog(parent);
    dialog.setPrinterName(printer.printerName());
    // Cancelling and confirming the same printer both return false and leave the printer
    // untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.printerName() == printer.printerName())
        return false;
    printer.setPrinterName(dialog.printerName());
    return true;
}
