// Prints a three-page letter with page numbers to a PDF, then shows it in the print preview
// page by page so that print-screenshots.sh can capture the X screen. The two take turns
// through files in the output folder: "ready-NAME" when a view is on screen, "shot-NAME"
// once it has been captured.
#include "EditorStart.h"
#include "MemoFrm.h"
#include "RichEdit.h"
#include "RichPreview.h"
#include "TpgNum.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>

namespace {

QString outDir;

void writeLetter(RichEdit &edit)
{
    const QString paragraph = QStringLiteral(
            "Thank you for your letter and for the order that came with it. We have checked "
            "each item against our stock and can send all of them next week; the invoice will "
            "follow with the delivery.");
    QTextCursor cursor(edit.document());
    QTextBlockFormat body;
    body.setBottomMargin(10);
    QTextBlockFormat newPage = body;
    newPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    for (int page = 1; page <= 3; ++page) {
        if (page == 1)
            cursor.setBlockFormat(body);
        else
            cursor.insertBlock(newPage);
        cursor.insertText(QStringLiteral("Page %1 of the letter").arg(page));
        for (int i = 0; i < 6; ++i) {
            cursor.insertBlock(body);
            cursor.insertText(paragraph);
        }
    }
}

// Tells the script that a view is on screen and waits until it has been captured.
bool capture(const QString &name)
{
    QTest::qWait(400);
    QFile ready(outDir + QStringLiteral("/ready-") + name);
    if (!ready.open(QIODevice::WriteOnly))
        return false;
    ready.close();
    const QString shot = outDir + QStringLiteral("/shot-") + name;
    const bool taken = QTest::qWaitFor([&] { return QFile::exists(shot); }, 30000);
    QFile::remove(shot);
    QFile::remove(ready.fileName());
    return taken;
}

void showPreviewPages()
{
    auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!form) {
        std::fprintf(stderr, "the preview window did not open\n");
        QApplication::exit(1);
        return;
    }
    form->move(0, 0);
    const auto trigger = [form](const char *action) {
        form->findChild<QAction *>(QString::fromLatin1(action))->trigger();
    };
    bool taken = capture(QStringLiteral("preview-34-page1"));
    trigger("WPI_NEXTPAGE");
    taken = taken && capture(QStringLiteral("preview-34-page2"));
    trigger("WPI_NEXTPAGE");
    taken = taken && capture(QStringLiteral("preview-34-page3"));
    // Page 2 at 100%, scrolled to its footer so the number can be read.
    trigger("WPI_PREVPAGE");
    while (form->findChild<RichPreview *>(QStringLiteral("WPPreview1"))->currentZooming() < 100)
        trigger("WPI_ZOOMIN");
    QTest::qWait(200);
    auto *box = form->findChild<QScrollArea *>(QStringLiteral("ScrollBox1"));
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum() / 2);
    taken = taken && capture(QStringLiteral("preview-100-page2-footer"));
    form->reject();
    if (!taken)
        std::fprintf(stderr, "a screenshot was not taken\n");
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_screenshots OUTPUT_DIR\n");
        return 2;
    }
    outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    TRunMemoParams params = {};
    params.StartMode = smShowOnly;
    EditorStart::run(&params);
    if (!MemoForm)
        return 1;
    writeLetter(*MemoForm->WPRichText1);
    EnsurePgNumInfo();
    PgNumInfo->PrintPageNumbers = true; // footer, centred, from page 2, line above

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(outDir + QStringLiteral("/letter.pdf"));
    const int pages = MemoForm->PrintDocument(printer, 0, 0);
    std::printf("printed %d pages to %s\n", pages, qPrintable(printer.outputFileName()));
    std::fflush(stdout);

    QTimer::singleShot(300, [] { showPreviewPages(); });
    MemoForm->PrtPreviewCMDClick();
    MemoForm->SetModifiedState(false);
    MemoForm->close();
    return 0;
}
