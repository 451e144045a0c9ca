#pragma once

// The RTF parser's state and its parts, shared by the files that implement it by concern:
// text and formatting (RtfReader.cpp), control words (RtfWords.cpp), tables, fields,
// pictures, headers, footers and sections.

#include "CodePage.h"
#include "PictureLimits.h"
#include "RichDocument.h"
#include "RtfTokenizer.h"

#include <QHash>
#include <QTextCursor>
#include <QTextOption>
#include <QTextTable>

#include <climits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace RtfParsing {

// Where the text of a group goes.
enum class Dest {
    Normal,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    BookmarkStart,
    BookmarkEnd,
    Upr,       // the ANSI half of \upr: skipped unless a \ud group follows
    ShapeInst, // shape properties: only pictures and shape text count
    StyleSheet,
    ListTable,        // list definitions and overrides: kept as they came, read for numbering
    LegacyList,       // {\*\pn ...}: an old-style paragraph number
    LegacyTextBefore, // its \pntxtb
    LegacyTextAfter,  // its \pntxta
};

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
    fldlock,
    listtable,
    listoverridetable,
    list,
    listid,
    listlevel,
    levelnfc,
    levelstartat,
    leveltext,
    levelfollow,
    listoverride,
    ls,
    ilvl,
    listtext,
    chftn,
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
    pnlvl,
    pnlvlblt,
    pnlvlbody,
    pnlvlcont,
    pndec,
    pnucrm,
    pnlcrm,
    pnucltr,
    pnlcltr,
    pnstart,
    pnf,
    pnindent,
    object,
    objdata,
    result,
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
    titlepg,
    facingp,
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
    caps,
    scaps,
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
    tldot,
    tlmdot,
    tlhyph,
    tlul,
    tlth,
    tleq,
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
    trgaph,
    trleft,
    trql,
    trqc,
    trqr,
    trrh,
    trpaddl,
    trpaddt,
    trpaddb,
    trpaddr,
    clpadl,
    clpadt,
    clpadb,
    clpadr,
    clbrdrt,
    clbrdrl,
    clbrdrb,
    clbrdrr,
    trbrdrt,
    trbrdrl,
    trbrdrb,
    trbrdrr,
    trbrdrh,
    trbrdrv,
    brdrs,
    brdrdb,
    brdrdot,
    brdrdash,
    clvertalt,
    clvertalc,
    clvertalb,
    clcbpat,
    clcfpat,
    clshdng,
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

Word lookup(QByteArrayView name);
// Words a style may carry; structure (paragraph ends, tables) never comes from a style.
bool isFormattingWord(Word word);

struct CharProps
{
    int font = -1;
    int size = 24; // half-points
    int color = 0;
    int background = 0;
    int field = -1; // index of the field whose result this text is
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool caps = false;
    bool smallCaps = false;
    signed char vertical = 0; // 1 superscript, -1 subscript

    bool operator==(const CharProps &) const = default;
};

// An old-style paragraph number ({\*\pn ...}): the paragraph's own definition of its number.
struct LegacyNumbering
{
    enum Kind : char { None, Bullet, Body, Continued, Outline } kind = None;
    int level = 0;  // \pnlvlN less one
    int format = 0; // as \levelnfc
    int start = 1;
    int font = -1;  // \pnf
    int indent = 0; // \pnindent: twips from the margin to the text
    QString before; // \pntxtb
    QString after;  // \pntxta

    bool operator==(const LegacyNumbering &) const = default;
};

struct ParaProps
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool inTable = false;
    bool pageBreakBefore = false;
    int listOverride = 0; // \ls: the list the paragraph is an item of
    int listLevel = 0;    // \ilvl
    LegacyNumbering legacyNumber;
    QTextOption::TabType pendingTabType = QTextOption::LeftTab;
    QList<QTextOption::Tab> tabs;
    QChar pendingLeader; // the letter of the leader for the next stop, if any
    QString leaders;     // "position:leader;" for stops with a leader, positions in twips
    int borderSides = 0;
    int currentBorderSide = 0;
    int borderWidth = 0;
    int borderColor = 0;
    int borderSpacing = 0;
};

struct GroupState
{
    Dest dest = Dest::Normal;
    Dest uprOuter = Dest::Normal;
    int uc = 1;
    bool ignorable = false; // the next control word follows \*
    CharProps chars;
    ParaProps para;
};

struct FontEntry
{
    QString name;
    int charset = -1; // none given: the document's code page
    int codePage = 0;
};

struct FieldRecord
{
    QString instruction;
    QString name;
    QString href;
    int depth = 0;
    int id = 0;
    bool live = false;   // computed here: date, time, page numbers
    bool kept = false;   // another field: its result is shown as it came
    bool locked = false; // \fldlock
    bool parsed = false;
    bool resultHasText = false;
    bool inInstruction = false; // a field inside another field's instruction
    CharProps props;
};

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
    int nibble = -1;
    bool tooLarge = false;
};

// One side of a table cell's frame as the row definition gives it.
struct BorderLine
{
    enum Style { Unset, None, Single, Double, Dotted, Dashed } style = Unset;
    int width = 0; // twips
    int color = 0; // colour table index
};

// Sides of a cell, in the order of the model's cell formats.
enum CellSide { SideTop, SideLeft, SideBottom, SideRight };

struct CellDefinition
{
    int right = 0; // \cellx: from the margin, twips
    BorderLine borders[4];
    int padding[4] = {-1, -1, -1, -1}; // twips, -1 = the row's
    int verticalAlignment = 0;         // 0 top, 1 centre, 2 bottom
    int background = -1;               // \clcbpat
    int pattern = -1;                  // \clcfpat
    int shading = 0;                   // \clshdng: hundredths of a percent of the pattern colour
};

// What \trowd ... \cellx says of a row and its cells.
struct RowDefinition
{
    QList<CellDefinition> cells;
    CellDefinition pending; // what the next \cellx closes
    // Top, left, bottom, right, inner horizontal, inner vertical.
    BorderLine rowBorders[6];
    int gap = 0;                       // \trgaph: half the space between cells
    int padding[4] = {-1, -1, -1, -1}; // \trpadd*
    int left = 0;                      // \trleft
    int height = 0;                    // \trrh: > 0 at least, < 0 exactly
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Where paragraphs go: the body or one header or footer, with its table state.
struct Output
{
    RichDocument *document = nullptr;
    QTextCursor cursor;
    int depth = 0;
    bool blockHasContent = false;
    bool pendingParagraph = false;
    int pendingDepth = 0; // group depth of the \par that left the paragraph pending
    bool pendingPageBreak = false;
    bool blockPageBreak = false;
    QTextTable *table = nullptr;
    int row = 0;
    int column = 0;
    bool cellEnded = false;
    bool rowEnded = false;
    RowDefinition rowDefinition;
    int listTextStart = -1;  // where the paragraph's \listtext began
    int listTextLength = -1; // its length; -1 when the paragraph has none
    // The list that old-style numbered paragraphs in a row make: its \ls and the number that
    // began it.
    int legacyOverride = 0;
    size_t legacyList = 0; // its place in Parser::m_lists
    LegacyNumbering legacyNumber;
    bool legacyListOpen = false;
};

struct ListLevel
{
    int format
            = 0; // \levelnfc: 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter, 23 bullet
    int start = 1;
    int follow = 0; // 0 tab, 1 space, 2 nothing
    QString text;   // \leveltext: its length, then characters and level placeholders (0-8)
};

struct ListDefinition
{
    int id = 0;
    std::vector<ListLevel> levels;
    int generatedOverride = 0;  // made for old-style numbers: the \ls that stands for it
    unsigned definedLevels = 0; // of such a list: the levels a paragraph defined, as bits
};

constexpr int maxGroupDepth = 2000;
constexpr qsizetype maxPictureBytes = PictureLimits::maxBytes;
// Limits that keep hostile input from growing the document faster than the input.
constexpr int maxColors = 16384;
constexpr int maxColumns = 63;
constexpr int maxPictureSide = PictureLimits::maxSide;

class Parser
{
public:
    Parser(QByteArrayView rtf, RichDocument &document)
        : m_input(rtf)
        , m_tokens(rtf)
        , m_document(document)
    {}

    void run();

private:
    GroupState &state() { return m_stack.back(); }
    Output &out() { return m_outputs.back(); }
    const Output &out() const { return m_outputs.back(); }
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
    bool handleTableWord(Word word, int param);
    BorderLine *borderTarget();
    QTextTableFormat tableFormat() const;
    QTextTableCellFormat cellFormat(int column) const;
    QColor colorAt(int index) const;
    void applyCellFormat();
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
    void startHeaderFooter(Word word);
    void startListTable(Word word);
    void finishListTable();
    void handleListWord(Word word, bool hasParam, int param);
    void startListText();
    void finishListText();
    void addListNumber(int override, int level);
    QString listNumber(int override, int level);
    void startLegacyNumber();
    void finishLegacyNumber();
    void handleLegacyNumberWord(Word word, int param);
    void applyLegacyNumber(ParaProps &para);
    int newLegacyList(const LegacyNumbering &number);
    void defineLegacyLevel(ListDefinition &list, const LegacyNumbering &number);
    void keepListTables();
    void startFootnote();
    void finishFootnote();
    void footnoteMark();

    QByteArrayView m_input;
    RtfTokenizer m_tokens;
    RichDocument &m_document;
    std::vector<GroupState> m_stack;
    int m_overflow = 0;
    bool m_groupStart = false; // nothing read yet in the group just opened
    // The cell or row border that \brdrw, \brdrcf ... describe: 0-3 a cell side, 4-9 a row
    // border, -1 none (they describe a paragraph's).
    int m_tableBorder = -1;
    std::vector<Output> m_outputs;

    int m_docCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontEntry = -1;
    int m_fontEntryDepth = 0;
    FontEntry m_pendingFont;
    QByteArray m_fontNameBytes;
    QList<QColor> m_colors;
    bool m_colorSet = false;
    int m_red = 0, m_green = 0, m_blue = 0;

    QByteArray m_bytes;
    const CodePageDecoder *m_decoder = nullptr;
    bool m_decoderDirty = true;
    int m_skip = 0;
    char16_t m_highSurrogate = 0;

    QString m_text;
    CharProps m_textProps;
    // Formats built so far: a letter uses a handful, so a short list beats rebuilding them.
    struct CachedFormat
    {
        CharProps props;
        QTextCharFormat format;
        const QTextDocument *document = nullptr; // where index belongs
        int index = -1;
    };
    std::vector<CachedFormat> m_formats;
    size_t m_lastFormat = 0;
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
    std::unordered_map<int, std::vector<StyleWord>> m_flatStyles;
    int m_styleNumber = INT_MIN;
    int m_styleBase = INT_MIN;
    int m_styleDepth = 0;

    std::vector<FieldRecord> m_fields;
    std::vector<int> m_fieldStack;

    PictureState m_picture;
    qint64 m_pixelBudget = PictureLimits::maxDocumentPixels;
    int m_pictureDepth = -1;

    // Page layout: document words, then those of the first section.
    int m_docLayout[8] = {12240, 15840, 1800, 1800, 1440, 1440, 720, 720};
    int m_sectLayout[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool m_pastFirstSection = false;
    bool m_titlePage = false;

    // Footnotes: their text is read into a document of its own, then kept on their mark.
    std::unique_ptr<RichDocument> m_noteDocument;
    int m_footnoteDepth = -1;
    int m_footnoteCount = 0;
    int m_markStart = -1; // the last \chftn mark in the body not yet given its note
    int m_markEnd = -1;

    std::vector<ListDefinition> m_lists;
    QHash<int, int> m_listOverrides; // \ls number to \listid
    int m_overrideId = 0;            // the \listid of the override being read
    int m_listTableDepth = -1;
    qsizetype m_listTableStart = 0;
    QByteArray m_listTableWord;
    QByteArray m_keptLists;     // what the list tables hold, font numbers as in m_listFonts
    QByteArray m_keptOverrides; // what the list override tables hold
    QStringList m_listFonts;
    int m_levelTextDepth = -1;
    int m_listTextDepth = -1;
    QHash<int, std::vector<int>> m_listCounters; // by \ls: the last number of each level
    size_t m_lastList = 0;                       // the list of the last item numbered
    LegacyNumbering m_legacyNumber;              // the {\*\pn ...} being read
    int m_legacyNumberDepth = -1;
    bool m_facingPages = false;
};

} // namespace RtfParsing
