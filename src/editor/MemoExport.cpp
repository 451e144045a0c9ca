// The editor window's PDF export.
#include "MemoFrm.h"

#include "EditGlob.h"
#include "PdfExport.h"
#include "RichEdit.h"
#include "TpgNum.h"

void TMemoForm::ExportPdf1Click()
{
    const QString fileName = EditGlob::ChoosePdfFile(
            this,
            QStringLiteral("ExportPdfDialog"),
            QStringLiteral("Export as PDF"),
            PdfExport::pdfNameFor(WPRichText1->lastFileName(), QStringLiteral("letter")));
    // An empty name means the dialog was cancelled, so nothing is written.
    if (fileName.isEmpty())
        return;
    // Page number information is prepared before the document is written to the PDF.
    EnsurePgNumInfo();
    PdfExport::writeFile(*WPRichText1->richDocument(), fileName);
}
