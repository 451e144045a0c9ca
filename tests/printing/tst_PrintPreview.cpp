/*
 * Tests the print preview window and its RichPreview control. Most tests type a letter, open the
 * preview through the main form's tool button with inPreview, and run their checks inside the
 * modal handler while the dialog is up; a scope guard then rejects the dialog, so the modal loop
 * ends and the click returns. The checks read the preview's labels, zoom and page count, trigger
 * toolbar actions by object name, and grab the preview's pixels to find ink in the page bands. The
 * last test builds a standalone RichPreview to check the stretch modes without the dialog.
 */
#include "EditorSession.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "PrintingFixture.h"
#include "RichEdit.h"
#include "RichPreview.h"
#include "TestEnvironment.h"
#include "TpgNum.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Finds a toolbar action by object name anywhere under the form; a missing name yields null.
QAction *toolAction(QWidget *form, const char *name)
{
    return form->findChild<QAction *>(QString::fromLatin1(name));
}

RichPreview *previewOf(QWidget *form)
{
    // The preview control is found by its object name inside the dialog.
    return form->findChild<RichPreview *>("WPPreview1");
}

// Bounding box of the non-white pixels in an area of the image.
QRect inkIn(const QImage &image, const QRect &area)
{
    // Starts empty, and uniting an empty QRect with a pixel gives just that pixel, so the result
    // stays empty only when no pixel in the area is ink.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Anything darker than gray 224 counts as ink; the loops include the area's right and
            // bottom edges.
            if (qGray(image.pixel(x, y)) < 224)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

class tst_PrintPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void toolBarPagesAndZooms();
    void smallSheetCentredLargeSheetScrolls();
    void wrapToWindowRestoredAfterPreview_data();
    void wrapToWindowRestoredAfterPreview();
    void previewShowsPageNumbers();
    void followsTheDocumentWhileOpen();
    void printButtonOpensThePrintDialog();
    void stretchModesFitTheControl();

private:
    // Opens the preview through its tool button and runs the checks inside; closes it after.
    void inPreview(const std::function<void(QDialog *)> &checks);
    std::unique_ptr<TestEnvironment> m_environment;
    PrivateCups m_cups{"scriblet-preview-cups"};
};

void tst_PrintPreview::initTestCase()
{
    m_cups.start(); // the print dialog needs an installed printer; its test skips without
}

void tst_PrintPreview::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
}

void tst_PrintPreview::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
}

void tst_PrintPreview::cleanupTestCase()
{
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_PrintPreview::inPreview(const std::function<void(QDialog *)> &checks)
{
    bool shown = false;
    ModalDriver::onNextModal([&](QWidget *window) {
        // The guard rejects the dialog however the handler leaves, even when a failed check
        // returns early, so the modal loop ends and the click below returns.
        const auto close = qScopeGuard([window] {
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        });
        QVERIFY(window);
        QCOMPARE(window->objectName(), QString("TPrtPreviewForm"));
        shown = true;
        checks(static_cast<QDialog *>(window));
    });
    ModalDriver::click(MemoForm, "PrtPreviewCMD");
    // This proves the handler ran; without it, a click that opened no dialog would pass.
    QVERIFY(shown);
}

void tst_PrintPreview::toolBarPagesAndZooms()
{
    typeLetterPages(3);
    inPreview([](QDialog *form) {
        QCOMPARE(form->windowTitle(), QString("Print Preview"));
        // The form opens at 440 by 460 pixels, at 34% zoom, on page 1.
        QCOMPARE(form->size(), QSize(440, 460));
        auto *zoomLabel = form->findChild<QLabel *>("ZoomLabel");
        auto *pageLabel = form->findChild<QLabel *>("PageLabel");
        QCOMPARE(zoomLabel->text(), QString("34%"));
        QCOMPARE(pageLabel->text(), QString("1"));
        QCOMPARE(previewOf(form)->pageCount(), 3);
        // Pictures of the icon theme, which the bundled one provides where the desktop has none.
        const std::pair<const char *, QString> icons[]
                = {{"WPI_EXIT", "window-close"},
                   {"WPI_PRINT", "document-print"},
                   {"WPI_PRINTSETUP", "preferences-devices-printer"},
                   {"WPI_ZOOMIN", "zoom-in"},
                   {"WPI_ZOOMOUT", "zoom-out"},
                   {"WPI_NEXTPAGE", "go-next"},
                   {"WPI_PREVPAGE", "go-previous"}};
        for (const auto &[action, icon] : icons) {
            QCOMPARE(toolAction(form, action)->icon().name(), icon);
            QVERIFY(!toolAction(form, action)->icon().pixmap(22, 22).isNull());
        }
        struct Step
        {
            const char *action;
            const char *zoom;
            const char *page;
        };
        // Paging stops at the first and last page; zoom moves along its steps.
        const Step steps[] = {{"WPI_NEXTPAGE", "34%", "2"},
                              {"WPI_NEXTPAGE", "34%", "3"},
                              {"WPI_NEXTPAGE", "34%", "3"},
                              {"WPI_PREVPAGE", "34%", "2"},
                              {"WPI_ZOOMIN", "50%", "2"},
                              {"WPI_ZOOMIN", "75%", "2"},
                              {"WPI_ZOOMOUT", "50%", "2"},
                              {"WPI_ZOOMOUT", "34%", "2"},
                              {"WPI_ZOOMOUT", "25%", "2"},
                              {"WPI_PREVPAGE", "25%", "1"},
                              {"WPI_PREVPAGE", "25%", "1"}};
        // Each step triggers one action and then checks both labels; the page label counts from 1.
        for (const Step &step : steps) {
            toolAction(form, step.action)->trigger();
            QCOMPARE(zoomLabel->text(), QString(step.zoom));
            QCOMPARE(pageLabel->text(), QString(step.page));
        }
        // The control counts pages from 0, so label "1" is page number 0.
        QCOMPARE(previewOf(form)->pageNumber(), 0);
    });
}

void tst_PrintPreview::smallSheetCentredLargeSheetScrolls()
{
    typeLetterPages(1);
    inPreview([](QDialog *form) {
        auto *box = form->findChild<QScrollArea *>("ScrollBox1");
        RichPreview *preview = previewOf(form);
        // Recomputed on each call because the viewport width changes as scroll bars come and go; a
        // 400-pixel viewport and a 300-pixel sheet give 50 in integer division.
        const auto centredLeft = [&] {
            return (box->viewport()->width() - preview->width()) / 2;
        };
        QCOMPARE(preview->size(), preview->requiredSize());
        // QTRY waits for the layout to settle after the dialog is shown.
        QTRY_COMPARE(preview->x(), centredLeft());
        QVERIFY(preview->x() > 0);
        QVERIFY(!box->horizontalScrollBar()->isVisible());

        // Zooming in to 100% makes the sheet larger than the viewport, so it sits at the origin
        // and scrolls both ways.
        while (preview->currentZooming() < 100)
            toolAction(form, "WPI_ZOOMIN")->trigger();
        QTRY_VERIFY(box->horizontalScrollBar()->isVisible());
        QCOMPARE(preview->size(), preview->requiredSize());
        QCOMPARE(preview->pos(), QPoint(0, 0));
        QVERIFY(box->horizontalScrollBar()->maximum() > 0);
        QVERIFY(box->verticalScrollBar()->maximum() > 0);

        form->resize(1200, 1400); // the sheet fits again: centred both ways
        QTRY_VERIFY(!box->horizontalScrollBar()->isVisible());
        QTRY_COMPARE(preview->x(), centredLeft());
        QCOMPARE(preview->y(), (box->viewport()->height() - preview->height()) / 2);
        QVERIFY(preview->y() > 0);
    });
}

void tst_PrintPreview::wrapToWindowRestoredAfterPreview_data()
{
    QTest::addColumn<bool>("toWindow");
    QTest::newRow("wrapped to the window") << true;
    QTest::newRow("wrapped to the paper") << false;
}

void tst_PrintPreview::wrapToWindowRestoredAfterPreview()
{
    QFETCH(bool, toWindow);
    MemoForm->WPRichText1->setWordWrapToWindow(toWindow);
    // Starts true, so the check below also fails if the handler never ran.
    bool wrapWhileOpen = true;
    // Read while the dialog is open: the preview turns wrap-to-window off whatever its value, and
    // the former value must come back once it closes.
    inPreview([&](QDialog *) { wrapWhileOpen = MemoForm->WPRichText1->wordWrapToWindow(); });
    QVERIFY(!wrapWhileOpen);
    QCOMPARE(MemoForm->WPRichText1->wordWrapToWindow(), toWindow);
}

void tst_PrintPreview::previewShowsPageNumbers()
{
    typeLetterPages(2);
    EnsurePgNumInfo();
    PgNumInfo->PrintPageNumbers = true; // footer, centred, from page 2
    inPreview([](QDialog *form) {
        RichPreview *preview = previewOf(form);
        const QRect sheet = preview->sheetRect();
        const double zoom = preview->currentZooming() / 100.0;
        // Letter paper with one-inch margins: the footer band is the bottom inch (96 pixels at
        // 100%), the body starts one inch down.
        const int inch = qRound(96 * zoom);
        // The band is inset 2 pixels on every side so that the sheet's edge is not taken for ink.
        const QRect footer(
                sheet.left() + 2, sheet.bottom() - inch + 2, sheet.width() - 4, inch - 4);
        // One inch high, starting below the top and side margins, where the first body lines sit.
        const QRect body(sheet.left() + inch, sheet.top() + inch, sheet.width() - 2 * inch, inch);

        const QImage first = preview->grab().toImage();
        QVERIFY(!inkIn(first, body).isEmpty());
        // Page one carries no number.
        QVERIFY(inkIn(first, footer).isEmpty());

        toolAction(form, "WPI_NEXTPAGE")->trigger();
        const QImage second = preview->grab().toImage();
        const QRect number = inkIn(second, footer);
        QVERIFY(!number.isEmpty());
        // The line above the number runs across the text width; the label sits centred.
        QVERIFY(number.width() >= sheet.width() - 2 * inch - 2);
        // Moving the top to 2 pixels below the top of the ink skips the rule line and leaves only
        // the label under it.
        const QRect label
                = inkIn(second, footer.adjusted(0, number.top() - footer.top() + 2, 0, 0));
        QVERIFY(!label.isEmpty());
        QVERIFY(qAbs(label.center().x() - sheet.center().x()) <= 3);
        QVERIFY(label.width() < sheet.width() / 4);
    });
}

void tst_PrintPreview::followsTheDocumentWhileOpen()
{
    typeLetterPages(1);
    inPreview([](QDialog *form) {
        RichPreview *preview = previewOf(form);
        QCOMPARE(preview->pageCount(), 1);
        // A form feed character, which the test expects to start a second page; the open preview
        // must pick up that page within 3 seconds without being reopened.
        MemoForm->WPRichText1->insertText(QString(QChar(12)) + "Page two");
        QTRY_COMPARE_WITH_TIMEOUT(preview->pageCount(), 2, 3000);
        toolAction(form, "WPI_NEXTPAGE")->trigger();
        // Paging forward shows label "2".
        QCOMPARE(form->findChild<QLabel *>("PageLabel")->text(), QString("2"));
    });
}

void tst_PrintPreview::printButtonOpensThePrintDialog()
{
    if (!m_cups.isRunning())
        QSKIP("the private CUPS daemon could not be started here");
    typeLetterPages(2);
    QString printDialog;
    int lastPage = 0;
    inPreview([&](QDialog *form) {
        // Registered inside the preview's handler, so it catches the print dialog opened from the
        // preview and not the preview itself.
        ModalDriver::onNextModal([&](QWidget *dialog) {
            QVERIFY(dialog);
            printDialog = dialog->objectName();
            lastPage = static_cast<QPrintDialog *>(dialog)->maxPage();
            static_cast<QDialog *>(dialog)->reject();
        });
        toolAction(form, "WPI_PRINT")->trigger();
        // Cancelling the print dialog leaves the preview open.
        QVERIFY(form->isVisible());
    });
    QCOMPARE(printDialog, QString("PrintDialog1"));
    // The print dialog's range ends at the letter's page count.
    QCOMPARE(lastPage, 2);
}

void tst_PrintPreview::stretchModesFitTheControl()
{
    // Built outside the dialog and bound to the main editor, so the stretch modes can be checked
    // at chosen sizes.
    RichPreview preview;
    preview.setEditor(MemoForm->WPRichText1);
    preview.resize(400, 1000);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QSignalSpy zooms(&preview, &RichPreview::OnChangeCurrentZooming);
    preview.setPrintMode(RichPreview::ppmStretchWidth);
    const int byWidth = preview.currentZooming();
    // (400 - 2 - 20) × 100 / 816 = 37800 / 816 = 46 in integer division; 816 is 8.5 inches at 96
    // pixels, the letter's width.
    QCOMPARE(byWidth, (400 - 2 - 20) * 100 / 816); // 816 pixels of paper into 378
    QVERIFY(!zooms.isEmpty());
    QCOMPARE(zooms.last().at(0).toInt(), byWidth);
    // With both modes the smaller fit wins; at 1000 by 200 the height gives (200 - 2 - 20) × 100 /
    // 1056 = 16, where 1056 is 11 inches at 96 pixels.
    preview.setPrintMode(RichPreview::ppmStretchWidth | RichPreview::ppmStretchHeight);
    preview.resize(1000, 200);
    QVERIFY(preview.currentZooming() < byWidth); // the height now limits it
    // Two signals in all: one for the width fit and one when the resize lets the height take over.
    QCOMPARE(zooms.size(), 2);
    QCOMPARE(zooms.last().at(0).toInt(), preview.currentZooming());
    QCOMPARE(preview.currentZooming(), (200 - 2 - 20) * 100 / 1056);
    preview.zoomIn(); // leaves the stretch modes for the next step
    QVERIFY(!(preview.printMode() & RichPreview::ppmStretchHeight));
    // From 16, zooming in lands on the next step, 25.
    QCOMPARE(preview.currentZooming(), 25);
}

QTEST_MAIN(tst_PrintPreview)
#include "tst_PrintPreview.moc"
