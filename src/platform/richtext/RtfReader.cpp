/*
 * Turns RTF bytes into a RichDocument with its headers, footers and page layout. Parser::run pulls
 * tokens from RtfTokenizer; each '{' copies the top GroupState onto m_stack and each '}' pops it,
 * so character, paragraph and destination settings revert with their group. Text bytes collect in
 * m_bytes until a decoder chosen from the current font's code page turns them into m_text, which
 * flushText inserts as one run into the innermost Output: the body or an open header or footer.
 * Paragraph ends stay pending until the next content, which decides whether a new block, a cell
 * move or a table exit comes first.
 */
#include "RtfReader.h"

#include "CodePage.h"
#include "PictureLimits.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "RtfTokenizer.h"
#include "WmfRenderer.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <private/qtextdocument_p.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Where the text of a group goes.
enum class Dest {
    // Text is document content for the current Output.
    Normal,
    // Everything up to the end of the group is dropped; nested groups inherit this destination
    // when they copy the state.
    Skip,
    // Text names font entries, each ended by ';'; \f, \fcharset and \cpg describe the entry being
    // read.
    FontTable,
    // Each ';' closes one colour entry built from \red, \green and \blue.
    ColorTable,
    // Hex digits and \bin bytes collect in m_picture until the \pict group closes.
    Picture,
    // Text is appended to the instruction of the innermost open field.
    FieldInstruction,
    // Text is gathered into m_collected as the name of a bookmark that the next inserted run will
    // anchor.
    BookmarkStart,
    BookmarkEnd,
    Upr,       // the ANSI half of \upr: skipped unless a \ud group follows
    ShapeInst, // shape properties: only pictures and shape text count
    // Each ';' ends a style; its formatting words are recorded for later replay.
    StyleSheet,
};

// The control words the parser acts on; lookup returns Unknown for any name not in wordTable.
enum class Word {
    Unknown,
    // destinations
    fonttbl,
    colortbl,
    stylesheet,
    info,
    pict,
    field,
    fldinst,
    fldrslt,
    header,
    headerl,
    headerr,
    headerf,
    footer,
    footerl,
    footerr,
    footerf,
    footnote,
    shppict,
    nonshppict,
    shp,
    shpinst,
    shprslt,
    shptxt,
    bkmkstart,
    bkmkend,
    upr,
    ud,
    pn,
    pntxta,
    pntxtb,
    object,
    objdata,
    result,
    // Not an RTF word: every destination whose content is dropped maps to it.
    skipDestination,
    // document and section
    ansi,
    mac,
    pc,
    pca,
    ansicpg,
    deff,
    uc,
    u,
    bin,
    paperw,
    paperh,
    margl,
    margr,
    margt,
    margb,
    headery,
    footery,
    pgwsxn,
    pghsxn,
    marglsxn,
    margrsxn,
    margtsxn,
    margbsxn,
    sect,
    sectd,
    s,
    cs,
    ds,
    ts,
    sbasedon,
    sbknone,
    sbkcol,
    // font and colour tables
    f,
    fcharset,
    cpg,
    red,
    green,
    blue,
    // characters
    plain,
    b,
    i,
    ul,
    ulnone,
    strike,
    sub,
    super,
    nosupersub,
    up,
    dn,
    fs,
    cf,
    cb,
    highlight,
    v,
    // paragraphs
    pard,
    par,
    line,
    tab,
    page,
    ql,
    qc,
    qr,
    qj,
    li,
    ri,
    fi,
    sb,
    sa,
    sl,
    slmult,
    tx,
    tqr,
    tqc,
    tqdec,
    intbl,
    itap,
    pagebb,
    brdrt,
    brdrb,
    brdrl,
    brdrr,
    box,
    brdrw,
    brdrcf,
    brsp,
    brdrnone,
    // tables
    trowd,
    cellx,
    cell,
    row,
    nestcell,
    nestrow,
    // special characters
    emdash,
    endash,
    emspace,
    enspace,
    qmspace,
    bullet,
    lquote,
    rquote,
    ldblquote,
    rdblquote,
    zwj,
    zwnj,
    chdate,
    chtime,
    // pictures
    pngblip,
    jpegblip,
    dibitmap,
    wmetafile,
    emfblip,
    wbitmap,
    picw,
    pich,
    picwgoal,
    pichgoal,
    picscalex,
    picscaley,
};

// The table is built once, on first use; its string_view keys point at string literals, which live
// as long as the program.
const std::unordered_map<std::string_view, Word> &wordTable()
{
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t;
// Each entry is keyed by the enumerator's own spelling, so renaming an enumerator also changes the
// RTF word it matches.
#define W(name) t.emplace(#name, Word::name)
        W(fonttbl), W(colortbl), W(stylesheet), W(info), W(pict), W(field), W(fldinst);
        W(fldrslt), W(header), W(headerl), W(headerr), W(headerf), W(footer), W(footerl);
        W(footerr), W(footerf), W(footnote), W(shppict), W(nonshppict), W(shp), W(shpinst);
        W(shprslt), W(shptxt), W(bkmkstart), W(bkmkend), W(upr), W(ud), W(pn), W(pntxta);
        W(pntxtb), W(object), W(objdata), W(result);
        W(ansi), W(mac), W(pc), W(pca), W(ansicpg), W(deff), W(uc), W(u), W(bin), W(paperw);
        W(paperh), W(margl), W(margr), W(margt), W(margb), W(headery), W(footery), W(pgwsxn);
        W(pghsxn), W(marglsxn), W(margrsxn), W(margtsxn), W(margbsxn), W(sect), W(sectd);
        W(sbknone), W(sbkcol), W(s), W(cs), W(ds), W(ts), W(sbasedon);
        W(f), W(fcharset), W(cpg), W(red), W(green), W(blue);
        W(plain), W(b), W(i), W(ul), W(ulnone), W(strike), W(sub), W(super), W(nosupersub);
        W(up), W(dn), W(fs), W(cf), W(cb), W(highlight), W(v);
        W(pard), W(par), W(line), W(tab), W(page), W(ql), W(qc), W(qr), W(qj), W(li), W(ri);
        W(fi), W(sb), W(sa), W(sl), W(slmult), W(tx), W(tqr), W(tqc), W(tqdec), W(intbl);
        W(itap), W(pagebb), W(brdrt), W(brdrb), W(brdrl), W(brdrr), W(box), W(brdrw);
        W(brdrcf), W(brsp), W(brdrnone);
        W(trowd), W(cellx), W(cell), W(row), W(nestcell), W(nestrow);
        W(emdash), W(endash), W(emspace), W(enspace), W(qmspace), W(bullet), W(lquote);
        W(rquote), W(ldblquote), W(rdblquote), W(zwj), W(zwnj), W(chdate), W(chtime);
        W(pngblip), W(jpegblip), W(dibitmap), W(wmetafile), W(emfblip), W(wbitmap), W(picw);
        W(pich), W(picwgoal), W(pichgoal), W(picscalex), W(picscaley);
#undef W
        // Synonyms and destinations whose content is never shown.
        t.emplace("lin", Word::li);
        t.emplace("rin", Word::ri);
        t.emplace("qd", Word::qj);
        t.emplace("chcbpat", Word::cb);
        t.emplace("striked", Word::strike);
        t.emplace("pntext", Word::Unknown);
        // Every underline style is read as a plain underline.
        for (const char *name : {"ulw",
                                 "uld",
                                 "uldb",
                                 "ulth",
                                 "uldash",
                                 "uldashd",
                                 "uldashdd",
                                 "ulhwave",
                                 "ulldash",
                                 "ulthd",
                                 "ulthdash",
                                 "ulthdashd",
                                 "ulthdashdd",
                                 "ulthldash",
                                 "ululdbwave",
                                 "ulwave",
                                 "ulhair"})
            t.emplace(name, Word::ul);
        // Destinations dropped whole, with everything they contain.
        for (const char *name : {"annotation",
                                 "atnid",
                                 "atnauthor",
                                 "atndate",
                                 "atnref",
                                 "ftnsep",
                                 "ftnsepc",
                                 "aftnsep",
                                 "aftnsepc",
                                 "xe",
                                 "tc",
                                 "txe",
                                 "do",
                                 "template",
                                 "docvar",
                                 "revtbl",
                                 "rsidtbl",
                                 "listtable",
                                 "listoverridetable",
                                 "objclass",
                                 "objname",
                                 "fldtype",
                                 "datafield",
                                 "themedata",
                                 "colorschememapping",
                                 "latentstyles",
                                 "datastore",
                                 "xmlnstbl",
                                 "filetbl",
                                 "generator",
                                 "pgdsctbl",
                                 "nesttableprops",
                                 "listpicture",
                                 "author",
                                 "operator",
                                 "title",
                                 "subject",
                                 "keywords",
                                 "comment",
                                 "doccomm",
                                 "falt",
                                 "panose",
                                 "userprops",
                                 "mmathPr",
                                 "background",
                                 "fchars",
                                 "lchars",
                                 "pgptbl",
                                 "protusertbl",
                                 "bkmkcolf",
                                 "bkmkcoll",
                                 "nonesttables"})
            t.emplace(name, Word::skipDestination);
        return t;
    }();
    return table;
}

Word lookup(QByteArrayView name)
{
    const auto &table = wordTable();
    // The view covers the name's bytes without copying them; names not in the table give Unknown.
    const auto it = table.find(std::string_view(name.data(), size_t(name.size())));
    return it == table.end() ? Word::Unknown : it->second;
}

// Declared ahead because handleWord uses it before its definition further down.
bool isFormattingWord(Word word);

// Character settings of a group. Equality over all fields lets appendNormal merge text into one
// run and cachedFormat reuse a format: two stretches share a run only when every field matches.
struct CharProps
{
    // -1 means the document's default font from \deff.
    int font = -1;
    int size = 24; // half-points
    // Colour-table indexes; 0 leaves the colour to the document, as buildFormat applies only
    // indexes above 0.
    int color = 0;
    int background = 0;
    int field = -1; // index of the field whose result this text is
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    signed char vertical = 0; // 1 superscript, -1 subscript

    bool operator==(const CharProps &) const = default;
};

// Paragraph settings of a group; lengths are in twips until blockFormat converts them when a
// paragraph ends.
struct ParaProps
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    // From \sl: above 0 a minimum height, below 0 an exact height, 0 automatic; with lineMultiple
    // a positive value counts 240ths of a line.
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool inTable = false;
    bool pageBreakBefore = false;
    // Type for the next \tx stop only; \tx resets it to left.
    QTextOption::TabType pendingTabType = QTextOption::LeftTab;
    QList<QTextOption::Tab> tabs;
    // Bitmask of RichFormat border sides. currentBorderSide is the side that the last \brdrt,
    // \brdrb, \brdrl, \brdrr or \box named; \brdrw, \brdrcf and \brsp take effect only once a side
    // is named.
    int borderSides = 0;
    int currentBorderSide = 0;
    int borderWidth = 0;
    int borderColor = 0;
    int borderSpacing = 0;
};

// The state of one group, copied whole on each '{' so that '}' restores the enclosing group's
// values.
struct GroupState
{
    Dest dest = Dest::Normal;
    Dest uprOuter = Dest::Normal;
    int uc = 1;
    bool ignorable = false; // the next control word follows \*
    CharProps chars;
    ParaProps para;
};

// One font-table entry.
struct FontEntry
{
    QString name;
    int charset = -1; // none given: the document's code page
    // 0 until finishFontEntry derives it from charset; a 0 that stays makes currentDecoder use the
    // document code page.
    int codePage = 0;
};

// One \field group, kept in m_fields for the whole read because text formats refer to fields by
// index.
struct FieldRecord
{
    QString instruction;
    QString name;
    QString href;
    // Group depth at which \field appeared; the field ends when a group at that depth or shallower
    // closes.
    int depth = 0;
    int id = 0;
    // Only DATE and TIME fields are live: their text carries field properties and shows even
    // without a result.
    bool live = false;
    bool parsed = false;
    bool resultHasText = false;
    bool inInstruction = false; // a field inside another field's instruction
    // Character settings when the field started, used for the text of a live field whose result is
    // empty.
    CharProps props;
};

// The \pict group being read.
struct PictureState
{
    enum Type { None, Png, Jpeg, Dib, Wmf, Emf } type = None;
    int picw = 0;
    int pich = 0;
    int goalw = 0;
    int goalh = 0;
    int scalex = 100;
    int scaley = 100;
    QByteArray data;
    // First hex digit of a byte still waiting for its second, or -1.
    int nibble = -1;
    // Set once the data has reached maxPictureBytes; the picture is then dropped.
    bool tooLarge = false;
};

// Where paragraphs go: the body or one header or footer, with its table state.
struct Output
{
    // The body document, or a header or footer document made by createHeaderFooter.
    RichDocument *document = nullptr;
    QTextCursor cursor;
    // Group depth of the header or footer destination; popGroup finishes this output when a group
    // at that depth or shallower closes. It stays 0 for the body.
    int depth = 0;
    // Whether the current block has received text or a picture since it began.
    bool blockHasContent = false;
    // A paragraph end was seen but its new block is not inserted yet; prepareContent inserts it
    // once more content arrives, so a final \par adds no empty block.
    bool pendingParagraph = false;
    int pendingDepth = 0; // group depth of the \par that left the paragraph pending
    // pendingPageBreak goes to the block that prepareContent inserts next; blockPageBreak applies
    // to the current block when its format is set.
    bool pendingPageBreak = false;
    bool blockPageBreak = false;
    // The table being filled, null outside tables; row and column name the cell the cursor is in.
    QTextTable *table = nullptr;
    int row = 0;
    int column = 0;
    // A \cell or \row has just ended; the next content moves on to the next cell, or to the first
    // cell of the next row.
    bool cellEnded = false;
    bool rowEnded = false;
    // Right edges from \cellx in twips, cleared by \trowd; their count sets a new table's column
    // count.
    QList<int> cellBoundaries;
};

// Groups past this depth are counted in m_overflow instead of stacked, so they share the deepest
// stored state.
constexpr int maxGroupDepth = 2000;
constexpr qsizetype maxPictureBytes = PictureLimits::maxBytes;
// Limits that keep hostile input from growing the document faster than the input.
constexpr int maxColors = 16384;
// Cells past this column are merged into the last one by moveToCell.
constexpr int maxColumns = 63;
constexpr int maxPictureSide = PictureLimits::maxSide;

class Parser
{
public:
    // m_input and the tokenizer both view the caller's bytes, which must outlive the parser.
    Parser(QByteArrayView rtf, RichDocument &document)
        : m_input(rtf)
        , m_tokens(rtf)
        , m_document(document)
    {}

    void run();

private:
    // m_stack is never empty once run has pushed the base state.
    GroupState &state() { return m_stack.back(); }
    Output &out() { return m_outputs.back(); }
    // The outermost group is 0; overflow groups still count, so the depths recorded for fields,
    // pictures and outputs still match when their groups close.
    int depth() const { return int(m_stack.size()) - 1 + m_overflow; }

    void pushGroup();
    void popGroup();
    void handleWord(QByteArrayView name, bool hasParam, int param);
    bool handleDestination(Word word, int param);
    void handleCharWord(Word word, bool hasParam, int param);
    void handleParaWord(Word word, bool hasParam, int param);
    void handleSymbol(int symbol);
    void handleText(QByteArrayView bytes);
    void handleBinary(int count);
    void handleUnicode(int value);

    void flushBytes();
    void appendText(QStringView text);
    void appendNormal(QStringView text);
    void flushText();
    struct CachedFormat;
    const QTextCharFormat &charFormat(const CharProps &props);
    CachedFormat &cachedFormat(const CharProps &props);
    QTextCharFormat buildFormat(const CharProps &props) const;
    QTextBlockFormat blockFormat(const ParaProps &props) const;
    const CodePageDecoder &currentDecoder();
    void updateDecoder();

    void prepareContent();
    void startTable();
    void leaveTable();
    void removeSpareRows();
    void moveToCell(int row, int column);
    void endParagraph();
    void endCell();
    void endRow();
    void pageBreak();
    void applyBlockFormat();
    void finishOutput();

    void startField();
    void parseFieldInstruction(FieldRecord &field);
    void endField(FieldRecord &field);
    void finishPicture();
    bool chargePixels(const QByteArray &bytes);
    void insertOverBudgetPicture(const PictureState &picture, const char *format);
    void insertPicture(const QImage &image,
                       int widthTwips,
                       int heightTwips,
                       const QByteArray &data,
                       const QString &type);
    void finishFontEntry();
    void finishStyle();
    struct StyleWord;
    void applyStyle(int number, bool charactersOnly);
    const std::vector<StyleWord> &styleWords(int number);
    void applyPageLayout();

    QByteArrayView m_input;
    RtfTokenizer m_tokens;
    RichDocument &m_document;
    std::vector<GroupState> m_stack;
    // Groups opened past maxGroupDepth and not yet closed.
    int m_overflow = 0;
    std::vector<Output> m_outputs;

    // Code page used when a font gives none; \ansi, \mac, \pc, \pca and \ansicpg change it.
    int m_docCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    // Number of the font entry being read, -1 when none is open; m_fontEntryDepth is the depth of
    // its group.
    int m_fontEntry = -1;
    int m_fontEntryDepth = 0;
    FontEntry m_pendingFont;
    QByteArray m_fontNameBytes;
    QList<QColor> m_colors;
    // Whether \red, \green or \blue came since the last ';'; an entry without them becomes an
    // invalid QColor, which buildFormat and blockFormat ignore.
    bool m_colorSet = false;
    int m_red = 0, m_green = 0, m_blue = 0;

    // Text bytes not yet decoded.
    QByteArray m_bytes;
    const CodePageDecoder *m_decoder = nullptr;
    // Set when the font or code page may have changed; run then calls updateDecoder after the
    // token.
    bool m_decoderDirty = true;
    int m_skip = 0;
    char16_t m_highSurrogate = 0;

    // The run being gathered, all of it in m_textProps; flushText inserts it.
    QString m_text;
    CharProps m_textProps;
    // Formats built so far: a letter uses a handful, so a short list beats rebuilding them.
    struct CachedFormat
    {
        CharProps props;
        QTextCharFormat format;
        const QTextDocument *document = nullptr; // where index belongs
        // Index in that document's format collection; headers and footers have their own
        // collections, so flushText looks the index up again when the document differs.
        int index = -1;
    };
    std::vector<CachedFormat> m_formats;
    // Entry of the last hit, checked before the list is searched.
    size_t m_lastFormat = 0;
    // Bookmark names waiting to become anchor names of the next inserted run.
    QStringList m_pendingBookmarks;
    QString m_collected; // text of a bookmark name

    struct StyleWord
    {
        Word word;
        bool hasParam;
        int param;
    };
    struct Style
    {
        std::vector<StyleWord> words;
        int base = INT_MIN;
    };
    QHash<int, Style> m_styles; // paragraph styles by number, character styles by -1 - number
    std::vector<StyleWord> m_styleWords;
    // Each style's words merged with those of its bases, worked out by styleWords; cleared
    // whenever a style is finished.
    std::unordered_map<int, std::vector<StyleWord>> m_flatStyles;
    // Number of the style being read, INT_MIN when none; m_styleBase holds its \sbasedon and
    // m_styleDepth its group depth.
    int m_styleNumber = INT_MIN;
    int m_styleBase = INT_MIN;
    int m_styleDepth = 0;

    // Every field read so far; m_fieldStack holds the indexes of those still open, innermost last.
    std::vector<FieldRecord> m_fields;
    std::vector<int> m_fieldStack;

    PictureState m_picture;
    // Decoded pixels still allowed for PNG and JPEG pictures in this document.
    qint64 m_pixelBudget = PictureLimits::maxDocumentPixels;
    // Depth of the open \pict group, -1 when none.
    int m_pictureDepth = -1;

    // Page layout: document words, then those of the first section.
    int m_docLayout[8] = {12240, 15840, 1800, 1800, 1440, 1440, 720, 720};
    // -1 where the first section gives no value, so applyPageLayout takes m_docLayout's. Both
    // arrays follow applyPageLayout's order: paper width and height, left, right, top and bottom
    // margin, header and footer distance.
    int m_sectLayout[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool m_pastFirstSection = false;
};

void Parser::run()
{
    // Everything the document held, page layout included, is discarded before reading.
    m_document.reset();
    // Undo is off while reading so the load is not recorded as an undoable edit; the old setting
    // returns at the end.
    const bool undo = m_document.isUndoRedoEnabled();
    m_document.setUndoRedoEnabled(false);
    m_stack.reserve(64);
    // The base state serves the outermost group; the document's own '{' pushes nothing.
    m_stack.emplace_back();
    Output body;
    body.document = &m_document;
    body.cursor = QTextCursor(&m_document);
    // One edit block for the whole read: Qt then lays nothing out while text arrives.
    body.cursor.beginEditBlock();
    m_outputs.push_back(body);
    m_colors.clear();

    // Junk before the first brace is not part of the document.
    const qsizetype start = m_input.indexOf('{');
    bool opened = false;
    // start is -1 when the input has no brace at all; the input is then read from its first byte.
    if (start > 0)
        m_tokens.readBinary(start);
    // A whole document ends with its group; a fragment without the header is a row of groups.
    const bool wholeDocument = m_input.sliced(qMax<qsizetype>(0, start)).startsWith("{\\rtf");
    updateDecoder();
    for (;;) {
        const RtfTokenizer::Token token = m_tokens.next();
        if (token.kind == RtfTokenizer::Kind::End)
            break;
        // Any token other than text or a hex byte flushes buffered bytes first, so text before a
        // font change is decoded with the old font's code page.
        if (token.kind != RtfTokenizer::Kind::Text && token.kind != RtfTokenizer::Kind::HexByte)
            flushBytes();
        switch (token.kind) {
        case RtfTokenizer::Kind::GroupStart:
            // The opening brace of the document, or of each fragment group, uses the base state
            // instead of pushing one.
            if (!opened) {
                opened = true;
                break;
            }
            pushGroup();
            break;
        case RtfTokenizer::Kind::GroupEnd:
            if (depth() == 0) {
                // Closing the document's outer group hands the rest of the input to readBinary, so
                // nothing after it is parsed; in a fragment the next '{' opens a new top-level
                // group.
                if (wholeDocument)
                    m_tokens.readBinary(m_input.size());
                else
                    opened = false;
                break;
            }
            popGroup();
            break;
        case RtfTokenizer::Kind::ControlWord:
            handleWord(token.word, token.hasParameter, token.parameter);
            break;
        case RtfTokenizer::Kind::ControlSymbol:
            handleSymbol(token.parameter);
            break;
        case RtfTokenizer::Kind::HexByte:
            if (m_skip > 0) {
                --m_skip;
            } else if (state().dest == Dest::Picture) {
                // Inside a picture \'hh gives one raw byte; bytes past maxPictureBytes are
                // dropped.
                if (m_picture.data.size() < maxPictureBytes)
                    m_picture.data.append(char(token.parameter));
            } else {
                const char byte = char(token.parameter);
                handleText(QByteArrayView(&byte, 1));
            }
            break;
        case RtfTokenizer::Kind::Text:
            handleText(token.word);
            break;
        case RtfTokenizer::Kind::End:
            break;
        }
        // Text tokens cannot change the font, so only other tokens need the decoder checked.
        if (token.kind != RtfTokenizer::Kind::Text && m_decoderDirty)
            updateDecoder();
    }
    flushBytes();
    // Groups left open at the end are closed, which finishes their fields, pictures and header or
    // footer outputs.
    while (m_stack.size() > 1 || m_overflow > 0)
        popGroup();
    flushText();
    // Headers and footers are finished before the body, whose output stays first in m_outputs.
    while (m_outputs.size() > 1) {
        finishOutput();
        m_outputs.pop_back();
    }
    finishOutput();
    applyPageLayout();
    // Field text is refreshed in the body and in each header and footer once all of them are read.
    m_document.refreshFields();
    for (const QString &kind : m_document.headerFooterKinds())
        m_document.headerFooter(kind)->refreshFields();
    m_document.setUndoRedoEnabled(undo);
}

void Parser::pushGroup()
{
    m_skip = 0;
    if (m_stack.size() >= maxGroupDepth) {
        ++m_overflow;
        return;
    }
    // The new group starts from a copy of the enclosing one, but a pending \* does not pass into
    // it.
    GroupState copy = state();
    copy.ignorable = false;
    m_stack.push_back(std::move(copy));
}

void Parser::popGroup()
{
    m_skip = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return;
    const Dest closing = state().dest;
    const int closingDepth = depth();
    // An entry still open in a closing font-table group is stored, and so is a style in a closing
    // style-sheet group.
    if (closing == Dest::FontTable && m_fontEntry >= 0 && closingDepth <= m_fontEntryDepth)
        finishFontEntry();
    if (closing == Dest::StyleSheet && closingDepth <= m_styleDepth)
        finishStyle();
    // A bookmark name is complete when the outermost bookmark group closes, not a group nested
    // inside it.
    if (closing == Dest::BookmarkStart && m_stack[m_stack.size() - 2].dest != Dest::BookmarkStart)
        m_pendingBookmarks << m_collected.trimmed();
    // Text is flushed before the pop so it keeps the closing group's character settings.
    flushText();
    // A header or footer ends with the group that opened it.
    if (m_outputs.size() > 1 && out().depth >= closingDepth) {
        finishOutput();
        m_outputs.pop_back();
    }
    // Compared before the pop: leaving a group that set its own font means the decoder must
    // change.
    const bool decoderChanges = state().chars.font != m_stack[m_stack.size() - 2].chars.font;
    m_stack.pop_back();
    if (decoderChanges)
        m_decoderDirty = true;
    // The picture is finished after the pop, so insertPicture sees the enclosing group's
    // destination and character settings.
    if (closingDepth == m_pictureDepth) {
        m_pictureDepth = -1;
        finishPicture();
    }
    // Every field opened at this depth or deeper ends, innermost first.
    while (!m_fieldStack.empty() && m_fields[size_t(m_fieldStack.back())].depth >= closingDepth) {
        const int index = m_fieldStack.back();
        m_fieldStack.pop_back();
        endField(m_fields[size_t(index)]);
    }
    // A high surrogate left unpaired at a group's end becomes U+FFFD.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendText(u"\uFFFD");
    }
}

const CodePageDecoder &Parser::currentDecoder()
{
    int codePage = 0;
    // Inside the font table a name is decoded with the entry's own \cpg or \fcharset; elsewhere
    // with the current font's code page, or that of the \deff font when no font is set. Any 0
    // falls back to the document code page.
    if (state().dest == Dest::FontTable) {
        codePage = m_pendingFont.codePage
                           ? m_pendingFont.codePage
                           : CodePageDecoder::codePageOfCharset(m_pendingFont.charset);
    } else {
        int font = state().chars.font >= 0 ? state().chars.font : m_defaultFont;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd())
            codePage = it->codePage;
    }
    return CodePageDecoder::forCodePage(codePage ? codePage : m_docCodePage);
}

void Parser::updateDecoder()
{
    m_decoderDirty = false;
    const CodePageDecoder &decoder = currentDecoder();
    // Bytes gathered under the old decoder are decoded with it before the switch.
    if (&decoder != m_decoder && !m_bytes.isEmpty())
        flushBytes();
    m_decoder = &decoder;
    // The tokenizer gets the new code page's lead-byte table.
    m_tokens.setLeadBytes(decoder.leadByteTable());
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString decoded;
    if (!m_decoder)
        m_decoder = &currentDecoder();
    m_decoder->decode(m_bytes.constData(), m_bytes.size(), decoded);
    m_bytes.clear();
    appendText(decoded);
}

void Parser::handleText(QByteArrayView bytes)
{
    if (m_skip > 0) {
        const qsizetype skipped = qMin<qsizetype>(m_skip, bytes.size());
        m_skip -= int(skipped);
        bytes = bytes.sliced(skipped);
        if (bytes.isEmpty())
            return;
    }
    switch (state().dest) {
    case Dest::Normal:
    case Dest::FontTable:
    case Dest::FieldInstruction:
    case Dest::BookmarkStart:
        if (m_highSurrogate)
            flushBytes();
        m_bytes.append(bytes.data(), bytes.size());
        // In the font table a ';' flushes at once, so each entry's name is decoded while that
        // entry's code page is current.
        if (state().dest == Dest::FontTable && bytes.contains(';'))
            flushBytes();
        return;
    case Dest::ColorTable:
        // Formats built so far may hold colours from the table being replaced, so the cache is
        // emptied.
        m_formats.clear();
        for (const char c : bytes) {
            if (c != ';')
                continue;
            // Example: \red255\green0\blue0; adds QColor(255, 0, 0), while a bare ';' adds an
            // invalid colour. Entries past maxColors are dropped but still reset the components.
            if (m_colors.size() < maxColors)
                m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_colorSet = false;
            m_red = m_green = m_blue = 0;
        }
        return;
    case Dest::Picture:
        // Two hex digits make one byte; other characters, such as line breaks, are skipped, and a
        // lone digit waits in nibble for the next token.
        for (const char c : bytes) {
            int value;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            else
                continue;
            if (m_picture.nibble < 0) {
                m_picture.nibble = value;
            } else {
                if (m_picture.data.size() < maxPictureBytes)
                    m_picture.data.append(char(m_picture.nibble * 16 + value));
                else
                    m_picture.tooLarge = true;
                m_picture.nibble = -1;
            }
        }
        return;
    case Dest::StyleSheet:
        // A style's name is not kept; its ';' stores the style.
        if (bytes.contains(';'))
            finishStyle();
        return;
    case Dest::Skip:
    case Dest::BookmarkEnd:
    case Dest::Upr:
    case Dest::ShapeInst:
        return;
    }
}

void Parser::appendText(QStringView text)
{
    if (text.isEmpty())
        return;
    // A high surrogate not followed by its low half becomes U+FFFD ahead of this text; clearing it
    // first keeps the nested call from coming back here.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendText(u"\uFFFD");
    }
    switch (state().dest) {
    case Dest::Normal:
        appendNormal(text);
        return;
    case Dest::FontTable:
        // A ';' inside decoded text ends the entry; later characters go into the next name.
        for (const QChar c : text) {
            if (c == u';')
                finishFontEntry();
            else
                m_pendingFont.name.append(c);
        }
        return;
    case Dest::FieldInstruction:
        if (!m_fieldStack.empty())
            m_fields[size_t(m_fieldStack.back())].instruction.append(text);
        return;
    case Dest::BookmarkStart:
        m_collected.append(text);
        return;
    default:
        return;
    }
}

void Parser::appendNormal(QStringView text)
{
    const CharProps &props = state().chars;
    // Hidden text from \v is dropped.
    if (props.hidden)
        return;
    for (const QChar c : text) {
        // On the first control character other than tab, all of them are stripped and the rest is
        // appended once; the cleaned copy holds none, so the recursion stops there.
        if (c.unicode() < 0x20 && c != u'\t') {
            // Control characters (the NUL after a RichEdit file's end) are no text.
            QString cleaned = text.toString();
            cleaned.removeIf([](QChar x) { return x.unicode() < 0x20 && x != u'\t'; });
            if (!cleaned.isEmpty())
                appendNormal(cleaned);
            return;
        }
    }
    // A change of character settings ends the current run.
    if (!m_text.isEmpty() && !(m_textProps == props))
        flushText();
    if (m_text.isEmpty())
        m_textProps = props;
    m_text.append(text);
}

const QTextCharFormat &Parser::charFormat(const CharProps &props)
{
    return cachedFormat(props).format;
}

Parser::CachedFormat &Parser::cachedFormat(const CharProps &props)
{
    // The last hit is tried first, since consecutive runs often share settings.
    if (m_lastFormat < m_formats.size() && m_formats[m_lastFormat].props == props)
        return m_formats[m_lastFormat];
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (m_formats[i].props == props) {
            m_lastFormat = i;
            return m_formats[i];
        }
    }
    // At 64 entries the whole cache is emptied rather than one entry evicted.
    if (m_formats.size() >= 64)
        m_formats.clear();
    m_formats.push_back({props, buildFormat(props)});
    m_lastFormat = m_formats.size() - 1;
    return m_formats.back();
}

QTextCharFormat Parser::buildFormat(const CharProps &props) const
{
    QTextCharFormat format;
    // A missing or nameless font entry gives the document's default font family.
    const auto font = m_fonts.constFind(props.font >= 0 ? props.font : m_defaultFont);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        format.setFontFamilies(QStringList{font->name});
    else
        format.setFontFamilies(QStringList{m_document.defaultFont().family()});
    // Sizes are half-points: \fs24 gives 12 points.
    format.setFontPointSize(props.size / 2.0);
    // Index 0 and indexes beyond the colour table leave the colour unset.
    if (props.color > 0 && props.color < m_colors.size() && m_colors[props.color].isValid())
        format.setForeground(m_colors[props.color]);
    if (props.background > 0 && props.background < m_colors.size()
        && m_colors[props.background].isValid())
        format.setBackground(m_colors[props.background]);
    if (props.bold)
        format.setFontWeight(QFont::Bold);
    if (props.italic)
        format.setFontItalic(true);
    if (props.underline)
        format.setFontUnderline(true);
    if (props.strike)
        format.setFontStrikeOut(true);
    if (props.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // Text in a field's result becomes a link when the field has a target, and carries the field's
    // name, id and instruction when the field is live.
    if (props.field >= 0) {
        const FieldRecord &field = m_fields[size_t(props.field)];
        if (!field.href.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(field.href);
        }
        if (field.live) {
            format.setProperty(RichFormat::FieldName, field.name);
            format.setProperty(RichFormat::FieldId, field.id);
            format.setProperty(RichFormat::FieldInstruction, field.instruction.trimmed());
        }
    }
    return format;
}

void Parser::flushText()
{
    if (m_text.isEmpty())
        return;
    // Pending paragraph and cell moves run first, so the text lands in the right block.
    prepareContent();
    if (m_textProps.field >= 0)
        m_fields[size_t(m_textProps.field)].resultHasText = true;
    // Characters that the document keeps for its own structure never come in as text.
    for (QChar &c : m_text) {
        const char16_t unit = c.unicode();
        // Line separators take the place of paragraph separators; the other reserved characters
        // become U+FFFD.
        if (unit == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
        else if (unit == QChar::ObjectReplacementCharacter || unit == 0xFDD0 || unit == 0xFDD1)
            c = QChar::ReplacementCharacter;
    }
    Output &o = out();
    QTextDocumentPrivate *document = QTextDocumentPrivate::get(o.document);
    int formatIndex;
    // A run with bookmarks gets its own uncached format, since the anchor names belong to this run
    // only.
    if (!m_pendingBookmarks.isEmpty()) {
        QTextCharFormat format = charFormat(m_textProps);
        format.setAnchor(true);
        format.setAnchorNames(m_pendingBookmarks);
        m_pendingBookmarks.clear();
        formatIndex = document->formatCollection()->indexForFormat(format);
    } else {
        CachedFormat &cached = cachedFormat(m_textProps);
        // A cached index holds only for the document it was looked up in.
        if (cached.document != o.document) {
            cached.index = document->formatCollection()->indexForFormat(cached.format);
            cached.document = o.document;
        }
        formatIndex = cached.index;
    }
    // Straight into the document's text: QTextCursor would hash the format for every run.
    document->insert(o.cursor.position(), m_text, formatIndex);
    o.blockHasContent = true;
    m_text.clear();
}

// RTF measures tab stops from the margin; the layout measures them from where the first line
// starts. A stop left of that start comes out negative, so the layout passes over it. A hanging
// first line also tabs to the left indent, as word processors do: that stop is made explicit.
static QList<QTextOption::Tab> tabsFromLineStart(const ParaProps &p)
{
    QList<QTextOption::Tab> tabs = p.tabs;
    const auto indentStop = [&](const QTextOption::Tab &tab) {
        return tab.position >= RichFormat::twipsToPixels(p.leftIndent);
    };
    if (p.firstIndent < 0) {
        const auto at = std::find_if(tabs.begin(), tabs.end(), indentStop);
        if (at == tabs.end() || at->position != RichFormat::twipsToPixels(p.leftIndent))
            tabs.insert(at,
                        QTextOption::Tab(RichFormat::twipsToPixels(p.leftIndent),
                                         QTextOption::LeftTab));
    }
    // Example: \li720\fi-360\tx1440 adds a stop at 720 before the 1440 one, then shifts both left
    // by 360 twips (in pixels), leaving 360 and 1080.
    const double lineStart = RichFormat::twipsToPixels(p.leftIndent + p.firstIndent);
    for (QTextOption::Tab &tab : tabs)
        tab.position -= lineStart;
    return tabs;
}

QTextBlockFormat Parser::blockFormat(const ParaProps &p) const
{
    using namespace RichFormat;
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    // Lengths of 0 are not set, so the format carries only the properties the RTF gave.
    if (p.leftIndent)
        format.setLeftMargin(twipsToPixels(p.leftIndent));
    if (p.rightIndent)
        format.setRightMargin(twipsToPixels(p.rightIndent));
    if (p.firstIndent)
        format.setTextIndent(twipsToPixels(p.firstIndent));
    if (p.spaceBefore)
        format.setTopMargin(twipsToPixels(p.spaceBefore));
    if (p.spaceAfter)
        format.setBottomMargin(twipsToPixels(p.spaceAfter));
    if (p.lineSpacing > 0 && p.lineMultiple)
        format.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        format.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        format.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    // A hanging first line needs the tab list even without stops, for the stop that
    // tabsFromLineStart adds at the left indent.
    if (!p.tabs.isEmpty() || p.firstIndent < 0)
        format.setTabPositions(tabsFromLineStart(p));
    // Border properties are written only when at least one side is on.
    if (p.borderSides) {
        format.setProperty(BorderSides, p.borderSides);
        format.setProperty(BorderWidthTwips, p.borderWidth);
        if (p.borderColor > 0 && p.borderColor < m_colors.size()
            && m_colors[p.borderColor].isValid())
            format.setProperty(BorderColor, m_colors[p.borderColor]);
        if (p.borderSpacing)
            format.setProperty(BorderSpacingTwips, p.borderSpacing);
    }
    return format;
}

void Parser::prepareContent()
{
    Output &o = out();
    // Whether content goes into a table follows the paragraph settings of the group it arrives in.
    const bool inTable = state().para.inTable;
    if (inTable) {
        // The first content of a table paragraph starts a table; after \row it moves to the first
        // cell of the next row, after \cell to the next column.
        if (!o.table) {
            startTable();
        } else if (o.rowEnded) {
            // Rows come in stock, a sixteenth more each time: every change of the table's
            // rows makes Qt rebuild its whole cell grid (row by row: the square of the rows),
            // and removing the rows left over at the end costs the square of their number.
            if (o.row + 1 >= o.table->rows())
                o.table->appendRows(qMax(1, o.table->rows() / 16));
            // Example: leaving row 31 of a 32-row table appends 2 rows; removeSpareRows drops the
            // unused ones when the table ends.
            moveToCell(o.row + 1, 0);
        } else if (o.cellEnded) {
            moveToCell(o.row, o.column + 1);
        }
    } else if (o.table) {
        leaveTable();
    }
    // The paragraph held back by the last \par is inserted now, and a page break waiting for it
    // moves onto the new block.
    if (o.pendingParagraph) {
        o.cursor.insertBlock();
        o.pendingParagraph = false;
        o.blockHasContent = false;
        o.blockPageBreak = o.pendingPageBreak;
        o.pendingPageBreak = false;
    }
}

void Parser::startTable()
{
    Output &o = out();
    QString carried;
    if (!o.pendingParagraph && o.blockHasContent) {
        // Cell text written before \intbl: it belongs to the first cell.
        QTextCursor select = o.cursor;
        select.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        const QTextDocumentFragment fragment = select.selection();
        select.removeSelectedText();
        o.cursor = select;
        o.blockHasContent = false;
        // The column count follows the \cellx count, at least 1.
        const int columns = int(qMax<qsizetype>(1, o.cellBoundaries.size()));
        QTextTableFormat format;
        format.setCellPadding(0);
        format.setBorder(0.5);
        // insertTable leaves the cursor in the first cell, where the removed text is put back;
        // this path sets no column widths.
        o.table = o.cursor.insertTable(1, columns, format);
        o.cursor.insertFragment(fragment);
    } else {
        const int columns = int(qMax<qsizetype>(1, o.cellBoundaries.size()));
        QTextTableFormat format;
        format.setBorder(0.5);
        format.setCellPadding(0);
        if (!o.cellBoundaries.isEmpty()) {
            QList<QTextLength> widths;
            int left = 0;
            // Widths are differences of successive right edges: \cellx2000\cellx5000 gives 2000
            // and 3000 twips, and an edge not right of the one before gives 1 twip.
            for (const int boundary : std::as_const(o.cellBoundaries)) {
                widths << QTextLength(QTextLength::FixedLength,
                                      RichFormat::twipsToPixels(qMax(1, boundary - left)));
                left = boundary;
            }
            format.setColumnWidthConstraints(widths);
        }
        o.table = o.cursor.insertTable(1, columns, format);
        o.cursor = o.table->cellAt(0, 0).firstCursorPosition();
    }
    // A paragraph end still pending before the table is dropped, not inserted.
    o.pendingParagraph = false;
    o.row = 0;
    o.column = 0;
    o.cellEnded = false;
    o.rowEnded = false;
}

void Parser::moveToCell(int row, int column)
{
    Output &o = out();
    if (column >= maxColumns) {
        // Cells beyond the widest table a word processor makes: their text joins the last.
        o.cursor = o.table->cellAt(row, maxColumns - 1).lastCursorPosition();
        // Each extra cell's text starts a new paragraph at the end of the last column's cell.
        o.cursor.insertBlock();
        o.column = maxColumns - 1;
        o.cellEnded = false;
        o.rowEnded = false;
        o.pendingParagraph = false;
        o.blockHasContent = false;
        return;
    }
    // A row wider than the table adds columns; fixed widths no longer fit the new count, so they
    // are removed.
    if (column >= o.table->columns()) {
        const int width = o.table->format().columnWidthConstraints().size();
        o.table->appendColumns(column - o.table->columns() + 1);
        if (width) {
            QTextTableFormat format = o.table->format();
            format.clearColumnWidthConstraints();
            o.table->setFormat(format);
        }
    }
    o.row = row;
    o.column = column;
    o.cursor = o.table->cellAt(row, column).firstCursorPosition();
    o.cellEnded = false;
    o.rowEnded = false;
    o.pendingParagraph = false;
    o.blockHasContent = false;
}

void Parser::removeSpareRows()
{
    Output &o = out();
    // o.row is the last row filled; rows appended in stock beyond it are removed.
    const int spare = o.table->rows() - (o.row + 1);
    if (spare > 0)
        o.table->removeRows(o.row + 1, spare);
}

void Parser::leaveTable()
{
    Output &o = out();
    removeSpareRows();
    // The cursor moves to the first position after the table.
    o.cursor.setPosition(o.table->lastPosition() + 1);
    o.table = nullptr;
    o.pendingParagraph = false;
    o.blockHasContent = false;
    o.cellEnded = false;
    o.rowEnded = false;
}

void Parser::applyBlockFormat()
{
    Output &o = out();
    QTextBlockFormat format = blockFormat(state().para);
    if (o.blockPageBreak || state().para.pageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    o.cursor.setBlockFormat(format);
    // An empty paragraph gets the character format as its block character format, so its height
    // follows the font in effect.
    if (!o.blockHasContent)
        o.cursor.setBlockCharFormat(charFormat(state().chars));
}

void Parser::endParagraph()
{
    flushText();
    // prepareContent runs first, so a \par in an empty paragraph still inserts the block left
    // pending and formats it.
    prepareContent();
    applyBlockFormat();
    out().pendingParagraph = true;
    // Recorded for endCell, which tells {text\par}\cell apart from a paragraph ended in the cell's
    // own group.
    out().pendingDepth = depth();
    out().blockPageBreak = false;
}

void Parser::endCell()
{
    flushText();
    if (!state().para.inTable && !out().table)
        state().para.inTable = true; // \cell alone says that the paragraph is in a table
    Output &o = out();
    if (o.table && o.pendingParagraph && !o.cellEnded && !o.rowEnded && o.pendingDepth > depth()) {
        // "{text\par}\cell": the cell ends with the paragraph its group ended.
        o.pendingParagraph = false;
        o.cellEnded = true;
        return;
    }
    // Otherwise the current paragraph is formatted like one ended by \par, and the next content
    // moves to the next cell.
    prepareContent();
    applyBlockFormat();
    if (out().table) {
        out().cellEnded = true;
        out().blockPageBreak = false;
    }
}

void Parser::endRow()
{
    flushText();
    if (out().table) {
        if (out().pendingParagraph)
            prepareContent();
        out().rowEnded = true;
    }
}

void Parser::pageBreak()
{
    flushText();
    Output &o = out();
    if (o.table || state().para.inTable)
        return; // Word ignores page breaks in cells
    // A paragraph end already pending carries the break to its new block; an empty block takes the
    // break itself; a block with text is ended first and the break goes to the next one.
    if (o.pendingParagraph)
        o.pendingPageBreak = true;
    else if (!o.blockHasContent)
        o.blockPageBreak = true;
    else {
        endParagraph();
        out().pendingPageBreak = true;
    }
}

void Parser::finishOutput()
{
    Output &o = out();
    if (o.table)
        removeSpareRows();
    // The last block is formatted only when it has content or a break and no \par formatted it
    // already.
    if (!o.pendingParagraph && (o.blockHasContent || o.blockPageBreak)) {
        QTextBlockFormat format = blockFormat(state().para);
        if (o.blockPageBreak || state().para.pageBreakBefore)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        o.cursor.setBlockFormat(format);
    }
    // Closes the edit block opened on this output's cursor.
    o.cursor.endEditBlock();
}

void Parser::handleSymbol(int symbol)
{
    if (m_skip > 0 && symbol != '*') {
        --m_skip;
        return;
    }
    switch (symbol) {
    case '\\':
    // Escaped braces and backslashes go through the text path and are decoded like other bytes.
    case '{':
    case '}': {
        const char byte = char(symbol);
        handleText(QByteArrayView(&byte, 1));
        return;
    }
    case '*':
        state().ignorable = true;
        return;
    case '~':
        // \~ gives a no-break space, \- an optional hyphen and \_ a no-break hyphen.
        appendText(u"\u00A0");
        return;
    case '-':
        appendText(u"\u00AD");
        return;
    case '_':
        appendText(u"\u2011");
        return;
    // A backslash before a line break ends a paragraph in the body.
    case '\n':
        if (state().dest == Dest::Normal)
            endParagraph();
        return;
    case '\t':
        appendText(u"\t");
        return;
    default:
        return;
    }
}

void Parser::handleUnicode(int value)
{
    if (value < 0)
        value += 65536;
    if (value < 0)
        value = 0xFFFD;
    // Values above 0xFFFF are taken as whole code points; those beyond 0x10FFFF become U+FFFD.
    if (value > 0xFFFF && value <= 0x10FFFF) {
        const char32_t code = char32_t(value);
        appendText(QString::fromUcs4(&code, 1));
        return;
    }
    if (value > 0xFFFF)
        value = 0xFFFD;
    const char16_t unit = char16_t(value);
    // A high surrogate waits for its low half; a second high surrogate first turns the waiting one
    // into U+FFFD.
    if (QChar::isHighSurrogate(unit)) {
        if (m_highSurrogate)
            appendText(u"\uFFFD");
        m_highSurrogate = unit;
        return;
    }
    // A low surrogate without its high half becomes U+FFFD.
    if (QChar::isLowSurrogate(unit)) {
        if (m_highSurrogate) {
            const char16_t pair[2] = {m_highSurrogate, unit};
            m_highSurrogate = 0;
            appendText(QStringView(pair, 2));
        } else {
            appendText(u"\uFFFD");
        }
        return;
    }
    appendText(QStringView(&unit, 1));
}

void Parser::handleBinary(int count)
{
    // The bytes are always taken out of the token stream, so binary data is never parsed as RTF; a
    // whole \bin block counts as one fallback unit.
    const QByteArrayView bytes = m_tokens.readBinary(qMax(0, count));
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (state().dest == Dest::Picture) {
        // A block that would pass maxPictureBytes is dropped whole and the picture marked too
        // large.
        if (m_picture.data.size() + bytes.size() <= maxPictureBytes)
            m_picture.data.append(bytes.data(), bytes.size());
        else
            m_picture.tooLarge = true;
    }
}

void Parser::handleWord(QByteArrayView name, bool hasParam, int param)
{
    const Word word = lookup(name);
    if (word == Word::bin) {
        // Raw bytes, also inside skipped groups; a missing count means none.
        handleBinary(hasParam ? param : 0);
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    GroupState &s = state();
    // \* applies only to the word right after it.
    const bool ignorable = s.ignorable;
    s.ignorable = false;
    if (s.dest == Dest::Skip)
        return;
    if (s.dest == Dest::Upr) {
        if (word == Word::ud)
            s.dest = s.uprOuter;
        return;
    }
    // Known destinations come before the \* check, so groups such as {\*\fldinst ...} are still
    // read.
    if (handleDestination(word, param))
        return;
    if (ignorable) {
        // {\*\unknown ...}: the whole group is ignored.
        s.dest = Dest::Skip;
        return;
    }
    switch (word) {
    case Word::uc:
        // Fallback counts are bounded to 0 through 10.
        s.uc = qBound(0, param, 10);
        return;
    case Word::u:
        if (hasParam)
            handleUnicode(param);
        m_skip = s.uc;
        return;
    case Word::ansi:
        m_docCodePage = 1252;
        m_decoderDirty = true;
        return;
    case Word::mac:
        m_docCodePage = 10000;
        m_decoderDirty = true;
        return;
    case Word::pc:
        m_docCodePage = 437;
        m_decoderDirty = true;
        return;
    case Word::pca:
        m_docCodePage = 850;
        m_decoderDirty = true;
        return;
    case Word::ansicpg:
        if (hasParam && param > 0)
            m_docCodePage = param;
        m_decoderDirty = true;
        return;
    case Word::deff:
        m_defaultFont = param;
        m_decoderDirty = true;
        return;
    default:
        break;
    }
    switch (s.dest) {
    case Dest::FontTable:
        if (word == Word::f) {
            // A new \f ends the previous entry if it has a name.
            if (m_fontEntry >= 0 && !m_pendingFont.name.isEmpty())
                finishFontEntry();
            m_fontEntry = param;
            m_fontEntryDepth = depth();
            m_pendingFont = FontEntry();
            m_decoderDirty = true;
        } else if (word == Word::fcharset) {
            m_pendingFont.charset = param;
            m_decoderDirty = true;
        } else if (word == Word::cpg) {
            m_pendingFont.codePage = param;
            m_decoderDirty = true;
        } else if (word == Word::pard || word == Word::par || word == Word::plain) {
            // A font table left open: the body follows inside it.
            if (m_fontEntry >= 0)
                finishFontEntry();
            for (GroupState &group : m_stack)
                if (group.dest == Dest::FontTable)
                    group.dest = Dest::Normal;
            handleParaWord(word, hasParam, param);
        }
        return;
    case Dest::ColorTable:
        if (word == Word::red)
            m_red = qBound(0, param, 255), m_colorSet = true;
        else if (word == Word::green)
            m_green = qBound(0, param, 255), m_colorSet = true;
        else if (word == Word::blue)
            m_blue = qBound(0, param, 255), m_colorSet = true;
        return;
    case Dest::Picture:
        switch (word) {
        case Word::pngblip:
            m_picture.type = PictureState::Png;
            break;
        case Word::jpegblip:
            m_picture.type = PictureState::Jpeg;
            break;
        case Word::dibitmap:
            m_picture.type = PictureState::Dib;
            break;
        case Word::wmetafile:
            m_picture.type = PictureState::Wmf;
            break;
        case Word::emfblip:
            m_picture.type = PictureState::Emf;
            break;
        case Word::picw:
            m_picture.picw = param;
            break;
        case Word::pich:
            m_picture.pich = param;
            break;
        case Word::picwgoal:
            m_picture.goalw = param;
            break;
        case Word::pichgoal:
            m_picture.goalh = param;
            break;
        case Word::picscalex:
            // Scales are percents, bounded to 1 through 10000.
            m_picture.scalex = qBound(1, param, 10000);
            break;
        case Word::picscaley:
            m_picture.scaley = qBound(1, param, 10000);
            break;
        default:
            break;
        }
        return;
    case Dest::StyleSheet:
        // Only formatting words are kept, at most 256 per style.
        if (word == Word::sbasedon)
            m_styleBase = param;
        else if (isFormattingWord(word) && m_styleWords.size() < 256)
            m_styleWords.push_back({word, hasParam, param});
        return;
    case Dest::Normal:
        // Both handlers see every body word, and each ignores the words that are not its own.
        handleCharWord(word, hasParam, param);
        handleParaWord(word, hasParam, param);
        return;
    default:
        return;
    }
}

bool Parser::handleDestination(Word word, int param)
{
    Q_UNUSED(param);
    GroupState &s = state();
    switch (word) {
    case Word::fonttbl:
        s.dest = Dest::FontTable;
        // A new font table starts with no entry open.
        m_fontEntry = -1;
        m_pendingFont = FontEntry();
        return true;
    case Word::colortbl:
        s.dest = Dest::ColorTable;
        // A colour table replaces any earlier one.
        m_colors.clear();
        m_colorSet = false;
        return true;
    case Word::stylesheet:
        s.dest = Dest::StyleSheet;
        return true;
    case Word::s:
    case Word::cs:
    case Word::ds:
    case Word::ts:
        // \s, \cs, \ds and \ts start a style only inside the style sheet; in the body \s and \cs
        // apply a style instead.
        if (s.dest != Dest::StyleSheet)
            return false;
        // The previous style is stored first. Example: \cs10 opens style -11, \s2 opens style 2.
        finishStyle();
        m_styleNumber = word == Word::cs ? -1 - param : param; // character styles below 0
        m_styleDepth = depth();
        return true;
    case Word::info:
    case Word::footnote:
    case Word::nonshppict:
    case Word::shprslt:
    case Word::pn:
    case Word::pntxta:
    case Word::pntxtb:
    case Word::objdata:
    case Word::skipDestination:
        // Text in these destinations is never shown.
        s.dest = Dest::Skip;
        return true;
    case Word::pict:
        // Pictures count only in the body or in shape properties; elsewhere \pict is treated like
        // any other word.
        if (s.dest != Dest::Normal && s.dest != Dest::ShapeInst)
            return false;
        // Text before the picture is inserted first, so the picture follows it.
        flushText();
        s.dest = Dest::Picture;
        m_picture = PictureState();
        m_pictureDepth = depth();
        return true;
    case Word::field:
        // A field may sit in the body or inside another field's instruction.
        if (s.dest != Dest::Normal && s.dest != Dest::FieldInstruction)
            return false;
        startField();
        return true;
    case Word::fldinst:
        // Without an open field the instruction is dropped; in the body or in another instruction
        // it feeds the innermost field; any other destination is kept as it is.
        if (m_fieldStack.empty())
            s.dest = Dest::Skip;
        else if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction)
            s.dest = Dest::FieldInstruction;
        return true;
    case Word::fldrslt: {
        if (m_fieldStack.empty()) {
            s.dest = Dest::Skip;
            return true;
        }
        const int index = m_fieldStack.back();
        FieldRecord &field = m_fields[size_t(index)];
        if (depth() - field.depth > 1) {
            // A result deeper inside the instruction: a nested field's, part of the instruction.
            if (s.dest != Dest::FieldInstruction)
                s.dest = Dest::Skip;
            return true;
        }
        // A field inside another field's instruction adds only its instruction text, never its
        // result.
        if (field.inInstruction) {
            s.dest = Dest::Skip;
            return true;
        }
        flushText();
        s.dest = Dest::Normal;
        // The instruction is complete once the result begins, so it is parsed here; the result's
        // text is tied to the field only when the field is a link or live.
        parseFieldInstruction(field);
        if (!field.href.isEmpty() || field.live)
            s.chars.field = index;
        return true;
    }
    case Word::header:
    case Word::headerl:
    case Word::headerr:
    case Word::headerf:
    case Word::footer:
    case Word::footerl:
    case Word::footerr:
    case Word::footerf: {
        // Headers and footers are read only from the body and never nested; any others are
        // dropped.
        if (s.dest != Dest::Normal || m_outputs.size() > 1) {
            s.dest = Dest::Skip;
            return true;
        }
        flushText();
        static const char *names[] = {"header",
                                      "headerl",
                                      "headerr",
                                      "headerf",
                                      "footer",
                                      "footerl",
                                      "footerr",
                                      "footerf"};
        // The eight header and footer words are consecutive in Word, in the same order as names.
        const int index = int(word) - int(Word::header);
        RichDocument *target = m_document.createHeaderFooter(QLatin1String(names[index]));
        Output output;
        output.document = target;
        output.cursor = QTextCursor(target);
        output.cursor.beginEditBlock();
        // The header's group depth, at which popGroup finishes this output.
        output.depth = depth();
        m_outputs.push_back(output);
        // Header and footer text starts from default paragraph settings.
        s.para = ParaProps();
        return true;
    }
    case Word::shppict:
    case Word::shp:
    case Word::object:
    case Word::result:
        return true; // their content is read as it comes
    case Word::shpinst:
        // Shape properties hide their text, except for pictures and \shptxt.
        if (s.dest == Dest::Normal)
            s.dest = Dest::ShapeInst;
        return true;
    case Word::shptxt:
        if (s.dest == Dest::ShapeInst)
            s.dest = Dest::Normal;
        return true;
    case Word::bkmkstart:
        flushText();
        // Bookmark names outside the body are dropped.
        s.dest = s.dest == Dest::Normal ? Dest::BookmarkStart : Dest::Skip;
        m_collected.clear();
        return true;
    case Word::bkmkend:
        s.dest = Dest::BookmarkEnd;
        return true;
    case Word::upr:
        s.uprOuter = s.dest;
        s.dest = Dest::Upr;
        return true;
    case Word::ud:
        return true;
    default:
        return false;
    }
}

void Parser::handleCharWord(Word word, bool hasParam, int param)
{
    CharProps &c = state().chars;
    // A word with no value or a nonzero one switches on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParam || param != 0;
    switch (word) {
    case Word::plain: {
        // \plain resets the character settings but keeps the text tied to its field.
        const int field = c.field;
        c = CharProps();
        c.field = field;
        m_decoderDirty = true;
        return;
    }
    case Word::cs:
        applyStyle(-1 - param, true);
        return;
    case Word::b:
        c.bold = on;
        return;
    case Word::i:
        c.italic = on;
        return;
    case Word::ul:
        c.underline = on;
        return;
    case Word::ulnone:
        c.underline = false;
        return;
    case Word::strike:
        c.strike = on;
        return;
    case Word::v:
        c.hidden = on;
        return;
    case Word::super:
        c.vertical = 1;
        return;
    case Word::sub:
        c.vertical = -1;
        return;
    case Word::nosupersub:
        c.vertical = 0;
        return;
    case Word::up:
        c.vertical = hasParam && param == 0 ? 0 : 1;
        return;
    case Word::dn:
        c.vertical = hasParam && param == 0 ? 0 : -1;
        return;
    case Word::f:
        c.font = param;
        m_decoderDirty = true;
        return;
    case Word::fs:
        // \fs without a positive value resets to 12 points; larger values stop at 3276
        // half-points.
        c.size = hasParam && param > 0 ? qMin(param, 3276) : 24;
        return;
    case Word::cf:
        c.color = qMax(0, param);
        return;
    case Word::cb:
    case Word::highlight:
        c.background = qMax(0, param);
        return;
    case Word::tab:
        appendText(u"\t");
        return;
    case Word::line:
        // \line gives a line separator inside the paragraph.
        appendText(u"\u2028");
        return;
    case Word::emdash:
        appendText(u"\u2014");
        return;
    case Word::endash:
        appendText(u"\u2013");
        return;
    case Word::emspace:
        appendText(u"\u2003");
        return;
    case Word::enspace:
        appendText(u"\u2002");
        return;
    case Word::qmspace:
        appendText(u"\u2005");
        return;
    case Word::bullet:
        appendText(u"\u2022");
        return;
    case Word::lquote:
        appendText(u"\u2018");
        return;
    case Word::rquote:
        appendText(u"\u2019");
        return;
    case Word::ldblquote:
        appendText(u"\u201C");
        return;
    case Word::rdblquote:
        appendText(u"\u201D");
        return;
    case Word::zwj:
        appendText(u"\u200D");
        return;
    case Word::zwnj:
        appendText(u"\u200C");
        return;
    case Word::chdate:
        // \chdate and \chtime insert the current date or time in the system locale's short form.
        appendText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        return;
    case Word::chtime:
        appendText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
        return;
    default:
        return;
    }
}

void Parser::handleParaWord(Word word, bool hasParam, int param)
{
    ParaProps &p = state().para;
    const auto sectionValue = [&](int index) {
        // Section words count only in the first section.
        if (!m_pastFirstSection)
            m_sectLayout[index] = param;
    };
    switch (word) {
    case Word::pard:
        // The text so far is flushed while its paragraph settings, above all inTable, still hold.
        flushText();
        p = ParaProps();
        return;
    case Word::s:
        applyStyle(param, false);
        return;
    case Word::par:
        endParagraph();
        return;
    case Word::sect:
        endParagraph();
        // Section words after this point no longer change the page layout.
        m_pastFirstSection = true;
        // A new section starts on a new page unless its \sbknone or \sbkcol says otherwise.
        if (!out().table)
            out().pendingPageBreak = true;
        return;
    case Word::sbknone:
    case Word::sbkcol:
        // Cancels the new-page break that \sect left for the next paragraph.
        if (out().pendingParagraph)
            out().pendingPageBreak = false;
        return;
    case Word::page:
        pageBreak();
        return;
    case Word::ql:
        p.alignment = Qt::AlignLeft;
        return;
    case Word::qc:
        p.alignment = Qt::AlignHCenter;
        return;
    case Word::qr:
        p.alignment = Qt::AlignRight;
        return;
    case Word::qj:
        p.alignment = Qt::AlignJustify;
        return;
    case Word::li:
        p.leftIndent = param;
        return;
    case Word::ri:
        p.rightIndent = param;
        return;
    case Word::fi:
        p.firstIndent = param;
        return;
    case Word::sb:
        p.spaceBefore = qMax(0, param);
        return;
    case Word::sa:
        p.spaceAfter = qMax(0, param);
        return;
    case Word::sl:
        p.lineSpacing = param;
        return;
    case Word::slmult:
        p.lineMultiple = param != 0;
        return;
    case Word::tqr:
        p.pendingTabType = QTextOption::RightTab;
        return;
    case Word::tqc:
        p.pendingTabType = QTextOption::CenterTab;
        return;
    case Word::tqdec:
        p.pendingTabType = QTextOption::DelimiterTab;
        return;
    case Word::tx:
        // At most 64 stops per paragraph; the pending type resets either way.
        if (p.tabs.size() < 64) {
            QTextOption::Tab tab(RichFormat::twipsToPixels(param),
                                 p.pendingTabType,
                                 p.pendingTabType == QTextOption::DelimiterTab ? u'.' : QChar());
            p.tabs.append(tab);
        }
        p.pendingTabType = QTextOption::LeftTab;
        return;
    case Word::intbl:
        p.inTable = true;
        return;
    case Word::itap:
        // \itap gives the table nesting level; any level above 0 makes a table paragraph.
        p.inTable = param > 0;
        return;
    case Word::pagebb:
        p.pageBreakBefore = !hasParam || param != 0;
        return;
    case Word::brdrt:
        p.currentBorderSide = RichFormat::BorderTop;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::brdrb:
        p.currentBorderSide = RichFormat::BorderBottom;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::brdrl:
        p.currentBorderSide = RichFormat::BorderLeft;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::brdrr:
        p.currentBorderSide = RichFormat::BorderRight;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::box:
        p.currentBorderSide = 15;
        p.borderSides = 15;
        return;
    case Word::brdrnone:
        // Turns off only the side named last.
        p.borderSides &= ~p.currentBorderSide;
        return;
    case Word::brdrw:
        if (p.currentBorderSide)
            p.borderWidth = qBound(0, param, 1000);
        return;
    case Word::brdrcf:
        if (p.currentBorderSide)
            p.borderColor = qMax(0, param);
        return;
    case Word::brsp:
        if (p.currentBorderSide)
            p.borderSpacing = qBound(0, param, 10000);
        return;
    case Word::trowd:
        // Each row definition starts a fresh list of cell edges.
        out().cellBoundaries.clear();
        return;
    case Word::cellx:
        if (out().cellBoundaries.size() < 64)
            out().cellBoundaries.append(param);
        return;
    case Word::cell:
        endCell();
        return;
    case Word::row:
        endRow();
        return;
    case Word::nestcell:
    case Word::nestrow:
        // Nested cells and rows only end a paragraph, so nested tables are read as plain
        // paragraphs.
        endParagraph();
        return;
    case Word::paperw:
        m_docLayout[0] = param;
        return;
    case Word::paperh:
        m_docLayout[1] = param;
        return;
    case Word::margl:
        m_docLayout[2] = param;
        return;
    case Word::margr:
        m_docLayout[3] = param;
        return;
    case Word::margt:
        m_docLayout[4] = param;
        return;
    case Word::margb:
        m_docLayout[5] = param;
        return;
    case Word::headery:
        // Header and footer distances come only from the document words and the first section.
        if (m_pastFirstSection)
            return;
        m_docLayout[6] = param;
        return;
    case Word::footery:
        if (m_pastFirstSection)
            return;
        m_docLayout[7] = param;
        return;
    case Word::pgwsxn:
        sectionValue(0);
        return;
    case Word::pghsxn:
        sectionValue(1);
        return;
    case Word::marglsxn:
        sectionValue(2);
        return;
    case Word::margrsxn:
        sectionValue(3);
        return;
    case Word::margtsxn:
        sectionValue(4);
        return;
    case Word::margbsxn:
        sectionValue(5);
        return;
    default:
        return;
    }
}

void Parser::finishFontEntry()
{
    if (m_fontEntry < 0)
        return;
    // Bytes still buffered belong to this name and are decoded first.
    if (!m_bytes.isEmpty())
        flushBytes();
    // Past 4096 fonts, new entries are dropped.
    if (m_fonts.size() < 4096) {
        m_pendingFont.name.removeIf([](QChar c) { return c.unicode() < 0x20; });
        m_pendingFont.name = m_pendingFont.name.trimmed();
        // Without \cpg the code page comes from \fcharset.
        if (!m_pendingFont.codePage)
            m_pendingFont.codePage = CodePageDecoder::codePageOfCharset(m_pendingFont.charset);
        m_fonts.insert(m_fontEntry, m_pendingFont);
    }
    m_fontEntry = -1;
    m_pendingFont = FontEntry();
    // Formats built so far name font families and the decoder depends on the table, so both are
    // refreshed.
    m_formats.clear();
    m_decoderDirty = true;
}

// Words a style may carry; structure (paragraph ends, tables) never comes from a style.
bool isFormattingWord(Word word)
{
    switch (word) {
    case Word::b:
    case Word::i:
    case Word::ul:
    case Word::ulnone:
    case Word::strike:
    case Word::sub:
    case Word::super:
    case Word::nosupersub:
    case Word::up:
    case Word::dn:
    case Word::f:
    case Word::fs:
    case Word::cf:
    case Word::cb:
    case Word::highlight:
    case Word::v:
    case Word::ql:
    case Word::qc:
    case Word::qr:
    case Word::qj:
    case Word::li:
    case Word::ri:
    case Word::fi:
    case Word::sb:
    case Word::sa:
    case Word::sl:
    case Word::slmult:
    case Word::tx:
    case Word::tqr:
    case Word::tqc:
    case Word::tqdec:
    case Word::pagebb:
    case Word::brdrt:
    case Word::brdrb:
    case Word::brdrl:
    case Word::brdrr:
    case Word::box:
    case Word::brdrw:
    case Word::brdrcf:
    case Word::brsp:
    case Word::brdrnone:
        return true;
    default:
        return false;
    }
}

void Parser::finishStyle()
{
    // Past 4096 styles new ones are dropped; a style number defined twice keeps its last
    // definition.
    if (m_styleNumber != INT_MIN && m_styles.size() < 4096)
        m_styles.insert(m_styleNumber, Style{std::move(m_styleWords), m_styleBase});
    // Flattened chains may depend on the style just stored.
    m_flatStyles.clear();
    m_styleWords.clear();
    m_styleNumber = INT_MIN;
    m_styleBase = INT_MIN;
}

// A style's words with those of the styles it is based on first, at most 64 in all, worked
// out once: a document that names its styles a million times costs no more than that.
const std::vector<Parser::StyleWord> &Parser::styleWords(int number)
{
    auto flat = m_flatStyles.find(number);
    if (flat != m_flatStyles.end())
        return flat->second;
    std::vector<int> chain;
    // The chain follows \sbasedon at most 8 styles deep and stops at a missing style or a loop.
    for (int current = number; chain.size() < 8;) {
        const auto it = m_styles.constFind(current);
        if (it == m_styles.constEnd()
            || std::find(chain.begin(), chain.end(), current) != chain.end())
            break;
        chain.push_back(current);
        if (it->base == INT_MIN)
            break;
        // Character styles are keyed -1 - number, and so are their bases: \cs10\sbasedon5 goes
        // from key -11 to key -6.
        current = number < 0 ? -1 - it->base : it->base;
    }
    std::vector<StyleWord> words;
    // The base-most style comes first, so a derived style's words override those of its bases.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const StyleWord &word : m_styles.value(*it).words)
            if (words.size() < 64)
                words.push_back(word);
    return m_flatStyles.emplace(number, std::move(words)).first->second;
}

void Parser::applyStyle(int number, bool charactersOnly)
{
    // The words replay through the same handlers as words in the text; for a character style only
    // the character handler sees them.
    for (const StyleWord &word : styleWords(number)) {
        handleCharWord(word.word, word.hasParam, word.param);
        if (!charactersOnly)
            handleParaWord(word.word, word.hasParam, word.param);
    }
}

void Parser::startField()
{
    flushText();
    // Past 100000 fields, the whole field group is dropped.
    if (m_fields.size() >= 100000) {
        state().dest = Dest::Skip;
        return;
    }
    FieldRecord field;
    field.depth = depth();
    field.id = RichDocument::newFieldId();
    field.props = state().chars;
    // inInstruction marks a field nested in another field's instruction, whose result
    // handleDestination drops.
    field.inInstruction = state().dest == Dest::FieldInstruction;
    m_fields.push_back(field);
    m_fieldStack.push_back(int(m_fields.size()) - 1);
}

// Field instructions escape a backslash as two.
QString unescapeFieldArgument(const QString &text)
{
    QString result;
    // Example: the characters a, backslash, backslash, b give a, backslash, b; a backslash at the
    // very end is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        result.append(text[i]);
    }
    return result;
}

void Parser::parseFieldInstruction(FieldRecord &field)
{
    // Parsed once, at the field's \fldrslt or at its end, whichever comes first.
    if (field.parsed)
        return;
    field.parsed = true;
    const QString instruction = field.instruction.trimmed();
    const qsizetype space = instruction.indexOf(QRegularExpression(QStringLiteral("\\s")));
    // The name is the first word, upper-cased, so hyperlink and HYPERLINK match alike.
    field.name = (space < 0 ? instruction : instruction.left(space)).toUpper();
    if (field.name == u"DATE" || field.name == u"TIME") {
        field.live = true;
        return;
    }
    if (field.name != u"HYPERLINK")
        return;
    static const QRegularExpression argument(
            QStringLiteral("(\\\\[a-zA-Z])|\"((?:[^\"\\\\]|\\\\.)*)\"|(\\S+)"));
    QString target;
    QString anchor;
    bool nextIsAnchor = false;
    // Matching starts after the field name.
    auto it = argument.globalMatch(instruction, space < 0 ? instruction.size() : space);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(1)) {
            const QString sw = match.captured(1);
            // \l marks the next argument as the anchor; \o and \t take an argument that is
            // skipped; any other switch is passed over alone.
            nextIsAnchor = sw == u"\\l";
            if (sw != u"\\l" && sw != u"\\o" && sw != u"\\t")
                continue;
            if (sw != u"\\l") {
                it.hasNext() ? (void)it.next() : (void)0; // the switch's argument
                nextIsAnchor = false;
            }
            continue;
        }
        const QString value = unescapeFieldArgument(match.capturedLength(2) ? match.captured(2)
                                                                            : match.captured(3));
        if (nextIsAnchor)
            anchor = value;
        else if (target.isEmpty())
            target = value;
        nextIsAnchor = false;
    }
    // Example: HYPERLINK "a" \l "b" gives the href a#b; with only \l "b" the href is #b.
    field.href = target;
    if (!anchor.isEmpty())
        field.href += u'#' + anchor;
}

void Parser::endField(FieldRecord &field)
{
    parseFieldInstruction(field);
    // Only a live field whose result gave no text, ending in the body, gets text here.
    if (!field.live || field.resultHasText || state().dest != Dest::Normal)
        return;
    // A date or time field without a result still shows its text.
    flushText();
    CharProps props = field.props;
    // The text is tied to this field by its index in m_fields.
    props.field = int(&field - m_fields.data());
    const CharProps saved = state().chars;
    state().chars = props;
    const QString text = m_document.fieldText(field.name, field.instruction.trimmed());
    // The text from fieldText, or the field's name when that is empty.
    appendText(text.isEmpty() ? field.name : text);
    flushText();
    state().chars = saved;
}

void Parser::finishPicture()
{
    // The state is taken out and reset for the next \pict.
    PictureState picture = std::move(m_picture);
    m_picture = PictureState();
    // Pictures that grew too large, have no data or sit in a dropped group are not inserted.
    if (picture.tooLarge || picture.data.isEmpty() || state().dest == Dest::Skip)
        return;
    QImage image;
    const char *format = nullptr;
    QByteArray bytes = picture.data;
    switch (picture.type) {
    case PictureState::Png:
        format = "PNG";
        break;
    case PictureState::Jpeg:
        format = "JPEG";
        break;
    case PictureState::Dib:
        image = WmfRenderer::imageFromDib(picture.data);
        break;
    default:
        break;
    }
    // PNG and JPEG are checked against the document's pixel budget before decoding; past it, they
    // become a grey frame that keeps their bytes.
    if (format && !chargePixels(bytes)) {
        insertOverBudgetPicture(picture, format);
        return;
    }
    if (format)
        image.loadFromData(bytes, format);
    if (image.isNull() && format)
        image.loadFromData(bytes); // a blip whose type word was wrong
    // Pictures beyond any page (a hostile header's dimensions) are not kept.
    if (image.width() > maxPictureSide || image.height() > maxPictureSide)
        image = QImage();
    const bool metafile = picture.type == PictureState::Wmf || picture.type == PictureState::Emf;
    // Sizes in twips: goal sizes first, else the picture's own size.
    double width = picture.goalw;
    double height = picture.goalh;
    if (width <= 0 || height <= 0) {
        if (!image.isNull()) {
            // At 96 dots per inch a pixel is 15 twips: 100 pixels give 1500 twips.
            width = image.width() * 15.0;
            height = image.height() * 15.0;
        } else if (metafile) {
            // Metafile \picw and \pich are in hundredths of a millimetre: 2540 gives 1440 twips.
            width = picture.picw * 1440.0 / 2540.0;
            height = picture.pich * 1440.0 / 2540.0;
        } else {
            width = picture.picw * 15.0;
            height = picture.pich * 15.0;
        }
    }
    // \picscalex and \picscaley are percents.
    width = width * picture.scalex / 100.0;
    height = height * picture.scaley / 100.0;
    // Sizes are bounded to 0 through 10,000,000 twips before conversion to int.
    const int widthTwips = int(qBound(0.0, width, 1e7));
    const int heightTwips = int(qBound(0.0, height, 1e7));
    // A goal size equal to the pixel size at 96 dots per inch is the natural size.
    const bool natural = !image.isNull() && widthTwips == image.width() * 15
                         && heightTwips == image.height() * 15;
    if (image.isNull()) {
        // A picture that did not decode is kept only when it is a metafile.
        if (!metafile)
            return;
        // Metafiles are kept as they came; on screen a WMF is drawn, an EMF is a white frame.
        const QSize size(qBound(1, widthTwips / 15, 2000), qBound(1, heightTwips / 15, 2000));
        if (picture.type == PictureState::Wmf)
            image = WmfRenderer::render(picture.data, size);
        if (image.isNull()) {
            image = QImage(size, QImage::Format_RGB32);
            image.fill(Qt::white);
        }
        insertPicture(image,
                      qMax(15, widthTwips),
                      qMax(15, heightTwips),
                      picture.data,
                      picture.type == PictureState::Wmf ? QStringLiteral("wmf")
                                                        : QStringLiteral("emf"));
        return;
    }
    insertPicture(
            image, natural ? 0 : widthTwips, natural ? 0 : heightTwips, QByteArray(), QString());
}

// Whether the picture fits the document's budget of decoded pixels; charges it when it does.
bool Parser::chargePixels(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // QImageReader is asked for the size alone, from the header; an unreadable size charges
    // nothing.
    const QSize size = QImageReader(&buffer).size();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > m_pixelBudget)
        return false;
    m_pixelBudget -= pixels;
    return true;
}

// A picture past the budget shows as a grey frame of its size and keeps its bytes for saving.
void Parser::insertOverBudgetPicture(const PictureState &picture, const char *format)
{
    // Sizes come from the goal, else from \picw and \pich at 15 twips a pixel, then are scaled and
    // bounded to 15 through 10,000,000 twips.
    double width = picture.goalw > 0 ? picture.goalw : picture.picw * 15.0;
    double height = picture.goalh > 0 ? picture.goalh : picture.pich * 15.0;
    width = qBound(15.0, width * picture.scalex / 100.0, 1e7);
    height = qBound(15.0, height * picture.scaley / 100.0, 1e7);
    QImage placeholder(1, 1, QImage::Format_RGB32);
    placeholder.fill(Qt::lightGray);
    // The bytes are kept with the type in lower case, png or jpeg.
    insertPicture(placeholder,
                  int(width),
                  int(height),
                  picture.data,
                  QString::fromLatin1(format).toLower());
}

void Parser::insertPicture(const QImage &image,
                           int widthTwips,
                           int heightTwips,
                           const QByteArray &data,
                           const QString &type)
{
    // A hidden picture is dropped, like hidden text.
    if (state().chars.hidden)
        return;
    // Pending text and paragraph moves come first, so the picture follows them in order.
    flushText();
    prepareContent();
    QTextCursor &cursor = out().cursor;
    // The picture takes the group's character format.
    cursor.setCharFormat(charFormat(state().chars));
    out().document->insertPictureData(cursor, image, widthTwips, heightTwips, data, type);
    out().blockHasContent = true;
}

void Parser::applyPageLayout()
{
    int values[8];
    // First-section values win: \margl1000 with \marglsxn1200 gives a left margin of 1200.
    for (int i = 0; i < 8; ++i)
        values[i] = m_sectLayout[i] >= 0 ? m_sectLayout[i] : m_docLayout[i];
    PageLayout layout;
    // A paper side of 0 or less falls back to the reader's default.
    layout.paperWidth = values[0] > 0 ? values[0] : 12240;
    layout.paperHeight = values[1] > 0 ? values[1] : 15840;
    layout.leftMargin = values[2];
    layout.rightMargin = values[3];
    layout.topMargin = values[4];
    layout.bottomMargin = values[5];
    layout.headerDistance = values[6];
    layout.footerDistance = values[7];
    m_document.setPageLayout(layout);
}

} // namespace

namespace RtfReader {

void read(QByteArrayView rtf, RichDocument &document)
{
    // Each call uses a fresh parser, and run replaces whatever the document held.
    Parser parser(rtf, document);
    parser.run();
}

} // namespace RtfReader
