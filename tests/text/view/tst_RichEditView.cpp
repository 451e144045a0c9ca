/*
 * Drives a RichEdit, shown inside a ShownRichEdit window, through Qt Test slots that feed it keys,
 * mouse events and direct calls, then check what the editor reports and paints. Before each slot,
 * init builds a fresh window, waits until it is exposed and focuses the editor; cleanup destroys
 * the window afterwards, so no state carries from one test to the next. The checks cover paging,
 * wrapping, insert and overwrite mode, cursor signals, undo kinds, typing fonts, scrolling to
 * code-set cursors, page painting, headers and footers, table rows, and picture drag and resize.
 * Data-driven slots pair a _data method with QFETCH. finalCheck runs last and makes sure no
 * visible top-level window is left behind.
 */
#include "LetterParagraphs.h"
#include "PageGeometry.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "ShownRichEdit.h"
#include "UndoKinds.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>

#include <memory>

// Qt Test runs these private slots in declaration order, calling init before and cleanup after
// each one, including finalCheck.
class tst_RichEditView : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets its own window, so typed text, zoom and edit options never leak into the next
    // test.
    void init();
    void cleanup();
    void pageStartPositionPlacesCursor();
    void wrapToWindowFollowsWidth();
    void insertKeyTogglesMode();
    void cursorReportsLineAndColumn();
    void pageDownMovesCursor();
    void undoKinds();
    void tabInsertsTab();
    void typingAttributesSurviveEdits_data();
    void typingAttributesSurviveEdits();
    void controlDefaultFontIsArial11();
    void viewFollowsCursorSetByCode_data();
    void viewFollowsCursorSetByCode();
    void pagesPaintedOnDesk();
    void headersAndFootersOnPages();
    void rowKeepsItsHeightInPageView();
    void pictureResizeKeepsRatio();
    void pictureDragMovesAndResizes_data();
    void pictureDragMovesAndResizes();
    void changeEventAndModifiedFlag();
    void finalCheck();

private:
    // Owns the shown window; the editor that m_edit points at lives inside it.
    std::unique_ptr<ShownRichEdit> m_shown;
    // Not owned: it points into m_shown and is valid only while m_shown holds a window.
    RichEdit *m_edit = nullptr;
};

void tst_RichEditView::init()
{
    m_shown = std::make_unique<ShownRichEdit>();
    m_edit = &m_shown->edit;
    // The key and mouse events sent later need a mapped, exposed window; if waiting fails, QVERIFY
    // fails init and the test is skipped.
    QVERIFY(QTest::qWaitForWindowExposed(m_edit));
    // Focus matters for checks such as hasFocus after Tab, and for keys routed through the focused
    // widget.
    m_edit->setFocus();
}

void tst_RichEditView::cleanup()
{
    // Destroys the window and its editor; m_edit then dangles until the next init sets it again.
    m_shown.reset();
}

void tst_RichEditView::pageStartPositionPlacesCursor()
{
    m_edit->insertText(paragraphs(200));
    // Two hundred paragraphs must fill at least four pages, so the loop below visits at least
    // three page starts.
    const int pages = m_edit->pageCount();
    QVERIFY(pages >= 4);
    int previous = 0;
    for (int page = 1; page < pages; ++page) {
        const int start = m_edit->pageStartPosition(page);
        // Page starts must strictly increase, so no page is empty or out of order.
        QVERIFY(start > previous);
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(start);
        m_edit->setTextCursor(cursor);
        QCOMPARE(m_edit->cursorPage(), page + 1);
        QCOMPARE(m_edit->cursorLine(), 1);
        previous = start;
    }
    // Out-of-range pages are clamped: 0 and negative indexes give position 0, and an index past
    // the end gives the start of the last page.
    QCOMPARE(m_edit->pageStartPosition(0), 0);
    QCOMPARE(m_edit->pageStartPosition(-3), 0);
    QCOMPARE(m_edit->pageStartPosition(pages + 5), m_edit->pageStartPosition(pages - 1));
}

void tst_RichEditView::wrapToWindowFollowsWidth()
{
    m_edit->insertText(paragraphs(3));
    // Line count of the first paragraph while it wraps at the paper width, the reference for the
    // checks below.
    const int paperLines = m_edit->document()->firstBlock().layout()->lineCount();
    m_edit->setWordWrapToWindow(true);
    QVERIFY(m_edit->wordWrapToWindow());
    // Relayout after a resize may happen later, so QTRY polls until the narrow 300-pixel window
    // gives more lines than the paper did.
    m_edit->resize(300, 700);
    QTRY_VERIFY(m_edit->document()->firstBlock().layout()->lineCount() > paperLines);
    const int narrow = m_edit->document()->firstBlock().layout()->lineCount();
    m_edit->resize(1400, 700);
    QTRY_VERIFY(m_edit->document()->firstBlock().layout()->lineCount() < narrow);
    m_edit->setWordWrapToWindow(false);
    // Switching back to paper wrap must restore the original line count at once, as QCOMPARE does
    // not wait.
    QCOMPARE(m_edit->document()->firstBlock().layout()->lineCount(), paperLines);
}

void tst_RichEditView::insertKeyTogglesMode()
{
    // A fresh editor starts in insert mode.
    QVERIFY(m_edit->insertMode());
    QTest::keyClicks(m_edit, QStringLiteral("abc"));
    // Home moves back to the start so the overwrite typing below replaces the 'a': "abc" becomes
    // "Xbc", then, back in insert mode, Y goes in after X to give "XYbc".
    QTest::keyClick(m_edit, Qt::Key_Home);
    QTest::keyClick(m_edit, Qt::Key_Insert);
    QVERIFY(!m_edit->insertMode());
    QTest::keyClicks(m_edit, QStringLiteral("X"));
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("Xbc"));
    QTest::keyClick(m_edit, Qt::Key_Insert);
    QVERIFY(m_edit->insertMode());
    QTest::keyClicks(m_edit, QStringLiteral("Y"));
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("XYbc"));
}

void tst_RichEditView::cursorReportsLineAndColumn()
{
    // The column signal's first argument is one-based: after typing "abc" the cursor is at column
    // 4.
    QSignalSpy lines(m_edit, &RichEdit::cursorLineChanged);
    QSignalSpy columns(m_edit, &RichEdit::cursorColumnChanged);
    QTest::keyClicks(m_edit, QStringLiteral("abc"));
    QCOMPARE(columns.last().at(0).toInt(), 4);
    QTest::keyClick(m_edit, Qt::Key_Return);
    // After Return the first argument of the line report stays 1 while the second becomes 2.
    QCOMPARE(lines.last().at(0).toInt(), 1);
    QCOMPARE(lines.last().at(1).toInt(), 2);
    QCOMPARE(columns.last().at(0).toInt(), 1);
    // Typing within the same line must not add line reports, so the count is kept for comparison.
    const int lineReports = int(lines.count());
    QTest::keyClicks(m_edit, QStringLiteral("de"));
    QCOMPARE(lines.count(), lineReports); // same line: only the position moves
    QCOMPARE(columns.last().at(0).toInt(), 3);
    QTest::keyClick(m_edit, Qt::Key_Up);
    // Moving up brings the second argument of the line report back to 1.
    QCOMPARE(lines.last().at(1).toInt(), 1);
}

void tst_RichEditView::pageDownMovesCursor()
{
    m_edit->insertText(paragraphs(200));
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(0);
    m_edit->setTextCursor(cursor);
    // Moving the cursor with Page Up and Page Down is on by default.
    QCOMPARE(m_edit->editOptions() & RichEdit::wpMoveCPOnPageUpDown,
             RichEdit::EditOptions(RichEdit::wpMoveCPOnPageUpDown));
    // The spy starts after the cursor is placed, so the single report counted comes from Page Down
    // alone.
    QSignalSpy lines(m_edit, &RichEdit::cursorLineChanged);
    QTest::keyClick(m_edit, Qt::Key_PageDown);
    QVERIFY(m_edit->textCursor().position() > 0);
    QCOMPARE(lines.count(), 1);
    const int scrolled = m_edit->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    QTest::keyClick(m_edit, Qt::Key_PageUp);
    // Page Up from the first page-down position returns the cursor exactly to 0.
    QCOMPARE(m_edit->textCursor().position(), 0);

    // With the option cleared, Page Down scrolls the view but leaves the cursor at 0.
    m_edit->setEditOptions({});
    QTest::keyClick(m_edit, Qt::Key_PageDown);
    QCOMPARE(m_edit->textCursor().position(), 0);
    QVERIFY(m_edit->verticalScrollBar()->value() > 0);
}

void tst_RichEditView::undoKinds()
{
    // Each change of undo kind emits undoKindChanged with the new kind as its first argument.
    QSignalSpy kinds(m_edit, &RichEdit::undoKindChanged);
    // Setting up the page is nothing to undo and no report.
    PageLayout layout = m_edit->pageLayout();
    layout.leftMargin = 1440;
    m_edit->setPageLayout(layout);
    m_edit->clear();
    // Neither the layout change nor clear may emit a report or leave an undo step; kind 0 means
    // nothing to undo.
    QCOMPARE(kinds.count(), 0);
    QVERIFY(!m_edit->document()->isUndoAvailable());
    QCOMPARE(m_edit->undoKind(), 0);
    QTest::keyClicks(m_edit, QStringLiteral("Hello"));
    QCOMPARE(m_edit->undoKind(), int(UndoKinds::Input));
    // undoKindName turns a kind number into its name; typed text is Input, Backspace gives Delete.
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Input"));
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Delete"));
    m_edit->selectAll();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    m_edit->mergeCurrentCharFormat(bold);
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Attribute Modification"));
    QApplication::clipboard()->setText(QStringLiteral(" pasted"));
    m_edit->moveCursor(QTextCursor::End);
    m_edit->paste();
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Paste"));
    // Input, Delete, Attribute Modification and Paste each change the kind, so at least four
    // reports arrive.
    QVERIFY(kinds.count() >= 4);
    // Undoing every step must bring back the empty document, a kind of 0 reported last, and an
    // empty name for kind 0.
    while (m_edit->document()->isUndoAvailable())
        m_edit->undo();
    QCOMPARE(m_edit->undoKind(), 0);
    QCOMPARE(kinds.last().at(0).toInt(), 0);
    QCOMPARE(RichEdit::undoKindName(0), QString());
    QCOMPARE(m_edit->toPlainText(), QString());
}

void tst_RichEditView::tabInsertsTab()
{
    QTest::keyClicks(m_edit, QStringLiteral("a"));
    // Tab inserts a tab character instead of moving focus away from the editor.
    QTest::keyClick(m_edit, Qt::Key_Tab);
    QVERIFY(m_edit->hasFocus());
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("a\t"));
}

namespace {

// Builds a character format with an explicit weight, Normal when not bold, so the typing format
// sets weight too instead of inheriting it.
QTextCharFormat fontFormat(const QString &family, double points, bool bold = false)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// The font a character shows in: its own attributes over the document's default font.
QFont shownFontAt(const RichEdit &edit, int position)
{
    // A cursor's charFormat is the format of the character before it, so placing the cursor at
    // position + 1 reads the character at position; resolve fills any unset property from the
    // document's default font.
    QTextCursor cursor(edit.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().font().resolve(edit.document()->defaultFont());
}

} // namespace

void tst_RichEditView::typingAttributesSurviveEdits_data()
{
    // keys: ^ Return, < Backspace, > Delete, * select all below the address, ~ select the
    // last word, # a picture; other characters are typed.
    QTest::addColumn<QString>("keys");
    QTest::newRow("Return") << "Dear^";
    QTest::newRow("Return first") << "^";
    QTest::newRow("two Returns") << "Dear^^";
    QTest::newRow("Backspace over a paragraph end") << "Dear^<";
    QTest::newRow("Backspace over an empty paragraph") << "Dear^^<";
    // A single letter typed and erased leaves the cursor in an empty paragraph again, where only
    // the typing format can give the font.
    QTest::newRow("a letter typed and deleted") << "D<";
    QTest::newRow("a line typed and deleted") << "Dear^T<";
    // Typing "Dear Thomas" and selecting "Thomas" with Ctrl+Shift+Left, then Delete, leaves the
    // cursor after "Dear ".
    QTest::newRow("selection deleted") << "Dear Thomas~>";
    // Without a Delete, the "xy" typed after the key string replaces the selected word.
    QTest::newRow("selection typed over") << "Dear Thomas~";
    // The star selects from the second paragraph to the end and Backspace removes it all, leaving
    // one empty paragraph below the address.
    QTest::newRow("everything deleted") << "Dear^Thomas*<";
    // The typing font must carry on past an inserted picture.
    QTest::newRow("after a picture") << "Dear#";
    QTest::newRow("after a picture and Return") << "Dear#^";
}

// The typing font set at the start of a letter below an address in another font stays the
// typing font through edits that leave the cursor where no character gives it a font.
void tst_RichEditView::typingAttributesSurviveEdits()
{
    QFETCH(QString, keys);
    QTextCursor cursor = m_edit->textCursor();
    // The address is Arial 10 bold; insertBlock then leaves the cursor in an empty paragraph,
    // where no character supplies a font.
    cursor.insertText(QStringLiteral("Address line"), fontFormat("Arial", 10, true));
    cursor.insertBlock();
    m_edit->setTextCursor(cursor);
    const QTextCharFormat typing = fontFormat("Times New Roman", 13);
    // Sets the typing font that every case below must keep.
    m_edit->setCurrentCharFormat(typing);
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case '^':
            QTest::keyClick(m_edit, Qt::Key_Return);
            break;
        case '<':
            QTest::keyClick(m_edit, Qt::Key_Backspace);
            break;
        case '>':
            QTest::keyClick(m_edit, Qt::Key_Delete);
            break;
        case '*': {
            // everything below the address
            QTextCursor below = m_edit->textCursor();
            // Anchors at the start of the paragraph after the address, then extends the selection
            // to the end.
            below.setPosition(m_edit->document()->firstBlock().next().position());
            below.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            m_edit->setTextCursor(below);
            break;
        }
        case '~':
            // Ctrl+Shift+Left selects back to the start of the word before the cursor.
            QTest::keyClick(m_edit, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case '#': {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            m_edit->insertPicture(picture, 0, 0);
            break;
        }
        default:
            QTest::keyClicks(m_edit, QString(key));
        }
    }
    // Records where "xy" will begin; checking the character there confirms the typed text landed
    // at that position, for example over a replaced selection.
    const int typedAt = m_edit->textCursor().position();
    QTest::keyClicks(m_edit, "xy");
    QCOMPARE(m_edit->document()->characterAt(typedAt), QChar(u'x'));
    // Both typed characters must show Times New Roman 13 point, not bold, while character 0 of the
    // address keeps Arial.
    for (int position : {typedAt, typedAt + 1}) {
        const QFont font = shownFontAt(*m_edit, position);
        QCOMPARE(font.family(), QString("Times New Roman"));
        QCOMPARE(font.pointSizeF(), 13.0);
        QVERIFY(!font.bold());
    }
    QCOMPARE(shownFontAt(*m_edit, 0).family(), QString("Arial"));
}

// Text typed into a fresh control, with no typing attributes set, is Arial 11 point.
void tst_RichEditView::controlDefaultFontIsArial11()
{
    QTest::keyClicks(m_edit, "Dear");
    QTest::keyClick(m_edit, Qt::Key_Return);
    QTest::keyClicks(m_edit, "Thomas");
    // Position 0 is the 'D' of "Dear" and position 5 the 'T' of "Thomas", since positions 0 to 3
    // hold "Dear" and 4 the paragraph break.
    for (int position : {0, 5}) {
        const QFont font = shownFontAt(*m_edit, position);
        QCOMPARE(font.family(), QString("Arial"));
        QCOMPARE(font.pointSizeF(), 11.0);
    }
    // Clearing the editor must keep Arial as the default for new typing.
    m_edit->clear();
    QTest::keyClicks(m_edit, "Dear");
    QCOMPARE(shownFontAt(*m_edit, 0).family(), QString("Arial"));
}

void tst_RichEditView::viewFollowsCursorSetByCode_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("zoom");
    // Four ways at three zooms give twelve rows.
    for (int zoom : {100, 50, 200}) {
        QTest::addRow("cursor placed, %d%%", zoom) << "place" << zoom;
        QTest::addRow("text inserted, %d%%", zoom) << "text" << zoom;
        QTest::addRow("stream inserted, %d%%", zoom) << "stream" << zoom;
        QTest::addRow("back to the start, %d%%", zoom) << "start" << zoom;
    }
}

// Goto, Find and insertions move the cursor through code: the view scrolls to it.
void tst_RichEditView::viewFollowsCursorSetByCode()
{
    QFETCH(QString, how);
    QFETCH(int, zoom);
    m_edit->setZooming(zoom);
    m_edit->insertText(paragraphs(60));
    QTextCursor cursor = m_edit->textCursor();
    // The "start" case begins at the last position, characterCount() - 1, scrolled to the bottom;
    // all others begin at 0 scrolled to the top.
    cursor.setPosition(how == "start" ? m_edit->document()->characterCount() - 1 : 0);
    m_edit->setTextCursor(cursor);
    QScrollBar *vertical = m_edit->verticalScrollBar();
    vertical->setValue(how == "start" ? vertical->maximum() : 0);
    // Lets the scroll take effect before the cursor moves, so the check sees the view follow the
    // move and not the starting state.
    QCoreApplication::processEvents();
    if (how == "place") {
        // Jumps to paragraph 45 of 60 while the view still shows the top.
        cursor.setPosition(m_edit->document()->findBlockByNumber(45).position());
        m_edit->setTextCursor(cursor);
    } else if (how == "start") {
        cursor.setPosition(10);
        m_edit->setTextCursor(cursor);
    } else {
        cursor.movePosition(QTextCursor::End);
        m_edit->setTextCursor(cursor);
        // Scrolling back to the top after moving the cursor to the end means the insertion itself
        // must bring the view back down to the caret.
        vertical->setValue(0);
        QCoreApplication::processEvents();
        if (how == "text") {
            m_edit->insertText(paragraphs(3));
        } else {
            QByteArray rtf("{\\rtf1\\ansi Inserted\\par from a file\\par}");
            QBuffer buffer(&rtf);
            buffer.open(QIODevice::ReadOnly);
            // The RTF text goes in from a stream at the cursor, as the row named "stream inserted"
            // describes.
            m_edit->loadFromStream(buffer);
        }
    }
    QCoreApplication::processEvents();
    // The caret rectangle is in document coordinates; its centre, mapped to the viewport, must lie
    // inside the visible viewport rectangle.
    const QRectF caret = m_edit->caretRect(m_edit->textCursor());
    const QPointF shown = m_edit->documentToViewport(caret.center());
    QVERIFY2(m_edit->viewport()->rect().contains(shown.toPoint()),
             qPrintable(QStringLiteral("caret at %1,%2").arg(shown.x()).arg(shown.y())));
}

void tst_RichEditView::pagesPaintedOnDesk()
{
    // The form feed gives the document a second page, so there is a gap between sheets to check.
    m_edit->insertText(QStringLiteral("One\fTwo"));
    m_edit->moveCursor(QTextCursor::Start);
    m_edit->setZooming(75);
    m_edit->verticalScrollBar()->setValue(0);
    const QImage shot = m_edit->viewport()->grab().toImage();
    // Document point 0,0 maps to the sheet's top-left in the viewport: 20 pixels inside it is
    // white paper, and 5 pixels to its left, near the top, is desk.
    const QPointF sheetTopLeft = m_edit->documentToViewport(QPointF(0, 0));
    const QPoint inSheet = (sheetTopLeft + QPointF(20, 20)).toPoint();
    const QPoint onDesk = QPoint(int(sheetTopLeft.x()) - 5, 5);
    QCOMPARE(shot.pixelColor(inSheet), QColor(Qt::white));
    QVERIFY(shot.pixelColor(onDesk) != QColor(Qt::white));
    // The gap between the first and the second page is desk too.
    const QRectF first = PageGeometry::sheetRect(m_edit->pageLayout(), 0);
    // A point 100 pixels in and 5 below the first sheet's bottom lies in the gap; it is checked
    // only when it is on screen.
    const QPointF below = m_edit->documentToViewport(first.bottomLeft() + QPointF(100, 5));
    if (m_edit->viewport()->rect().contains(below.toPoint()))
        QVERIFY(shot.pixelColor(below.toPoint()) != QColor(Qt::white));
    // A sheet's shadow lies to its right.
    const QRectF shown(sheetTopLeft, first.size() * 0.75);
    QCOMPARE(shot.pixelColor(QPointF(shown.right() + 1, shown.center().y()).toPoint()),
             QColor(64, 64, 64));

    // The view paints every pixel it is asked for, whole or in a band across a page gap: the
    // widget fills no background under it.
    for (int zoom : {75, 33}) {
        m_edit->setZooming(zoom);
        const QRect all = m_edit->viewport()->rect();
        const int gap = m_edit->documentToViewport(first.bottomLeft()).toPoint().y();
        // First the whole viewport, then a 30-pixel band starting 10 pixels above the page gap,
        // clipped to the viewport.
        for (const QRect &area : {all, QRect(0, gap - 10, all.width(), 30) & all}) {
            // Rendering into a magenta-filled image at the area's own offset means any pixel still
            // magenta was left unpainted by the view.
            QImage painted(all.size(), QImage::Format_RGB32);
            const QColor untouched(Qt::magenta);
            painted.fill(untouched);
            m_edit->viewport()->render(&painted, area.topLeft(), area, QWidget::DrawChildren);
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    QVERIFY2(painted.pixelColor(x, y) != untouched,
                             qPrintable(QStringLiteral("zoom %1: (%2, %3) left unpainted")
                                                .arg(zoom)
                                                .arg(x)
                                                .arg(y)));
        }
    }
}

void tst_RichEditView::headersAndFootersOnPages()
{
    RichDocument *document = m_edit->richDocument();
    // Only "header" and "footerf" exist so far; no plain "footer" has been created.
    QTextCursor(document->createHeaderFooter(QStringLiteral("header")))
            .insertText(QStringLiteral("HEADER HEADER HEADER"));
    QTextCursor(document->createHeaderFooter(QStringLiteral("footerf")))
            .insertText(QStringLiteral("FIRST PAGE FOOTER"));
    const PageLayout plain = document->pageLayout();
    // Without a title page or facing pages the common ones show everywhere.
    QCOMPARE(PageGeometry::headerFooterKind(*document, "footer", 0), QString());
    PageLayout flagged = plain;
    flagged.titlePage = true;
    flagged.facingPages = true;
    document->setPageLayout(flagged);
    // With a title page, page 0 takes "footerf" for its footer; page 1 gets no footer because no
    // plain one exists.
    QCOMPARE(PageGeometry::headerFooterKind(*document, "header", 0), QStringLiteral("header"));
    QCOMPARE(PageGeometry::headerFooterKind(*document, "footer", 0), QStringLiteral("footerf"));
    QCOMPARE(PageGeometry::headerFooterKind(*document, "footer", 1), QString());
    // With facing pages, once "headerl" exists page index 1 uses it, while page index 2 keeps the
    // plain "header".
    document->createHeaderFooter(QStringLiteral("headerl"));
    QCOMPARE(PageGeometry::headerFooterKind(*document, "header", 1), QStringLiteral("headerl"));
    QCOMPARE(PageGeometry::headerFooterKind(*document, "header", 2), QStringLiteral("header"));
    flagged.facingPages = false;
    document->setPageLayout(flagged);
    // Turning facing pages off sends page index 1 back to the plain header.
    QCOMPARE(PageGeometry::headerFooterKind(*document, "header", 1), QStringLiteral("header"));

    m_edit->setZooming(100);
    m_edit->verticalScrollBar()->setValue(0);
    const QImage shot = m_edit->viewport()->grab().toImage();
    const PageLayout layout = m_edit->pageLayout();
    // Dark pixels between the header distance and the top margin of the first page.
    const auto inkBetween = [&](double topTwips, double bottomTwips) {
        const QPointF from = m_edit->documentToViewport(QPointF(
                RichFormat::twipsToPixels(layout.leftMargin), RichFormat::twipsToPixels(topTwips)));
        const QPointF to = m_edit->documentToViewport(
                QPointF(RichFormat::twipsToPixels(layout.paperWidth - layout.rightMargin),
                        RichFormat::twipsToPixels(bottomTwips)));
        int dark = 0;
        for (int y = int(from.y()); y < int(to.y()) && y < shot.height(); ++y)
            for (int x = int(from.x()); x < int(to.x()) && x < shot.width(); ++x)
                if (shot.pixelColor(x, y).lightness() < 100)
                    ++dark;
        return dark;
    };
    // The header text must show between the header distance and the top margin, while the strip
    // from the page top to 20 twips above the header distance stays blank.
    QVERIFY(inkBetween(layout.headerDistance, layout.topMargin) > 20);
    QCOMPARE(inkBetween(0, layout.headerDistance - 20), 0);
}

// A row at least 1440 twips (96 pixels) tall is that tall in the page view of an opened letter,
// and opening it leaves it unmodified with nothing to undo.
void tst_RichEditView::rowKeepsItsHeightInPageView()
{
    // The RTF holds one table row with a minimum height of 1440 twips and a paragraph after it; at
    // 15 twips per pixel, 1440 twips is 96 pixels.
    const QString fileName = QDir::home().filePath(u"row.rtf"_qs);
    TestEnvironment::writeFile(
            fileName, R"({\rtf1\trowd\trrh1440\cellx2000\pard\intbl A\cell\row\pard After\par})");
    m_edit->loadFromFile(fileName);
    RichDocument *document = m_edit->richDocument();
    // Character position 1 lies inside the table's cell, so the cursor there finds the table.
    QTextTable *table = QTextCursor(document->findBlock(1)).currentTable();
    QVERIFY(table);
    // QTRY waits for layout to finish before the table's height is measured and rounded.
    QTRY_COMPARE(qRound(document->documentLayout()->frameBoundingRect(table).height()), 96);
    // Loading a file must leave no undo steps and an unmodified document.
    QCOMPARE(document->availableUndoSteps(), 0);
    QVERIFY(!document->isModified());
}

void tst_RichEditView::pictureResizeKeepsRatio()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    QTextCursor cursor = m_edit->textCursor();
    // 3000 by 1500 twips keeps the picture's 2 to 1 ratio of 200 by 100 pixels.
    m_edit->richDocument()->insertPicture(cursor, image, 3000, 1500);
    m_edit->insertText(QStringLiteral(" after"));
    QApplication::processEvents();
    // Click in the picture selects it.
    QTextCursor start(m_edit->document());
    // A point 20 pixels right of the caret's left and 20 above its bottom lies on the picture at
    // position 0.
    const QRectF caret = m_edit->caretRect(start);
    const QPointF inside
            = m_edit->documentToViewport(caret.topLeft() + QPointF(20, caret.height() - 20));
    QTest::mouseClick(m_edit->viewport(), Qt::LeftButton, {}, inside.toPoint());
    // Clicking the picture selects it, as positions 0 to 1.
    QCOMPARE(m_edit->textCursor().selectionStart(), 0);
    QCOMPARE(m_edit->textCursor().selectionEnd(), 1);
    // Drag the corner handle 50% wider.
    QTextCursor after(m_edit->document());
    // A cursor at 1 reads the format of the picture, the character before it.
    after.setPosition(1);
    const QTextImageFormat before = after.charFormat().toImageFormat();
    const double width = before.width();
    const double height = before.height();
    // Find the corner from the layout the same way the view draws it.
    const QTextBlock block = m_edit->document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const QRectF blockRect = m_edit->document()->documentLayout()->blockBoundingRect(block);
    // The handle is at the picture's right edge, given by cursorToX(1), and at the baseline, where
    // the picture's bottom sits.
    const QPointF corner(blockRect.left() + line.cursorToX(1),
                         blockRect.top() + line.y() + line.ascent());
    const QPoint press = m_edit->documentToViewport(corner).toPoint();
    // Releasing half the picture's width to the right should make it 1.5 times as wide.
    const QPoint release = m_edit->documentToViewport(corner + QPointF(width / 2, 0)).toPoint();
    QTest::mousePress(m_edit->viewport(), Qt::LeftButton, {}, press);
    QMouseEvent move(QEvent::MouseMove,
                     release,
                     m_edit->viewport()->mapToGlobal(release),
                     Qt::NoButton,
                     Qt::LeftButton,
                     Qt::NoModifier);
    // The halfway move and the final move both carry the held left button, so the view sees a drag
    // in steps.
    const QPoint halfway = (press + release) / 2;
    QMouseEvent partWay(QEvent::MouseMove,
                        halfway,
                        m_edit->viewport()->mapToGlobal(halfway),
                        Qt::NoButton,
                        Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(m_edit->viewport(), &partWay);
    QApplication::sendEvent(m_edit->viewport(), &move);
    QTest::mouseRelease(m_edit->viewport(), Qt::LeftButton, {}, release);
    const QTextImageFormat resized = after.charFormat().toImageFormat();
    // The new width is within 3 pixels of 1.5 times the old one, the ratio holds within 0.05, and
    // the twips property matches the pixel width.
    QVERIFY(qAbs(resized.width() - width * 1.5) < 3);
    QVERIFY(qAbs(resized.width() / resized.height() - width / height) < 0.05);
    QCOMPARE(resized.intProperty(RichFormat::PictureWidthTwips),
             RichFormat::pixelsToTwips(resized.width()));
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Picture Size"));
    // One drag is one undo step.
    m_edit->undo();
    QCOMPARE(after.charFormat().toImageFormat().width(), width);
    m_edit->redo();
    // Delete removes the selected picture.
    QTextCursor select(m_edit->document());
    select.setPosition(1, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(select);
    QTest::keyClick(m_edit, Qt::Key_Delete);
    QCOMPARE(m_edit->toPlainText(), QStringLiteral(" after"));
}

void tst_RichEditView::pictureDragMovesAndResizes_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("100%") << 100;
    QTest::newRow("150%") << 150;
    QTest::newRow("75%") << 75;
}

// The mouse takes a picture from one place in the text to another, then its corner handle
// makes it larger: pressed, moved and released on the viewport as a user would.
void tst_RichEditView::pictureDragMovesAndResizes()
{
    QFETCH(int, zoom);
    QSignalSpy endDrag(m_edit, &RichEdit::endDrag);
    m_edit->insertText(QStringLiteral("One two three four five six"));
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(4);
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // 1800 by 900 twips is 120 by 60 pixels, so the picture's ratio is 2.
    m_edit->richDocument()->insertPicture(cursor, image, 1800, 900); // 120 x 60 pixels
    m_edit->setZooming(zoom);
    // Reads the image format of the character at position; it is invalid when that character is
    // not a picture.
    const auto pictureAt = [this](int position) {
        QTextCursor probe(m_edit->document());
        probe.setPosition(position + 1);
        return probe.charFormat().toImageFormat();
    };
    const auto caretAt = [this](int position) {
        QTextCursor at(m_edit->document());
        at.setPosition(position);
        return m_edit->caretRect(at);
    };
    QVERIFY(pictureAt(4).isValid());

    QWidget *port = m_edit->viewport();
    const QRectF line = caretAt(4);
    // Pressing 30 pixels right and 20 up from the bottom-left of the caret at 4 lands on the
    // picture, and the press alone selects it as 4 to 5.
    const QPoint press = m_edit->documentToViewport(line.bottomLeft() + QPointF(30, -20)).toPoint();
    // With the picture at 4, "six" starts at 25; once the picture leaves 4, the text shifts back
    // by one and the picture lands at 24, before "six".
    const QPoint drop = m_edit->documentToViewport(caretAt(25).center() + QPointF(1, 0)).toPoint();
    QTest::mousePress(port, Qt::LeftButton, {}, press);
    QCOMPARE(m_edit->textCursor().selectionStart(), 4);
    QCOMPARE(m_edit->textCursor().selectionEnd(), 5);
    QTest::mouseMove(port, (press + drop) / 2);
    QTest::mouseMove(port, drop);
    QTest::mouseRelease(port, Qt::LeftButton, {}, drop);

    // Apart from the object replacement character, the text must be unchanged by the move.
    QCOMPARE(m_edit->document()->toPlainText().remove(QChar::ObjectReplacementCharacter),
             QStringLiteral("One two three four five six"));
    QVERIFY(!pictureAt(4).isValid());
    const QTextImageFormat moved = pictureAt(24); // before "six"
    QVERIFY(moved.isValid());
    QCOMPARE(moved.width(), 120.0);
    QCOMPARE(m_edit->textCursor().selectionStart(), 24);
    QCOMPARE(m_edit->textCursor().selectionEnd(), 25);
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Drag and Drop"));
    // A completed drag emits endDrag once.
    QCOMPARE(endDrag.count(), 1);

    // The handle sits at the picture's new bottom-right corner; dragging it keeps the ratio.
    const QRectF box(caretAt(24).left(), 0, 120, 60);
    QTextCursor afterPicture(m_edit->document());
    afterPicture.setPosition(24);
    const QTextBlock block = afterPicture.block();
    const QTextLine textLine = block.layout()->lineForTextPosition(afterPicture.positionInBlock());
    const double baseline = m_edit->document()->documentLayout()->blockBoundingRect(block).top()
                            + textLine.y() + textLine.ascent();
    const QPointF corner(box.left() + 120, baseline);
    const QPoint grab = m_edit->documentToViewport(corner).toPoint();
    // Pulling 60 pixels right and 10 down should give a width near 180, with the 2 to 1 ratio
    // kept.
    const QPoint pull = m_edit->documentToViewport(corner + QPointF(60, 10)).toPoint();
    QTest::mousePress(port, Qt::LeftButton, {}, grab);
    QTest::mouseMove(port, pull);
    QTest::mouseRelease(port, Qt::LeftButton, {}, pull);
    const QTextImageFormat resized = pictureAt(24);
    QVERIFY2(qAbs(resized.width() - 180) < 3, qPrintable(QString::number(resized.width())));
    QVERIFY(qAbs(resized.width() / resized.height() - 2.0) < 0.05);
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Picture Size"));

    // Undo takes back the size, then the move.
    m_edit->undo();
    QCOMPARE(pictureAt(24).width(), 120.0);
    m_edit->undo();
    QVERIFY(pictureAt(4).isValid());
    QVERIFY(!pictureAt(24).isValid());
}

void tst_RichEditView::changeEventAndModifiedFlag()
{
    QSignalSpy changed(m_edit, &RichEdit::changed);
    QVERIFY(!m_edit->isModified());
    QTest::keyClicks(m_edit, QStringLiteral("ab"));
    // Each typed character emits changed once: two for "ab".
    QCOMPARE(changed.count(), 2);
    QVERIFY(m_edit->isModified());
    m_edit->setModified(false);
    // Zoom, wrap mode and reformatting change only the view, so none of them may set the modified
    // flag or emit changed.
    m_edit->setZooming(50); // the view is no change of the document
    m_edit->setWordWrapToWindow(true);
    m_edit->setWordWrapToWindow(false);
    m_edit->reformat();
    QVERIFY(!m_edit->isModified());
    QCOMPARE(changed.count(), 2);
}

void tst_RichEditView::finalCheck()
{
    // Destroys the window inside this test; cleanup afterwards finds the pointer already empty.
    m_shown.reset();
    m_edit = nullptr;
    // Every window made by the tests must be gone or hidden.
    QVERIFY(noVisibleTopLevelWindows());
}

// QTEST_MAIN supplies main and the application object; the moc include builds the Q_OBJECT class
// declared in this file.
QTEST_MAIN(tst_RichEditView)
#include "tst_RichEditView.moc"
