// Prints how long the editing surface takes for a keystroke, for Page Down with the position
// report, and for opening and laying out a 200-page document, each with a synchronous repaint.
// Run: bench_surface [pages] (QT_QPA_PLATFORM=offscreen or under Xvfb).
#include "DocumentIO.h"
#include "EditingLayout.h"
#include "LiveSpell.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "SpellCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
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
    return {times.at(times.size() / 2), times.at(int(times.size() * 0.95)), times.last()};
}

Figures measure(int rounds, const std::function<void()> &step)
{
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times << timer.nsecsElapsed() / 1e6;
    }
    return figures(times);
}

void print(const char *what, const Figures &figures)
{
    std::printf("%-44s median %7.2f ms   p95 %7.2f ms   worst %7.2f ms\n",
                what,
                figures.median,
                figures.p95,
                figures.worst);
}

// A letter-like document: paragraphs of varied length, some bold words, a page break every
// ten pages; written as RTF so opening goes through the reader.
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

void repaint(RichEdit &edit)
{
    edit.viewport()->repaint();
}

// Counts the viewport's paint events and the pixels they cover.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
};

// Paints what the window has marked for repainting, as the event loop would next.
void paintPending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// Typing with live checking on: the dictionary comes from the host folder the build laid out
// (SCRIBLET_HOST_DIR); words are completed with a blank now and then, so marks come and go.
void measureLiveChecking(RichEdit &edit,
                         const QTemporaryDir &dir,
                         const std::function<void(int)> &placeAt,
                         const std::function<void()> &type,
                         int keys)
{
    QString hostDir = qEnvironmentVariable("SCRIBLET_HOST_DIR");
    if (!hostDir.endsWith(u'/'))
        hostDir += u'/';
    if (!QFileInfo::exists(hostDir + QStringLiteral("American.dct"))) {
        std::printf("(no American.dct in SCRIBLET_HOST_DIR: live checking not measured)\n");
        return;
    }
    SpellCheck spell;
    spell.configure(hostDir, dir.filePath(QStringLiteral("Spell.cfg")));
    LiveSpellInterface live(edit, spell);
    live.setActive(true);
    while (live.isSweeping())
        QCoreApplication::processEvents();
    int typed = 0;
    const auto typeWords = [&] {
        if (++typed % 6 == 0)
            QTest::keyClick(&edit, Qt::Key_Space);
        type();
    };
    const std::pair<const char *, int> places[] = {{"first", 0}, {"middle", edit.pageCount() / 2}};
    for (const auto &[name, page] : places) {
        char what[80];
        std::snprintf(what, sizeof what, "keystroke, %s page, live checking", name);
        placeAt(page);
        print(what, measure(keys, typeWords));
    }
    live.setActive(false);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.rtf"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(makeDocument(pages));
    }

    RichEdit edit;
    edit.resize(1000, 800);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        return 1;
    edit.setFocus();

    QElapsedTimer open;
    open.start();
    edit.loadFromFile(file);
    const int pageCount = edit.pageCount(); // forces the whole layout
    repaint(edit);
    const double openMs = open.nsecsElapsed() / 1e6;
    std::printf("Document: %d pages, %d paragraphs, %d characters, zoom %d%%\n",
                pageCount,
                edit.document()->blockCount(),
                edit.document()->characterCount(),
                edit.zooming());
    std::printf("%-44s %7.1f ms\n", "open and lay out (load, layout, paint)", openMs);

    int reports = 0;
    QObject::connect(&edit, &RichEdit::cursorLineChanged, &edit, [&](int, int) { ++reports; });

    const auto placeAt = [&](int page) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(edit.pageStartPosition(page));
        cursor.movePosition(QTextCursor::EndOfWord);
        edit.setTextCursor(cursor);
        app.processEvents();
    };
    PaintCounter counter;
    edit.viewport()->installEventFilter(&counter);
    const auto typeWithFullRepaint = [&] {
        QTest::keyClick(&edit, Qt::Key_X);
        repaint(edit);
    };
    const auto typeWithPendingPaint = [&] {
        QTest::keyClick(&edit, Qt::Key_X);
        paintPending();
    };
    const int keys = 150;
    for (int zoom : {100, 75}) {
        edit.setZooming(zoom);
        const std::pair<const char *, int> places[]
                = {{"first", 0}, {"middle", pageCount / 2}, {"last", pageCount - 1}};
        for (const auto &[name, page] : places) {
            char what[80];
            std::snprintf(what, sizeof what, "keystroke, %s page, %d%%, whole view", name, zoom);
            placeAt(page);
            print(what, measure(keys, typeWithFullRepaint));
            placeAt(page);
            paintPending();
            counter.pixels = 0;
            std::snprintf(what, sizeof what, "keystroke, %s page, %d%%, changed rows", name, zoom);
            print(what, measure(keys, typeWithPendingPaint));
            std::printf("  (%lld pixels painted a keystroke)\n", counter.pixels / keys);
            if (auto *layout = qobject_cast<EditingLayout *>(edit.document()->documentLayout()))
                std::printf("  (%d changes laid out in place so far)\n", layout->quickChanges());
        }
    }
    edit.setZooming(100);
    measureLiveChecking(edit, dir, placeAt, typeWithPendingPaint, keys);
    placeAt(pageCount / 2);
    const auto enter = [&] {
        QTest::keyClick(&edit, Qt::Key_Return);
        repaint(edit);
    };
    print("new paragraph + repaint, middle page", measure(50, enter));
    placeAt(0);
    print("new paragraph + repaint, first page", measure(50, enter));

    // The first keystroke in another paragraph: the layout catches up with the last one.
    QList<double> times;
    for (int i = 0; i < 50; ++i) {
        QTextCursor cursor = edit.textCursor();
        cursor.movePosition(QTextCursor::NextBlock);
        cursor.movePosition(QTextCursor::EndOfWord);
        edit.setTextCursor(cursor);
        QTest::keyClick(&edit, Qt::Key_X); // a paragraph typed in
        paintPending();
        cursor.movePosition(QTextCursor::NextBlock);
        cursor.movePosition(QTextCursor::EndOfWord);
        edit.setTextCursor(cursor);
        paintPending();
        QElapsedTimer timer;
        timer.start();
        typeWithPendingPaint();
        times << timer.nsecsElapsed() / 1e6;
    }
    print("first keystroke in the next paragraph, page 1", figures(times));

    placeAt(0);
    reports = 0;
    const Figures pageDown = measure(150, [&] {
        QTest::keyClick(&edit, Qt::Key_PageDown);
        repaint(edit);
    });
    print("Page Down + position report + repaint", pageDown);
    std::printf("  (%d line reports for 150 Page Down; cursor on page %d, line %d)\n",
                reports,
                edit.cursorPage(),
                edit.cursorLine());
    return 0;
}
