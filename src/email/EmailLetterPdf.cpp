// The e-mail window's PDF of the letter, attached after the listed files.
#include "EmailFrm.h"

#include "PdfExport.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "TpgNum.h"
#include "ui_EmailFrm.h"

#include <QDir>
#include <QTemporaryDir>

// The editor's letter while the editor is open, else the copy the window took of it.
QString TEmailForm::WriteLetterPdf()
{
    const RichEdit &letter = m_source ? *m_source : *ui->reMessageText;
    m_letterPdfFolder = std::make_unique<QTemporaryDir>();
    if (!m_letterPdfFolder->isValid())
        throw ScribletError(QStringLiteral("No folder for the letter's PDF: ")
                            + m_letterPdfFolder->errorString());
    const QString fileName = QDir(m_letterPdfFolder->path())
                                     .filePath(PdfExport::pdfNameFor(letter.lastFileName(),
                                                                     QStringLiteral("letter")));
    EnsurePgNumInfo();
    PdfExport::writeFile(*letter.richDocument(), fileName);
    return fileName;
}
