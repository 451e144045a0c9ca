/*
 * Checks RTF exchange with LibreOffice in both directions by running soffice headless.
 * initTestCase writes the inputs into one temporary directory: this program's letter and tab
 * paragraph through RtfWriter, a flat ODF sample letter, and a fixture letter read by RtfReader
 * and written back. It then converts them to RTF, UTF-8 text, HTML and PDF in four soffice runs,
 * one subfolder per format; every other slot only reads those outputs. The text and HTML are
 * checked for wording and character formatting, the RTF for page size, margins and how it reads
 * back here, and the PDFs, through poppler's pdftotext and pdftoppm, for word positions, page
 * texts, a table border and a tab leader. Without soffice the whole class is skipped; a missing
 * poppler tool skips only the slots that need it.
 */
#include "DocumentDump.h"
#include "FidelityLetterPages.h"
#include "JsonPath.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

// RTF written here opens in LibreOffice Writer unchanged, and RTF that Writer writes reads
// here unchanged. LibreOffice runs headless, three conversions for the whole test.
class tst_LibreOfficeInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ourTextInLibreOffice();
    void ourFormattingInLibreOffice();
    void ourPageInLibreOffice();
    void libreOfficeLetterReadsHere();
    void ourTabStopsInLibreOffice();
    void ourLetterPagesInLibreOffice_data();
    void ourLetterPagesInLibreOffice();
    void ourTableBorderInLibreOffice();
    void ourTabLeaderInLibreOffice();
    // Runs once after all slots; none of the conversions may leave a window shown.
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // Runs soffice once over all the given files with one filter; each output takes its input's
    // base name with the filter's extension and goes into outDir.
    void convert(const QString &filter, const QString &outDir, const QStringList &files);
    // Found in initTestCase; if it is empty, the class has already been skipped.
    QString m_soffice;
    // Holds every input, every output and LibreOffice's profile, and is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// A letter as LibreOffice's own flat document format: A4, margins 2 / 2 / 2.5 / 2 cm.
static const char sampleLetter[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="T3" style:family="text"><style:text-properties fo:color="#ff0000"/></style:style>
  <style:style style:name="T4" style:family="text"><style:text-properties fo:background-color="#ffff00"/></style:style>
  <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm"
    fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2.5cm"
    fo:margin-right="2cm"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
 <office:body><office:text>
  <text:p text:style-name="P1">Dear <text:span text:style-name="T1">Mrs</text:span> <text:span text:style-name="T2">Żółw</text:span>,</text:p>
  <text:p>Thank you for the <text:span text:style-name="T3">red</text:span> <text:span text:style-name="T4">roses</text:span> (€ 25).</text:p>
 </office:text></office:body>
</office:document>
)";

static void writeOurLetter(const QString &fileName)
{
    RichDocument document;
    // 11906 x 16838 twips is A4; 1417 and 1134 twips are the 2.5 cm and 2 cm margins that
    // ourPageInLibreOffice expects back from LibreOffice.
    document.setPageLayout(PageLayout{11906, 16838, 1417, 1134, 1134, 1134, 720, 720});
    QTextCursor cursor(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The first paragraph is centred, matching the sample letter's P1 style.
    cursor.setBlockFormat(centred);
    QTextCharFormat plain;
    plain.setFontFamilies(QStringList{u"Liberation Serif"_qs});
    plain.setFontPointSize(12);
    // Each styled run copies plain and changes one property, so the HTML check can tell per word
    // which property LibreOffice kept.
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    QTextCharFormat red = plain;
    red.setForeground(QColor(0xff, 0, 0));
    cursor.insertText(u"Dear "_qs, plain);
    cursor.insertText(u"Mrs"_qs, bold);
    cursor.insertText(u" "_qs, plain);
    // Non-ASCII letters here and the euro sign below test RTF's character encoding in both
    // directions.
    cursor.insertText(u"Żółw"_qs, italic);
    cursor.insertText(u","_qs, plain);
    // A new block with a default format ends the centred paragraph, so the second paragraph has no
    // alignment set.
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText(u"Thank you for the "_qs, plain);
    cursor.insertText(u"red"_qs, red);
    cursor.insertText(u" "_qs, plain);
    QTextCharFormat marked = plain;
    marked.setBackground(QColor(0xff, 0xff, 0));
    cursor.insertText(u"roses"_qs, marked);
    cursor.insertText(u" (€ 25)."_qs, plain);
    // The same words as the sample letter, so both letters compare against one expected text.
    TestEnvironment::writeFile(fileName, RtfWriter::write(document));
}

// A paragraph 1440 twips in, its first line 360 further, with "X" after a tab whose stop is
// 2880 twips from the margin as this program's layout places it.
static void writeOurTabs(const QString &fileName)
{
    RichDocument document;
    document.setPageLayout(PageLayout{11906, 16838, 1417, 1134, 1134, 1134, 720, 720});
    QTextBlockFormat indented;
    indented.setLeftMargin(RichFormat::twipsToPixels(1440));
    indented.setTextIndent(RichFormat::twipsToPixels(360));
    indented.setTabPositions(
            {QTextOption::Tab(RichFormat::twipsToPixels(2880 - 1800), QTextOption::LeftTab)});
    QTextCursor cursor(&document);
    cursor.setBlockFormat(indented);
    // "A" starts at 1800 twips from the margin and "X" at the stop; ourTabStopsInLibreOffice
    // measures both.
    cursor.insertText(u"A\tX"_qs);
    TestEnvironment::writeFile(fileName, RtfWriter::write(document));
}

void tst_LibreOfficeInterop::convert(const QString &filter,
                                     const QString &outDir,
                                     const QStringList &files)
{
    QProcess soffice;
    // Merged channels let the final readAll return the error output as well, as the failure
    // message.
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    // A private profile, given as a file URL as UserInstallation requires, keeps these runs apart
    // from the user's own LibreOffice settings.
    const QString profile = QUrl::fromLocalFile(m_dir.filePath(u"profile"_qs)).toString();
    soffice.start(m_soffice,
                  QStringList{u"-env:UserInstallation="_qs + profile,
                              u"--headless"_qs,
                              u"--norestore"_qs,
                              u"--convert-to"_qs,
                              filter,
                              u"--outdir"_qs,
                              outDir}
                          + files);
    // Each run may take up to 90 seconds.
    QVERIFY2(soffice.waitForFinished(90000), "LibreOffice did not finish");
    QVERIFY2(soffice.exitCode() == 0, soffice.readAll().constData());
}

void tst_LibreOfficeInterop::initTestCase()
{
    // QSKIP in initTestCase skips every slot of the class.
    m_soffice = QStandardPaths::findExecutable(u"soffice"_qs);
    if (m_soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed.");
    writeOurLetter(m_dir.filePath(u"our-letter.rtf"_qs));
    TestEnvironment::writeFile(m_dir.filePath(u"sample-letter.fodt"_qs), sampleLetter);
    // One run turns our RTF and the flat ODF sample into rtf/our-letter.rtf and
    // rtf/sample-letter.rtf.
    convert(u"rtf"_qs,
            m_dir.filePath(u"rtf"_qs),
            {m_dir.filePath(u"our-letter.rtf"_qs), m_dir.filePath(u"sample-letter.fodt"_qs)});
    // A filter with options: plain-text export encoded as UTF-8, read by ourTextInLibreOffice.
    convert(u"txt:Text (encoded):UTF8"_qs,
            m_dir.filePath(u"txt"_qs),
            {m_dir.filePath(u"our-letter.rtf"_qs)});
    // Read by ourFormattingInLibreOffice through Qt's HTML parser.
    convert(u"html"_qs, m_dir.filePath(u"html"_qs), {m_dir.filePath(u"our-letter.rtf"_qs)});
    writeOurTabs(m_dir.filePath(u"our-tabs.rtf"_qs));
    // A letter read here and written back: tables, headers, page numbers, raised text.
    RichDocument letter;
    // The fixture comes from the source tree, and RtfWriter writes it back, so the PDF shows how
    // LibreOffice lays out our own output of it.
    RtfReader::read(TestEnvironment::readFile(TestEnvironment::sourceDir()
                                              + u"/tests/text/fixtures/"
                                                u"fidelity-letter.rtf"_qs),
                    letter);
    TestEnvironment::writeFile(m_dir.filePath(u"our-fidelity.rtf"_qs), RtfWriter::write(letter));
    // our-tabs.pdf and our-fidelity.pdf feed the poppler-based slots.
    convert(u"pdf"_qs,
            m_dir.filePath(u"pdf"_qs),
            {m_dir.filePath(u"our-tabs.rtf"_qs), m_dir.filePath(u"our-fidelity.rtf"_qs)});
}

void tst_LibreOfficeInterop::ourTextInLibreOffice()
{
    QString text = QString::fromUtf8(
            TestEnvironment::readFile(m_dir.filePath(u"txt/our-letter.txt"_qs)));
    // Removes any U+FEFF byte-order mark and carriage return, so only the words and the single
    // line break are compared.
    text.remove(QChar(0xFEFF)).remove(u'\r');
    QCOMPARE(text.trimmed(), u"Dear Mrs Żółw,\nThank you for the red roses (€ 25)."_qs);
}

void tst_LibreOfficeInterop::ourFormattingInLibreOffice()
{
    // LibreOffice's HTML, read by Qt's HTML parser.
    QTextDocument html;
    html.setHtml(QString::fromUtf8(
            TestEnvironment::readFile(m_dir.filePath(u"html/our-letter.html"_qs))));
    // A cursor's charFormat is that of the character before its position, so selectionStart plus
    // one reads the word's first letter and not the text in front of it.
    const auto formatOf = [&](const QString &word) {
        QTextCursor cursor = html.find(word);
        QTextCursor inside(&html);
        inside.setPosition(cursor.selectionStart() + 1);
        return inside.charFormat();
    };
    // Any weight from Bold upwards counts as bold.
    QVERIFY(formatOf(u"Mrs"_qs).fontWeight() >= QFont::Bold);
    QVERIFY(formatOf(u"Dear"_qs).fontWeight() < QFont::Bold);
    QVERIFY(formatOf(u"Żółw"_qs).fontItalic());
    QVERIFY(!formatOf(u"Mrs"_qs).fontItalic());
    QCOMPARE(formatOf(u"red"_qs).foreground().color(), QColor(0xff, 0, 0));
    QCOMPARE(formatOf(u"roses"_qs).background().color(), QColor(0xff, 0xff, 0));
    // The paragraph's alignment survived as well as the run formats.
    QCOMPARE(html.find(u"Dear"_qs).block().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
}

// Returns the number after the first match of the control word, or -1 when there is none; for
// "margl" in "\margl1417\margr" it gives 1417.
static int rtfValue(const QByteArray &rtf, const char *word)
{
    const QRegularExpression pattern(u"\\\\"_qs + QLatin1String(word) + u"(-?\\d+)"_qs);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(rtf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void tst_LibreOfficeInterop::ourPageInLibreOffice()
{
    // What LibreOffice understood of the page, in the RTF it writes back.
    const QByteArray rtf = TestEnvironment::readFile(m_dir.filePath(u"rtf/our-letter.rtf"_qs));
    // Exact values: LibreOffice's RTF kept our twips unchanged.
    QCOMPARE(rtfValue(rtf, "paperw"), 11906);
    QCOMPARE(rtfValue(rtf, "paperh"), 16838);
    QCOMPARE(rtfValue(rtf, "margl"), 1417);
    QCOMPARE(rtfValue(rtf, "margr"), 1134);
    QCOMPARE(rtfValue(rtf, "margt"), 1134);
    QCOMPARE(rtfValue(rtf, "margb"), 1134);

    // And the whole letter reads back here as it was written.
    RichDocument back;
    // The RTF LibreOffice wrote reads back here with the same text and the same left margin.
    RtfReader::read(rtf, back);
    QCOMPARE(back.toPlainText(), u"Dear Mrs Żółw,\nThank you for the red roses (€ 25)."_qs);
    QCOMPARE(back.pageLayout().leftMargin, 1417);
}

void tst_LibreOfficeInterop::libreOfficeLetterReadsHere()
{
    RichDocument document;
    RtfReader::read(TestEnvironment::readFile(m_dir.filePath(u"rtf/sample-letter.rtf"_qs)),
                    document);
    QCOMPARE(document.toPlainText(), u"Dear Mrs Żółw,\nThank you for the red roses (€ 25)."_qs);
    const PageLayout layout = document.pageLayout();
    // 21 x 29.7 cm, margins 2.5 cm left and 2 cm elsewhere, within a twip of rounding.
    QVERIFY2(qAbs(layout.paperWidth - 11906) <= 1, qPrintable(QString::number(layout.paperWidth)));
    QVERIFY(qAbs(layout.paperHeight - 16838) <= 1);
    QVERIFY(qAbs(layout.leftMargin - 1417) <= 1);
    QVERIFY(qAbs(layout.rightMargin - 1134) <= 1);
    QVERIFY(qAbs(layout.topMargin - 1134) <= 1);
    QVERIFY(qAbs(layout.bottomMargin - 1134) <= 1);

    // DocumentDump gives a JSON view in which each paragraph has an alignment and runs with text,
    // bold, italic, color and background.
    const QJsonObject dump = DocumentDump::toJson(document);
    QCOMPARE(jsonAt(dump, u"paragraphs.0.alignment"_qs), u"center"_qs);
    // Returns the first run of the paragraph whose text matches exactly, or an empty object, whose
    // missing keys read as false or empty.
    const auto runWith = [&](int paragraph, const QString &text) {
        const QJsonArray runs = dump[u"paragraphs"_qs].toArray()[paragraph][u"runs"_qs].toArray();
        for (const QJsonValue &run : runs)
            if (run[u"text"_qs].toString() == text)
                return run.toObject();
        return QJsonObject();
    };
    QVERIFY(runWith(0, u"Mrs"_qs)[u"bold"_qs].toBool());
    QVERIFY(!runWith(0, u"Mrs"_qs)[u"italic"_qs].toBool());
    QVERIFY(runWith(0, u"Żółw"_qs)[u"italic"_qs].toBool());
    QCOMPARE(runWith(1, u"red"_qs)[u"color"_qs].toString(), u"#ff0000"_qs);
    QCOMPARE(runWith(1, u"roses"_qs)[u"background"_qs].toString(), u"#ffff00"_qs);
    // The plain text in front of the marked words picked up no bold.
    QVERIFY(!runWith(1, u"Thank you for the "_qs)[u"bold"_qs].toBool());
}

void tst_LibreOfficeInterop::ourTabStopsInLibreOffice()
{
    // Where Writer prints each word, from poppler's word boxes (points from the paper's edge).
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_qs);
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed.");
    QProcess boxes;
    // pdftotext -bbox writes HTML with one word element per word, boxed in points; "-" sends it to
    // standard output.
    boxes.start(pdftotext, {u"-bbox"_qs, m_dir.filePath(u"pdf/our-tabs.pdf"_qs), u"-"_qs});
    QVERIFY(boxes.waitForFinished(30000));
    const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
    // xMin in points times 20 gives twips from the paper's edge, and subtracting the 1417 left
    // margin gives twips from the margin; xMin 160.85 gives 3217 - 1417 = 1800. Returns -1 when
    // the word is absent.
    const auto twipsFromMargin = [&](const QString &word) {
        const QRegularExpression box(u"<word xMin=\"([0-9.]+)\"[^>]*>"_qs + word + u"</word>"_qs);
        const QRegularExpressionMatch match = box.match(html);
        return match.hasMatch() ? qRound(match.captured(1).toDouble() * 20) - 1417 : -1;
    };
    // Within 20 twips, one point: "A" at the 1800 first-line start and "X" at the 2880 stop.
    QVERIFY2(qAbs(twipsFromMargin(u"A"_qs) - 1800) <= 20, qPrintable(html));
    QVERIFY2(qAbs(twipsFromMargin(u"X"_qs) - 2880) <= 20, qPrintable(html));
}

void tst_LibreOfficeInterop::ourLetterPagesInLibreOffice_data()
{
    // Adds the page, shown and notShown columns that the slot below fetches.
    addFidelityLetterPageRows();
}

// Writer shows each page's header and number from our RTF, and the text after raised text.
void tst_LibreOfficeInterop::ourLetterPagesInLibreOffice()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed.");
    QFETCH(int, page);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    // Text of one page of the PDF made from our rewritten fixture letter.
    const QString text = pdfPageText(m_dir.filePath(u"pdf/our-fidelity.pdf"_qs), page);
    verifyPageText(text, shown, notShown);
}

// The table's blue frame is on Writer's first page: blue pixels where only it is blue, as tall
// as the row's height of at least 1440 twips (72 points).
void tst_LibreOfficeInterop::ourTableBorderInLibreOffice()
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_qs).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed.");
    // Four sides of a 4000 x 1440 twip cell at 72 dpi: well over 200 pixels.
    const BlueFrame frame
            = blueFrameOnFirstPage(m_dir.filePath(u"pdf/our-fidelity.pdf"_qs), m_dir.path());
    // Counts the blue pixels found on the first page of the fidelity PDF; the frame's four sides
    // give well over 200 of them.
    QVERIFY2(frame.pixels > 200, qPrintable(QString::number(frame.pixels)));
    // The height in points allows one point below the 72-point row and a few above it.
    QVERIFY2(frame.height >= 71 && frame.height <= 76, qPrintable(QString::number(frame.height)));
}

// Writer fills the room of the tab to our right stop with the dots of its leader.
void tst_LibreOfficeInterop::ourTabLeaderInLibreOffice()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed.");
    // verifyDottedLeader checks the text of page 1 of the fidelity PDF.
    verifyDottedLeader(pdfPageText(m_dir.filePath(u"pdf/our-fidelity.pdf"_qs), 1));
}

// QTEST_MAIN creates the application object and runs the slots, starting with initTestCase.
QTEST_MAIN(tst_LibreOfficeInterop)
#include "tst_LibreOfficeInterop.moc"
