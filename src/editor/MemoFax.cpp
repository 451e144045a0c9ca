// The editor window's print preview and printing to a fax printer.
#include "MemoFrm.h"

#include "ErrorReport.h"
#include "FaxPrin.h"
#include "PrtPrev.h"
#include "RichEdit.h"
#include "RichPreview.h"
#include "TpgNum.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>

namespace {

// The installed printer of that name, found without regard to case; else the default printer.
QString installedPrinterName(const QString &name)
{
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    for (const QString &printer : installed) {
        if (printer.compare(name, Qt::CaseInsensitive) == 0)
            return printer;
    }
    return QPrinterInfo::defaultPrinterName();
}

} // namespace

// The preview shows the text wrapped at the paper's margins, as printed, while it is open.
void TMemoForm::PrtPreviewCMDClick()
{
    const bool wrapToWindow = WPRichText1->wordWrapToWindow();
    WPRichText1->setWordWrapToWindow(false);
    const auto restoreWrap
            = qScopeGuard([this, wrapToWindow] { WPRichText1->setWordWrapToWindow(wrapToWindow); });
    TPrtPreviewForm form(WPRichText1, this);
    form.preview()->PrintHeader = &TMemoForm::WPRichText1PrintHeader;
    form.preview()->PrintFooter = &TMemoForm::WPRichText1PrintFooter;
    connect(&form, &TPrtPreviewForm::printRequested, this, guarded([this] { PrintCMDClick(); }));
    connect(&form, &TPrtPreviewForm::printSetupRequested, this, guarded([this] {
        PrinterDialog1Click();
    }));
    form.exec();
}

void TMemoForm::SelectFaxDriver1Click()
{
    TFaxPrinterForm form(FaxDriverName, this);
    const int result = form.exec();
    const QString chosen = form.ChosenDriverName;
    if (result != QDialog::Accepted)
        return;
    FaxDriverName = chosen;
    SaveFaxDriverName(FaxDriverName);
}

// Prints the whole document on the fax printer; the printer chosen before is chosen again
// afterwards, also when printing fails.
void TMemoForm::PrinttoFax1Click()
{
    if (FaxDriverName.isEmpty())
        SelectFaxDriver1Click();
    if (FaxDriverName.isEmpty()) {
        QMessageBox::information(this,
                                 QCoreApplication::applicationName(),
                                 QStringLiteral("no fax driver selected"));
        return;
    }
    QPrinter &printer = Printer();
    const QString previous = printer.printerName();
    printer.setPrinterName(installedPrinterName(FaxDriverName));
    const auto restorePrinter = qScopeGuard(
            [&printer, previous] { printer.setPrinterName(installedPrinterName(previous)); });
    EnsurePgNumInfo();
    PrintDocument(printer, 0, 0);
}
