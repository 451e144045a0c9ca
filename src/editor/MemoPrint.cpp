// The editor window's print command and its page-number bands.
#include "MemoFrm.h"

#include "PageNumberBand.h"
#include "PagePropertiesDialog.h"
#include "PrinterSetupDialog.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichPrinter.h"
#include "TpgNum.h"

#include <QPrintDialog>
#include <QPrinter>

// Created once, at high resolution, owned by the form and shared by printing, the letterhead
// designer and printer setup.
QPrinter &TMemoForm::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TMemoForm::PrintCMDClick()
{
    RequireInstalledPrinter();
    QPrinter &printer = Printer();
    // At least 1, so the dialog's range stays valid for an empty letter: a page count of 0 gives 1
    // to 1.
    const int pages = qMax(1, WPRichText1->pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, pages);
    // The printer's range is preset to every page before the dialog shows it.
    printer.setFromTo(1, pages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    EnsurePgNumInfo();
    // The user's from and to pages are passed only for a page range; any other print range passes
    // 0 and 0.
    if (printer.printRange() == QPrinter::PageRange)
        PrintDocument(printer, printer.fromPage(), printer.toPage());
    else
        PrintDocument(printer, 0, 0);
}

// The returned value is the print engine's result; the header and footer lambdas capture nothing
// and forward to the form's band-drawing functions.
int TMemoForm::PrintDocument(QPagedPaintDevice &device, int firstPage, int lastPage)
{
    RichPrinter engine;
    engine.PrintHeader = [](QPainter &canvas, const QRect &band, int page) {
        WPRichText1PrintHeader(canvas, band, page);
    };
    engine.PrintFooter = [](QPainter &canvas, const QRect &band, int page) {
        WPRichText1PrintFooter(canvas, band, page);
    };
    return engine.print(*WPRichText1->richDocument(), device, firstPage, lastPage);
}

void TMemoForm::WPRichText1PrintHeader(QPainter &canvas, const QRect &band, int page)
{
    PageNumberBand::DrawBand(canvas, band, page, PageNumberBand::Band::Header);
}

void TMemoForm::WPRichText1PrintFooter(QPainter &canvas, const QRect &band, int page)
{
    PageNumberBand::DrawBand(canvas, band, page, PageNumberBand::Band::Footer);
}

void TMemoForm::PageSetup1Click()
{
    PagePropertiesDialog dialog(this);
    dialog.setObjectName(QStringLiteral("WPPagePropDlg1"));
    dialog.setPageLayout(WPRichText1->pageLayout());
    // The layout is applied only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        WPRichText1->setPageLayout(dialog.pageLayout());
}

void TMemoForm::PrinterDialog1Click()
{
    // An accepted printer setup reformats the letter, since its pages are laid out for that
    // printer.
    if (PrinterSetupDialog::execute(Printer(), this))
        WPRichText1->reformat();
}
