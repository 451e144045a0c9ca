#include "PdfExport.h"

#include "PageNumberBand.h"
#include "RichPrinter.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>

namespace PdfExport {

QByteArray render(const RichDocument &document, const QString &title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Scriblet"));
        writer.setResolution(600);
        RichPrinter engine;
        engine.PrintHeader = [](QPainter &canvas, const QRect &band, int page) {
            PageNumberBand::DrawBand(canvas, band, page, PageNumberBand::Band::Header);
        };
        engine.PrintFooter = [](QPainter &canvas, const QRect &band, int page) {
            PageNumberBand::DrawBand(canvas, band, page, PageNumberBand::Band::Footer);
        };
        engine.print(document, writer);
    } // the writer finishes the file when it goes
    return buffer.data();
}

void writeFile(const RichDocument &document, const QString &fileName)
{
    SafeWrite::writeFile(fileName, render(document, QFileInfo(fileName).completeBaseName()));
}

QString pdfNameFor(const QString &letterFileName, const QString &fallback)
{
    const QString base = QFileInfo(letterFileName).completeBaseName();
    return (base.isEmpty() ? fallback : base) + QStringLiteral(".pdf");
}

} // namespace PdfExport
