// Exports an RTF file as PDF the way File > Export as PDF does and prints the time it took,
// the file's size and its page count: pdf_export_bench LETTER.rtf OUT.pdf
#include "DocumentIO.h"
#include "EditGlob.h"
#include "PdfExport.h"
#include "RichDocument.h"
#include "RichPrinter.h"
#include "TpgNum.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pdf_export_bench LETTER.rtf OUT.pdf\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly))
        return 1;
    QElapsedTimer clock;
    clock.start();
    RichDocument document;
    DocumentIO::load(document, input.readAll(), DocumentIO::Format::Rtf);
    const qint64 loaded = clock.restart();
    // Page numbers as a new installation has them: an empty settings file of our own.
    const QTemporaryDir settings;
    EditGlob::SettingsFileName = settings.filePath(QStringLiteral("SCRIBLET.INI"));
    EnsurePgNumInfo();
    PdfExport::writeFile(document, QString::fromLocal8Bit(argv[2]));
    const qint64 exported = clock.elapsed();
    std::printf("load %.2f s, export %.2f s, pages %d, %lld bytes\n",
                loaded / 1000.0,
                exported / 1000.0,
                PrintedPages(document).pageCount(),
                QFileInfo(QString::fromLocal8Bit(argv[2])).size());
    return 0;
}
