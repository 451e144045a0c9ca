#include "DocumentDump.h"
#include "JsonPath.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "RtfReader.h"
#include "TestEnvironment.h"
#include "WmfSample.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QLocale>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>

// One small RTF document per feature, checked through the document dump.
class tst_RtfReader : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void pictures_data();
    void pictures();
    void dateAndTimeFieldsStayLive();
    void datePictures_data();
    void datePictures();
    void headerAndFooterAreKept();
    void hostileInputEndsQuickly_data();
    void hostileInputEndsQuickly();
    void wideRowsKeepTheirText();
    void leadingTableTakesNoRoom();
    void tabStopsCountFromTheMargin_data();
    void tabStopsCountFromTheMargin();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }
};

// Parses the bytes into a fresh document and returns its dump, so rows never share state.
static QJsonObject readDump(const QByteArray &rtf)
{
    RichDocument document;
    RtfReader::read(rtf, document);
    return DocumentDump::toJson(document);
}

void tst_RtfReader::fixtures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Text, paragraphs and malformed but normal input.
    QTest::newRow("one paragraph") << QByteArray(R"({\rtf1 Hello world!\par})")
                                   << u"paragraphs.0.text=Hello world!|paragraphs.1=<none>"_qs;
    // Text after the last \par with no closing \par still becomes its own paragraph.
    QTest::newRow("missing last par")
            << QByteArray(R"({\rtf1 one\par dania!})") << u"paragraphs.1.text=dania!"_qs;
    QTest::newRow("empty paragraphs kept")
            << QByteArray("{\\rtf1 a\\par\\par b\\par}")
            << u"paragraphs.0.text=a|paragraphs.1.text=|paragraphs.2.text=b"_qs;
    // A backslash followed by LF, or by CR LF, ends a paragraph just as \par does, giving three
    // paragraphs A, B and C.
    QTest::newRow("backslash newline") << QByteArray("{\\rtf1 A\\\nB\\\r\nC}")
                                       << u"paragraphs.0.text=A|paragraphs.1.text=B|"
                                          u"paragraphs.2.text=C"_qs;
    // Reading stops at the brace that closes the outer group, so the trailing text and bold group
    // add no paragraph.
    QTest::newRow("text after final brace") << QByteArray(R"({\rtf1 Hello}} trailing {\b junk})")
                                            << u"paragraphs.0.text=Hello|paragraphs.1=<none>"_qs;
    QTest::newRow("junk before first brace")
            << QByteArray(R"(/{\rtf1 x})") << u"paragraphs.0.text=x"_qs;
    // Input cut off inside a bold group still yields its text, with the group's formatting
    // applied.
    QTest::newRow("truncated") << QByteArray(R"({\rtf1 {\b bold)")
                               << u"paragraphs.0.runs.0.text=bold|paragraphs.0.runs.0.bold=true"_qs;
    // The explicit length of 12 keeps the trailing NUL byte, which the one-argument constructor
    // would stop at.
    QTest::newRow("nul after end")
            << QByteArray("{\\rtf1 end}\0", 12) << u"paragraphs.0.text=end"_qs;
    QTest::newRow("unknown words skipped")
            << QByteArray(R"({\rtf1 The \foo quick \bar12 brown{\*\baz hidden} fox})")
            << u"paragraphs.0.text=The quick brown fox"_qs;
    QTest::newRow("ignorable destination skipped")
            << QByteArray(R"({\rtf1 a{\*\unknown hidden}b})") << u"paragraphs.0.text=ab"_qs;
    // \* only marks a destination when it opens a group, so here it is ignored. "c" stays in the
    // bold run, making runs.1 "bc".
    QTest::newRow("star inside a group ignored")
            << QByteArray(R"({\rtf1 a{\b b\*\unknown c}d})")
            << u"paragraphs.0.text=abcd|paragraphs.0.runs.1.text=bc"_qs;
    QTest::newRow("escapes")
            << QByteArray(R"({\rtf1 \{a\} \\ \~\-\_\emdash\endash\lquote\rquote})")
            << u"paragraphs.0.text={a} \\ \u00A0\u00AD\u2011\u2014\u2013\u2018\u2019"_qs;
    QTest::newRow("line and tab") << QByteArray(R"({\rtf1 foo\line bar\tab baz})")
                                  << u"paragraphs.0.text=foo\nbar\tbaz"_qs;
    // The digit ends the control word \rtf1, so "foobar" is plain text and not part of a longer
    // word.
    QTest::newRow("digits end word")
            << QByteArray(R"({\rtf1foobar})") << u"paragraphs.0.text=foobar"_qs;

    // Code pages.
    QTest::newRow("cp1252 default")
            << QByteArray(R"({\rtf1\ansi caf\'e9 \'80})") << u"paragraphs.0.text=café €"_qs;
    QTest::newRow("ansicpg1251") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})")
                                 << u"paragraphs.0.text=При"_qs;
    // The font's \fcharset decides the code page while \f1 is active. After \f0 the document's
    // cp1252 applies again, so the same byte \'cf gives a different letter.
    QTest::newRow("font charset beats ansicpg") << QByteArray(
            R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}})"
            R"(\f1 \'cf\'f0\'e8\f0 \'cf})") << u"paragraphs.0.text=ПриÏ"_qs;
    // \fcharset0 selects the western code page even in a document whose \ansicpg is 950.
    QTest::newRow("charset 0 is western") << QByteArray(
            R"({\rtf1\ansi\ansicpg950{\fonttbl\f0\fnil\fcharset0 Lucida;}\f0 \'a9 2013})")
                                          << u"paragraphs.0.text=© 2013"_qs;
    QTest::newRow("pc code page") << QByteArray(R"({\rtf1\pc \'f1\'f2\'f3})")
                                  << u"paragraphs.0.text=±≥≤"_qs;
    QTest::newRow("double-byte hex pairs")
            << QByteArray(R"({\rtf1\ansi\ansicpg932 \'82\'b1\'82\'f1})")
            << u"paragraphs.0.text=こん"_qs;
    // The second byte of each pair is 0x5C, an ASCII backslash. Under this font's double-byte
    // charset it must be taken as a trail byte, not as the start of a control word.
    QTest::newRow("double-byte raw with backslash trail") << QByteArray(
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \x83\x5c\x83\x74}")
                                                          << u"paragraphs.0.text=ソフ"_qs;
    QTest::newRow("gbk font in cp1252 document") << QByteArray(
            R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f2\fcharset134 SimSun;}}\f2\'a1\'a3})")
                                                 << u"paragraphs.0.text=。"_qs;

    // Unicode escapes.
    QTest::newRow("u with fallback") << QByteArray(R"({\rtf1\uc1\u8216\'93hi\u8217?})")
                                     << u"paragraphs.0.text=\u2018hi\u2019"_qs;
    QTest::newRow("negative u") << QByteArray(R"({\rtf1\u-3913?})")
                                << u"paragraphs.0.text=\uF0B7"_qs;
    QTest::newRow("uc2 skips two")
            << QByteArray(R"({\rtf1{\uc2\u228\'E8a}b})") << u"paragraphs.0.text=äb"_qs;
    QTest::newRow("uc belongs to group")
            << QByteArray(R"({\rtf1{\uc2 x}\u228ab})") << u"paragraphs.0.text=xäb"_qs;
    // A fallback written as \'7d is one skipped item, not a group-closing brace.
    QTest::newRow("fallback brace byte")
            << QByteArray(R"({\rtf1\u381\'7d})") << u"paragraphs.0.text=Ž"_qs;
    QTest::newRow("fallback is a control word")
            << QByteArray(R"({\rtf1\u8220\ldblquote x})") << u"paragraphs.0.text=\u201Cx"_qs;
    QTest::newRow("uc0") << QByteArray(R"({\rtf1\uc0\u8804 x})") << u"paragraphs.0.text=≤x"_qs;
    // -10179 and -9047 become 0xD83D and 0xDCA9, a high and a low surrogate, which combine into
    // U+1F4A9.
    QTest::newRow("surrogate pair")
            << QByteArray(R"({\rtf1\u-10179?\u-9047?})") << u"paragraphs.0.text=\U0001F4A9"_qs;
    // 0xD800 without a following low half, and 0xDC00 without a preceding high half, each become
    // U+FFFD.
    QTest::newRow("unpaired surrogates") << QByteArray(R"({\rtf1\uc0 a\u-10240 b\u-9216 c})")
                                         << u"paragraphs.0.text=a\uFFFDb\uFFFDc"_qs;
    // The two bytes after \bin2 are one fallback item, so its braces open and close no group.
    QTest::newRow("bin is one skipped item")
            << QByteArray("{\\rtf1\\uc1\\u228\\bin2 {}x}") << u"paragraphs.0.text=äx"_qs;
    QTest::newRow("upr reads the unicode half")
            << QByteArray(R"({\rtf1{\upr{ANSI}{\*\ud{Uni\u233?}}}})")
            << u"paragraphs.0.text=Unié"_qs;

    // Binary data.
    QTest::newRow("bin in skipped group")
            << QByteArray(R"({\rtf1 text{\*\shprslt\bin24 }{\par MUST NOT IMPORT}}})")
            << u"paragraphs.0.text=text|paragraphs.1=<none>"_qs;
    // A count that runs past the end of the input just ends reading, and the text before it is
    // kept.
    QTest::newRow("bin longer than input")
            << QByteArray(R"({\rtf1 a{\*\x\bin999999999 })") << u"paragraphs.0.text=a"_qs;
    QTest::newRow("bin without count")
            << QByteArray(R"({\rtf1 a\bin b})") << u"paragraphs.0.text=ab"_qs;

    // Character formatting.
    const QByteArray tables = R"({\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}})"
                              R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})";
    // \fs is in half points, so 28 gives size 14. \cf1 and \highlight2 index the colour table,
    // whose first entry is empty.
    QTest::newRow("font, size and colours")
            << QByteArray("{\\rtf1" + tables + R"(\f1\fs28\cf1\highlight2 x})")
            << u"paragraphs.0.runs.0.font=Arial|paragraphs.0.runs.0.size=14|"
               u"paragraphs.0.runs.0.color=#ff0000|paragraphs.0.runs.0.background=#0000ff"_qs;
    QTest::newRow("chcbpat background") << QByteArray("{\\rtf1" + tables + R"(\chcbpat1 x})")
                                        << u"paragraphs.0.runs.0.background=#ff0000"_qs;
    // Colour 0 is the empty first entry, which means automatic, so no colour is set.
    QTest::newRow("auto colour") << QByteArray("{\\rtf1" + tables + R"(\cf0 x})")
                                 << u"paragraphs.0.runs.0.color=<none>"_qs;
    // Each toggle is kept in its own group, so it applies to one run. \b0 switches bold off again
    // within the same group.
    QTest::newRow("toggles")
            << QByteArray(R"({\rtf1 {\b b}{\i i}{\ul u}{\strike s}{\super p}{\sub d}{\b\b0 n}})")
            << u"paragraphs.0.runs.0.bold=true|paragraphs.0.runs.1.italic=true|"
               u"paragraphs.0.runs.2.underline=true|paragraphs.0.runs.3.strike=true|"
               u"paragraphs.0.runs.4.vertical=super|paragraphs.0.runs.5.vertical=sub|"
               u"paragraphs.0.runs.6.bold=<none>"_qs;
    QTest::newRow("plain resets") << QByteArray(R"({\rtf1 \b\i Hank \plain Anna})")
                                  << u"paragraphs.0.runs.0.bold=true|paragraphs.0.runs.1.text=Anna|"
                                     u"paragraphs.0.runs.1.bold=<none>"_qs;
    QTest::newRow("group restores")
            << QByteArray(R"({\rtf1 a{\b b}c})")
            << u"paragraphs.0.runs.2.text=c|paragraphs.0.runs.2.bold=<none>"_qs;
    QTest::newRow("ulnone and up") << QByteArray(R"({\rtf1 \ul a\ulnone b\up6 c\up0 d})")
                                   << u"paragraphs.0.runs.1.underline=<none>|"
                                      u"paragraphs.0.runs.2.vertical=super|"
                                      u"paragraphs.0.runs.3.vertical=<none>"_qs;
    QTest::newRow("hidden text dropped")
            << QByteArray(R"({\rtf1 a{\v hidden}b})") << u"paragraphs.0.text=ab"_qs;
    // \pard and the text still count as body text although the font table group is never closed
    // before them.
    QTest::newRow("font table left open")
            << QByteArray(R"({\rtf1{\fonttbl{\f0\fnil Verdana;} \pard\f0 5% Auf\par }})")
            << u"paragraphs.0.text=5% Auf|paragraphs.0.runs.0.font=Verdana"_qs;
    // The \'00 byte and the raw 0x01 byte are dropped from the name, leaving "AB".
    QTest::newRow("control characters in font name")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 A\\'00\x01"
                          "B;}}\\f0 x}")
            << u"paragraphs.0.runs.0.font=AB"_qs;
    QTest::newRow("font name as unicode")
            << QByteArray(R"({\rtf1{\fonttbl{\f0{\uc1\u23435 ?}{\uc1\u20307 ?};}}\f0 x})")
            << u"paragraphs.0.runs.0.font=宋体"_qs;

    // \s1 applies its centring, bold and 32 half points (size 16). \s2 is based on \s1, so it is
    // bold as well as italic, and the later \ql overrides the inherited centring. \cs10 is a
    // character style that underlines only "em".
    QTest::newRow("styles")
            << QByteArray(R"({\rtf1{\stylesheet{\s0 Normal;}{\s1\qc\b\fs32 Heading 1;})"
                          R"({\s2\sbasedon1\i Heading 2;}{\*\cs10\additive\ul Emphasis;}})"
                          R"(\pard\plain\s1 Title\par\pard\plain\s2\ql Sub\par)"
                          R"(\pard\plain\s0 Body {\cs10 em}\par})")
            << u"paragraphs.0.alignment=center|paragraphs.0.runs.0.bold=true|"
               u"paragraphs.0.runs.0.size=16|paragraphs.1.alignment=left|"
               u"paragraphs.1.runs.0.bold=true|paragraphs.1.runs.0.italic=true|"
               u"paragraphs.2.runs.0.bold=<none>|paragraphs.2.runs.1.underline=true|"
               u"paragraphs.2.text=Body em"_qs;

    // Paragraph formatting.
    QTest::newRow("alignment") << QByteArray(R"({\rtf1\qc c\par\qr r\par\qj j\par\pard l\par})")
                               << u"paragraphs.0.alignment=center|paragraphs.1.alignment=right|"
                                  u"paragraphs.2.alignment=justify|paragraphs.3.alignment=left"_qs;
    QTest::newRow("indents and spacing")
            << QByteArray(R"({\rtf1\li720\ri360\fi-180\sb120\sa240 x\par})")
            << u"paragraphs.0.leftIndent=720|paragraphs.0.rightIndent=360|"
               u"paragraphs.0.firstIndent=-180|paragraphs.0.spaceBefore=120|"
               u"paragraphs.0.spaceAfter=240"_qs;
    // Paragraph properties set just before \par still apply to the paragraph that \par ends.
    QTest::newRow("properties at the paragraph mark")
            << QByteArray(R"({\rtf1 x\qc\par})") << u"paragraphs.0.alignment=center"_qs;
    QTest::newRow("pard resets")
            << QByteArray(R"({\rtf1\qc\li720 a\par\pard b\par})")
            << u"paragraphs.1.alignment=left|paragraphs.1.leftIndent=<none>"_qs;
    // \page makes the following paragraph start a page, as \pagebb does for its own paragraph, and
    // the first paragraph gets no break.
    QTest::newRow("page break") << QByteArray(R"({\rtf1 one\page two\par\pagebb three\par})")
                                << u"paragraphs.1.text=two|paragraphs.1.pageBreakBefore=true|"
                                   u"paragraphs.2.pageBreakBefore=true|"
                                   u"paragraphs.0.pageBreakBefore=<none>"_qs;
    // A \page at the very start of a paragraph adds no empty paragraph. It marks "Performance"
    // itself, and the \qc set before it is kept.
    QTest::newRow("page break at paragraph start keeps it")
            << QByteArray(R"({\rtf1 a\par\pard\qc\page Performance\par})")
            << u"paragraphs.1.text=Performance|paragraphs.1.alignment=center|"
               u"paragraphs.1.pageBreakBefore=true|paragraphs.2=<none>"_qs;

    // Each \sect starts a new page for the next section, except when that section's \sbknone asks
    // for no break.
    QTest::newRow("sections start pages")
            << QByteArray(R"({\rtf1 a\sect\sectd b\sect\sectd\sbknone c\par})")
            << u"paragraphs.1.text=b|paragraphs.1.pageBreakBefore=true|"
               u"paragraphs.2.text=c|paragraphs.2.pageBreakBefore=<none>"_qs;

    // Page layout.
    QTest::newRow("document page")
            << QByteArray(
                       R"({\rtf1\paperw11906\paperh16838\margl1134\margr1135\margt1136\margb1137)"
                       R"(\headery600\footery601 x})")
            << u"page.width=11906|page.height=16838|page.left=1134|page.right=1135|"
               u"page.top=1136|page.bottom=1137|page.header=600|page.footer=601"_qs;
    // Section values \pgwsxn and \marglsxn win over \paperw and \margl, and a height that is never
    // set keeps the default of 15840.
    QTest::newRow("section overrides document")
            << QByteArray(R"({\rtf1\paperw12240\margl1800\sectd\pgwsxn11906\marglsxn1000 x})")
            << u"page.width=11906|page.left=1000|page.height=15840"_qs;
    // \sectd resets the header distance to 720, dropping the document's \headery567, while a
    // section's own \footery600 still applies.
    QTest::newRow("section resets header distances")
            << QByteArray(R"({\rtf1\headery567\footery500\sectd\footery600 x})")
            << u"page.header=720|page.footer=600"_qs;
    QTest::newRow("rtf defaults") << QByteArray(R"({\rtf1 x})")
                                  << u"page.width=12240|page.height=15840|page.left=1800|"
                                     u"page.top=1440"_qs;

    // Fields, links and bookmarks.
    QTest::newRow("hyperlink") << QByteArray(
            R"({\rtf1 Hello {\field{\*\fldinst HYPERLINK "http://x.org/a"}{\fldrslt world}}!})")
                               << u"paragraphs.0.text=Hello "
                                  u"world!|paragraphs.0.runs.1.href=http://x.org/a|"
                                  u"paragraphs.0.runs.2.href=<none>"_qs;
    // The \\l switch turns the target into a local link "#anchor", and the bookmark is recorded on
    // the run it encloses.
    QTest::newRow("hyperlink to bookmark")
            << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK \\l "anchor"}{\fldrslt click}}\par)"
                          R"({\*\bkmkstart anchor}target{\*\bkmkend anchor}})")
            << u"paragraphs.0.runs.0.href=#anchor|paragraphs.1.runs.0.bookmarks=[\"anchor\"]"_qs;
    // Two levels of escaping apply: RTF turns four backslashes into two, and the field's quoted
    // string turns those two into one, giving c:\temp\doc1.doc.
    QTest::newRow("hyperlink with backslashes") << QByteArray(
            R"({\rtf1{\field{\*\fldinst HYPERLINK "c:\\\\temp\\\\doc1.doc"}{\fldrslt link}}})")
                                                << u"paragraphs.0.runs.0.href=c:\\temp\\doc1.doc"_qs;
    QTest::newRow("result not grouped")
            << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "http://a"}\fldrslt x}y})")
            << u"paragraphs.0.runs.0.href=http://a|paragraphs.0.runs.1.text=y"_qs;
    // \fldinst outside its own group is still read as the instruction, and the result group's text
    // is kept.
    QTest::newRow("instruction not grouped")
            << QByteArray(R"({\rtf1{\field\fldinst HYPERLINK "http://b"{\fldrslt x}}})")
            << u"paragraphs.0.runs.0.href=http://b|paragraphs.0.text=x"_qs;
    // The inner PAGEREF shows its stored result "42", and the outer link still covers it.
    QTest::newRow("nested field in result") << QByteArray(
            R"({\rtf1{\field{\*\fldinst HYPERLINK \\l "t"}{\fldrslt{\field{\*\fldinst PAGEREF t}{\fldrslt 42}}}} after.})")
                                            << u"paragraphs.0.text=42 after.|paragraphs.0.runs.0.href=#t"_qs;
    QTest::newRow("other fields show result")
            << QByteArray(R"({\rtf1{\field{\*\fldinst MERGEFIELD Name}{\fldrslt Hank}}})")
            << u"paragraphs.0.text=Hank|paragraphs.0.runs.0.field=MERGEFIELD"_qs;
    QTest::newRow("locked date keeps its result")
            << QByteArray(R"({\rtf1{\field\fldlock{\*\fldinst DATE \\@ "dd.MM.yyyy"})"
                          R"({\fldrslt 01.02.2003}}})")
            << u"paragraphs.0.text=01.02.2003|paragraphs.0.runs.0.field=DATE|"
               u"paragraphs.0.runs.0.locked=true"_qs;
    QTest::newRow("capitals and small capitals")
            << QByteArray(R"({\rtf1{\caps a}{\scaps b}c})")
            << u"paragraphs.0.runs.0.caps=all|paragraphs.0.runs.1.caps=small|"
               u"paragraphs.0.runs.2.caps=<none>"_qs;
    // A \par inside the link result splits it into two paragraphs, with the link still on the
    // first run.
    QTest::newRow("par inside link result")
            << QByteArray(
                       R"({\rtf1{\field{\*\fldinst HYPERLINK "http://l"}{\fldrslt line1\par line2}}})")
            << u"paragraphs.0.runs.0.href=http://l|paragraphs.1.text=line2"_qs;

    // Tables, lists and shapes.
    QTest::newRow("table") << QByteArray(
            R"({\rtf1 Before.\par\trowd\cellx2000\cellx4000\pard\intbl a\cell b\cell\row)"
            R"(\trowd\cellx2000\cellx4000\pard\intbl c\cell d\cell\row\pard After.\par})")
                           << u"paragraphs.0.text=Before.|paragraphs.1.text=a|paragraphs.1.cell=[0,"
                              u"0]|"
                              u"paragraphs.2.cell=[0,1]|paragraphs.4.text=d|paragraphs.4.cell=[1,1]"
                              u"|"
                              u"paragraphs.5.text=After.|paragraphs.5.cell=<none>"_qs;
    // A paragraph already holding text becomes a cell once \intbl follows it, so "cell 1" is cell
    // [0,0]. Paragraph 0 is the one kept before the table.
    QTest::newRow("intbl after text") << QByteArray(R"({\rtf1 cell 1\intbl\cell cell 2\cell\row})")
                                      << u"paragraphs.1.text=cell 1|paragraphs.1.cell=[0,0]|"
                                         u"paragraphs.2.cell=[0,1]"_qs;
    const QByteArray colours = R"({\colortbl;\red255\green0\blue0;\red0\green255\blue0;})";
    // Borders read as style, width and colour, with black when no \brdrcf is given. Read against
    // the two cells, padding lists top, left, bottom, right: \trgaph70 gives 70 on the left and
    // right. In the second cell, \clpadl40 lands in the first slot and \clpadt200 in the second.
    // Row height and alignment are repeated on each cell.
    QTest::newRow("cell frame, fill, alignment and row")
            << "{\\rtf1" + colours
                       + R"(\trowd\trgaph70\trleft-70\trqc\trrh400)"
                         R"(\clbrdrt\brdrs\brdrw15\brdrcf1\clbrdrb\brdrdb\brdrw10\clvertalc\clcbpat2)"
                         R"(\cellx3000\clpadt200\clpadl40\clvertalb\cellx6000)"
                         R"(\pard\intbl A\cell B\cell\row})"
            << u"paragraphs.0.beforeTable=true|paragraphs.0.text=|"
               u"paragraphs.1.cellFormat.top=solid 15 #ff0000|"
               u"paragraphs.1.cellFormat.bottom=double 10 #000000|"
               u"paragraphs.1.cellFormat.left=none|paragraphs.1.cellFormat.valign=middle|"
               u"paragraphs.1.cellFormat.background=#00ff00|"
               u"paragraphs.1.cellFormat.padding=[0,70,0,70]|"
               u"paragraphs.1.cellFormat.rowHeight=400|"
               u"paragraphs.1.cellFormat.tableAlignment=center|"
               u"paragraphs.1.cellFormat.tableLeft=-70|"
               u"paragraphs.2.cellFormat.top=none|paragraphs.2.cellFormat.valign=bottom|"
               u"paragraphs.2.cellFormat.padding=[40,200,0,70]"_qs;
    // Without border words or \trgaph, every side has no line and all padding is 0.
    QTest::newRow("borderless table has no lines")
            << QByteArray(R"({\rtf1\trowd\cellx2000\pard\intbl Logo\cell\row})")
            << u"paragraphs.1.cellFormat.top=none|paragraphs.1.cellFormat.left=none|"
               u"paragraphs.1.cellFormat.padding=[0,0,0,0]"_qs;
    // Row borders apply to the outer sides of the row. \trbrdrv draws between cells, becoming the
    // first cell's right side and the second cell's left side. The second cell's \brdrnone
    // overrides the row's top border, and a border with no width gets 10.
    QTest::newRow("row borders outside and between cells")
            << QByteArray(R"({\rtf1\trowd\trbrdrt\brdrs\brdrw20\trbrdrl\brdrs\trbrdrv\brdrdot)"
                          R"(\cellx2000\clbrdrt\brdrnone\cellx4000\pard\intbl a\cell b\cell\row})")
            << u"paragraphs.1.cellFormat.top=solid 20 #000000|"
               u"paragraphs.1.cellFormat.left=solid 10 #000000|"
               u"paragraphs.1.cellFormat.right=dotted 10 #000000|"
               u"paragraphs.2.cellFormat.top=none|paragraphs.2.cellFormat.left=dotted 10 #000000|"
               u"paragraphs.2.cellFormat.right=none"_qs;
    // Paragraph border words after the row do not alter the cell's bottom border, which keeps its
    // default width of 10.
    QTest::newRow("paragraph border after a cell border")
            << QByteArray(R"({\rtf1\trowd\clbrdrb\brdrs\cellx2000\pard\intbl a\cell\row)"
                          R"(\pard\brdrb\brdrs\brdrw30 b\par})")
            << u"paragraphs.1.cellFormat.bottom=solid 10 #000000|paragraphs.2.text=b"_qs;
    // When real text precedes the table, that paragraph is not marked as the placeholder kept
    // before a table.
    QTest::newRow("table after text keeps the paragraph before it")
            << QByteArray(R"({\rtf1 Dear\par\trowd\cellx2000\pard\intbl a\cell\row})")
            << u"paragraphs.0.text=Dear|paragraphs.0.beforeTable=<none>|paragraphs.1.text=a"_qs;
    // \page inside a cell neither breaks nor splits the cell, so its text stays "ab".
    QTest::newRow("page break in cell ignored")
            << QByteArray(R"({\rtf1\trowd\cellx2000\pard\intbl a\page b\cell\row})")
            << u"paragraphs.1.text=ab"_qs;
    QTest::newRow("list text kept") << QByteArray(
            R"({\rtf1{\*\listtable{\list{\listlevel{\leveltext\'02\'00.;}}}}{\listtext 1.\tab}One\par})")
                                    << u"paragraphs.0.text=1.\tOne"_qs;
    // List 7 is reached through override \ls1. Its level 0 counts from 3 with "N.". Level 1 gives
    // letters in parentheses. Level 2 is a bullet followed by a space instead of a tab.
    const QByteArray listTables
            = R"({\*\listtable{\list\listid7{\listlevel\levelnfc0\levelstartat3)"
              R"({\leveltext\'02\'00.;}}{\listlevel\levelnfc4{\leveltext\'03(\'01);}})"
              R"({\listlevel\levelnfc23\levelfollow1{\leveltext\'01\u8226 ;}}}})"
              R"({\*\listoverridetable{\listoverride\listid7\ls1}})";
    // Level 0 counts on from 3 to 4 across deeper items. Level 1 restarts at (a) after each
    // level-0 item, so "Again" is (a), not (c).
    QTest::newRow("numbers from the list table")
            << "{\\rtf1" + listTables
                       + R"(\pard\ls1 One\par\pard\ls1\ilvl1 Sub\par\pard\ls1\ilvl1 Sub\par)"
                         R"(\pard\ls1\ilvl2 Dot\par\pard\ls1 Two\par\pard\ls1\ilvl1 Again\par})"
            << u"paragraphs.0.text=3.\tOne|paragraphs.1.text=(a)\tSub|paragraphs.2.text=(b)\tSub|"
               u"paragraphs.3.text=• Dot|paragraphs.4.text=4.\tTwo|paragraphs.5.text=(a)\tAgain"_qs;
    QTest::newRow("list text wins over the list table")
            << "{\\rtf1" + listTables + R"(\pard\ls1{\listtext 9.\tab}Nine\par})"
            << u"paragraphs.0.text=9.\tNine"_qs;
    QTest::newRow("list text wins over an old-style number")
            << QByteArray(R"({\rtf1{\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}Item\par})")
            << u"paragraphs.0.text=·\tItem"_qs;
    // Numbers of paragraphs in a row count on until a paragraph is numbered otherwise or not
    // at all; \pnlvlcont keeps the count without a number.
    QTest::newRow("old-style numbers")
            << QByteArray(R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}})"
                          R"(\pard{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}One\par Two\par)"
                          R"(\pard{\*\pn\pnlvlcont}Note\par)"
                          R"(\pard{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}{\pntext}Three\par)"
                          R"(\pard Plain\par)"
                          R"(\pard{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}Again\par)"
                          R"(\pard{\*\pn\pnlvlbody\pnucrm\pnstart4{\pntxtb (}{\pntxta )}}Roman\par)"
                          R"(\pard{\*\pn\pnlvlbody\pnlcltr{\pntxta )}}a\par b\par)"
                          R"(\pard{\*\pn\pnlvlblt\pnf1\pnindent360{\pntxtb \'b7}}Dot\par)"
                          R"(\pard{\*\pn\pnlvlblt{\pntxtb -}}Dash\par)"
                          R"(\pard{\*\pn\pnlvl1\pnucltr{\pntxta .}}Head\par)"
                          R"(\pard{\*\pn\pnlvl2\pndec{\pntxta )}}Sub\par)"
                          R"(\pard{\*\pn\pnlvl1\pnucltr{\pntxta .}}Head\par})")
            << u"paragraphs.0.text=1.\tOne|paragraphs.1.text=2.\tTwo|"
               u"paragraphs.2.text=Note|paragraphs.3.text=3.\tThree|"
               u"paragraphs.4.text=Plain|paragraphs.5.text=1.\tAgain|"
               u"paragraphs.6.text=(IV)\tRoman|"
               u"paragraphs.7.text=a)\ta|paragraphs.8.text=b)\tb|"
               u"paragraphs.9.text=•\tDot|"
               u"paragraphs.9.leftIndent=360|paragraphs.9.firstIndent=-360|"
               u"paragraphs.10.text=-\tDash|"
               u"paragraphs.11.text=A.\tHead|"
               u"paragraphs.12.text=1)\tSub|"
               u"paragraphs.13.text=B.\tHead"_qs;
    // A paragraph with both \ls and \pn gets one number, not two, and the count goes on to the
    // next paragraph.
    QTest::newRow("old-style numbers in a paragraph with a list number")
            << QByteArray(R"({\rtf1\pard\ls3{\*\pn\pnlvlbody\pndec\ls3{\pntxta .}}A\par B\par})")
            << u"paragraphs.0.text=1.\tA|paragraphs.1.text=2.\tB"_qs;
    // The shape's \shptxt is shown, and its \shprslt alternative is not imported.
    QTest::newRow("shape text") << QByteArray(
            R"({\rtf1{\shp{\*\shpinst{\sp{\sn x}{\sv 1}}{\shptxt box}}{\shprslt old}}})")
                                << u"paragraphs.0.text=box"_qs;
    // The \info group adds no text. A footnote with no \chftn mark gets a superscript "1" carrying
    // the note text.
    QTest::newRow("info skipped, footnote without mark gets one")
            << QByteArray(R"({\rtf1{\info{\title T}}a{\footnote note}b})")
            << u"paragraphs.0.text=a1b|paragraphs.0.runs.1.footnote=note|"
               u"paragraphs.0.runs.1.vertical=super"_qs;
    // Existing \chftn marks are used as the anchors, and the \chftn inside each footnote does not
    // appear in the note text. The trailing \par adds no empty paragraph.
    QTest::newRow("footnotes on their numbered marks")
            << QByteArray(R"({\rtf1 Text{\super\chftn}{\footnote\pard\plain{\super\chftn} Note )"
                          R"(one.} and{\super\chftn{\footnote{\super\chftn} Two}} more.\par})")
            << u"paragraphs.0.text=Text1 and2 more.|paragraphs.0.runs.1.footnote=Note one.|"
               u"paragraphs.0.runs.1.vertical=super|paragraphs.0.runs.3.text=2|"
               u"paragraphs.0.runs.3.footnote=Two|paragraphs.1=<none>"_qs;
}

void tst_RtfReader::fixtures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    // Any path whose value differs produces one line, and all lines are joined into the failure
    // message.
    const QStringList mismatches = jsonMismatches(readDump(rtf), expected);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

// Hex text of a red PNG of the given size, ready to be embedded in a \pict group.
static QByteArray pngHex(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// Blue bitmap as hex text for \dibitmap pictures.
static QByteArray dibHex(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bmp.mid(14).toHex(); // without the file header
}

void tst_RtfReader::pictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    const QByteArray png = pngHex(4, 2);
    const QByteArray pngBytes = QByteArray::fromHex(png);
    // Goal sizes are in twips, while pixelWidth comes from the decoded image itself.
    QTest::newRow("png with goal size")
            << "{\\rtf1{\\pict\\pngblip\\picw4\\pich2\\picwgoal1440\\pichgoal720 " + png + "}}"
            << u"paragraphs.0.runs.0.picture.width=1440|paragraphs.0.runs.0.picture.height=720|"
               u"paragraphs.0.runs.0.picture.pixelWidth=4"_qs;
    // Without goal sizes the width is reported as 0, while the pixel size still comes from the
    // image.
    QTest::newRow("png natural size") << "{\\rtf1{\\pict\\pngblip " + png + "}}"
                                      << u"paragraphs.0.runs.0.picture.width=0|"
                                         u"paragraphs.0.runs.0.picture.pixelHeight=2"_qs;
    // Scaling is applied to the goal size as a percentage: 1000 × 50% = 500 wide and 500 × 200% =
    // 1000 high.
    QTest::newRow("scaled")
            << "{\\rtf1{\\pict\\pngblip\\picwgoal1000\\pichgoal500\\picscalex50\\picscaley200 "
                       + png + "}}"
            << u"paragraphs.0.runs.0.picture.width=500|paragraphs.0.runs.0.picture.height=1000"_qs;
    // \bin is given exactly the PNG's byte count, so "x" after the group is read as text again.
    QTest::newRow("binary png")
            << "{\\rtf1{\\pict\\pngblip{\\bin" + QByteArray::number(pngBytes.size()) + " "
                       + pngBytes + "}}x}"
            << u"paragraphs.0.runs.0.picture.pixelWidth=4|paragraphs.0.runs.1.text=x"_qs;
    QTest::newRow("dib") << "{\\rtf1{\\pict\\dibitmap0\\picw3\\pich5 " + dibHex(3, 5) + "}}"
                         << u"paragraphs.0.runs.0.picture.pixelWidth=3|"
                            u"paragraphs.0.runs.0.picture.pixelHeight=5"_qs;
    // Only the \shppict picture is imported and the \nonshppict alternative is skipped, so "z" is
    // the last run.
    QTest::newRow("one picture per shppict pair")
            << "{\\rtf1{\\*\\shppict{\\pict\\pngblip " + png
                       + "}}{\\nonshppict{\\pict\\wmetafile8\\picw100\\pich100 0100}}z}"
            << u"paragraphs.0.runs.0.picture.pixelWidth=4|paragraphs.0.runs.1.text=z|"
               u"paragraphs.0.runs.2=<none>"_qs;
    // The picture in the shape's pib property is used, and the \shprslt copy adds no second run.
    QTest::newRow("picture in shape")
            << "{\\rtf1{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + png
                       + "}}}}{\\shprslt{\\pict\\pngblip " + png + "}}}}"
            << u"paragraphs.0.runs.0.picture.pixelWidth=4|paragraphs.0.runs.1=<none>"_qs;
    // The sample metafile is drawn into an image 96 pixels wide, and the goal width of 1440 twips
    // is kept.
    QTest::newRow("wmf drawn")
            << "{\\rtf1{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 " + sampleWmf().toHex() + "}}"
            << u"paragraphs.0.runs.0.picture.type=wmf|paragraphs.0.runs.0.picture.pixelWidth=96|"
               u"paragraphs.0.runs.0.picture.width=1440"_qs;
    // These few bytes cannot be drawn, yet the picture is kept as WMF data with its goal width.
    QTest::newRow("metafile kept as data")
            << QByteArray(
                       "{\\rtf1{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 "
                       "010009000003}}")
            << u"paragraphs.0.runs.0.picture.type=wmf|paragraphs.0.runs.0.picture.width=1440"_qs;
    // \pich14680065 is taller than any page, so the picture is dropped and only "x" remains.
    QTest::newRow("taller than any page dropped")
            << "{\\rtf1{\\pict\\dibitmap0\\picw1\\pich14680065 "
                       + QByteArray("28000000010000000100e00001001800000000000000000000000000000000"
                                    "000000000000000000ff000000")
                       + "}x}"
            << u"paragraphs.0.runs.0.text=x|paragraphs.0.runs.1=<none>"_qs;
    // Bytes that only begin a PNG cannot be decoded, so no picture run is made.
    QTest::newRow("broken png dropped") << QByteArray("{\\rtf1{\\pict\\pngblip 89504e47}x}")
                                        << u"paragraphs.0.runs.0.text=x"_qs;
}

void tst_RtfReader::pictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const QStringList mismatches = jsonMismatches(readDump(rtf), expected);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void tst_RtfReader::dateAndTimeFieldsStayLive()
{
    RichDocument document;
    // The callback supplies TIME's text and returns nullopt for other names, so DATE is computed
    // by the document itself.
    document.setOnTextFieldGetText([](const QString &name) -> std::optional<QString> {
        if (name == u"TIME")
            return u"noon"_qs;
        return std::nullopt;
    });
    // The DATE result 1.1.1999 must be replaced by today's date. TIME's instruction sits in a
    // nested group with surrounding spaces and an empty result. Runs 0 and 2 are the literal text
    // between the fields.
    RtfReader::read(R"({\rtf1 Date: {\field{\*\fldinst DATE \\@ "d.M.yyyy"}{\fldrslt 1.1.1999}}, )"
                    R"(time: {\field{\*\fldinst{ TIME }}{\fldrslt}}.})",
                    document);
    const QJsonObject dump = DocumentDump::toJson(document);
    const QString today = QDate::currentDate().toString(u"d.M.yyyy"_qs);
    const QStringList mismatches
            = jsonMismatches(dump,
                             u"paragraphs.0.runs.1.field=DATE|paragraphs.0.runs.3.field=TIME|"
                             u"paragraphs.0.runs.3.text=noon|paragraphs.0.runs.1.text="_qs
                                     + today);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void tst_RtfReader::datePictures_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("picture"); // as Qt writes it
    // The second column is the picture after conversion to Qt's date format, with \-escapes turned
    // into plain or quoted characters.
    QTest::newRow("plain") << uR"(DATE \@ "d.M.yyyy")"_qs << u"d.M.yyyy"_qs;
    QTest::newRow("escaped dots") << uR"(DATE \@ "dd\.MM\.yyyy")"_qs << u"dd.MM.yyyy"_qs;
    QTest::newRow("quoted word") << uR"(DATE \@ "d 'de' MMMM")"_qs << u"d 'de' MMMM"_qs;
    QTest::newRow("escaped letter") << uR"(DATE \@ "d\h")"_qs << u"d'h'"_qs;
    QTest::newRow("unquoted") << uR"(DATE \@ yyyy)"_qs << u"yyyy"_qs;
}

// Date pictures show without their escape characters.
void tst_RtfReader::datePictures()
{
    QFETCH(QString, instruction);
    QFETCH(QString, picture);
    const RichDocument document;
    // The time is read before and after the call, so the row passes if the date changes while it
    // runs.
    const QString before = QLocale::system().toString(QDateTime::currentDateTime(), picture);
    const QString shown = document.fieldText(u"DATE"_qs, instruction);
    const QString after = QLocale::system().toString(QDateTime::currentDateTime(), picture);
    QVERIFY2(shown == before || shown == after, qPrintable(shown + u" / "_qs + before));
}

void tst_RtfReader::headerAndFooterAreKept()
{
    RichDocument document;
    RtfReader::read(R"({\rtf1{\colortbl;\red255\green0\blue0;}{\header\pard\qc {\cf1 Head}\par})"
                    R"({\footerf First foot\par}Body\par})",
                    document);
    // The kinds are expected as footerf and then header, the reverse of their order in the source.
    QCOMPARE(document.headerFooterKinds(), QStringList({u"footerf"_qs, u"header"_qs}));
    // Header and footer text is kept apart from the body, so the body's plain text is just "Body".
    QCOMPARE(document.toPlainText(), u"Body"_qs);
    const QJsonObject dump = DocumentDump::toJson(document);
    const QStringList mismatches = jsonMismatches(
            dump,
            u"headersFooters.header.0.text=Head|headersFooters.header.0.alignment=center|"
            u"headersFooters.header.0.runs.0.color=#ff0000|"
            u"headersFooters.footerf.0.text=First foot"_qs);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void tst_RtfReader::hostileInputEndsQuickly_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // 100000 nested groups must neither overflow the stack nor lose the text between them.
    QTest::newRow("100000 groups deep")
            << "{\\rtf1 a" + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "b}"
            << u"adeepb"_qs;
    QTest::newRow("100000 groups never closed")
            << "{\\rtf1 a" + QByteArray(100000, '{') + "x" << u"ax"_qs;
    // Styles 1 and 2 are each based on the other, and style 1 is applied a million times, so style
    // resolution must stop on the cycle.
    QTest::newRow("styles named a million times")
            << "{\\rtf1{\\stylesheet{\\s1\\sbasedon2" + QByteArray("\\b\\i").repeated(200)
                       + " A;}{\\s2\\sbasedon1\\qc B;}}" + QByteArray("\\s1 ").repeated(1000000)
                       + "x}"
            << u"x"_qs;
    // A count of 2147483647 runs past the input, which ends reading after "a".
    QTest::newRow("huge bin count") << QByteArray("{\\rtf1 a\\bin2147483647 xyz}") << u"a"_qs;
    QTest::newRow("negative bin count") << QByteArray("{\\rtf1 a\\bin-5 b}") << u"ab"_qs;
    QTest::newRow("long number") << QByteArray("{\\rtf1\\fs99999999999999999999 a\\u99999999999?b}")
                                 << u"a\uFFFDb"_qs;
    // A null expected text means only that reading must finish. The plain text is not compared.
    QTest::newRow("many unclosed fields")
            << "{\\rtf1 " + QByteArray("{\\field{\\*\\fldinst DATE}").repeated(5000) << QString();
    QTest::newRow("picture of garbage")
            << "{\\rtf1{\\pict\\pngblip " + QByteArray(1 << 20, 'f') + "}x}" << u"x"_qs;
    // A metafile with huge dimensions and scale still leaves its U+FFFC placeholder before "x".
    QTest::newRow("huge picture dimensions") << QByteArray(
            "{\\rtf1{\\pict\\wmetafile8\\picw2147483647\\pich2147483647\\picscalex10000 "
            "0100}x}") << u"\uFFFCx"_qs;
    // Each of the lists numbers its one item from its own start; the outline counts on.
    QByteArray lists;
    QStringList numbered;
    // 999 one-item lists, each starting at its own \pnstart value, so item n is numbered n.
    for (int start = 1; start < 1000; ++start) {
        lists += "{\\*\\pn\\pnlvlbody\\pnstart" + QByteArray::number(start) + "}x\\par";
        numbered << QString::number(start) + u"\tx"_qs;
    }
    // The outline paragraphs that follow number from 1 to 100000 without restarting. Paragraphs
    // are joined with '\n' as toPlainText separates them.
    for (int item = 1; item <= 100000; ++item)
        numbered << QString::number(item) + u"\ty"_qs;
    QTest::newRow("a thousand old-style lists, then a long outline")
            << "{\\rtf1" + lists + QByteArray("\\pard{\\*\\pn\\pnlvl2}y\\par").repeated(100000)
                       + '}'
            << numbered.join(u'\n');
    // A colour table of 2^20 empty entries, with \cf indexing deep into it, must still leave the
    // text readable.
    QTest::newRow("colour table flood")
            << "{\\rtf1{\\colortbl" + QByteArray(1 << 20, ';') + "}\\cf99999 x}" << u"x"_qs;
}

void tst_RtfReader::hostileInputEndsQuickly()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    RichDocument document;
    RtfReader::read(rtf, document);
    // Only rows with non-null text compare the result. Every row must at least finish reading.
    if (!text.isNull())
        QCOMPARE(document.toPlainText(), text);
}

void tst_RtfReader::wideRowsKeepTheirText()
{
    RichDocument document;
    // 2000 cells are given but only one \cellx, followed by a second row with one cell.
    RtfReader::read("{\\rtf1\\trowd\\cellx10\\intbl " + QByteArray("x\\cell ").repeated(2000)
                            + "\\row\\intbl y\\cell\\row}",
                    document);
    // Block 1 is taken because block 0 is the paragraph kept before the table.
    const QTextTable *table = QTextCursor(document.findBlockByNumber(1)).currentTable();
    QVERIFY(table);
    // The table is expected to have 63 columns, while every one of the 2000 'x' texts is still
    // kept.
    QCOMPARE(table->columns(), 63);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(document.toPlainText().count(u'x'), 2000);
    QVERIFY(document.toPlainText().contains(u'y'));
}

// Twips from the page margin where the laid-out text of the first paragraph reaches `marker`
// (the character after it), measured against an unindented second paragraph.
static int twipsFromMarginAfter(const QByteArray &rtf, QChar marker)
{
    RichDocument document;
    // The appended tail closes the outer group, which is why the rows below leave it open. The
    // \pard paragraph "M" has no indent and marks where the margin lies.
    RtfReader::read(rtf + "\\par\\pard M\\par}", document);
    // A fixed text width of 2000 pixels keeps each measured line from wrapping.
    document.setTextWidth(2000);
    const auto xOf = [&](const QTextBlock &block, int index) {
        // Asking for the bounding rect forces layout, so block.layout() has lines to measure.
        document.documentLayout()->blockBoundingRect(block); // lays the block out
        const QTextLayout *layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(index);
        return layout->position().x() + line.cursorToX(index);
    };
    const QTextBlock first = document.firstBlock();
    // The last occurrence of the marker is used, so rows with two tabs measure after the second
    // one.
    const int index = first.text().lastIndexOf(marker);
    const QTextBlock margin = document.lastBlock();
    // The x of the character after the marker, minus the margin's x, is converted from pixels to
    // twips.
    return RichFormat::pixelsToTwips(xOf(first, index + 1) - xOf(margin, 0));
}

void tst_RtfReader::tabStopsCountFromTheMargin_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("expectedTwips");

    // With no indent the text after the tab starts at the stop, 2880 twips from the margin.
    QTest::newRow("no indent") << QByteArray(R"({\rtf1\tx2880 A\tab X)") << 2880;
    // Stops count from the margin, not from the left indent, so \li1440 does not move the stop to
    // 4320.
    QTest::newRow("indented") << QByteArray(R"({\rtf1\li1440\tx2880 A\tab X)") << 2880;
    // The result is the same when the stop is given before the indent.
    QTest::newRow("indent after the stop") << QByteArray(R"({\rtf1\tx2880\li1440 A\tab X)") << 2880;
    // The second tab goes to the second stop, 4320, measured from the margin.
    QTest::newRow("second stop") << QByteArray(R"({\rtf1\li720\tx1440\tx4320 A\tab B\tab X)")
                                 << 4320;
    // \fi-1440 starts the first line at the margin, so the tab reaches the stop at 720.
    QTest::newRow("hanging first line")
            << QByteArray(R"({\rtf1\li1440\fi-1440\tx720 1.\tab X)") << 720;
    // With no explicit stop, the hanging first line tabs to the left indent at 1440.
    QTest::newRow("hanging first line tabs to the indent")
            << QByteArray(R"({\rtf1\li1440\fi-1440 1.\tab X)") << 1440;
    // The first line starts at 720 - 360 = 360. The first tab goes to the indent at 720, and the
    // second tab goes to the stop at 2880.
    QTest::newRow("then to the next stop")
            << QByteArray(R"({\rtf1\li720\fi-360\tx2880 1.\tab B\tab X)") << 2880;
    // The first line starts at 720 + 720 = 1440, and its tab goes to the stop at 2880.
    QTest::newRow("first-line indent")
            << QByteArray(R"({\rtf1\li720\fi720\tx2880 A\tab X)") << 2880;
    // The stop at 720 lies left of the 1440 indent, so it is ignored and the tab reaches 2880.
    QTest::newRow("stop left of indent ignored")
            << QByteArray(R"({\rtf1\li1440\tx720\tx2880 A\tab X)") << 2880;
}

void tst_RtfReader::tabStopsCountFromTheMargin()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, expectedTwips);
    QCOMPARE(twipsFromMarginAfter(rtf, u'\t'), expectedTwips);
}

// Qt keeps a paragraph before a table; one that RTF did not have takes no room on the page.
void tst_RtfReader::leadingTableTakesNoRoom()
{
    RichDocument document;
    // The table is the first thing in the RTF, so the document's first block is the kept paragraph
    // and the table follows it.
    RtfReader::read(R"({\rtf1\trowd\clbrdrb\brdrs\cellx2000\pard\intbl Logo\cell\row})", document);
    document.setTextWidth(600);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // The kept paragraph must lay out with a height of exactly 0.
    QCOMPARE(layout->blockBoundingRect(document.firstBlock()).height(), 0.0);
    QTextTable *table = QTextCursor(document.firstBlock().next()).currentTable();
    QVERIFY(table);
    // The table must start at the document margin, allowing half a pixel for rounding.
    QVERIFY2(layout->frameBoundingRect(table).top() <= document.documentMargin() + 0.5,
             qPrintable(QString::number(layout->frameBoundingRect(table).top())));
}

QTEST_MAIN(tst_RtfReader)
#include "tst_RtfReader.moc"
