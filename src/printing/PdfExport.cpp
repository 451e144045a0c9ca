/*
 * Produces PDF bytes in memory and writes them to a file. renderPages runs a drawing callback on a
 * 600 dpi QPdfWriter backed by a buffer. render fills that callback with a RichPrinter whose
 * header and footer hooks draw page numbers. writeFile passes the resulting bytes to SafeWrite.
 */
#include "PdfExport.h"

#include "PageNumberBand.h"
#include "RichPrinter.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>

namespace PdfExport {

QByteArray renderPages(const QString &title, const std::function<void(QPagedPaintDevice &)> &draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in an inner scope so that it is gone before buffer.data() is read.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Scriblet"));
        writer.setResolution(600);
        draw(writer);
    } // the writer finishes the file when it goes
    return buffer.data();
}

QByteArray render(const RichDocument &document, const QString &title)
{
    return renderPages(title, [&document](QPagedPaintDevice &device) {
        RichPrinter engine;
        // The engine is given one hook for each band. They differ only in the Band passed to
        // DrawBand, and neither captures anything.
        engine.PrintHeader = [](QPainter &canvas, const QRect &band, int page) {
            PageNumberBand::DrawBand(canvas, band, page, PageNumberBand::Band::Header);
        };
        engine.PrintFooter = [](QPainter &canvas, const QRect &band, int page) {
            PageNumberBand::DrawBand(canvas, band, page, PageNumberBand::Band::Footer);
        };
        engine.print(document, device);
    });
}

void writeFile(const RichDocument &document, const QString &fileName)
{
    // The PDF title is the file's complete base name: "letter.v2.pdf" gives "letter.v2".
    SafeWrite::writeFile(fileName, render(document, QFileInfo(fileName).completeBaseName()));
}

QString pdfNameFor(const QString &letterFileName, const QString &fallback)
{
    const QString base = QFileInfo(letterFileName).completeBaseName();
    // completeBaseName drops only the last suffix, so "a.b.rtf" gives "a.b.pdf". A path with no
    // base name, such as one ending in a separator, takes the fallback.
    return (base.isEmpty() ? fallback : base) + QStringLiteral(".pdf");
}

} // namespace PdfExport
