/*
 * A Qt Test suite for a ruler widget that is bound to a rich-text editor. For each test, init
 * builds a window with the ruler above the editor, links them with setEditor, loads three
 * paragraphs and puts the cursor at the start; cleanup destroys the window and the environment.
 * The tests move between twips and ruler pixels with xForTwips and twipsForX. They drive the ruler
 * with synthetic mouse presses sent through drag, then check the document's block formats, text
 * layout positions, RTF round trips and paint counts. Where a press lands vertically picks what it
 * hits: y 5 for the first-line marker, height minus 8 for the left and right indents, the middle
 * plus 2 for tab stops, and below the ruler for removing a stop.
 */
#include "DocumentIO.h"
#include "MeasureUnit.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "RichRuler.h"
#include "TabLeaders.h"
#include "TestEnvironment.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <functional>

// QTest runs each private slot as a test, in the order declared, with init before and cleanup
// after each one, so finalCheck runs last.
class tst_Ruler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unitFromMeasureUnit();
    void scaleFollowsZoomAndScroll();
    void markersShowCurrentParagraph();
    void dragIndentMarkers_data();
    void dragIndentMarkers();
    void tabStopsAddMoveRemove();
    void tabKindsChosenAddedAndApplied_data();
    void tabKindsChosenAddedAndApplied();
    void tabKindMarkersDiffer();
    void tabStopsStayPutInIndentedParagraphs();
    void leadersFollowTheirStops();
    void repaintedOnlyWhenWhatItShowsChanges();
    void finalCheck();

private:
    // Sends a press, a single move and a release straight to the ruler; passing equal start and
    // end points gives a plain click.
    void drag(double fromX, double fromY, double toX, double toY);
    // Recreated for every test function; the ruler and the editor are children of m_window, so
    // deleting the window deletes them too.
    TestEnvironment *m_env = nullptr;
    QWidget *m_window = nullptr;
    RichEdit *m_edit = nullptr;
    RichRuler *m_ruler = nullptr;
};

void tst_Ruler::init()
{
    m_env = new TestEnvironment;
    // Set before the ruler is built, because unitFromMeasureUnit shows that a new ruler takes its
    // unit from the current measure unit.
    setMeasureUnit(MeasureUnit::Inches);
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_ruler = new RichRuler(m_window);
    m_ruler->setObjectName(QStringLiteral("WPRuler1"));
    m_edit = new RichEdit(m_window);
    layout->addWidget(m_ruler);
    layout->addWidget(m_edit);
    m_ruler->setEditor(m_edit);
    m_window->resize(1000, 600);
    m_window->show();
    // Waits until the window is shown so that mapTo, grab and the editor's scroll range work on
    // settled geometry.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Gives three blocks; block 1, "Second paragraph", is the one later tests format, and block 2
    // stays outside two-paragraph selections.
    m_edit->setPlainText(QStringLiteral("First paragraph\nSecond paragraph\nThird"));
    m_edit->moveCursor(QTextCursor::Start);
}

void tst_Ruler::cleanup()
{
    delete m_window;
    delete m_env;
    // setMeasureUnit is called as a free function, so the setting outlives the test; resetting it
    // here keeps the next test at inches even when this one switched the unit.
    setMeasureUnit(MeasureUnit::Inches);
}

void tst_Ruler::drag(double fromX, double fromY, double toX, double toY)
{
    const QPointF from(fromX, fromY);
    const QPointF to(toX, toY);
    // On a press, the causing button and the held buttons are both LeftButton.
    QMouseEvent press(QEvent::MouseButtonPress,
                      from,
                      m_ruler->mapToGlobal(from),
                      Qt::LeftButton,
                      Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(m_ruler, &press);
    // On a move no button causes the event, but LeftButton is still held, which is what makes this
    // a drag and not a hover.
    QMouseEvent move(QEvent::MouseMove,
                     to,
                     m_ruler->mapToGlobal(to),
                     Qt::NoButton,
                     Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_ruler, &move);
    // On the release, LeftButton is the causing button and no button is left held.
    QMouseEvent release(QEvent::MouseButtonRelease,
                        to,
                        m_ruler->mapToGlobal(to),
                        Qt::LeftButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers synchronously, so callers can check the ruler and the document as soon as
    // drag returns.
    QApplication::sendEvent(m_ruler, &release);
}

void tst_Ruler::unitFromMeasureUnit()
{
    setMeasureUnit(MeasureUnit::Centimetres);
    // This ruler has no editor; it only shows which unit a ruler takes at construction.
    RichRuler centimetres;
    QCOMPARE(centimetres.unit(), RichRuler::Unit::Centimetres);
    // Twips maps to inches.
    setMeasureUnit(MeasureUnit::Twips); // the ruler knows only inches and centimetres
    RichRuler inches;
    QCOMPARE(inches.unit(), RichRuler::Unit::Inches);
    // Later tests derive their press heights from this height: 5, 16 for the middle strip and 20
    // for the lower row.
    QCOMPARE(m_ruler->height(), 28);
}

void tst_Ruler::scaleFollowsZoomAndScroll()
{
    // 1440 twips is one inch, which is 96 pixels at 100% zoom.
    const double inch = m_ruler->xForTwips(1440) - m_ruler->xForTwips(0);
    QCOMPARE(inch, 96.0);
    // The left margin lies under the text's left edge in the editor.
    const QPoint textLeft = m_edit->viewport()->mapTo(
            m_window,
            m_edit->documentToViewport(QPointF(RichFormat::twipsToPixels(1880), 0)).toPoint());
    const QPoint rulerZero = m_ruler->mapTo(m_window, QPoint(int(m_ruler->xForTwips(0)), 0));
    // Allows one pixel for rounding between the floating ruler position and the integer widget
    // coordinates.
    QVERIFY(qAbs(textLeft.x() - rulerZero.x()) <= 1);
    m_edit->setZooming(200);
    // Zoom 200 doubles the scale: 2 × 96 = 192 pixels per inch.
    QCOMPARE(m_ruler->xForTwips(1440) - m_ruler->xForTwips(0), 192.0);
    const double before = m_ruler->xForTwips(0);
    // At double zoom the page is wider than the viewport, so the scroll bar has a range to move
    // in.
    QVERIFY(m_edit->horizontalScrollBar()->maximum() > 0);
    m_edit->horizontalScrollBar()->setValue(100);
    // Scrolling the editor 100 pixels shifts the whole scale 100 pixels to the left.
    QCOMPARE(m_ruler->xForTwips(0), before - 100);
    // twipsForX inverts xForTwips; qRound absorbs the floating-point error of the round trip.
    QCOMPARE(qRound(m_ruler->twipsForX(m_ruler->xForTwips(720))), 720);
}

void tst_Ruler::markersShowCurrentParagraph()
{
    QTextBlockFormat format;
    format.setLeftMargin(RichFormat::twipsToPixels(720));
    format.setTextIndent(RichFormat::twipsToPixels(360));
    format.setRightMargin(RichFormat::twipsToPixels(1440));
    format.setTabPositions(
            {QTextOption::Tab(RichFormat::twipsToPixels(1440), QTextOption::LeftTab)});
    // Block 1 is formatted while the cursor is still in block 0, so the ruler keeps showing zero
    // indents and no stops until setTextCursor moves the cursor there.
    QTextCursor cursor(m_edit->document()->findBlockByNumber(1));
    cursor.setBlockFormat(format);
    QCOMPARE(m_ruler->leftIndentTwips(), 0);
    QVERIFY(m_ruler->tabStopsTwips().isEmpty());
    m_edit->setTextCursor(cursor);
    QCOMPARE(m_ruler->leftIndentTwips(), 720);
    // The first-line marker stands at the left margin plus the text indent: 720 + 360 = 1080.
    QCOMPARE(m_ruler->firstLineIndentTwips(), 1080);
    QCOMPARE(m_ruler->rightIndentTwips(), 1440);
    // The stop at 1440 is counted from the first line's start at 1080, so it shows at 1080 + 1440
    // = 2520.
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>{2520}); // from where the first line starts
    // Painted without trouble at both units.
    m_ruler->setUnit(RichRuler::Unit::Centimetres);
    // grab makes the ruler paint into a pixmap, so the centimetre scale is drawn at least once.
    QVERIFY(!m_ruler->grab().isNull());
}

void tst_Ruler::dragIndentMarkers_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("fromTwips");
    QTest::addColumn<int>("toTwips");
    QTest::newRow("first line") << "first" << 0 << 720;
    QTest::newRow("left") << "left" << 0 << 1440;
    // Page width minus both margins gives 8480 twips of text width, so moving the right marker to
    // 7040 leaves a right indent of 8480 − 7040 = 1440.
    QTest::newRow("right") << "right" << 8480 << 7040; // text width 12240 - 2 * 1880
}

void tst_Ruler::dragIndentMarkers()
{
    QFETCH(QString, marker);
    QFETCH(int, fromTwips);
    QFETCH(int, toTwips);
    QTextCursor cursor = m_edit->textCursor();
    // The anchor stays at the document start and the position moves to block 1, so the selection
    // touches the first two paragraphs.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor); // the first two paragraphs
    // y 5 hits the first-line marker at the top; height − 8 = 20 hits the lower row that holds the
    // left and right indent markers.
    const double y = marker == "first" ? 5 : m_ruler->height() - 8;
    // The release is one pixel past the target; the checks below expect the result to still be
    // exactly toTwips.
    drag(m_ruler->xForTwips(fromTwips), y, m_ruler->xForTwips(toTwips) + 1, y);
    for (int i : {0, 1}) {
        const QTextBlockFormat format = m_edit->document()->findBlockByNumber(i).blockFormat();
        if (marker == "first") {
            // Dragging the first-line marker changes only the text indent; the left margin stays
            // at zero.
            QCOMPARE(RichFormat::pixelsToTwips(format.textIndent()), 720);
            QCOMPARE(format.leftMargin(), 0.0);
        } else if (marker == "left") {
            // Dragging the left marker moves the left margin and keeps the text indent at zero, so
            // the first line moves with it.
            QCOMPARE(RichFormat::pixelsToTwips(format.leftMargin()), 1440);
            QCOMPARE(format.textIndent(), 0.0);
        } else {
            QCOMPARE(RichFormat::pixelsToTwips(format.rightMargin()), 1440);
        }
    }
    // Block 2 is outside the selection, so the drag must leave it unchanged.
    QCOMPARE(m_edit->document()->findBlockByNumber(2).blockFormat().leftMargin(), 0.0);
    QCOMPARE(m_edit->document()->findBlockByNumber(2).blockFormat().textIndent(), 0.0);
    // The whole drag is one undo step of this kind, so the single undo below restores the first
    // paragraph.
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Paragraph Modification"));
    m_edit->undo();
    QCOMPARE(m_edit->document()->firstBlock().blockFormat().leftMargin(), 0.0);
    QCOMPARE(m_edit->document()->firstBlock().blockFormat().textIndent(), 0.0);
}

void tst_Ruler::tabStopsAddMoveRemove()
{
    // 28 / 2 + 2 = 16, inside the strip where tab stops are placed.
    const double y = m_ruler->height() / 2.0 + 2;
    // A click adds a tab stop at the nearest sixteenth of an inch.
    drag(m_ruler->xForTwips(1440) + 2, y, m_ruler->xForTwips(1440) + 2, y);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>{1440});
    drag(m_ruler->xForTwips(2880), y, m_ruler->xForTwips(2880), y);
    // The stop list stays sorted by position.
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({1440, 2880}));
    // Dragging moves it.
    drag(m_ruler->xForTwips(1440), y, m_ruler->xForTwips(4320), y);
    // The stop dragged from 1440 lands at 4320 and the list re-sorts to {2880, 4320}.
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({2880, 4320}));
    // The text follows the stop.
    m_edit->moveCursor(QTextCursor::StartOfBlock);
    // The cursor is still at the start of block 0 from init, so the tab becomes the block's first
    // character and cursorToX(1) is the x just after it.
    m_edit->textCursor().insertText(QStringLiteral("\t"));
    const QTextLine line = m_edit->document()->firstBlock().layout()->lineAt(0);
    QCOMPARE(qRound(line.cursorToX(1)), qRound(RichFormat::twipsToPixels(2880)));
    // Dragging off the ruler removes it.
    drag(m_ruler->xForTwips(2880), y, m_ruler->xForTwips(2880), m_ruler->height() + 40);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>{4320});
}

void tst_Ruler::tabKindsChosenAddedAndApplied_data()
{
    // Each click on the kind box moves to the next kind: left, centre, right, decimal, then back
    // to left after four clicks.
    QTest::addColumn<int>("boxClicks");
    QTest::addColumn<QTextOption::TabType>("kind");
    // The RTF control word expected right before \tx4320; a left stop writes none.
    QTest::addColumn<QString>("rtfWord");
    QTest::newRow("left") << 0 << QTextOption::LeftTab << "";
    QTest::newRow("centre") << 1 << QTextOption::CenterTab << "\\tqc";
    QTest::newRow("right") << 2 << QTextOption::RightTab << "\\tqr";
    // The decimal kind is stored as QTextOption::DelimiterTab.
    QTest::newRow("decimal") << 3 << QTextOption::DelimiterTab << "\\tqdec";
    QTest::newRow("left after a full turn") << 4 << QTextOption::LeftTab << "";
}

void tst_Ruler::tabKindsChosenAddedAndApplied()
{
    QFETCH(int, boxClicks);
    QFETCH(QTextOption::TabType, kind);
    QFETCH(QString, rtfWord);
    // In "\t12.5", index 1 is where "12.5" starts, index 3 is just before the point and index 5 is
    // its end.
    m_edit->setPlainText(QStringLiteral("\t12.5\nSecond"));
    m_edit->moveCursor(QTextCursor::Start);
    for (int i = 0; i < boxClicks; ++i)
        QTest::mouseClick(m_ruler, Qt::LeftButton, {}, m_ruler->tabKindBox().center().toPoint());
    QCOMPARE(m_ruler->tabKind(), kind);

    // An integer version of the middle tab-strip height, as QTest::mouseClick takes a QPoint.
    const int y = m_ruler->height() / 2 + 2;
    QTest::mouseClick(m_ruler, Qt::LeftButton, {}, QPoint(qRound(m_ruler->xForTwips(2880)), y));
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>{2880});
    QCOMPARE(m_ruler->tabStopKinds(), QList<QTextOption::TabType>{kind});
    // The cursor stands in the first paragraph only, so the new stop must not reach the second.
    QVERIFY(m_edit->document()->lastBlock().blockFormat().tabPositions().isEmpty());

    // The text after the tab stands where the kind puts it: its start, centre, end or point.
    const QTextLine line = m_edit->document()->firstBlock().layout()->lineAt(0);
    const double start = line.cursorToX(1);
    const double end = line.cursorToX(5);
    // Picks which x must land on the stop: the text's start for left, its middle for centre, its
    // end for right and the decimal point for decimal.
    const double aligned = kind == QTextOption::LeftTab     ? start
                           : kind == QTextOption::CenterTab ? (start + end) / 2
                           : kind == QTextOption::RightTab  ? end
                                                            : line.cursorToX(3);
    // Allows 2 pixels for layout rounding; on failure the message prints the measured x.
    QVERIFY2(qAbs(aligned - RichFormat::twipsToPixels(2880)) < 2,
             qPrintable(QString::number(aligned)));

    // Dragged, the stop keeps its kind; saved and read as RTF too.
    drag(m_ruler->xForTwips(2880), y, m_ruler->xForTwips(4320), y);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>{4320});
    QCOMPARE(m_ruler->tabStopKinds(), QList<QTextOption::TabType>{kind});
    const QByteArray rtf = DocumentIO::save(*m_edit->richDocument(), DocumentIO::Format::Rtf);
    // The kind word has to come directly before the stop position, because the check searches for
    // the two joined.
    QVERIFY2(rtf.contains((rtfWord + QStringLiteral("\\tx4320")).toLatin1()), rtf.constData());
    RichDocument reread;
    // Loading into a new document checks that both the kind and the position come back from the
    // RTF text alone.
    DocumentIO::load(reread, rtf, DocumentIO::Format::Rtf);
    const QList<QTextOption::Tab> tabs = reread.firstBlock().blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 1);
    QCOMPARE(tabs.first().type, kind);
    QCOMPARE(RichFormat::pixelsToTwips(tabs.first().position), 4320);
}

void tst_Ruler::tabKindMarkersDiffer()
{
    // Images already drawn for the earlier kinds; each new one must differ from all of them, which
    // makes four distinct markers.
    QList<QImage> boxes;
    for (QTextOption::TabType kind : {QTextOption::LeftTab,
                                      QTextOption::CenterTab,
                                      QTextOption::RightTab,
                                      QTextOption::DelimiterTab}) {
        m_ruler->setTabKind(kind);
        // Grabs only the kind box, so the comparison looks at nothing but the marker drawn for the
        // current kind.
        const QImage box = m_ruler->grab(m_ruler->tabKindBox().toAlignedRect()).toImage();
        QVERIFY2(!boxes.contains(box), qPrintable(RichRuler::tabKindName(kind)));
        boxes << box;
    }
}

// Twips from the margin where the text after the last tab of the paragraph stands.
static int twipsAfterTab(const QTextBlock &block, const QTextBlock &unindented)
{
    // Gives a text index's x in document coordinates: the block layout's offset plus the x of that
    // index within its line.
    const auto xOf = [](const QTextBlock &b, int index) {
        const QTextLayout *layout = b.layout();
        return layout->position().x() + layout->lineForTextPosition(index).cursorToX(index);
    };
    // If the block has no tab, lastIndexOf gives −1 and the index becomes 0, the block's start;
    // subtracting the unindented block's start leaves the distance from the margin.
    return RichFormat::pixelsToTwips(xOf(block, int(block.text().lastIndexOf(u'\t')) + 1)
                                     - xOf(unindented, 0));
}

// The marker shows where the text after the tab lands; moving the indents leaves it there. The
// hanging line's stop on the left indent moves with the indent.
void tst_Ruler::tabStopsStayPutInIndentedParagraphs()
{
    // Left indent 1440 with first line −720, so the first line starts at 720; "a\tab" reaches the
    // hanging stop at 1440 and "b\tab" reaches 2880.
    DocumentIO::load(*m_edit->richDocument(),
                     R"({\rtf1\li1440\fi-720\tx2880 a\tab b\tab c\par\pard d\par})",
                     DocumentIO::Format::Rtf);
    m_edit->moveCursor(QTextCursor::Start);
    const QTextBlock block = m_edit->document()->firstBlock();
    const QTextBlock unindented = block.next();
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({1440, 2880}));
    // "c", after the last tab, stands at the 2880 stop.
    QCOMPARE(twipsAfterTab(block, unindented), 2880);

    const double lower = m_ruler->height() - 8;
    // Moves the left indent to 2160; the text indent of −720 is kept, so the first line moves to
    // 1440.
    drag(m_ruler->xForTwips(1440), lower, m_ruler->xForTwips(2160), lower);
    QCOMPARE(m_ruler->leftIndentTwips(), 2160);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({2160, 2880}));
    QCOMPARE(twipsAfterTab(block, unindented), 2880);

    // After the left drag the first line stands at 2160 − 720 = 1440, which is where this press at
    // the top finds its marker.
    drag(m_ruler->xForTwips(1440), 5, m_ruler->xForTwips(360), 5);
    QCOMPARE(m_ruler->firstLineIndentTwips(), 360);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({2160, 2880}));
    QCOMPARE(twipsAfterTab(block, unindented), 2880);

    const double middle = m_ruler->height() / 2.0 + 2;
    drag(m_ruler->xForTwips(2880), middle, m_ruler->xForTwips(4320), middle);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({2160, 4320}));
    // Only the moved stop changes where "c" lands; the stop at the left indent is still 2160.
    QCOMPARE(twipsAfterTab(block, unindented), 4320);
    const QByteArray rtf = DocumentIO::save(*m_edit->richDocument(), DocumentIO::Format::Rtf);
    // The first line at 360 with the left indent at 2160 saves as a text indent of 360 − 2160 =
    // −1800.
    QVERIFY2(rtf.contains("\\li2160\\fi-1800"), rtf.constData());
    QVERIFY2(rtf.contains("\\tx2160\\tx4320 "), rtf.constData());

    // Undone, the indents and the stops go back together.
    for (int i = 0; i < 3 && block.blockFormat().leftMargin() != RichFormat::twipsToPixels(1440);
         ++i)
        m_edit->undo();
    QCOMPARE(RichFormat::pixelsToTwips(block.blockFormat().leftMargin()), 1440);
    QCOMPARE(RichFormat::pixelsToTwips(block.blockFormat().textIndent()), -720);
    QCOMPARE(twipsAfterTab(block, unindented), 2880);
}

// Dark pixels in the strip under a tab stop's marker, where its leader's mark goes.
static int darkUnderStop(RichRuler *ruler, int twips)
{
    // Grabs the whole ruler, then checks the bottom 5 rows across 13 columns centred on the stop's
    // x.
    const QImage shot = ruler->grab().toImage();
    const int x = qRound(ruler->xForTwips(twips));
    int dark = 0;
    for (int y = ruler->height() - 5; y < ruler->height(); ++y)
        for (int dx = -6; dx <= 6; ++dx)
            dark += qGray(shot.pixel(x + dx, y)) < 100 ? 1 : 0;
    return dark;
}

// A stop's leader is marked under it and goes where the stop goes: dragged along the scale,
// kept in place when the indent moves, gone with the stop when it is dragged off. Every
// selected paragraph's stops change alike.
void tst_Ruler::leadersFollowTheirStops()
{
    using TabLeaders::Leader;
    // \tldot sets a dotted leader for the stop that follows, so 1440 has dots and 2880 has none;
    // the second paragraph, without \pard, keeps the same stops.
    DocumentIO::load(
            *m_edit->richDocument(),
            R"({\rtf1\li720\tldot\tx1440\tx2880 a\tab b\tab c\par d\tab e\par\pard f\par})",
            DocumentIO::Format::Rtf);
    // The position moves to the start of block 1 with the anchor left at 0, so both paragraphs are
    // selected.
    QTextCursor both(m_edit->document());
    both.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(both);
    const QTextBlock first = m_edit->document()->firstBlock();
    const QTextBlock second = first.next();
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({1440, 2880}));
    QCOMPARE(m_ruler->tabStopLeaders(), QList<Leader>({Leader::Dots, Leader::None}));
    // At least 3 dark pixels mean a leader mark is drawn; a stop with no leader must show none.
    QVERIFY(darkUnderStop(m_ruler, 1440) >= 3);
    QCOMPARE(darkUnderStop(m_ruler, 2880), 0);

    const double middle = m_ruler->height() / 2.0 + 2;
    drag(m_ruler->xForTwips(1440), middle, m_ruler->xForTwips(4320), middle);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({2880, 4320}));
    // The list stays sorted, so the dots move from the first entry to the second together with
    // their stop.
    QCOMPARE(m_ruler->tabStopLeaders(), QList<Leader>({Leader::None, Leader::Dots}));
    // The second paragraph holds the same leaders as the ruler, so the drag changed both selected
    // paragraphs and not only the one the ruler reads.
    QCOMPARE(TabLeaders::ofStops(second.blockFormat()), m_ruler->tabStopLeaders());
    QVERIFY(darkUnderStop(m_ruler, 4320) >= 3);
    QCOMPARE(darkUnderStop(m_ruler, 1440), 0);

    const double lower = m_ruler->height() - 8;
    // Moving the left indent at the lower row must leave both the stops and their leaders where
    // they were.
    drag(m_ruler->xForTwips(720), lower, m_ruler->xForTwips(1440), lower);
    QCOMPARE(m_ruler->leftIndentTwips(), 1440);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>({2880, 4320}));
    QCOMPARE(m_ruler->tabStopLeaders(), QList<Leader>({Leader::None, Leader::Dots}));

    // Dragging the dotted stop off the ruler removes its leader together with it.
    drag(m_ruler->xForTwips(4320), middle, m_ruler->xForTwips(4320), m_ruler->height() + 40);
    QCOMPARE(m_ruler->tabStopsTwips(), QList<int>{2880});
    for (const QTextBlock &block : {first, second})
        QVERIFY(!block.blockFormat().stringProperty(RichFormat::TabLeaders).contains(u':'));
    const QByteArray rtf = DocumentIO::save(*m_edit->richDocument(), DocumentIO::Format::Rtf);
    // Saved RTF has no dot leader control word left.
    QVERIFY2(!rtf.contains("\\tldot"), rtf.constData());
}

namespace {
// Counts paint events on the object it filters; returning false lets each event go on to be
// painted.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void tst_Ruler::repaintedOnlyWhenWhatItShowsChanges()
{
    QTextBlockFormat indented;
    indented.setLeftMargin(RichFormat::twipsToPixels(720));
    // Block 1 gets a left indent, so moving the cursor into it changes what the ruler shows.
    QTextCursor(m_edit->document()->findBlockByNumber(1)).setBlockFormat(indented);
    m_edit->setFocus();
    // Delivers paints still pending from setup so that they are not counted in the first step.
    QCoreApplication::processEvents();
    PaintCounter counter;
    m_ruler->installEventFilter(&counter);
    // Clears the count, runs the step, then processes events so that queued update paints arrive;
    // it returns whether any paint reached the ruler.
    const auto paintedAfter = [&](const std::function<void()> &step) {
        counter.paints = 0;
        step();
        QCoreApplication::processEvents();
        return counter.paints > 0;
    };
    // Block 0 has no indent and no stops, so typing there changes nothing the ruler shows.
    QVERIFY(!paintedAfter([&] { QTest::keyClicks(m_edit, QStringLiteral("abc")); }));
    QVERIFY(!paintedAfter([&] { QTest::keyClick(m_edit, Qt::Key_Left); }));
    // Return splits "abcFirst" after "ab"; the new block takes the same plain format, so nothing
    // shown changes.
    QVERIFY(!paintedAfter([&] { QTest::keyClick(m_edit, Qt::Key_Return); }));
    // From the start of the split-off "cFirst paragraph", Down reaches the next block, which is
    // the one indented at 720.
    QVERIFY(paintedAfter([&] { QTest::keyClick(m_edit, Qt::Key_Down); })); // the indented one
    QCOMPARE(m_ruler->leftIndentTwips(), 720);
    // Moving within the same paragraph keeps its indents and stops.
    QVERIFY(!paintedAfter([&] { QTest::keyClick(m_edit, Qt::Key_End); }));
    // Adding a stop to the current paragraph changes the markers, so the ruler has to repaint.
    QVERIFY(paintedAfter([&] {
        QTextBlockFormat tabbed;
        tabbed.setTabPositions(
                {QTextOption::Tab(RichFormat::twipsToPixels(2880), QTextOption::RightTab)});
        m_edit->textCursor().mergeBlockFormat(tabbed);
    }));
    // Zoom 200 gives the scroll bar a range; processing events first keeps the zoom's own repaint
    // out of the count.
    m_edit->setZooming(200);
    QCoreApplication::processEvents();
    // Scrolling shifts the scale, so the ruler repaints even though the paragraph is the same.
    QVERIFY(paintedAfter([&] { m_edit->horizontalScrollBar()->setValue(50); }));
}

void tst_Ruler::finalCheck()
{
    // Deleting here and setting null leaves cleanup's delete with a null pointer, which does
    // nothing.
    delete m_window;
    m_window = nullptr;
    QVERIFY(noVisibleTopLevelWindows());
}

// Creates the application object and runs every slot of tst_Ruler.
QTEST_MAIN(tst_Ruler)
#include "tst_Ruler.moc"
