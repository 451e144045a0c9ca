#include "DocumentIO.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "RichPrinter.h"
#include "RtfReader.h"
#include "TabLeaders.h"
#include "TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using TabLeaders::Leader;

namespace {

// What a leader left in the room of the tab before "42": which columns and rows of that room
// have dark (or, with a colour, that colour's) pixels.
struct Room
{
    QList<bool> columns;
    QList<bool> rows;
    QColor darkest;
    int lowestMark = -1;   // the lowest dark row in the room
    int lowestLetter = -1; // and under the text before the tab
};

// Runs of true entries: how many separate marks a row or column of them holds.
int runs(const QList<bool> &marks)
{
    int count = 0;
    for (qsizetype i = 0; i < marks.size(); ++i)
        if (marks.at(i) && (i == 0 || !marks.at(i - 1)))
            ++count;
    return count;
}

double share(const QList<bool> &marks)
{
    return marks.isEmpty() ? 0 : double(marks.count(true)) / marks.size();
}

// A leader kind's RTF word and name.
QByteArray leaderWord(Leader leader)
{
    static const char *const words[]
            = {"", "\\tldot", "\\tlmdot", "\\tlhyph", "\\tlul", "\\tlth", "\\tleq"};
    return words[int(leader)];
}

QByteArray leaderName(Leader leader)
{
    static const char *const names[] = {"no leader",
                                        "dots",
                                        "middle dots",
                                        "hyphens",
                                        "underline",
                                        "thick line",
                                        "double line"};
    return names[int(leader)];
}

} // namespace

// The leaders of tab stops are painted in the page view, whichever layout the document has.
class tst_TabLeaderPainter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void leaderFillsTheTabRoom_data();
    void leaderFillsTheTabRoom();
    void leaderHasTheRunsColour();
    void selectedLeaderHasTheSelectionsColour();
    void printedPageHasTheLeader_data();
    void printedPageHasTheLeader();
    void finalCheck();

private:
    // Dark marks on the page, or light ones on the selection's highlight with all selected.
    enum class Marks { Dark, LightOnSelection };
    Room tabRoom(const QString &after, Marks marks = Marks::Dark);
    QRect shownCaret(const QTextCursor &cursor) const;

    TestEnvironment *m_env = nullptr;
    RichEdit *m_edit = nullptr;
};

void tst_TabLeaderPainter::init()
{
    m_env = new TestEnvironment;
    m_edit = new RichEdit;
    m_edit->resize(1400, 700);
    m_edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_edit));
    m_edit->setZooming(150);
}

void tst_TabLeaderPainter::cleanup()
{
    delete m_edit;
    m_edit = nullptr;
    delete m_env;
}

// Where the view shows the cursor's caret, in viewport pixels.
QRect tst_TabLeaderPainter::shownCaret(const QTextCursor &cursor) const
{
    const QRectF caret = m_edit->caretRect(cursor);
    return QRectF(m_edit->documentToViewport(caret.topLeft()),
                  m_edit->documentToViewport(caret.bottomRight()))
            .toRect();
}

// The room between the tab's start and the text after it, on the tab's line, as shown.
Room tst_TabLeaderPainter::tabRoom(const QString &after, Marks marks)
{
    QTextCursor text = m_edit->document()->find(after);
    const int tab = text.selectionStart() - 1;
    QTextCursor caret(m_edit->document()); // the caret elsewhere
    if (marks == Marks::LightOnSelection)
        caret.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(caret);
    QTextCursor at(m_edit->document());
    at.setPosition(tab);
    m_edit->ensureCursorVisible();
    const QRect start = shownCaret(at);
    at.setPosition(tab + 1);
    const QRect end = shownCaret(at);
    const QImage shot = m_edit->viewport()->grab().toImage();
    // Inside the room, clear of the letters on either side.
    const QRect room(QPoint(start.right() + 4, start.top()), QPoint(end.left() - 4, end.bottom()));
    Room found;
    found.columns.fill(false, room.width());
    found.rows.fill(false, room.height());
    found.darkest = Qt::white;
    for (int y = room.top(); y <= room.bottom(); ++y) {
        for (int x = room.left(); x <= room.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (marks == Marks::Dark ? qGray(pixel.rgb()) > 160 : qGray(pixel.rgb()) < 200)
                continue;
            found.columns[x - room.left()] = true;
            found.rows[y - room.top()] = true;
            if (qGray(pixel.rgb()) < qGray(found.darkest.rgb()))
                found.darkest = pixel;
            found.lowestMark = y;
        }
    }
    QTextCursor lineStart = at;
    lineStart.movePosition(QTextCursor::StartOfLine);
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = shownCaret(lineStart).right() + 1; x < start.left(); ++x)
            if (qGray(shot.pixel(x, y)) <= 160)
                found.lowestLetter = y;
    return found;
}

void tst_TabLeaderPainter::leaderFillsTheTabRoom_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<Leader>("leader");
    // Plain paragraphs take this program's own layout, a document with a table Qt's.
    const QByteArray table = R"(\trowd\cellx3000\pard\intbl Cell\cell\row\pard)";
    for (Leader leader : {Leader::None,
                          Leader::Dots,
                          Leader::MiddleDots,
                          Leader::Hyphens,
                          Leader::Underline,
                          Leader::ThickLine,
                          Leader::DoubleLine}) {
        const QByteArray paragraph
                = R"(\pard)" + leaderWord(leader) + R"(\tqr\tx6000\fs24 Total\tab 42\par)";
        const QByteArray name = leaderName(leader);
        QTest::newRow(("own layout, " + name).constData()) << "{\\rtf1" + paragraph + "}" << leader;
        QTest::newRow(("Qt's layout, " + name).constData())
                << "{\\rtf1" + table + paragraph + "}" << leader;
    }
    QTest::newRow("in a table cell")
            << QByteArray(R"({\rtf1\trowd\cellx7000\pard\intbl\tldot\tqr\tx6000 Total\tab 42)"
                          R"(\cell\row\pard\par})")
            << Leader::Dots;
}

// Dots, middle dots and hyphens are rows of separate marks across the room; the lines run
// across it: one thin line, a thicker one, or two thin ones. Without a leader it stays blank.
void tst_TabLeaderPainter::leaderFillsTheTabRoom()
{
    QFETCH(QByteArray, rtf);
    QFETCH(Leader, leader);
    DocumentIO::load(*m_edit->richDocument(), rtf, DocumentIO::Format::Rtf);
    const Room room = tabRoom(QStringLiteral("42"));
    QVERIFY2(room.columns.size() > 200, qPrintable(QString::number(room.columns.size())));
    const QString seen = QStringLiteral("columns %1%, %2 marks, %3 line groups")
                                 .arg(qRound(share(room.columns) * 100))
                                 .arg(runs(room.columns))
                                 .arg(runs(room.rows));
    switch (leader) {
    case Leader::None:
        QVERIFY2(share(room.columns) == 0, qPrintable(seen));
        break;
    case Leader::Dots:
    case Leader::MiddleDots:
    case Leader::Hyphens:
        QVERIFY2(runs(room.columns) >= 10, qPrintable(seen));
        QVERIFY2(share(room.columns) > 0.1 && share(room.columns) < 0.9, qPrintable(seen));
        QCOMPARE(runs(room.rows), 1);
        if (leader == Leader::Dots) // on the baseline, as the letters stand
            QVERIFY2(qAbs(room.lowestMark - room.lowestLetter) <= 2,
                     qPrintable(QStringLiteral("dots end on row %1, letters on row %2")
                                        .arg(room.lowestMark)
                                        .arg(room.lowestLetter)));
        break;
    case Leader::Underline:
    case Leader::ThickLine:
    case Leader::DoubleLine:
        QVERIFY2(share(room.columns) == 1, qPrintable(seen));
        QCOMPARE(runs(room.rows), leader == Leader::DoubleLine ? 2 : 1);
        if (leader != Leader::DoubleLine)
            QVERIFY2((room.rows.count(true) >= 3) == (leader == Leader::ThickLine),
                     qPrintable(QString::number(room.rows.count(true))));
        break;
    }
}

// A leader is drawn in the colour of the tab's text.
void tst_TabLeaderPainter::leaderHasTheRunsColour()
{
    DocumentIO::load(*m_edit->richDocument(),
                     R"({\rtf1{\colortbl;\red200\green0\blue0;}\pard\tldot\tx6000\fs24 )"
                     R"({\cf1 Total\tab}42\par})",
                     DocumentIO::Format::Rtf);
    const Room room = tabRoom(QStringLiteral("42"));
    QVERIFY(runs(room.columns) >= 10);
    QVERIFY2(room.darkest.red() > 120 && room.darkest.green() < 80 && room.darkest.blue() < 80,
             qPrintable(room.darkest.name()));
}

// Selected, the leader takes the selected text's colour: light marks on the highlight.
void tst_TabLeaderPainter::selectedLeaderHasTheSelectionsColour()
{
    DocumentIO::load(*m_edit->richDocument(),
                     R"({\rtf1\pard\tldot\tx6000\fs24 Total\tab 42\par})",
                     DocumentIO::Format::Rtf);
    const QColor highlight = m_edit->palette().color(QPalette::Highlight);
    QVERIFY(qGray(highlight.rgb()) < 200);
    QVERIFY(qGray(m_edit->palette().color(QPalette::HighlightedText).rgb()) >= 200);
    const Room room = tabRoom(QStringLiteral("42"), Marks::LightOnSelection);
    QVERIFY2(runs(room.columns) >= 10, qPrintable(QString::number(runs(room.columns))));
}

void tst_TabLeaderPainter::printedPageHasTheLeader_data()
{
    QTest::addColumn<Leader>("leader");
    QTest::newRow("none") << Leader::None;
    QTest::newRow("dots") << Leader::Dots;
    QTest::newRow("double line") << Leader::DoubleLine;
}

// The page as printed and previewed has the leader too: within the room of the tab (from 1500
// to 5000 twips right of the margin, on the first line) dark marks or rules, or nothing.
void tst_TabLeaderPainter::printedPageHasTheLeader()
{
    QFETCH(Leader, leader);
    RichDocument document;
    RtfReader::read("{\\rtf1\\margl1440\\margt1440\\pard" + leaderWord(leader)
                            + "\\tqr\\tx6000\\fs24 Total\\tab 42\\par}",
                    document);
    const PrintedPages pages(document);
    const double scale = 2;
    QImage page((pages.paperSize() * scale).toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        RichPrinter().drawPage(painter, pages, 1, scale, RichPrinter::PageOptions());
    }
    const auto pixels = [scale](int twips) {
        return qRound(RichFormat::twipsToPixels(twips) * scale);
    };
    const QRect room(QPoint(pixels(1440 + 1500), pixels(1440)),
                     QPoint(pixels(1440 + 5000), pixels(1440 + 400)));
    QList<bool> columns(room.width(), false);
    QList<bool> rows(room.height(), false);
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            if (qGray(page.pixel(x, y)) < 160)
                columns[x - room.left()] = rows[y - room.top()] = true;
    switch (leader) {
    case Leader::Dots:
        QVERIFY2(runs(columns) >= 20, qPrintable(QString::number(runs(columns))));
        QCOMPARE(runs(rows), 1);
        break;
    case Leader::DoubleLine:
        QCOMPARE(share(columns), 1.0);
        QCOMPARE(runs(rows), 2);
        break;
    default:
        QCOMPARE(share(columns), 0.0);
        break;
    }
}

void tst_TabLeaderPainter::finalCheck()
{
    delete m_edit;
    m_edit = nullptr;
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(tst_TabLeaderPainter)
#include "tst_TabLeaderPainter.moc"
