/*
 * Tests PageNumberBand by drawing header and footer bands straight onto a QPdfWriter, without the
 * editor. printBands draws both bands on each page of a Letter PDF at 300 dpi, and the words
 * pdftotext finds are checked for page, text and position in points; lineAcrossBand renders page 1
 * with pdftoppm to find the rule drawn across a band. init points the settings at a fresh
 * SCRIBLET.INI and rebuilds PgNumInfo, so each test starts from the default numbering settings and
 * changes only the fields it needs.
 */
#include "EditGlob.h"
#include "PageNumberBand.h"
#include "PdfWords.h"
#include "TestEnvironment.h"
#include "TpgNum.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTest>

using PageNumberBand::Band;

namespace {

// Letter paper with one-inch margins at the writer's resolution.
struct Bands
{
    QRect header, footer;
};

Bands bandsFor(const QPdfWriter &writer)
{
    const int dpi = writer.resolution();
    // At 300 dpi: width 2550, height 3300, margin 300, so the header is QRect(300, 0, 1950, 300)
    // and the footer QRect(300, 3000, 1950, 300).
    const int width = int(8.5 * dpi), height = 11 * dpi, margin = dpi;
    return {QRect(margin, 0, width - 2 * margin, margin),
            QRect(margin, height - margin, width - 2 * margin, margin)};
}

// Prints `pages` pages with their bands and reads the words back with pdftotext -bbox.
QList<PdfWord> printBands(const QString &pdf, int pages)
{
    {
        // The writer and painter are destroyed at the end of this block, which finishes the PDF
        // before pdftotext reads it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        // Zero margins make the band rectangles count from the page's top-left corner.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter canvas(&writer);
        const Bands bands = bandsFor(writer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            canvas.setBrush(Qt::white);
            PageNumberBand::DrawBand(canvas, bands.header, page, Band::Header);
            PageNumberBand::DrawBand(canvas, bands.footer, page, Band::Footer);
        }
    }
    return readPdfWords(pdf);
}

// The rows of a line drawn across the band of page 1, in points from the page's top, as
// pdftoppm renders the page at 300 dpi without smoothing: the rows dark over nine tenths of
// the band's width (x from 1 to 7.5 inches). NaN when there is none.
double lineAcrossBand(const QString &pdf, double bandTop, double bandHeight)
{
    const int dpi = 300;
    // Points to pixels: a footer band top of 720 pt gives row 3000, and a height of 72 pt gives
    // 300 rows.
    const int top = qRound(bandTop * dpi / 72);
    const int height = qRound(bandHeight * dpi / 72);
    const QString prefix = pdf + ".band";
    // Renders only that strip of page 1 at full page width; -singlefile makes the file name prefix
    // plus .pgm, with no page suffix.
    QProcess::execute("pdftoppm", {"-r",    QString::number(dpi),
                                   "-gray", "-aa",
                                   "no",    "-aaVector",
                                   "no",    "-f",
                                   "1",     "-l",
                                   "1",     "-singlefile",
                                   "-x",    "0",
                                   "-y",    QString::number(top),
                                   "-W",    QString::number(int(8.5 * dpi)),
                                   "-H",    QString::number(height),
                                   pdf,     prefix});
    const QImage picture(prefix + ".pgm");
    if (picture.isNull())
        return qQNaN();
    QList<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        int dark = 0;
        for (int x = dpi; x < int(7.5 * dpi); ++x)
            dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        // The scan covers x from 300 to 2249, and a row counts when more than 0.9 * 6.5 * 300 =
        // 1755 of those pixels are dark.
        if (dark > 0.9 * 6.5 * dpi)
            rows << y;
    }
    if (rows.isEmpty())
        return qQNaN();
    // Centre of the dark rows: rows 40 to 42 give 41.5, and with top 3000 that is 3041.5 * 72 /
    // 300 = 729.96 pt.
    const double middle = (rows.first() + rows.last() + 1) / 2.0;
    return (top + middle) * 72.0 / dpi;
}

QStringList textOfPage(const QList<PdfWord> &words, int page)
{
    QStringList texts;
    for (const PdfWord &word : words) {
        if (word.page == page)
            texts << word.text;
    }
    return texts;
}

} // namespace

class tst_PageNumberBand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void label();
    void numbersOffDrawNothing();
    void defaultsNumberFromPageTwoAtTheBottomCentre();
    void startPageFiveKeepsRealNumbers();
    void headerAndBothBands();
    void rightAlignedOverflowStartsLeftOfBand();
    void lineRunsClearOfTheNumber_data();
    void lineRunsClearOfTheNumber();

private:
    QString pdf() const { return m_environment->home() + "/bands.pdf"; }
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_PageNumberBand::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    EditGlob::SettingsFileName = m_environment->home() + "/SCRIBLET.INI";
    FreePgNumInfo();
    EnsurePgNumInfo();
}

void tst_PageNumberBand::cleanup()
{
    FreePgNumInfo();
    m_environment.reset();
}

void tst_PageNumberBand::label()
{
    // The default text before the number gives two spaces before it and one after; with that text
    // cleared, only the spaces remain.
    QCOMPARE(PageNumberBand::PageNumberLabel(*PgNumInfo, 2), QString("page  2 "));
    PgNumInfo->TextBefore.clear();
    QCOMPARE(PageNumberBand::PageNumberLabel(*PgNumInfo, 12), QString(" 12 "));
}

void tst_PageNumberBand::numbersOffDrawNothing()
{
    // Numbering is off by default, so neither band draws anything.
    QVERIFY(printBands(pdf(), 3).isEmpty());
}

void tst_PageNumberBand::defaultsNumberFromPageTwoAtTheBottomCentre()
{
    PgNumInfo->PrintPageNumbers = true;
    const QList<PdfWord> words = printBands(pdf(), 3);
    QVERIFY(textOfPage(words, 1).isEmpty());
    QCOMPARE(textOfPage(words, 2), (QStringList{"page", "2"}));
    QCOMPARE(textOfPage(words, 3), (QStringList{"page", "3"}));
    for (const PdfWord &word : words) {
        // Between 3 and 5.5 inches across the page means centred in the band.
        QVERIFY2(word.top > 10 * 72, "in the bottom band"); // below 10 inches (points)
        QVERIFY(word.left > 3 * 72 && word.right < 5.5 * 72);
    }
}

void tst_PageNumberBand::startPageFiveKeepsRealNumbers()
{
    PgNumInfo->PrintPageNumbers = true;
    PgNumInfo->StartPage = 5;
    const QList<PdfWord> words = printBands(pdf(), 6);
    for (int page = 1; page <= 4; ++page)
        QVERIFY(textOfPage(words, page).isEmpty());
    QCOMPARE(textOfPage(words, 5), (QStringList{"page", "5"}));
    QCOMPARE(textOfPage(words, 6), (QStringList{"page", "6"}));
}

void tst_PageNumberBand::headerAndBothBands()
{
    PgNumInfo->PrintPageNumbers = true;
    // Start page 0 numbers page 1 too; HeaderFooter 0 puts the number in the header and Alignment
    // 1 at the left margin, as the checks below show.
    PgNumInfo->StartPage = 0;
    PgNumInfo->HeaderFooter = 0;
    PgNumInfo->Alignment = 1;
    PgNumInfo->TextBefore = "Seite";
    QList<PdfWord> words = printBands(pdf(), 1);
    QCOMPARE(textOfPage(words, 1), (QStringList{"Seite", "1"}));
    QVERIFY(words.first().top < 72);            // top band
    QVERIFY(qAbs(words.first().left - 72) < 3); // left aligned at the margin
    // HeaderFooter 7 draws the label in both bands.
    PgNumInfo->HeaderFooter = 7;
    words = printBands(pdf(), 1);
    QCOMPARE(textOfPage(words, 1), (QStringList{"Seite", "1", "Seite", "1"}));
}

void tst_PageNumberBand::rightAlignedOverflowStartsLeftOfBand()
{
    PgNumInfo->PrintPageNumbers = true;
    PgNumInfo->StartPage = 1;
    PgNumInfo->Alignment = 2;
    // Thirty words are far wider than the 6.5-inch band: right aligned, the text still ends at the
    // right margin but begins left of the band.
    PgNumInfo->TextBefore = QString("wide ").repeated(30).trimmed();
    const QList<PdfWord> words = printBands(pdf(), 1);
    QVERIFY(!words.isEmpty());
    QVERIFY2(words.first().left < 72, qPrintable(QString::number(words.first().left)));
    QVERIFY(qAbs(words.last().right - 7.5 * 72) < 6); // ends at the right margin
}

void tst_PageNumberBand::lineRunsClearOfTheNumber_data()
{
    QTest::addColumn<int>("headerFooter");
    QTest::addColumn<int>("fontSize");
    // HeaderFooter 0 is the header and 1 the footer, each tried at two font sizes.
    QTest::newRow("header, Arial 10") << 0 << 10;
    QTest::newRow("footer, Arial 10") << 1 << 10;
    QTest::newRow("header, Arial 24") << 0 << 24;
    QTest::newRow("footer, Arial 24") << 1 << 24;
}

// The line lies one line of text from the band's top: under the header's number, touching
// the bottom of its line of text, and over the footer's, touching its top; never through it.
void tst_PageNumberBand::lineRunsClearOfTheNumber()
{
    QFETCH(int, headerFooter);
    QFETCH(int, fontSize);
    PgNumInfo->PrintPageNumbers = true;
    PgNumInfo->StartPage = 1;
    PgNumInfo->HeaderFooter = quint8(headerFooter);
    PgNumInfo->FontSize = quint8(fontSize);
    const QList<PdfWord> words = printBands(pdf(), 1);
    QCOMPARE(textOfPage(words, 1), (QStringList{"page", "1"}));
    // Word 1 is the number, after the label text.
    const PdfWord &number = words.at(1);
    // The footer band starts at 10 inches, 720 pt.
    const double bandTop = headerFooter == 0 ? 0 : 10 * 72;
    const double line = lineAcrossBand(pdf(), bandTop, 72);
    QVERIFY2(!qIsNaN(line), "no line across the band");
    const double textHeight = number.bottom - number.top;
    const QString where = QString("line at %1 pt, number from %2 to %3 pt")
                                  .arg(line)
                                  .arg(number.top)
                                  .arg(number.bottom);
    const double tolerance = 0.6;
    // Within 0.6 pt the line lies one text height below the band's top; for the header that is the
    // number's bottom, for the footer its top.
    QVERIFY2(qAbs(line - (bandTop + textHeight)) < tolerance, qPrintable(where));
    if (headerFooter == 0)
        QVERIFY2(qAbs(line - number.bottom) < tolerance, qPrintable(where));
    else
        QVERIFY2(qAbs(line - number.top) < tolerance, qPrintable(where));
}

QTEST_MAIN(tst_PageNumberBand)
#include "tst_PageNumberBand.moc"
