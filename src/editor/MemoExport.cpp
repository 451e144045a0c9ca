// The editor window's PDF export.
#include "MemoFrm.h"

#include "EditGlob.h"
#include "PdfExport.h"
#include "RichEdit.h"
#include "TpgNum.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The file the user names for the PDF, in the Documents folder with the letter's name first.
QString choosePdfFile(QWidget *parent, const QString &letterFileName)
{
    QFileDialog dialog(parent, QStringLiteral("Export as PDF"));
    dialog.setObjectName(QStringLiteral("ExportPdfDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(EditGlob::GetShellFolder());
    dialog.selectFile(PdfExport::pdfNameFor(letterFileName, QStringLiteral("letter")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void TMemoForm::ExportPdf1Click()
{
    const QString fileName = choosePdfFile(this, WPRichText1->lastFileName());
    if (fileName.isEmpty())
        return;
    EnsurePgNumInfo();
    PdfExport::writeFile(*WPRichText1->richDocument(), fileName);
}
