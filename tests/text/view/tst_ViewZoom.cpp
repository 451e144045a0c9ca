/*
 * Runs a RichEdit inside a ShownRichEdit window at zooms other than 100%, checking the zoom rule,
 * what scales and what does not, and how clicks and drops map through the zoom. Before each test,
 * init builds a fresh window, waits until it is exposed and focuses the editor, and cleanup
 * destroys it, so no state carries from one test to the next. The tests map document points to
 * viewport points and back, and compare positions, scroll ranges and resize counts. finalCheck is
 * declared last, so QTest runs it last, to check that no top-level window is still visible.
 */
#include "LetterParagraphs.h"
#include "RichEdit.h"
#include "ShownRichEdit.h"

#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

#include <memory>

// The page view at other zooms than 100%: the zoom rule, what scales and what does not, and
// clicks and drops placed through the zoom.
class tst_ViewZoom : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zoomRule_data();
    void zoomRule();
    void zoomScalesViewNotLayout();
    void zoomSettlesAtEveryWindowSize_data();
    void zoomSettlesAtEveryWindowSize();
    void clickPlacesCursorAtZoom();
    void dropMovesTextAtZoom();
    void finalCheck();

private:
    // Owns the window; m_edit points at its edit member and is valid only while this is set.
    std::unique_ptr<ShownRichEdit> m_shown;
    RichEdit *m_edit = nullptr;
};

void tst_ViewZoom::init()
{
    m_shown = std::make_unique<ShownRichEdit>();
    m_edit = &m_shown->edit;
    // Mouse events and viewport geometry are only meaningful once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_edit));
    m_edit->setFocus();
}

void tst_ViewZoom::cleanup()
{
    m_shown.reset();
}

void tst_ViewZoom::zoomRule_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("used");
    QTest::newRow("negative") << -5 << 100;
    QTest::newRow("zero") << 0 << 100;
    QTest::newRow("one") << 1 << 10;
    QTest::newRow("five") << 5 << 10;
    QTest::newRow("ten") << 10 << 10;
    QTest::newRow("eleven") << 11 << 11;
    QTest::newRow("75") << 75 << 75;
    QTest::newRow("no upper limit") << 1000 << 1000;
}

void tst_ViewZoom::zoomRule()
{
    QFETCH(int, asked);
    QFETCH(int, used);
    m_edit->setZooming(asked);
    QCOMPARE(m_edit->zooming(), used);
}

void tst_ViewZoom::zoomScalesViewNotLayout()
{
    m_edit->insertText(paragraphs(40));
    // Line breaks must not depend on zoom, so the first paragraph keeps this line count at 200%.
    const int lines = m_edit->document()->firstBlock().layout()->lineCount();
    const QPointF origin100 = m_edit->documentToViewport(QPointF(100, 100));
    const int range100 = m_edit->verticalScrollBar()->maximum();
    m_edit->setZooming(200);
    QCOMPARE(m_edit->document()->firstBlock().layout()->lineCount(), lines);
    const QPointF origin200 = m_edit->documentToViewport(QPointF(100, 100));
    const QPointF zero200 = m_edit->documentToViewport(QPointF(0, 0));
    // Both points are mapped with the same scroll offset, which cancels, so a document distance of
    // 100 shows as 200 pixels at 200%.
    QCOMPARE((origin200 - zero200).x(), 200.0);
    QVERIFY(origin200 != origin100);
    // Content drawn twice as tall needs a larger vertical scroll range.
    QVERIFY(m_edit->verticalScrollBar()->maximum() > range100);
    // The cursor stays in view after zooming.
    const QPointF caret
            = m_edit->documentToViewport(m_edit->caretRect(m_edit->textCursor()).center());
    QVERIFY(m_edit->viewport()->rect().contains(caret.toPoint()));
}

// Counts the resizes of a view's viewport. A view that keeps resizing itself would hold the
// event loop for ever: past a limit its horizontal scroll bar is switched off, which ends it.
class ResizeCounter : public QObject
{
public:
    explicit ResizeCounter(QAbstractScrollArea *view)
        : m_view(view)
    {
        // The filter watches the viewport, whose size changes as scroll bars come and go.
        view->viewport()->installEventFilter(this);
    }
    int count = 0;
    bool endless = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The count is never reset here, and endless latches so the policy is set only once;
        // returning false lets every resize reach the viewport.
        if (event->type() == QEvent::Resize && ++count > 200 && !endless) {
            endless = true;
            m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        return false;
    }

private:
    QAbstractScrollArea *m_view;
};

void tst_ViewZoom::zoomSettlesAtEveryWindowSize_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("landscape");
    // Five sizes, each in portrait and landscape, give ten rows.
    const QSize sizes[] = {{900, 600}, {1000, 760}, {760, 560}, {640, 480}, {1400, 980}};
    for (const QSize &size : sizes)
        for (bool landscape : {false, true})
            QTest::addRow(
                    "%dx%d %s", size.width(), size.height(), landscape ? "landscape" : "portrait")
                    << size << landscape;
}

// Scroll bars that come and go must not resize the view for ever.
void tst_ViewZoom::zoomSettlesAtEveryWindowSize()
{
    QFETCH(QSize, window);
    QFETCH(bool, landscape);
    m_edit->insertText(paragraphs(3));
    if (landscape) {
        PageLayout layout;
        // Swapping the paper sides of a default PageLayout turns it to landscape.
        std::swap(layout.paperWidth, layout.paperHeight);
        m_edit->setPageLayout(layout);
    }
    m_edit->resize(window);
    QCoreApplication::processEvents();
    // Made after the first settle so the resize to the window size is not counted.
    ResizeCounter resizes(m_edit);
    // Covers 99 zoom steps; the count restarts at each one.
    for (int zoom = 10; zoom <= 500; zoom += 5) {
        resizes.count = 0;
        m_edit->setZooming(zoom);
        // Several passes let further resize events posted by earlier ones be delivered before
        // counting.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        QVERIFY2(!resizes.endless, qPrintable(QStringLiteral("zoom %1").arg(zoom)));
        QVERIFY2(resizes.count <= 2, qPrintable(QStringLiteral("zoom %1").arg(zoom)));
    }
}

void tst_ViewZoom::clickPlacesCursorAtZoom()
{
    m_edit->insertText(QStringLiteral("first line\nsecond line\nthird line"));
    m_edit->insertText(QString()); // keep cursor at end
    for (int zoom : {50, 100, 175}) {
        m_edit->setZooming(zoom);
        const QTextBlock second = m_edit->document()->findBlockByNumber(1);
        QTextCursor probe(second);
        // Aims at the fourth character of the second line, mapped from document to viewport at the
        // current zoom.
        probe.setPosition(second.position() + 3);
        const QRectF caret = m_edit->caretRect(probe);
        const QPoint click = m_edit->documentToViewport(caret.center()).toPoint();
        QTest::mouseClick(m_edit->viewport(), Qt::LeftButton, {}, click);
        QCOMPARE(m_edit->textCursor().block().blockNumber(), 1);
        // The caret centre lies on a character boundary, so one character either side is accepted.
        QVERIFY(qAbs(m_edit->textCursor().positionInBlock() - 3) <= 1);
        // The point lookup must give the same position as the click.
        QCOMPARE(m_edit->cursorAtViewportPoint(click).position(), m_edit->textCursor().position());
    }
}

void tst_ViewZoom::dropMovesTextAtZoom()
{
    m_edit->setPlainText(QStringLiteral("alpha beta gamma"));
    m_edit->setZooming(150);
    QSignalSpy endDrag(m_edit, &RichEdit::endDrag);
    QTextCursor word(m_edit->document());
    word.setPosition(0);
    word.setPosition(6, QTextCursor::KeepAnchor); // "alpha "
    m_edit->setTextCursor(word);
    QTextCursor target(m_edit->document());
    target.setPosition(16); // after "gamma"
    const QPoint at = m_edit->documentToViewport(m_edit->caretRect(target).center()).toPoint();
    // The events hold only a pointer to this data, so it is deleted after the last event.
    auto *mime = new QMimeData;
    mime->setText(QStringLiteral("alpha "));
    // Enter, move and drop are sent in the order a real drag delivers them, all at the caret
    // centre after gamma at 150%.
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(m_edit->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(m_edit->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(m_edit->viewport(), &drop);
    // The text appears at position 16 and the first six characters stay in place.
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("alpha beta gammaalpha "));
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Drag and Drop"));
    QCOMPARE(endDrag.count(), 1);
    delete mime;

    // Files are not dropped into the text.
    QMimeData files;
    // A drag that carries only a file URL is refused when it enters.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.rtf"))});
    QDragEnterEvent fileEnter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(m_edit->viewport(), &fileEnter);
    QVERIFY(!fileEnter.isAccepted());
}
void tst_ViewZoom::finalCheck()
{
    m_shown.reset();
    // m_edit pointed into the destroyed window; cleanup still runs after this and resets an empty
    // pointer.
    m_edit = nullptr;
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(tst_ViewZoom)
#include "tst_ViewZoom.moc"
