// Times the editing surface the way a user feels it: keys arrive at a typing pace with the
// event loop running between them. For every key it reports the key's own handling and
// paint, the deferred work that runs before the next key (timers, queued calls, layout
// slices: the event loop's busy time, measured by the dispatcher's awake/about-to-block
// signals) and the longest stretch the loop was busy at once. Also the time to open a letter,
// the longest stretch the loop stays busy while the rest of it is laid out, and the work done
// once typing stops.
// Run: bench_surface [--pages 1,50,200,800] [--paces 80,150] [--zooms 100,75] [--keys 30]
//                    [--edits typing,Return,Backspace,paste,Page] [--each 1]
// (--each 1 also lists every key: own, deferred, longest block, CPU)
// (QT_QPA_PLATFORM=offscreen or under Xvfb).
#include "DocumentIO.h"
#include "RichDocument.h"
#include "RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

struct Figures
{
    double median;
    double p95;
    double worst;
};

Figures figures(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2),
            times.at(qMin(times.size() - 1, qsizetype(times.size() * 0.95))),
            times.last()};
}

// Whether the layout still has pages to lay out again (a layout without lazy pagination never
// has).
bool paginating(const RichEdit &edit)
{
    return edit.document()->documentLayout()->property("paginating").toBool();
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The application's event handling: every event delivered from the event loop (timers,
// posted calls, paints, input) is timed; nested deliveries count once.
class WatchedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ == 0)
            m_since.start();
        const bool result = QApplication::notify(receiver, event);
        if (--m_depth == 0 && recording) {
            const double ms = m_since.nsecsElapsed() / 1e6;
            total += ms;
            longest = qMax(longest, ms);
        }
        return result;
    }
    void reset()
    {
        total = 0;
        longest = 0;
    }
    bool recording = false;
    double total = 0;
    double longest = 0;

private:
    int m_depth = 0;
    QElapsedTimer m_since;
};

void runLoopFor(double ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A letter-like document: paragraphs of varied length, some bold words; written as RTF so
// opening goes through the reader.
QByteArray makeDocument(int pages)
{
    RichDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(11);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    const int paragraphsPerPage = 9;
    for (int i = 0; i < pages * paragraphsPerPage; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Paragraph %1. ").arg(i + 1), bold);
        const int sentences = 2 + i % 4;
        for (int s = 0; s < sentences; ++s)
            cursor.insertText(QStringLiteral("We write to confirm the arrangements made on the "
                                             "telephone and enclose the papers you asked for. "),
                              plain);
    }
    return DocumentIO::save(document, DocumentIO::Format::Rtf);
}

QList<int> numbers(const QString &list)
{
    QList<int> result;
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts))
        result << item.toInt();
    return result;
}

struct Options
{
    QList<int> pages{1, 50, 200, 800};
    QList<int> paces{80, 150};
    QList<int> zooms{100, 75};
    QStringList edits; // the edits whose names start with one of these; all when empty
    int keys = 30;
    bool each = false; // list every key's figures too
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (name == u"--pages")
            options.pages = numbers(value);
        else if (name == u"--paces")
            options.paces = numbers(value);
        else if (name == u"--zooms")
            options.zooms = numbers(value);
        else if (name == u"--edits")
            options.edits = value.split(u',', Qt::SkipEmptyParts);
        else if (name == u"--keys")
            options.keys = qMax(3, value.toInt());
        else if (name == u"--each")
            options.each = value.toInt() != 0;
    }
    return options;
}

struct Edit
{
    const char *name;
    std::function<void(RichEdit &)> prepare; // before each key, not timed
    std::function<void(RichEdit &)> key;
    // Each key undone once measured (not timed), so that every key meets paragraphs of the
    // letter's own length rather than ones that grow or vanish key by key.
    bool undoEachKey = false;
};

QList<Edit> edits()
{
    const auto atStartOfDocument = [](RichEdit &edit) {
        QTextCursor cursor(edit.document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfWord);
        edit.setTextCursor(cursor);
    };
    return {{"typing",
             {},
             [](RichEdit &edit) {
                 QTest::keyClick(&edit, Qt::Key_X);
             }},
            {"Return",
             {},
             [](RichEdit &edit) {
                 QTest::keyClick(&edit, Qt::Key_Return);
             }},
            {"Backspace joining paragraphs",
             [](RichEdit &edit) {
                 QTextCursor cursor(edit.document()->findBlockByNumber(2));
                 edit.setTextCursor(cursor);
             },
             [](RichEdit &edit) { QTest::keyClick(&edit, Qt::Key_Backspace); },
             true},
            {"paste of a paragraph",
             atStartOfDocument,
             [](RichEdit &edit) {
                 QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
             }},
            {"Page Down",
             atStartOfDocument,
             [](RichEdit &edit) {
                 QTest::keyClick(&edit, Qt::Key_PageDown);
             }},
            // Screens not shown before (at the first pace), or shown once (at the second).
            {"Page Down through the letter", {}, [](RichEdit &edit) {
                 QTest::keyClick(&edit, Qt::Key_PageDown);
             }}};
}

void printRow(const char *what, const char *part, const Figures &f)
{
    std::printf("  %-40s %-14s median %6.2f  p95 %6.2f  worst %6.2f ms\n",
                what,
                part,
                f.median,
                f.p95,
                f.worst);
}

// Keys at a pace: the key and its paint, then the event loop until the next key is due, so that
// all the work a key leaves behind is counted before the next one.
void measureEdit(RichEdit &edit,
                 WatchedApplication &watch,
                 const Edit &what,
                 int pace,
                 const Options &options)
{
    const int keys = options.keys;
    QList<double> own, deferred, total, blocked, cpu;
    runLoopFor(pace); // settles before the first key
    for (int i = 0; i < keys; ++i) {
        if (what.prepare) {
            what.prepare(edit);
            QCoreApplication::processEvents(); // what moving there repaints is not the key's
        }
        const double cpuBefore = processCpuMs();
        QElapsedTimer timer;
        timer.start();
        what.key(edit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); // its paint
        const double ownMs = timer.nsecsElapsed() / 1e6;
        watch.reset();
        watch.recording = true;
        runLoopFor(pace - ownMs);
        watch.recording = false;
        own << ownMs;
        deferred << watch.total;
        total << ownMs + watch.total;
        blocked << qMax(ownMs, watch.longest);
        cpu << processCpuMs() - cpuBefore;
        if (what.undoEachKey) {
            edit.document()->undo();
            runLoopFor(pace); // what the undo leaves to do is not the next key's
        }
        if (options.each)
            std::printf("    key %2d: own %6.2f  deferred %6.2f  longest %6.2f  CPU %6.2f ms\n",
                        i + 1,
                        own.last(),
                        deferred.last(),
                        blocked.last(),
                        cpu.last());
    }
    char name[96];
    std::snprintf(name, sizeof name, "%s, every %d ms", what.name, pace);
    printRow(name, "key + paint", figures(own));
    printRow("", "deferred", figures(deferred));
    printRow("", "key + deferred", figures(total));
    printRow("", "CPU", figures(cpu));
    printRow("", "longest block", figures(blocked));
}

// The work left once typing stops: until the layout has caught up.
void measurePause(RichEdit &edit, WatchedApplication &watch)
{
    watch.reset();
    watch.recording = true;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuMs();
    while (paginating(edit) && wall.elapsed() < 60000)
        runLoopFor(5);
    runLoopFor(300);
    watch.recording = false;
    std::printf("  %-40s busy %.1f ms, CPU %.1f ms, longest block %.2f ms\n",
                "after typing stops (layout catching up)",
                watch.total,
                processCpuMs() - cpuBefore,
                watch.longest);
}

void measureDocument(int pages,
                     const Options &options,
                     const QTemporaryDir &dir,
                     WatchedApplication &watch)
{
    const QString file = dir.filePath(QStringLiteral("long%1.rtf").arg(pages));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(makeDocument(pages));
    }
    RichEdit edit;
    edit.resize(1000, 800);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        return;
    edit.setFocus();

    QElapsedTimer open;
    open.start();
    const double cpuBefore = processCpuMs();
    edit.loadFromFile(file);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const double shownMs = open.nsecsElapsed() / 1e6;
    const double shownCpuMs = processCpuMs() - cpuBefore;
    watch.reset();
    watch.recording = true;
    while (paginating(edit))
        runLoopFor(5);
    watch.recording = false;
    const int pageCount = edit.pageCount(); // whatever is left is laid out now
    const double laidOutMs = open.nsecsElapsed() / 1e6;
    std::printf("\n%d pages (%d paragraphs, %d characters)\n",
                pageCount,
                edit.document()->blockCount(),
                edit.document()->characterCount());
    // Reading the file and showing the first page hold the event loop in one piece; the pages
    // after it are laid out in slices.
    std::printf("  open: first page shown %.1f ms (CPU %.1f ms), all pages laid out %.1f ms, "
                "longest block after the first page %.2f ms\n",
                shownMs,
                shownCpuMs,
                laidOutMs,
                watch.longest);

    QApplication::clipboard()->setText(
            QStringLiteral("A pasted paragraph of the letter, long enough to wrap over two "
                           "lines of the page, with a few more words at its end.\n"));
    for (int zoom : options.zooms) {
        edit.setZooming(zoom);
        std::printf(" zoom %d%%, cursor on page 1\n", zoom);
        for (const Edit &what : edits()) {
            const QString name = QString::fromLatin1(what.name);
            if (!options.edits.isEmpty()
                && std::none_of(
                        options.edits.cbegin(), options.edits.cend(), [&](const QString &e) {
                            return name.startsWith(e, Qt::CaseInsensitive);
                        }))
                continue;
            for (int pace : options.paces) {
                QTextCursor cursor(edit.document()->firstBlock());
                cursor.movePosition(QTextCursor::EndOfWord);
                edit.setTextCursor(cursor);
                measureEdit(edit, watch, what, pace, options);
            }
            measurePause(edit, watch);
        }
        std::printf("  images of paragraphs shown kept: %.1f MB\n",
                    edit.document()->documentLayout()->property("paragraphImageBytes").toDouble()
                            / (1024 * 1024));
    }
}

} // namespace

int main(int argc, char **argv)
{
    WatchedApplication app(argc, argv);
    const Options options = parse(app.arguments());
    QTemporaryDir dir;
    std::printf("Each key: its own handling and paint; the deferred work before the next key "
                "(events the loop delivered before it); both; the thread's CPU over the key's "
                "interval; the "
                "longest stretch the loop was busy at once.\n");
    for (int pages : options.pages)
        measureDocument(pages, options, dir, app);
    return 0;
}
