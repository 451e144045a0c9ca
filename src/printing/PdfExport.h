#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QPagedPaintDevice;

class RichDocument;

// The letter as a PDF file: the pages as print and preview draw them, page-number bands
// included, the fonts embedded, the title set.
namespace PdfExport {

// The PDF bytes of what draw puts on the writer's pages (600 dpi), with the title set.
QByteArray renderPages(const QString &title, const std::function<void(QPagedPaintDevice &)> &draw);
// The PDF bytes of the whole document.
QByteArray render(const RichDocument &document, const QString &title);
// Writes the PDF file, titled with the file's base name. Throws ScribletError naming the file.
void writeFile(const RichDocument &document, const QString &fileName);
// The name a PDF of the letter gets: the letter's base name with ".pdf", or fallback + ".pdf"
// when it has none.
QString pdfNameFor(const QString &letterFileName, const QString &fallback);

} // namespace PdfExport
