// scriblet-convert IN OUT: converts between RTF, HTML and text, each file's format chosen by
// its extension (and, when reading, its content). scriblet-convert --dump IN prints the
// document as read, as JSON.
#include "DocumentDump.h"
#include "DocumentIO.h"
#include "RichDocument.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "scriblet-convert: %s\n", message.toLocal8Bit().constData());
}

QByteArray readInput(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    return file.readAll();
}

int usage()
{
    std::fprintf(stderr,
                 "usage: scriblet-convert IN OUT\n"
                 "       scriblet-convert --dump IN\n"
                 "Formats by extension: .rtf/.doc RTF, .htm/.html HTML, .txt text; other\n"
                 "input files are recognised by their content, other output files get RTF.\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts and pictures need a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 2)
        return usage();
    const bool dump = arguments[0] == u"--dump";
    const QString input = dump ? arguments[1] : arguments[0];
    try {
        RichDocument document;
        DocumentIO::load(document, readInput(input), DocumentIO::Format::Auto, input);
        if (dump) {
            const QByteArray json = QJsonDocument(DocumentDump::toJson(document)).toJson();
            std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
            return 0;
        }
        const QString output = arguments[1];
        SafeWrite::writeFile(output, DocumentIO::save(document, DocumentIO::Format::Auto, output));
        return 0;
    } catch (const ScribletError &error) {
        printError(error.message());
        return 1;
    }
}
