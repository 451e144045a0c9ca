// bench_richtext generate DIR   writes letter-100k.rtf, letter-1m.rtf, letter-10m.rtf
// bench_richtext measure FILE   reads FILE into the document and writes it back as RTF,
//                               printing seconds, MB/s and the peak memory of the process
// bench_richtext convert FILE OUT   reads FILE and writes its text to OUT, as the other
//                                   programs of run-bench.sh do (timed as a whole process)
#include "RichDocument.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <sys/resource.h>

namespace {

// A 200 by 100 gradient whose red follows x, green 2y and blue (x + y) mod 256, saved as PNG and
// hex-encoded as RTF's \pict group expects; it is the same on every run.
QByteArray pictureHex()
{
    QImage image(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// A long letter as a word processor writes it: mixed runs, accents, Cyrillic and CJK as \u,
// a page break every 40 paragraphs, one picture at the top.
QByteArray letter(qsizetype targetBytes)
{
    // The colour table opens with an empty entry, so \cf2 in the sentences picks the 192 red and
    // \cf3 the 160 blue; \f2 is the Cyrillic-charset font the third sentence uses.
    QByteArray rtf
            = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
              "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New "
              "Roman;}{\\f2\\fswiss\\fcharset204 Arial Cyr;}}"
              "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}"
              "\\paperw11906\\paperh16838\\margl1417\\margr1134\\margt1134\\margb1134\n"
              "\\pard\\qc{\\pict\\pngblip\\picw200\\pich100\\picwgoal3000\\pichgoal1500\n";
    rtf += pictureHex();
    rtf += "}\\par\n";
    static const char *const sentences[] = {
            "Dear Ms M\\'fcller, thank you for your letter of the 3rd, which reached us on "
            "Monday. ",
            "{\\b We are pleased} to confirm the order of {\\i twelve} caf\\'e9 chairs and "
            "{\\cf2 two tables}. ",
            "Our colleague in Kiev writes: {\\f2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'e4\\'f0\\'f3"
            "\\'e7\\'fc\\'ff}, and Tokyo adds \\u26085?\\u26412?\\u35486?. ",
            "Prices are in \\'80 and include {\\ul delivery}; see {\\f1\\fs28 clause 4.2} for "
            "details. ",
            "{\\b\\i\\cf3 Please note:} the offer stands until the end of the month\\emdash after "
            "that, prices may change. "};
    int paragraph = 0;
    // Paragraphs are added until the size reaches the target, so each file overshoots it by less
    // than one paragraph.
    while (rtf.size() < targetBytes) {
        rtf += "\\pard\\plain\\f0\\fs22\\qj\\sa120";
        // Counting from 1, paragraphs 40, 80, 120 and so on start a new page.
        if (++paragraph % 40 == 0)
            rtf += "\\pagebb";
        rtf += ' ';
        // Paragraph p holds all five sentences once, starting at sentence p mod 5: paragraph 1
        // runs 1, 2, 3, 4, 0, so neighbours never start alike.
        for (int i = 0; i < 5; ++i)
            rtf += sentences[(paragraph + i) % 5];
        rtf += "\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

// ru_maxrss is the process's peak resident size so far, in kB on Linux; it only grows, so a later
// reading still includes earlier peaks.
long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int generate(const QString &directory)
{
    // Missing parent folders are created; a failed open or write stops at that file with 1,
    // leaving the files before it in place.
    QDir().mkpath(directory);
    const std::pair<const char *, qsizetype> sizes[] = {{"letter-100k.rtf", 100 * 1024},
                                                        {"letter-1m.rtf", 1024 * 1024},
                                                        {"letter-10m.rtf", 10 * 1024 * 1024}};
    for (const auto &[name, size] : sizes) {
        QFile file(directory + u'/' + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(letter(size)) < 0)
            return 1;
    }
    return 0;
}

int measure(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QElapsedTimer timer;
    timer.start();
    // The load time covers reading the file as well as parsing it.
    const QByteArray bytes = file.readAll();
    RichDocument document;
    // Undo is off so the load builds no undo history, here and in convert.
    document.setUndoRedoEnabled(false);
    RtfReader::read(bytes, document);
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    // Taken between load and save, so the peak reflects reading, with the file bytes and the
    // document both held, and not the writer.
    const long loadPeak = peakMemoryKb();
    timer.restart();
    const QByteArray written = RtfWriter::write(document);
    const double saveSeconds = timer.nsecsElapsed() / 1e9;
    // Load MB/s is based on the input size and save MB/s on the size written: 2 MB written in 0.5
    // s shows 4.0 MB/s.
    const double megabytes = bytes.size() / 1e6;
    std::printf("%s\t%.2f MB\tload %.3f s (%.1f MB/s)\tsave %.3f s (%.1f MB/s, %.2f MB)\t"
                "peak %.0f MB\tparagraphs %d\n",
                qPrintable(QFileInfo(fileName).fileName()),
                megabytes,
                loadSeconds,
                megabytes / loadSeconds,
                saveSeconds,
                written.size() / 1e6 / saveSeconds,
                written.size() / 1e6,
                loadPeak / 1024.0,
                document.blockCount());
    return 0;
}

int convert(const QString &fileName, const QString &outName)
{
    QFile file(fileName);
    QFile out(outName);
    // The output is opened, and truncated, before anything is read; either failure returns 1.
    if (!file.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return 1;
    RichDocument document;
    document.setUndoRedoEnabled(false);
    RtfReader::read(file.readAll(), document);
    // Only the plain text is written, as UTF-8; the result is 1 only if the write fails.
    return out.write(document.toPlainText().toUtf8()) < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Any other argument shape falls through to the usage line and exit code 2.
    if (arguments.size() == 3 && arguments[1] == u"generate")
        return generate(arguments[2]);
    if (arguments.size() == 3 && arguments[1] == u"measure")
        return measure(arguments[2]);
    if (arguments.size() == 4 && arguments[1] == u"convert")
        return convert(arguments[2], arguments[3]);
    std::fprintf(stderr, "usage: bench_richtext generate DIR | measure FILE | convert FILE OUT\n");
    return 2;
}
