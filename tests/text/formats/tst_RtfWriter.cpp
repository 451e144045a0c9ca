/*
 * Builds rich documents in code or reads them from literal RTF, writes them back with RtfWriter
 * and reads the output again with RtfReader, so that each case checks both the exact RTF keywords
 * written and that the model survives the trip. DocumentDump turns a document into JSON, and the
 * tests compare that JSON by path or as whole text. HTML and plain text saving through DocumentIO
 * are checked on the same sample letter, keeping only what those formats can hold. Two helpers
 * from the model are also covered: TabLeaders, which gives a leader for each tab stop, and
 * TableRowHeights, which fills table rows to their stated height.
 */
#include "DocumentDump.h"
#include "DocumentIO.h"
#include "JsonPath.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TabLeaders.h"
#include "TableRowHeights.h"
#include "TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

// The writer's output reads back into the same model; HTML and text keep what they can.
class tst_RtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void richLetterRoundTrips();
    void headerOfTheFile();
    // Each slot with a _data twin runs once for every row the twin adds, and fetches that row's
    // columns by name with QFETCH.
    void unicodeEscapes_data();
    void unicodeEscapes();
    void metafileKeepsItsBytes();
    void htmlRoundTrip();
    void textRoundTrip();
    void tabStopsStayOnTheMargin_data();
    void tabStopsStayOnTheMargin();
    void keepsWhatItRead_data();
    void keepsWhatItRead();
    void typedListItemHasNoNumberText();
    void leaderKindsReadAndWritten_data();
    void leaderKindsReadAndWritten();
    void rowsTakeTheirHeight_data();
    void rowsTakeTheirHeight();
    // Runs after all slots and fails if any test left a visible top-level window behind.
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }
};

// Gives every run one font family and a point size, so the writer always has a font table entry
// and a size to write.
static QTextCharFormat charFormat(const QString &family, double size)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    format.setFontPointSize(size);
    return format;
}

// A letter with every feature of the model.
static void buildLetter(RichDocument &document)
{
    // All page values are twips; the round trip expects them back unchanged in the dump, and the
    // header test looks for them both as document keywords (\paperw, \margl) and as section
    // keywords (\pgwsxn, \marglsxn).
    PageLayout layout;
    layout.paperWidth = 11906;
    layout.paperHeight = 16838;
    layout.leftMargin = 1134;
    layout.rightMargin = 1000;
    layout.topMargin = 1417;
    layout.bottomMargin = 1133;
    layout.headerDistance = 567;
    layout.footerDistance = 600;
    document.setPageLayout(layout);

    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    // QTextBlockFormat holds pixels, so twips are converted here; the dump reports them in twips
    // again, for example leftIndent=720 and spaceAfter=240.
    block.setLeftMargin(RichFormat::twipsToPixels(720));
    block.setRightMargin(RichFormat::twipsToPixels(360));
    // A negative first-line indent of 180 twips gives a hanging line, read back as
    // firstIndent=-180.
    block.setTextIndent(RichFormat::twipsToPixels(-180));
    block.setTopMargin(RichFormat::twipsToPixels(120));
    block.setBottomMargin(RichFormat::twipsToPixels(240));
    // Checked after the round trip on the block format itself as 150.0.
    block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    block.setTabPositions(
            {QTextOption::Tab(RichFormat::twipsToPixels(2880), QTextOption::RightTab)});
    // The border is kept in RichFormat's own properties; only BorderSides is compared after
    // reading back.
    block.setProperty(RichFormat::BorderSides, RichFormat::BorderBottom);
    block.setProperty(RichFormat::BorderWidthTwips, 15);
    block.setProperty(RichFormat::BorderColor, QColor(Qt::blue));
    cursor.setBlockFormat(block);

    QTextCharFormat plain = charFormat(u"Arial"_qs, 11);
    QTextCharFormat bold = charFormat(u"Times New Roman"_qs, 14);
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(0x80, 0, 0));
    // Each copy of plain differs by one attribute, so each insertText below makes its own run: run
    // 0 is plain, 1 bold, 2 italic, 3 underline with strike, 4 superscript, 5 subscript and 6 the
    // rest, matching the indexes in the expected dump.
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    italic.setBackground(QColor(Qt::yellow));
    QTextCharFormat decorated = plain;
    decorated.setFontUnderline(true);
    decorated.setFontStrikeOut(true);
    QTextCharFormat super = plain;
    super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    QTextCharFormat sub = plain;
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    cursor.insertText(u"Dear Ms Żółw, "_qs, plain);
    cursor.insertText(u"bold"_qs, bold);
    cursor.insertText(u" italic"_qs, italic);
    // Tab, braces and the backslash are RTF control characters, so the writer has to escape all of
    // them inside this run.
    cursor.insertText(u" struck\t{braces} \\ "_qs, decorated);
    cursor.insertText(u"x"_qs, super);
    cursor.insertText(u"2"_qs, sub);
    // The run mixes a cp1252 character, characters outside cp1252, one beyond the 16-bit range and
    // U+2028; the dump expects the separator back as a line break, "\n".
    cursor.insertText(u" € 日本 \U0001F4A9 line\u2028break"_qs, plain);

    // Paragraph 1 holds six runs: "Date: ", the DATE field, " see ", the link, the link to the
    // bookmark and the bookmark itself, indexed 0 to 5 in the dump.
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText(u"Date: "_qs, plain);
    cursor.setCharFormat(plain);
    document.insertTextField(cursor, u"DATE"_qs);
    cursor.insertText(u" see "_qs, plain);
    QTextCharFormat link = plain;
    link.setAnchor(true);
    // The backslash in the address has to survive escaping in the field result, since the expected
    // href is the same string.
    link.setAnchorHref(u"https://example.org/a\\b"_qs);
    cursor.insertText(u"the site"_qs, link);
    QTextCharFormat toBookmark = plain;
    toBookmark.setAnchor(true);
    // "#mark" points to the anchor named "mark" on the next run, so the dump expects href=#mark on
    // run 4 and bookmarks ["mark"] on run 5.
    toBookmark.setAnchorHref(u"#mark"_qs);
    cursor.insertText(u" and here"_qs, toBookmark);
    QTextCharFormat bookmark = plain;
    bookmark.setAnchor(true);
    bookmark.setAnchorNames({u"mark"_qs});
    cursor.insertText(u" target"_qs, bookmark);

    QTextBlockFormat pageBreak;
    // Gives paragraph 2 pageBreakBefore=true; the text export writes this break as a form feed.
    pageBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(pageBreak, plain);
    cursor.insertText(u"Second page "_qs, plain);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The first picture has a display size of 1440 by 960 twips, written as
    // \picwgoal1440\pichgoal960; the second has none, so the dump expects width 0 while pixelWidth
    // still reports the image's 30 pixels.
    document.insertPicture(cursor, picture, 1440, 960);
    document.insertPicture(cursor, picture, 0, 0);

    // Paragraph 3 stays empty before the table, so the four cells become paragraphs 4 to 7 in
    // reading order and the text after the table becomes paragraph 8, as the dump paths expect.
    cursor.insertBlock(QTextBlockFormat(), plain);
    QTextTableFormat tableFormat;
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                           QTextLength(QTextLength::FixedLength, 200)});
    QTextTable *table = cursor.insertTable(2, 2, tableFormat);
    const char16_t *cells[] = {u"a", u"b", u"c", u"d"};
    for (int i = 0; i < 4; ++i) {
        // i / 2 gives the row and i % 2 the column, so i = 3 puts "d" in cell (1, 1), which is
        // paragraph 7.
        QTextCursor cell = table->cellAt(i / 2, i % 2).firstCursorPosition();
        cell.insertText(QString::fromUtf16(cells[i]), plain);
    }
    // lastCursorPosition lies inside the last cell; NextBlock moves to the block after the table
    // frame, so the closing text lands outside the table.
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText(u"After the table."_qs, plain);

    // Named "header", which appears as the headersFooters.header key in the dump and as a {\header
    // group in the RTF.
    RichDocument *header = document.createHeaderFooter(u"header"_qs);
    QTextCursor headerCursor(header);
    headerCursor.insertText(u"Letterhead"_qs, bold);
}

// Serialising the whole dump to text lets QCOMPARE show the first differing bytes, rather than
// just reporting that two objects are unequal.
static QByteArray dumpText(const RichDocument &document)
{
    return QJsonDocument(DocumentDump::toJson(document)).toJson();
}

void tst_RtfWriter::richLetterRoundTrips()
{
    RichDocument letter;
    buildLetter(letter);
    const QByteArray rtf = RtfWriter::write(letter);
    RichDocument first;
    RtfReader::read(rtf, first);
    const QJsonObject dump = DocumentDump::toJson(first);
    // The expectations are '|'-separated path=value pairs over the dump of what was read; an empty
    // result means every one matched, and otherwise the list is printed.
    const QStringList mismatches = jsonMismatches(
            dump,
            u"page.width=11906|page.left=1134|page.right=1000|page.top=1417|page.bottom=1133|"
            u"page.header=567|page.footer=600|"
            u"paragraphs.0.alignment=center|paragraphs.0.leftIndent=720|"
            u"paragraphs.0.firstIndent=-180|paragraphs.0.spaceAfter=240|"
            u"paragraphs.0.runs.1.text=bold|paragraphs.0.runs.1.bold=true|"
            u"paragraphs.0.runs.1.font=Times New Roman|paragraphs.0.runs.1.size=14|"
            u"paragraphs.0.runs.1.color=#800000|paragraphs.0.runs.2.background=#ffff00|"
            u"paragraphs.0.runs.3.strike=true|paragraphs.0.runs.4.vertical=super|"
            u"paragraphs.0.runs.5.vertical=sub|"
            u"paragraphs.0.runs.6.text= € 日本 \U0001F4A9 line\nbreak|"
            u"paragraphs.1.runs.1.field=DATE|paragraphs.1.runs.3.href=https://example.org/a\\b|"
            u"paragraphs.1.runs.4.href=#mark|paragraphs.1.runs.5.bookmarks=[\"mark\"]|"
            u"paragraphs.2.pageBreakBefore=true|paragraphs.2.runs.1.picture.width=1440|"
            u"paragraphs.2.runs.1.picture.height=960|paragraphs.2.runs.2.picture.width=0|"
            u"paragraphs.2.runs.2.picture.pixelWidth=30|"
            u"paragraphs.4.cell=[0,0]|paragraphs.7.text=d|paragraphs.8.text=After the table.|"
            u"headersFooters.header.0.text=Letterhead"_qs);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
    QCOMPARE(first.begin().blockFormat().intProperty(RichFormat::BorderSides),
             int(RichFormat::BorderBottom));
    QCOMPARE(first.begin().blockFormat().lineHeight(), 150.0);

    // What the writer writes reads back identically.
    RichDocument second;
    // The second pass starts from first, not from letter, because first is already in the shape
    // the reader produces; from there, reading and writing must be a fixed point, with the dumps
    // and the RTF bytes both equal.
    RtfReader::read(RtfWriter::write(first), second);
    QCOMPARE(dumpText(second), dumpText(first));
    QCOMPARE(RtfWriter::write(second), RtfWriter::write(first));
}

void tst_RtfWriter::headerOfTheFile()
{
    RichDocument letter;
    buildLetter(letter);
    const QByteArray rtf = RtfWriter::write(letter);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"));
    QVERIFY(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 "));
    QVERIFY(rtf.contains("{\\colortbl;\\red"));
    QVERIFY(rtf.contains("\\paperw11906\\paperh16838\\margl1134\\margr1000\\margt1417\\margb1133"));
    QVERIFY(rtf.contains("\\pgwsxn11906\\pghsxn16838\\marglsxn1134\\margrsxn1000"));
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst DATE}{\\fldrslt "));
    QVERIFY(rtf.contains("\\pngblip"));
    QVERIFY(rtf.contains("\\picwgoal1440\\pichgoal960"));
    QVERIFY(rtf.contains("\\trowd"));
    QVERIFY(rtf.contains("{\\header "));
    // trimmed lets the output end with a newline after the closing brace.
    QVERIFY(rtf.trimmed().endsWith('}'));
}

void tst_RtfWriter::unicodeEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("cp1252 byte") << u"é€"_qs << QByteArray("\\'e9\\'80");
    // Ż is U+017B, which is 379, below 32768, so the value is written as is, followed by 'Z' as
    // its one fallback character.
    QTest::newRow("below 32768") << u"Ż"_qs << QByteArray("\\u379Z");
    // U+AC00 is 44032, above 32767, so it is written as a signed 16-bit value: 44032 - 65536 =
    // -21504, then '?'.
    QTest::newRow("above 32767 negative") << u"가"_qs << QByteArray("\\u-21504?");
    // U+FF19 is 65305, giving 65305 - 65536 = -231; the apostrophe after it checks that the reader
    // skips only the one fallback character.
    QTest::newRow("fullwidth digit") << u"\uFF19'"_qs << QByteArray("\\u-231?'");
    // The character is written as its UTF-16 pair D83D, DCA9: 55357 - 65536 = -10179 and 56489 -
    // 65536 = -9047, each with its own '?'.
    QTest::newRow("surrogate pair") << u"\U0001F4A9"_qs << QByteArray("\\u-10179?\\u-9047?");
    // The tab becomes \tab with a delimiting space, the no-break space becomes \~, and braces and
    // the backslash get a leading backslash.
    QTest::newRow("specials") << u"a\tb\u00A0c{d}\\"_qs << QByteArray("a\\tab b\\~c\\{d\\}\\\\");
}

void tst_RtfWriter::unicodeEscapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    RichDocument document;
    QTextCursor(&document).insertText(text, charFormat(u"Arial"_qs, 11));
    const QByteArray rtf = RtfWriter::write(document);
    QVERIFY2(rtf.contains(written), rtf.constData());
    RichDocument back;
    RtfReader::read(rtf, back);
    // Reading back must restore the exact string, so every escape above has to be one the reader
    // decodes.
    QCOMPARE(back.toRawText(), text);
}

void tst_RtfWriter::metafileKeepsItsBytes()
{
    RichDocument document;
    // A Windows metafile read with its size keywords; the writer must write back the \wmetafile8
    // kind and the hex data as it was read.
    RtfReader::read("{\\rtf1{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 "
                    "0100090000031234}}",
                    document);
    const QByteArray rtf = RtfWriter::write(document);
    QVERIFY2(rtf.contains("\\wmetafile8") && rtf.contains("0100090000031234"), rtf.constData());
}

void tst_RtfWriter::htmlRoundTrip()
{
    RichDocument letter;
    buildLetter(letter);
    const QByteArray html = DocumentIO::save(letter, DocumentIO::Format::Html);
    // Pictures go into the HTML inline as base64 PNG data URLs.
    QVERIFY(html.contains("data:image/png;base64,"));
    RichDocument back;
    DocumentIO::load(back, html, DocumentIO::Format::Html);
    // Qt's HTML import adds an empty paragraph after a table; the text is otherwise the same.
    QCOMPARE(back.toPlainText().replace(u"\n\n"_qs, u"\n"_qs),
             letter.toPlainText().replace(u"\n\n"_qs, u"\n"_qs));
    // These are fewer keys than the RTF round trip checks, limited to what the HTML path keeps.
    const QStringList mismatches = jsonMismatches(
            DocumentDump::toJson(back),
            u"paragraphs.0.alignment=center|paragraphs.0.leftIndent=720|"
            u"paragraphs.0.runs.1.bold=true|paragraphs.0.runs.1.color=#800000|"
            u"paragraphs.0.runs.1.font=Times New Roman|paragraphs.0.runs.2.italic=true|"
            u"paragraphs.0.runs.3.underline=true|paragraphs.0.runs.4.vertical=super|"
            u"paragraphs.1.runs.1.href=https://example.org/a\\b|"
            u"paragraphs.2.pageBreakBefore=true|paragraphs.2.runs.1.picture.pixelWidth=30|"
            u"paragraphs.4.cell=[0,0]"_qs);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void tst_RtfWriter::textRoundTrip()
{
    RichDocument letter;
    buildLetter(letter);
    const QByteArray text = DocumentIO::save(letter, DocumentIO::Format::Ansi);
    // Runs lose their formats here and join into one line of text.
    QVERIFY(text.startsWith("Dear Ms Żółw, bold"));
    // The page break before "Second page" is written as a form feed right after the newline that
    // ends the previous paragraph.
    QVERIFY(text.contains("\n\fSecond page"));
    RichDocument back;
    DocumentIO::load(back, text, DocumentIO::Format::Ansi);
    // Loading and saving again must give the same bytes, so the form feed is read back as a page
    // break and not as text.
    QCOMPARE(DocumentIO::save(back, DocumentIO::Format::Ansi), text);
    const QTextBlock second = back.find(u"Second page"_qs).block();
    QVERIFY(second.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // The break belongs only to the paragraph after the form feed; the paragraph that follows must
    // not inherit it.
    QVERIFY(!(second.next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));

    // Old files in Windows-1252 still read.
    DocumentIO::load(back, "caf\xe9", DocumentIO::Format::Ansi);
    QCOMPARE(back.toPlainText(), u"café"_qs);
}

void tst_RtfWriter::tabStopsStayOnTheMargin_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("stops");

    // A plain stop beyond the left indent is written exactly where it was read.
    QTest::newRow("indented") << QByteArray(R"({\rtf1\li1440\tx2880 a\par})")
                              << QByteArray(R"(\tx2880 )");
    // With \li1440\fi-1440 the first line starts at 0, and the right-aligned kind (\tqr) has to
    // stay before its own \tx.
    QTest::newRow("hanging, kinds kept")
            << QByteArray(R"({\rtf1\li1440\fi-1440\tx720\tqr\tx5000 1.\par})")
            << QByteArray(R"(\tx720\tx1440\tqr\tx5000 )"); // the indent's own stop written
    // Centre (\tqc) and decimal (\tqdec) kinds come back with their positions.
    QTest::newRow("first-line indent")
            << QByteArray(R"({\rtf1\li720\fi360\tqc\tx3000\tqdec\tx6001 a\par})")
            << QByteArray(R"(\tqc\tx3000\tqdec\tx6001 )");
    // A stop at 500 lies left of the 2000-twip indent and is still written at 500.
    QTest::newRow("stop left of the indent") << QByteArray(R"({\rtf1\li2000\tx500\tx2500 a\par})")
                                             << QByteArray(R"(\tx500\tx2500 )");
}

// Stops read from RTF are written back where they stood, and keep their place on every
// further round trip.
void tst_RtfWriter::tabStopsStayOnTheMargin()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, stops);
    RichDocument first;
    RtfReader::read(rtf, first);
    const QByteArray written = RtfWriter::write(first);
    QVERIFY2(written.contains(stops), written.constData());

    RichDocument second;
    RtfReader::read(written, second);
    // Equal stops after the second read, together with byte-identical output below, show that
    // stops do not drift over repeated round trips.
    QCOMPARE(second.firstBlock().blockFormat().tabPositions(),
             first.firstBlock().blockFormat().tabPositions());
    QCOMPARE(RtfWriter::write(second), written);
}

void tst_RtfWriter::keepsWhatItRead_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArrayList>("written");    // each in the written RTF
    QTest::addColumn<QByteArrayList>("notWritten"); // none of these

    // Only the top and bottom cell borders are given, so no left or right border may appear, and
    // "\par\n\trowd" in notWritten checks that no paragraph break is written before the table.
    QTest::newRow("cell frame, fill and alignment")
            << QByteArray(R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green255\blue0;})"
                          R"(\trowd\trgaph70\trleft-70\trqr\trrh-400\clbrdrt\brdrs\brdrw15\brdrcf1)"
                          R"(\clbrdrb\brdrdb\brdrw10\clvertalc\clcbpat2\cellx3000\cellx6000)"
                          R"(\pard\intbl A\cell B\cell\row})")
            << QByteArrayList{"\\trgaph70",
                              "\\trleft-70",
                              "\\trqr",
                              "\\trrh-400",
                              "\\clbrdrt\\brdrs\\brdrw15\\brdrcf",
                              "\\clbrdrb\\brdrdb\\brdrw10",
                              "\\clvertalc",
                              "\\clcbpat",
                              "\\cellx3000\\cellx6000"}
            << QByteArrayList{"\\par\n\\trowd", "\\clbrdrl", "\\clbrdrr"};
    // A table with no gap and no borders must not gain a \trgaph or \clbrdr it never had, and its
    // \cellx follows \trowd directly.
    QTest::newRow("borderless table without gap")
            << QByteArray(R"({\rtf1\trowd\cellx2000\pard\intbl Logo\cell\row\pard Text\par})")
            << QByteArrayList{"\\trowd\\cellx2000"}
            << QByteArrayList{"\\trgaph", "\\clbrdr", "\\par\n\\trowd"};

    // The facing-pages and title-page flags must be written along with the first-page, left and
    // right headers they govern.
    QTest::newRow("first-page and left/right headers")
            << QByteArray(R"({\rtf1\facingp\titlepg{\headerf\pard Letterhead\par})"
                          R"({\headerl\pard Left\par}{\headerr\pard Right\par}Body\par})")
            << QByteArrayList{"\\facingp", "\\titlepg", "{\\headerf ", "{\\headerl ", "{\\headerr "}
            << QByteArrayList{};
    // The instruction holds an escaped backslash, "\\*", written back as two backslashes; the
    // result text is written fresh after \fldrslt.
    QTest::newRow("page number fields")
            << QByteArray(
                       R"({\rtf1{\footer\pard Seite {\field{\*\fldinst PAGE}{\fldrslt 1}} von )"
                       R"({\field{\*\fldinst NUMPAGES \\* MERGEFORMAT}{\fldrslt 3}}\par}Body\par})")
            << QByteArrayList{"{\\field{\\*\\fldinst PAGE}{\\fldrslt ",
                              "{\\field{\\*\\fldinst NUMPAGES \\\\* MERGEFORMAT}{\\fldrslt "}
            << QByteArrayList{};
    // Raised and lowered text is written as its own group starting from \plain; \fs24 is in half
    // points, so 12 pt.
    QTest::newRow("raised and lowered text in groups")
            << QByteArray(R"({\rtf1 E{\super 2} and H{\sub 2}O after\par})")
            << QByteArrayList{"{\\plain\\f0\\fs24\\super 2}", "{\\plain\\f0\\fs24\\sub 2}"}
            << QByteArrayList{};

    // \fldlock and an instruction the reader does not know are both kept, together with their
    // result text.
    QTest::newRow("locked and unknown fields")
            << QByteArray(R"({\rtf1{\field\fldlock{\*\fldinst DATE}{\fldrslt 1.2.2003}} )"
                          R"({\field{\*\fldinst MERGEFIELD Name}{\fldrslt Hank}}\par})")
            << QByteArrayList{"{\\field\\fldlock{\\*\\fldinst DATE}{\\fldrslt ",
                              "{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt ",
                              "1.2.2003",
                              "Hank}}"}
            << QByteArrayList{};
    QTest::newRow("capitals") << QByteArray(R"({\rtf1{\caps a}{\scaps b}c\par})")
                              << QByteArrayList{"\\caps a", "\\scaps b"} << QByteArrayList{};
    // The level's font comes back under the writer's own number, \f2, not the \f3 that was read,
    // and the second item gets the number text "2." followed by a tab.
    QTest::newRow("list table and list text") << QByteArray(
            R"({\rtf1{\fonttbl{\f0 Arial;}{\f3 Symbol;}})"
            R"({\*\listtable{\list\listid7{\listlevel\levelnfc0\f3{\leveltext\'02\'00.;}}}})"
            R"({\*\listoverridetable{\listoverride\listid7\ls1}})"
            R"(\pard\ls1 One\par\pard\ls1 Two\par})")
                                              << QByteArrayList{"{\\*\\listtable "
                                                                "{\\list\\listid7{"
                                                                "\\listlevel\\levelnfc0\\f2{",
                                                                "{\\*\\listoverridetable "
                                                                "{\\listoverride\\listid7\\ls1}}",
                                                                "\\pard\\ls1\\ilvl0",
                                                                "{\\listtext \\plain",
                                                                "2.\\tab }\\plain"}
                                              << QByteArrayList{};
    // The two old \pn paragraph groups become lists 1 and 2 in a list table; numbering starts at
    // 2, so B, the second paragraph, is written with "(iii)", and no \pn keyword is left in the
    // output.
    QTest::newRow("old-style numbers as a list table")
            << QByteArray(
                       R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"
                       R"(\pard{\*\pn\pnlvlbody\pnlcrm\pnstart2{\pntxtb (}{\pntxta )}}A\par B\par)"
                       R"(\pard{\*\pn\pnlvlblt\pnf1{\pntxtb \'b7}}C\par})")
            << QByteArrayList{"{\\*\\listtable {\\list\\listid1{\\listlevel\\levelnfc2\\leveljc0"
                              "\\levelfollow0\\levelstartat2{\\leveltext\\'03\\'28\\'00\\'29;}"
                              "{\\levelnumbers\\'02;}}",
                              "{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1"
                              "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}",
                              "{\\*\\listoverridetable {\\listoverride\\listid1\\listoverridecount0"
                              "\\ls1}{\\listoverride\\listid2\\listoverridecount0\\ls2}}",
                              "\\pard\\ls1\\ilvl0",
                              " (iii)\\tab }",
                              "\\pard\\ls2\\ilvl0",
                              " \\'95\\tab }"}
            << QByteArrayList{"\\pn"};
    // The footnote mark stays as \chftn; notWritten "Text1" checks that the mark's number is not
    // written as literal text after "Text".
    QTest::newRow("footnote") << QByteArray(
            R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Liberation Serif;}}\f1\fs20 Text{\super\chftn})"
            R"({\footnote\pard\plain{\super\chftn} Note.}\par})")
                              << QByteArrayList{"\\super "
                                                "\\chftn}{\\footnote\\pard\\plain\\f1\\fs20 "
                                                "{\\super\\chftn} Note.}"}
                              << QByteArrayList{"Text1"};
    // The hanging indent adds a stop at 720 with no leader; \tldot must stay on the 5000 stop and
    // must not move onto the added one.
    QTest::newRow("tab leaders") << QByteArray(
            R"({\rtf1\li720\fi-720\tldot\tqr\tx5000\tlhyph\tx6000 a\tab b\par})")
                                 << QByteArrayList{"\\tx720\\tldot\\tqr\\tx5000\\tlhyph\\tx6000 "}
                                 << QByteArrayList{"\\tldot\\tx720"};
}

// What was read is written so that it reads back the same, and in the words other word
// processors take it from.
void tst_RtfWriter::keepsWhatItRead()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArrayList, notWritten);
    RichDocument first;
    RtfReader::read(rtf, first);
    const QByteArray out = RtfWriter::write(first);
    for (const QByteArray &part : written)
        QVERIFY2(out.contains(part), qPrintable(part + " missing in:\n" + out));
    for (const QByteArray &part : notWritten)
        QVERIFY2(!out.contains(part), qPrintable(part + " found in:\n" + out));
    RichDocument second;
    RtfReader::read(out, second);
    // The output is judged by the dump of its read-back, not by matching the input bytes.
    QCOMPARE(dumpText(second), dumpText(first));
}

// A paragraph typed after a list item takes the item's paragraph format but not its number:
// it is written as an item for readers to number, without a number text of its own.
void tst_RtfWriter::typedListItemHasNoNumberText()
{
    RichDocument document;
    // A one-item list whose level has no font or number kind given.
    RtfReader::read(R"({\rtf1{\*\listtable{\list\listid7{\listlevel{\leveltext\'02\'00.;}}}})"
                    R"({\*\listoverridetable{\listoverride\listid7\ls1}}\pard\ls1 One\par})",
                    document);
    QTextCursor cursor(&document);
    // The new block takes the format of "One", including its list.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertBlock();
    cursor.insertText(u"Two"_qs);
    const QByteArray out = RtfWriter::write(document);
    // Only "One" gets a \listtext group; "Two" is written with \ls1\ilvl0 so readers can number it
    // themselves.
    QCOMPARE(out.count("{\\listtext "), 1);
    QVERIFY2(out.contains("{\\listtext \\plain\\f0\\fs24 1.\\tab }"), out.constData());
    QVERIFY2(out.contains("\\ls1\\ilvl0\\ql \\plain\\f0\\fs24 Two\\par"), out.constData());
}

void tst_RtfWriter::leaderKindsReadAndWritten_data()
{
    using TabLeaders::Leader;
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<Leader>("leader");
    // Each row pairs an RTF leader keyword with the leader the reader must give; \tleq maps to
    // DoubleLine.
    QTest::newRow("dots") << QByteArray("\\tldot") << Leader::Dots;
    QTest::newRow("middle dots") << QByteArray("\\tlmdot") << Leader::MiddleDots;
    QTest::newRow("hyphens") << QByteArray("\\tlhyph") << Leader::Hyphens;
    QTest::newRow("underline") << QByteArray("\\tlul") << Leader::Underline;
    QTest::newRow("thick line") << QByteArray("\\tlth") << Leader::ThickLine;
    QTest::newRow("equal sign") << QByteArray("\\tleq") << Leader::DoubleLine;
}

// Each leader is read onto its own stop only (in an indented paragraph, whose stops the layout
// measures from the first line), written before that stop, and read back the same.
void tst_RtfWriter::leaderKindsReadAndWritten()
{
    using TabLeaders::Leader;
    QFETCH(QByteArray, word);
    QFETCH(Leader, leader);
    RichDocument document;
    // The leader keyword follows \tx1800 and comes before \tqr\tx5000, so it belongs to the 5000
    // stop: the second of three, matching expected.
    RtfReader::read("{\\rtf1\\li720\\fi360\\tx1800" + word + "\\tqr\\tx5000\\tx6000 a\\tab b\\par}",
                    document);
    const QList<Leader> expected{Leader::None, leader, Leader::None};
    // ofStops gives one leader for each stop, in order.
    QCOMPARE(TabLeaders::ofStops(document.firstBlock().blockFormat()), expected);
    const QByteArray out = RtfWriter::write(document);
    QVERIFY2(out.contains("\\tx1800" + word + "\\tqr\\tx5000\\tx6000 "), out.constData());
    RichDocument back;
    RtfReader::read(out, back);
    QCOMPARE(TabLeaders::ofStops(back.firstBlock().blockFormat()), expected);
}

void tst_RtfWriter::rowsTakeTheirHeight_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<double>("height"); // of the table as laid out, pixels: 1440 twips are 96
    QTest::addColumn<bool>("filled");
    // A positive \trrh means at least and a negative one means exactly; 1440 twips make the
    // 96-pixel table height expected.
    QTest::newRow("at least, short text") << QByteArray(R"(\trrh1440)") << 96.0 << true;
    QTest::newRow("exactly, short text") << QByteArray(R"(\trrh-1440)") << 96.0 << true;
    // 150 twips is only 10 pixels, less than the two lines of the third cell, so the row grows to
    // its text and fit has nothing to fill.
    QTest::newRow("at least, taller text")
            << QByteArray(R"(\trrh150)") << -1.0 << false; // as tall as its two lines
    QTest::newRow("no height") << QByteArray() << -1.0 << false;
}

// A row is filled to its height, its text placed by the cell's alignment, and the filling
// is neither written nor shown as the cell's padding.
void tst_RtfWriter::rowsTakeTheirHeight()
{
    QFETCH(QByteArray, row);
    QFETCH(double, height);
    QFETCH(bool, filled);
    RichDocument document;
    // \trpaddb60 with \trpaddfb3 gives a bottom padding of 60 twips, 4 pixels, the 4 in the
    // tolerances below; the cells are aligned bottom, centre and top by default, and the third
    // holds two lines.
    RtfReader::read(R"({\rtf1\trowd\trpaddb60\trpaddfb3)" + row
                            + R"(\clvertalb\cellx2000\clvertalc\cellx4000\cellx6000)"
                              R"(\pard\intbl Bottom\cell Middle\cell Top\line two\cell\row})",
                    document);
    // These snapshots are taken before fitting, so the checks at the end can show that fitting
    // leaves the writer's output and the dump unchanged.
    const QByteArray before = RtfWriter::write(document);
    const QJsonObject dumpBefore = DocumentDump::toJson(document);
    // fit reports whether it changed anything; a second call must find nothing left to fill.
    QCOMPARE(TableRowHeights::fit(document), filled);
    QVERIFY(!TableRowHeights::fit(document)); // filled once for its text

    QTextTable *table = QTextCursor(document.findBlock(1)).currentTable();
    QVERIFY(table);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const double tableHeight = layout->frameBoundingRect(table).height();
    // The top of a cell's first block and the bottom of its last block bound the laid-out text of
    // that cell.
    const auto textTop = [&](int column) {
        return layout
                ->blockBoundingRect(document.findBlock(table->cellAt(0, column).firstPosition()))
                .top();
    };
    const auto textBottom = [&](int column) {
        return layout
                ->blockBoundingRect(document.findBlock(table->cellAt(0, column).lastPosition()))
                .bottom();
    };
    if (height > 0) {
        QVERIFY2(qAbs(tableHeight - height) < 1.5, qPrintable(QString::number(tableHeight)));
        // The table starts the document, right below its margin.
        const double tableTop = document.rootFrame()->frameFormat().topMargin();
        // The top-aligned third cell's text starts within 2 pixels of the table top.
        QVERIFY(textTop(2) - tableTop < 2);                      // top
        // The bottom-aligned first cell's text ends within its 4-pixel padding, plus 2 pixels of
        // slack.
        QVERIFY(tableTop + tableHeight - textBottom(0) < 4 + 2); // bottom, over its padding
        // The centred cell has gaps above and below its text that differ by less than the padding
        // plus slack.
        QVERIFY(qAbs((textTop(1) - tableTop) - (tableTop + tableHeight - textBottom(1))) < 4 + 2);
    }
    QCOMPARE(RtfWriter::write(document), before);
    QCOMPARE(DocumentDump::toJson(document), dumpBefore);
}

// QTEST_MAIN creates the application and runs the slots; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_RtfWriter)
#include "tst_RtfWriter.moc"
