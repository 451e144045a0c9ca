#include "EditingLayout.h"
#include "EventCounter.h"
#include "FootnoteArea.h"
#include "LetterParagraphs.h"
#include "PageGeometry.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "ShownRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <memory>

namespace {

void compareWithPrintPagination(const RichEdit &edit)
{
    const PageLayout layout = edit.pageLayout();
    std::unique_ptr<QTextDocument> print(edit.document()->clone());
    PageGeometry::preparePrintLayout(*print, layout);
    const double printPage = PageGeometry::paperSize(layout).height();
    QCOMPARE(print->pageCount(), edit.pageCount());

    auto *viewLayout = edit.document()->documentLayout();
    QTextBlock viewBlock = edit.document()->firstBlock();
    QTextBlock printBlock = print->firstBlock();
    for (; viewBlock.isValid(); viewBlock = viewBlock.next(), printBlock = printBlock.next()) {
        const double viewTop = viewLayout->blockBoundingRect(viewBlock).top();
        const double printTop = print->documentLayout()->blockBoundingRect(printBlock).top();
        QCOMPARE(viewBlock.layout()->lineCount(), printBlock.layout()->lineCount());
        for (int i = 0; i < viewBlock.layout()->lineCount(); ++i) {
            const int viewPage
                    = PageGeometry::pageAt(layout, viewTop + viewBlock.layout()->lineAt(i).y());
            const int printedPage
                    = int((printTop + printBlock.layout()->lineAt(i).y()) / printPage);
            QCOMPARE(viewPage, printedPage);
        }
    }
}

// Every line of the view where Qt's own layout puts it when it lays out a copy from scratch
// with the view's page size and margins.
void compareWithFreshLayout(const RichEdit &edit)
{
    std::unique_ptr<QTextDocument> fresh(edit.document()->clone());
    fresh->documentLayout()->setPaintDevice(PageGeometry::layoutDevice());
    fresh->setUseDesignMetrics(true);
    fresh->setPageSize(edit.document()->pageSize());
    QCOMPARE(fresh->rootFrame()->frameFormat(), edit.document()->rootFrame()->frameFormat());
    QTextBlock viewBlock = edit.document()->firstBlock();
    QTextBlock freshBlock = fresh->firstBlock();
    for (; viewBlock.isValid(); viewBlock = viewBlock.next(), freshBlock = freshBlock.next()) {
        QCOMPARE(edit.document()->documentLayout()->blockBoundingRect(viewBlock),
                 fresh->documentLayout()->blockBoundingRect(freshBlock));
        const QTextLayout *viewLayout = viewBlock.layout();
        const QTextLayout *freshLayout = freshBlock.layout();
        QCOMPARE(viewLayout->lineCount(), freshLayout->lineCount());
        for (int i = 0; i < viewLayout->lineCount(); ++i) {
            const QTextLine view = viewLayout->lineAt(i);
            const QTextLine expected = freshLayout->lineAt(i);
            QCOMPARE(view.textStart(), expected.textStart());
            QCOMPARE(view.textLength(), expected.textLength());
            QCOMPARE(view.position(), expected.position());
            QCOMPARE(view.width(), expected.width());
            QCOMPARE(view.height(), expected.height());
        }
    }
    QCOMPARE(edit.document()->pageCount(), fresh->pageCount());
}

// Marks every "word" in red, as live spelling marks words: the marks come and go while typing.
class WordMarker : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        QTextCharFormat mark;
        mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.setUnderlineColor(Qt::red);
        for (qsizetype at = text.indexOf(u"word"); at >= 0; at = text.indexOf(u"word", at + 1))
            setFormat(int(at), 4, mark);
    }
};

// What the window shows (painted piecemeal as the text changed) against a fresh rendering.
QImage shownOnScreen(QWidget *widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
            ->grabWindow(widget->window()->winId(),
                         topLeft.x(),
                         topLeft.y(),
                         widget->width(),
                         widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
}

// The widget rendered afresh, whole.
QImage freshRendering(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two renderings differ by more than the rounding of glyph edges blended in another
// order (text drawn straight or copied from a paragraph's image): empty when they look alike.
QString lookDifference(const QImage &shown, const QImage &fresh)
{
    if (shown.size() != fresh.size())
        return QStringLiteral("sizes differ");
    constexpr int rounding = 3;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(fresh.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (qAbs(qRed(a[x]) - qRed(b[x])) > rounding
                || qAbs(qGreen(a[x]) - qGreen(b[x])) > rounding
                || qAbs(qBlue(a[x]) - qBlue(b[x])) > rounding)
                return QStringLiteral("at %1,%2 shown %3, fresh %4")
                        .arg(x)
                        .arg(y)
                        .arg(a[x], 8, 16)
                        .arg(b[x], 8, 16);
        }
    }
    return QString();
}

// The view as a second editor shows a copy of the text, drawn for the first time: no image
// of any paragraph can be out of date there.
QImage renderingAnew(const RichEdit &edit)
{
    RichEdit other;
    other.resize(edit.size());
    QTextCursor(other.document()).insertFragment(QTextDocumentFragment(edit.document()));
    other.setZooming(edit.zooming());
    other.setFocusPolicy(Qt::NoFocus); // no caret
    other.show();
    if (!QTest::qWaitForWindowExposed(&other))
        return QImage();
    other.verticalScrollBar()->setValue(edit.verticalScrollBar()->value());
    other.horizontalScrollBar()->setValue(edit.horizontalScrollBar()->value());
    return freshRendering(other.viewport());
}

// `what` names the moment compared.
#define COMPARE_LOOKS(shown, fresh, what)                                                          \
    do {                                                                                           \
        const QString difference = lookDifference(shown, fresh);                                   \
        QVERIFY2(difference.isEmpty(),                                                             \
                 qPrintable(QString::fromUtf8(what) + QStringLiteral(": ") + difference));         \
    } while (false)

// A test row for each zoom.
void addZoomRows(std::initializer_list<int> zooms)
{
    QTest::addColumn<int>("zoom");
    for (int zoom : zooms)
        QTest::newRow(qPrintable(QStringLiteral("%1%").arg(zoom))) << zoom;
}

// The area of the view repainted while it watches.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *port) { port->installEventFilter(this); }
    qint64 take() { return std::exchange(m_area, 0); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                m_area += qint64(rect.width()) * rect.height();
        return false;
    }

private:
    qint64 m_area = 0;
};

// A paragraph inserted at the top and undone, the view painted after each: every paragraph in
// view is drawn again after it moved, which gives it an image.
void moveParagraphsAndBack(RichEdit &edit)
{
    QTextCursor(edit.document()).insertBlock();
    edit.viewport()->repaint();
    edit.document()->undo(); // the editor's own undo would put the cursor at the top
    edit.viewport()->repaint();
}

} // namespace

class tst_Pagination : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pageBreakStartsNewPage();
    void paginationMatchesPrintLayout();
    void openingLaysOutFirstPagesFirst();
    void footnotesFoundOnTheirPages();
    void typingKeepsQtLayout();
    void editsNearTopCatchUpLater_data();
    void editsNearTopCatchUpLater();
    void paintingLeavesThePagesBelowWaiting();
    void typingRepaintsWhatChanged_data();
    void typingRepaintsWhatChanged();
    void scrollingAndBlinkingRepaintWhatChanged_data();
    void scrollingAndBlinkingRepaintWhatChanged();
    void pageDownScrollsOnce_data();
    void pageDownScrollsOnce();
    void caretStaysWhileTyping();
    void footersFollowThePageCount();
    void pageLayoutChangeRepaginates();
    void paragraphImagesFollowChanges_data();
    void paragraphImagesFollowChanges();
    void paragraphImagesStayWithinBudget();
    void textMeetsWhatAScrollCopied();

private:
    std::unique_ptr<ShownRichEdit> m_shown;
    RichEdit *m_edit = nullptr;
};

void tst_Pagination::init()
{
    m_shown = std::make_unique<ShownRichEdit>();
    m_edit = &m_shown->edit;
    QVERIFY(QTest::qWaitForWindowExposed(m_edit));
    m_edit->setFocus();
}

void tst_Pagination::cleanup()
{
    m_shown.reset();
}

void tst_Pagination::pageBreakStartsNewPage()
{
    m_edit->insertText(QStringLiteral("First page"));
    QCOMPARE(m_edit->pageCount(), 1);
    m_edit->insertText(QStringLiteral("\fSecond page"));
    QCOMPARE(m_edit->pageCount(), 2);
    QCOMPARE(m_edit->cursorPage(), 2);
    QCOMPARE(m_edit->pageStartPosition(1), m_edit->document()->lastBlock().position());
    // Return after the break does not break again.
    QTest::keyClick(m_edit, Qt::Key_Return);
    QTest::keyClicks(m_edit, QStringLiteral("more"));
    QCOMPARE(m_edit->pageCount(), 2);
    // Nor do lines inserted after a break, or into the paragraph that starts the page.
    m_edit->insertText(QStringLiteral("\fThird\nmore\r\nagain"));
    QCOMPARE(m_edit->pageCount(), 3);
    m_edit->setTextCursor(QTextCursor(m_edit->document()->findBlock(m_edit->pageStartPosition(2))));
    m_edit->insertText(QStringLiteral("x\ny"));
    QCOMPARE(m_edit->pageCount(), 3);
}

void tst_Pagination::paginationMatchesPrintLayout()
{
    m_edit->insertText(paragraphs(150));
    m_edit->insertText(QStringLiteral("\fAfter a break"));
    m_edit->insertText(paragraphs(30));
    QVERIFY(m_edit->pageCount() > 5);
    compareWithPrintPagination(*m_edit);
    if (QTest::currentTestFailed())
        return;

    // Typing near the start moves lines across every later page boundary.
    QTextCursor cursor(m_edit->document()->findBlockByNumber(2));
    m_edit->setTextCursor(cursor);
    QTest::keyClicks(m_edit, QStringLiteral("A few more words to push a line over the edge "));
    QTest::keyClick(m_edit, Qt::Key_Return);
    QTest::keyClicks(m_edit, QStringLiteral("and a new paragraph"));
    compareWithPrintPagination(*m_edit);
    if (QTest::currentTestFailed())
        return;
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(m_edit, Qt::Key_Backspace);
    compareWithPrintPagination(*m_edit);
}

// Opening a long letter lays out its first pages at once and the rest while the program waits
// for input; the cursor is at the start, the view at the top and the letter unmodified.
void tst_Pagination::openingLaysOutFirstPagesFirst()
{
    m_edit->insertText(paragraphs(600));
    const QString file = m_shown->env.home() + QStringLiteral("/long.rtf");
    m_edit->saveToFile(file);
    m_edit->moveCursor(QTextCursor::End); // the cursor and the view far down
    QVERIFY(m_edit->verticalScrollBar()->value() > 0);
    QSignalSpy lines(m_edit, &RichEdit::cursorLineChanged);

    m_edit->loadFromFile(file);
    auto *layout = qobject_cast<EditingLayout *>(m_edit->document()->documentLayout());
    QVERIFY(layout);
    QVERIFY2(layout->isPaginating(), "every page was laid out at once");
    QCOMPARE(m_edit->document()->lastBlock().layout()->lineCount(), 0);
    QCOMPARE(m_edit->textCursor().position(), 0);
    QVERIFY(!m_edit->textCursor().hasSelection());
    QCOMPARE(m_edit->verticalScrollBar()->value(), 0);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), QVariantList({1, 1}));
    QVERIFY(!m_edit->isModified());

    QTRY_VERIFY(!layout->isPaginating());
    QVERIFY(!m_edit->isModified());
    QCOMPARE(m_edit->document()->blockCount(), 600);
    compareWithFreshLayout(*m_edit);
}

// The notes drawn at the foot of a page are those whose marks lie on it: at a paragraph's start,
// on the part of a paragraph carried over to the next page, and on the last page.
void tst_Pagination::footnotesFoundOnTheirPages()
{
    const QString longParagraph = paragraphs(1).repeated(3);
    m_edit->insertText(QStringList(80, longParagraph).join(QChar::ParagraphSeparator));
    QTextDocument *document = m_edit->document();
    QTextBlock split; // a paragraph whose lines lie on two pages
    const PageLayout pages = m_edit->pageLayout();
    for (QTextBlock block = document->findBlockByNumber(30); block.isValid() && !split.isValid();
         block = block.next()) {
        const double top = document->documentLayout()->blockBoundingRect(block).top();
        const QTextLayout *lines = block.layout();
        if (PageGeometry::pageAt(pages, top + lines->lineAt(0).y())
            != PageGeometry::pageAt(pages, top + lines->lineAt(lines->lineCount() - 1).y()))
            split = block;
    }
    QVERIFY(split.isValid());
    const QList<int> marks{0,
                           document->findBlockByNumber(20).position(),
                           split.position() + split.length() - 3,
                           document->lastBlock().position() + 5};
    for (qsizetype i = marks.size() - 1; i >= 0; --i) {
        QTextCursor at(document);
        at.setPosition(marks.at(i));
        QTextCharFormat mark;
        mark.setProperty(RichFormat::FootnoteText, QStringLiteral("Note %1").arg(i + 1));
        at.insertText(QString::number(i + 1), mark);
    }

    QMap<int, QStringList> expected; // page -> notes, from where the view shows each mark
    for (qsizetype i = 0; i < marks.size(); ++i) {
        QTextCursor at(document);
        at.setPosition(marks.at(i) + int(i)); // before the mark: on its line
        const int page = PageGeometry::pageAt(pages, m_edit->caretRect(at).center().y());
        expected[page] << QStringLiteral("Note %1").arg(i + 1);
    }
    QVERIFY(expected.size() >= 3);
    const double pageHeight = PageGeometry::viewPageSize(pages).height();
    for (int page = 0; page < m_edit->pageCount(); ++page) {
        QStringList found;
        for (const FootnoteArea::Note &note :
             FootnoteArea::notesOnPage(*document, pageHeight, page))
            found << note.text;
        QCOMPARE(found, expected.value(page));
    }
}

// Typing lays out only the changed paragraph when nothing after it moves: after many edits in
// paragraphs of every kind the layout is still the one Qt makes from scratch.
void tst_Pagination::typingKeepsQtLayout()
{
    QTextCursor cursor = m_edit->textCursor();
    QTextCharFormat large;
    large.setFontPointSize(20);
    QTextImageFormat picture;
    for (int i = 0; i < 72; ++i) {
        QTextBlockFormat format;
        switch (i % 8) {
        case 1:
            format.setLeftMargin(40);
            format.setTextIndent(-20);
            format.setRightMargin(30);
            break;
        case 2:
            format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            format.setTopMargin(12);
            format.setBottomMargin(6);
            break;
        case 3:
            format.setLineHeight(30, QTextBlockFormat::MinimumHeight);
            break;
        case 4:
            format.setLineHeight(18, QTextBlockFormat::FixedHeight);
            format.setAlignment(Qt::AlignJustify);
            break;
        case 5:
            format.setAlignment(Qt::AlignHCenter);
            format.setTabPositions({QTextOption::Tab(200, QTextOption::RightTab)});
            break;
        case 6:
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            break;
        default:
            break;
        }
        if (i > 0)
            cursor.insertBlock(format, QTextCharFormat());
        else
            cursor.setBlockFormat(format);
        cursor.insertText(paragraphs(1).repeated(1 + i % 3));
        if (i % 5 == 0)
            cursor.insertText(QStringLiteral(" big words"), large);
        if (i % 7 == 0) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::green);
            m_edit->richDocument()->insertPicture(cursor, image, 600, 450);
        }
        cursor.insertText(QStringLiteral("\tend"), QTextCharFormat());
    }
    QVERIFY2(m_edit->pageCount() > 9, qPrintable(QString::number(m_edit->pageCount())));
    auto *layout = qobject_cast<EditingLayout *>(m_edit->document()->documentLayout());
    QVERIFY(layout);
    WordMarker marker(m_edit->document());
    const int quickBefore = layout->quickChanges();

    // Words typed and taken back in every paragraph, near the start and the end of each.
    const int blocks = m_edit->document()->blockCount();
    for (int n = 0; n < blocks; n += 1 + n % 3) {
        const QTextBlock block = m_edit->document()->findBlockByNumber(n);
        for (int offset : {3, block.length() / 2, block.length() - 2}) {
            QTextCursor at(block);
            at.setPosition(block.position() + qMax(0, offset));
            m_edit->setTextCursor(at);
            QTest::keyClicks(m_edit, QStringLiteral("word "));
            QTest::keyClick(m_edit, Qt::Key_Backspace);
            QTest::keyClick(m_edit, Qt::Key_Delete);
        }
        if (n % 9 == 4) // a new paragraph moves all that follows
            QTest::keyClick(m_edit, Qt::Key_Return);
        if (n % 5 == 2) { // the spacing around the paragraph changes, then more typing
            QTextBlockFormat spaced;
            spaced.setTopMargin(20 + n);
            spaced.setBottomMargin(n);
            m_edit->textCursor().mergeBlockFormat(spaced);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            bold.setFontPointSize(14);
            m_edit->mergeCurrentCharFormat(bold);
            QTest::keyClicks(m_edit, QStringLiteral("more"));
        }
        // A point in a later paragraph finds that paragraph.
        const QTextBlock later = m_edit->document()->findBlockByNumber(n + 2);
        if (later.isValid() && later.length() > 1) {
            const QRectF box = m_edit->document()->documentLayout()->blockBoundingRect(later);
            const QTextLine line = later.layout()->lineAt(later.layout()->lineCount() - 1);
            const QPointF inside(box.left() + line.x() + 2, box.top() + line.y() + 2);
            const int hit = m_edit->document()->documentLayout()->hitTest(inside, Qt::FuzzyHit);
            QCOMPARE(m_edit->document()->findBlock(hit).blockNumber(), later.blockNumber());
        }
        compareWithFreshLayout(*m_edit);
        if (QTest::currentTestFailed()) {
            qWarning("after editing paragraph %d", n);
            return;
        }
    }
    QVERIFY2(layout->quickChanges() - quickBefore > 200,
             qPrintable(QString::number(layout->quickChanges() - quickBefore)));
    compareWithPrintPagination(*m_edit);
    QTest::qWait(100); // Qt's layout catches up when typing pauses
    compareWithFreshLayout(*m_edit);
}

void tst_Pagination::editsNearTopCatchUpLater_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("Return") << QStringLiteral("return");
    QTest::newRow("paste a paragraph") << QStringLiteral("paste");
    QTest::newRow("delete a page") << QStringLiteral("delete");
    QTest::newRow("line wraps") << QStringLiteral("wrap");
}

// An edit near the top of a long letter lays out the pages below it later, while the program
// waits for input; once it has, every line is where a fresh layout puts it.
void tst_Pagination::editsNearTopCatchUpLater()
{
    QFETCH(QString, edit);
    m_edit->insertText(paragraphs(400));
    const int pages = m_edit->pageCount();
    QVERIFY2(pages > 12, qPrintable(QString::number(pages)));
    auto *layout = qobject_cast<EditingLayout *>(m_edit->document()->documentLayout());
    QVERIFY(layout);
    QVERIFY(!layout->isPaginating());

    QTextCursor cursor(m_edit->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfWord);
    m_edit->setTextCursor(cursor);
    if (edit == u"return") {
        QTest::keyClick(m_edit, Qt::Key_Return);
    } else if (edit == u"paste") {
        QApplication::clipboard()->setText(paragraphs(1) + QChar(u'\n'));
        QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    } else if (edit == u"delete") {
        cursor.setPosition(m_edit->document()->findBlockByNumber(20).position(),
                           QTextCursor::KeepAnchor);
        m_edit->setTextCursor(cursor);
        QTest::keyClick(m_edit, Qt::Key_Backspace);
    } else {
        // More than a line's worth: the paragraph grows by a line.
        QTest::keyClicks(m_edit,
                         QStringLiteral(" and a few words more, enough of them to fill a whole "
                                        "line of the page and then some"));
    }
    QVERIFY2(layout->isPaginating(), "the pages below were laid out at once");
    // A point far down finds its text before the pages above it have all been laid out.
    const QPointF farDown(300, m_edit->document()->pageSize().height() * (pages - 3));
    const int hitWhileLaidOut = layout->hitTest(farDown, Qt::FuzzyHit);
    QVERIFY(layout->isPaginating());
    QTRY_VERIFY(!layout->isPaginating());
    QCOMPARE(hitWhileLaidOut, layout->hitTest(farDown, Qt::FuzzyHit));
    QVERIFY(m_edit->document()->lastBlock().layout()->lineCount() > 0);
    compareWithFreshLayout(*m_edit);
    if (QTest::currentTestFailed())
        return;
    compareWithPrintPagination(*m_edit);
}

// Pasting near the top while the pages below wait to be laid out again: painting the top of the
// letter, or looking a little further down, leaves the height estimated for the rest (the
// scroll range and the page count) as it was.
void tst_Pagination::paintingLeavesThePagesBelowWaiting()
{
    // Paragraphs of one line and of several: pages end at different places in them.
    QStringList letter;
    for (int i = 0; i < 400; ++i)
        letter << (i % 3 == 0 ? paragraphs(1).repeated(i % 5 + 1) : QStringLiteral("Short"));
    m_edit->insertText(letter.join(QChar::ParagraphSeparator));
    m_edit->setZooming(75);
    QTextCursor cursor(m_edit->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfWord);
    m_edit->setTextCursor(cursor);
    QApplication::clipboard()->setText(paragraphs(1) + QChar(u'\n'));
    QWidget *port = m_edit->viewport();
    auto *layout = m_edit->document()->documentLayout();
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
        shownOnScreen(port);
        QSignalSpy resized(layout, &QAbstractTextDocumentLayout::documentSizeChanged);
        for (int paint = 0; paint < 3; ++paint)
            port->repaint();
        // Nor does a look at the paragraphs a page or two further down, as a search of the
        // footnotes of the pages shown takes.
        const double below = m_edit->document()->pageSize().height() * (2.5 + i % 2);
        const QTextBlock far
                = m_edit->document()->findBlock(layout->hitTest(QPointF(0, below), Qt::FuzzyHit));
        layout->blockBoundingRect(far.next());
        QCOMPARE(resized.count(), 0);
    }
    QVERIFY(qobject_cast<EditingLayout *>(layout)->isPaginating());
}

void tst_Pagination::typingRepaintsWhatChanged_data()
{
    addZoomRows({100, 75, 150});
}

// Keystrokes repaint only part of the view: what they leave on screen must be what a full
// repaint shows (text, caret, page sheets, moved lines).
void tst_Pagination::typingRepaintsWhatChanged()
{
    QFETCH(int, zoom);
    QApplication::setCursorFlashTime(0); // a steady caret
    m_edit->clearFocus();
    m_edit->setFocus();
    QTextBlockFormat bordered;
    bordered.setProperty(RichFormat::BorderSides, RichFormat::BorderTop | RichFormat::BorderBottom);
    bordered.setProperty(RichFormat::BorderSpacingTwips, 120);
    m_edit->insertText(paragraphs(12));
    QTextCursor(m_edit->document()->findBlockByNumber(1)).setBlockFormat(bordered);
    m_edit->setZooming(zoom);
    QTextCursor cursor(m_edit->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfWord);
    m_edit->setTextCursor(cursor);
    m_edit->verticalScrollBar()->setValue(0);
    QWidget *port = m_edit->viewport();
    COMPARE_LOOKS(shownOnScreen(port), freshRendering(port), "before the keys");

    const auto keys = {Qt::Key_X,
                       Qt::Key_Y,
                       Qt::Key_Return,
                       Qt::Key_Z,
                       Qt::Key_Backspace,
                       Qt::Key_Backspace,
                       Qt::Key_Left,
                       Qt::Key_Down};
    for (Qt::Key key : keys) {
        QTest::keyClick(m_edit, key);
        const QImage shown = shownOnScreen(port);
        COMPARE_LOOKS(shown, freshRendering(port), "after a key");
    }
    // The typed word is there to see: the text changed.
    QVERIFY(m_edit->document()->findBlockByNumber(1).text().contains(u"xy"));
}

void tst_Pagination::scrollingAndBlinkingRepaintWhatChanged_data()
{
    addZoomRows({100, 75, 33});
}

// Scrolling moves what stays in view and paints what comes into it, and repaints the scroll bar
// only around its handle; a blink paints the caret. What the window then shows must be what a
// full repaint shows.
void tst_Pagination::scrollingAndBlinkingRepaintWhatChanged()
{
    QFETCH(int, zoom);
    QApplication::setCursorFlashTime(0);
    m_edit->insertText(paragraphs(120));
    m_edit->setZooming(zoom);
    m_edit->setTextCursor(QTextCursor(m_edit->document()->findBlockByNumber(3)));
    QScrollBar *bar = m_edit->verticalScrollBar();
    bar->setValue(0);
    QWidget *port = m_edit->viewport();
    COMPARE_LOOKS(shownOnScreen(port), freshRendering(port), "at the top");
    PaintedArea painted(port);
    const qint64 whole = qint64(port->width()) * port->height();

    const QList<std::pair<const char *, std::function<void()>>> steps{
            {"a wheel step down",
             [bar] {
                 bar->setValue(bar->value() + 20);
             }},
            {"another one",
             [bar] {
                 bar->setValue(bar->value() + 20);
             }},
            {"an odd step up",
             [bar] {
                 bar->setValue(bar->value() - 7);
             }},
            {"Page Down",
             [this] {
                 QTest::keyClick(m_edit, Qt::Key_PageDown);
             }},
            {"Page Down again",
             [this] {
                 QTest::keyClick(m_edit, Qt::Key_PageDown);
             }},
            {"Page Up",
             [this] {
                 QTest::keyClick(m_edit, Qt::Key_PageUp);
             }},
    };
    for (const auto &[what, step] : steps) {
        step();
        const QImage shown = shownOnScreen(port);
        const qint64 area = painted.take();
        COMPARE_LOOKS(shown, freshRendering(port), what);
        painted.take(); // the fresh rendering's own paint
        COMPARE_LOOKS(shownOnScreen(bar), freshRendering(bar), what);
        QVERIFY2(area > 0, what);
        if (std::string_view(what).find("step") != std::string_view::npos)
            QVERIFY2(area < whole / 5, what);
        else
            QVERIFY2(area < whole, what); // the part still in view was moved
    }

    // The caret blinks where the cursor is now.
    QApplication::setCursorFlashTime(100);
    m_edit->clearFocus();
    m_edit->setFocus();
    shownOnScreen(port);
    painted.take();
    QTest::qWait(180); // a blink or more
    const QImage shown = shownOnScreen(port);
    const qint64 blinks = painted.take();
    COMPARE_LOOKS(shown, freshRendering(port), "after a blink");
    QVERIFY(blinks > 0);
    QVERIFY2(blinks < whole / 50, "a blink repainted more than the caret");
}

void tst_Pagination::pageDownScrollsOnce_data()
{
    addZoomRows({100, 75, 33});
}

// Wherever the cursor is, Page Down moves the view once: a second scroll of a few pixels to show
// the cursor would copy nearly the whole view again.
void tst_Pagination::pageDownScrollsOnce()
{
    QFETCH(int, zoom);
    m_edit->insertText(paragraphs(120));
    m_edit->setZooming(zoom);
    QScrollBar *bar = m_edit->verticalScrollBar();
    const int start = bar->maximum() / 3;
    const QWidget *port = m_edit->viewport();
    for (int y = 0; y < port->height(); y += 5) {
        bar->setValue(start);
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(m_edit->document()->documentLayout()->hitTest(
                m_edit->viewportToDocument(QPointF(port->width() / 2.0, y)), Qt::FuzzyHit));
        m_edit->setTextCursor(cursor);
        const int from = cursor.position();
        QSignalSpy moves(bar, &QScrollBar::valueChanged);
        QTest::keyClick(m_edit, Qt::Key_PageDown);
        QVERIFY2(moves.count() == 1,
                 qPrintable(QStringLiteral("from %1 (y %2): %3 scrolls")
                                    .arg(from)
                                    .arg(y)
                                    .arg(moves.count())));
        QVERIFY(m_edit->textCursor().position() > from);
    }
}

// Keys in quick succession leave the caret shown: no blink is painted between them.
void tst_Pagination::caretStaysWhileTyping()
{
    QApplication::setCursorFlashTime(400);
    m_edit->insertText(paragraphs(3));
    m_edit->clearFocus();
    m_edit->setFocus();
    QWidget *port = m_edit->viewport();
    shownOnScreen(port);
    // Paints of the view no wider than the caret.
    const EventCounter blinks(port, [](const QEvent *event) {
        return event->type() == QEvent::Paint
               && static_cast<const QPaintEvent *>(event)->region().boundingRect().width() < 20;
    });
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(m_edit, Qt::Key_X);
        QTest::qWait(50);
    }
    QCOMPARE(blinks.count, 0);
    QTest::qWait(500);
    QVERIFY(blinks.count > 0); // resting, it blinks
}

// The page count a footer shows follows the pages as opening lays them out.
void tst_Pagination::footersFollowThePageCount()
{
    // Full pages first, then pages of empty lines: the count first estimated is far too low.
    QString body = QStringLiteral(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}})"
                                  R"({\footer\pard\qc Page {\field{\*\fldinst PAGE}{\fldrslt 1}})"
                                  R"( of {\field{\*\fldinst NUMPAGES}{\fldrslt 1}}\par})");
    for (int i = 0; i < 60; ++i)
        body += QStringLiteral("\\pard ") + paragraphs(1) + QStringLiteral("\\par\n");
    body += QStringLiteral("\\pard\\par\n").repeated(2000) + u'}';
    const QString file = m_shown->env.home() + QStringLiteral("/footers.rtf");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(body.toLatin1());
    out.close();

    m_edit->setZooming(33);
    m_edit->loadFromFile(file);
    auto *layout = qobject_cast<EditingLayout *>(m_edit->document()->documentLayout());
    QVERIFY(layout && layout->isPaginating());
    QWidget *port = m_edit->viewport();
    shownOnScreen(port);
    const int firstRange = m_edit->verticalScrollBar()->maximum();
    QTRY_VERIFY(!layout->isPaginating());
    QVERIFY2(m_edit->verticalScrollBar()->maximum() > firstRange, "the first estimate was right");
    COMPARE_LOOKS(shownOnScreen(port), freshRendering(port), "once laid out");
}

void tst_Pagination::pageLayoutChangeRepaginates()
{
    m_edit->setPlainText(paragraphs(60)); // clearing first: margins come back after it
    const int letterPages = m_edit->pageCount();
    const int lines = m_edit->document()->firstBlock().layout()->lineCount();
    PageLayout half = m_edit->pageLayout();
    half.paperHeight /= 2;
    half.leftMargin = half.rightMargin = 4500;
    m_edit->setPageLayout(half);
    QVERIFY(m_edit->pageCount() > letterPages * 2);
    QVERIFY(m_edit->document()->firstBlock().layout()->lineCount() > lines);
    const QRectF first = m_edit->document()->documentLayout()->blockBoundingRect(
            m_edit->document()->firstBlock());
    QCOMPARE(first.left(), RichFormat::twipsToPixels(4500));
    m_edit->clear(); // back to the default page
    QCOMPARE(m_edit->pageLayout(), PageLayout());
    m_edit->setPlainText(paragraphs(60));
    QCOMPARE(m_edit->pageCount(), letterPages);
}

void tst_Pagination::paragraphImagesFollowChanges_data()
{
    addZoomRows({100, 75, 33});
}

// Paragraphs drawn again come from images of them. Whatever changes a paragraph must show, and
// the ink of glyphs leaning out of their lines too.
void tst_Pagination::paragraphImagesFollowChanges()
{
    QFETCH(int, zoom);
    m_edit->insertText(paragraphs(30));
    QTextCharFormat leaning;
    leaning.setFontFamilies({QStringLiteral("DejaVu Serif")});
    leaning.setFontItalic(true);
    leaning.setFontPointSize(28);
    QTextCursor(m_edit->document()->findBlockByNumber(2)).insertText(u"ff leaning ff"_qs, leaning);
    m_edit->setZooming(zoom);
    m_edit->verticalScrollBar()->setValue(0);
    m_edit->clearFocus(); // no caret
    auto *layout = qobject_cast<EditingLayout *>(m_edit->document()->documentLayout());
    QVERIFY(layout);
    QWidget *port = m_edit->viewport();

    const auto cursorIn = [this](int paragraph, int offset) {
        QTextCursor cursor(m_edit->document()->findBlockByNumber(paragraph));
        cursor.setPosition(cursor.position() + offset);
        return cursor;
    };
    const QList<std::pair<const char *, std::function<void()>>> steps{
            {"nothing",
             [] {
             }},
            {"typing",
             [&] {
                 m_edit->setTextCursor(cursorIn(1, 9));
                 QTest::keyClick(m_edit, Qt::Key_X);
             }},
            {"a Return near the top",
             [this] {
                 QTest::keyClick(m_edit, Qt::Key_Return);
             }},
            {"a word coloured",
             [&] {
                 QTextCursor word = cursorIn(5, 0);
                 word.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
                 QTextCharFormat red;
                 red.setForeground(Qt::red);
                 word.mergeCharFormat(red);
             }},
            {"a paragraph indented",
             [&] {
                 QTextBlockFormat indented;
                 indented.setLeftMargin(40);
                 cursorIn(6, 0).mergeBlockFormat(indented);
             }},
            {"undone",
             [this] {
                 m_edit->undo();
             }},
            {"a paragraph above a page break shown",
             [&] {
                 const QRectF second = PageGeometry::sheetRect(m_edit->pageLayout(), 1);
                 QScrollBar *bar = m_edit->verticalScrollBar();
                 bar->setValue(bar->value() + int(m_edit->documentToViewport(second.topLeft()).y())
                               - port->height() / 2);
                 port->repaint();
                 moveParagraphsAndBack(*m_edit);
                 cursorIn(0, 3).insertBlock(); // the paragraphs in view break across pages anew
             }},
            {"another zoom",
             [this, zoom] {
                 m_edit->setZooming(zoom == 100 ? 75 : 100);
             }},
    };
    for (const auto &[what, step] : steps) {
        port->repaint();
        moveParagraphsAndBack(*m_edit);
        QVERIFY2(layout->paragraphImageBytes() > 0, what);
        step();
        const QImage shown = shownOnScreen(port);
        COMPARE_LOOKS(shown, renderingAnew(*m_edit), what);
    }
}

// Paging through a long letter, editing on every screen, keeps images of what was shown last,
// within a budget.
void tst_Pagination::paragraphImagesStayWithinBudget()
{
    m_edit->insertText(paragraphs(500));
    m_edit->setTextCursor(QTextCursor(m_edit->document()));
    auto *layout = qobject_cast<EditingLayout *>(m_edit->document()->documentLayout());
    QVERIFY(layout);
    QWidget *port = m_edit->viewport();
    qint64 most = 0;
    for (int page = 0; page < 40; ++page) {
        port->repaint();
        moveParagraphsAndBack(*m_edit);
        most = qMax(most, layout->paragraphImageBytes());
        QVERIFY(layout->paragraphImageBytes() <= ParagraphImages::budget());
        QTest::keyClick(m_edit, Qt::Key_PageDown);
    }
    QVERIFY2(most > ParagraphImages::budget() / 2, "the budget was never reached");
}

// Scrolling copies what stays in view and draws what comes into it: a paragraph cut by the
// edge of the view must be set on the same whole pixels in both, at every zoom.
void tst_Pagination::textMeetsWhatAScrollCopied()
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QPointF origin(125, 482); // a paragraph's place in the document
    const auto shownAt = [&](qreal scale, qreal x, qreal y) {
        painter.setWorldTransform(
                QTransform(scale, 0, 0, scale, x - origin.x() * scale, y - origin.y() * scale));
        if (!ParagraphImages::alignToPixels(&painter, origin))
            return QPointF(qQNaN(), qQNaN());
        return QPointF(painter.worldTransform().dx(), painter.worldTransform().dy());
    };
    for (qreal scale : {1.0, 0.75, 0.33}) {
        for (qreal at : {-21.5, -0.5, 0.5, -7.75, 3.25, 266.5}) {
            for (int scrolled : {288, -300, 1}) {
                const QPointF before = shownAt(scale, at, at);
                const QPointF after = shownAt(scale, at + scrolled, at + scrolled);
                QCOMPARE(after - before, QPointF(scrolled, scrolled));
                QVERIFY(qAbs(before.y() - at) <= 0.5);
            }
        }
    }
}

QTEST_MAIN(tst_Pagination)
#include "tst_Pagination.moc"
