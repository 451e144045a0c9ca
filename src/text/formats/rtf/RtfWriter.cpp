/*
 * Writes a RichDocument as RTF bytes. Writer::write() first gathers font families and colours from
 * the formats of the main document, its header and footer parts and its list fonts, so that
 * writeHeader() can put them in the font and colour tables. It then writes each header or footer
 * part as its own destination, and then the body. Each frame is walked into tables and paragraphs,
 * each paragraph into fragments, and each fragment into format words and escaped text. Format
 * words are written only when a run's format differs from the last one written. Every step that
 * opens or closes a group clears m_haveCharFormat, so the next run restates its format.
 */
#include "RtfWriter.h"

#include "CodePage.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "TabLeaders.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <array>
#include <charconv>
#include <utility>

namespace {

using RichFormat::pixelsToTwips;

// Unicode to Windows-1252 for the characters that code page has above ASCII.
class Cp1252Encoder
{
public:
    // Builds the reverse table by decoding each byte from 0x80 to 0xFF as code page 1252. Bytes
    // that decode to U+FFFD, and units at or above the table size, are left out. Every entry that
    // is set therefore holds a byte from the upper half, and 0 can mean "no byte".
    Cp1252Encoder()
    {
        m_table.fill(0);
        QString decoded;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            decoded.clear();
            const char c = char(byte);
            CodePageDecoder::forCodePage(1252).decode(&c, 1, decoded);
            const char16_t unit = decoded.at(0).unicode();
            if (unit != 0xFFFD && unit < m_table.size())
                m_table[unit] = quint8(byte);
        }
    }
    // 0 when the character has no byte in the code page.
    quint8 byteFor(char16_t unit) const { return unit < m_table.size() ? m_table[unit] : 0; }

private:
    // Indexed by UTF-16 unit up to 0x21FF. byteFor() returns 0 for higher units without reading
    // the array.
    std::array<quint8, 0x2200> m_table;
};

// Lower-case digits, used both for \'hh escapes and for picture data.
const char hexDigits[] = "0123456789abcdef";

// Meant for a single write() call. Font and colour tables, the format caches and the open field
// state all build up over that one call.
class Writer
{
public:
    explicit Writer(const RichDocument &document)
        : m_document(document)
    {
        m_out.reserve(1 << 16);
    }

    QByteArray write();

private:
    void collectFormats(const QTextDocument &document);
    void collectCellColors(const QTextTableCellFormat &cell);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    void writeHeader();
    void writeListTables();
    void writeFrame(const QTextFrame *frame, bool inTable);
    void writeTable(const QTextTable *table);
    void writeRowDefinition(const QTextTable *table, int row);
    void writeCellBorder(const char *side,
                         double width,
                         QTextFrameFormat::BorderStyle style,
                         const QBrush &brush);
    void writeBlock(const QTextBlock &block, bool inTable, bool lastInCell);
    void writeParagraphFormat(const QTextBlock &block, bool inTable);
    // formatIndex: the format's index in the current document, to reuse its words; -1 if none.
    void writeCharFormat(const QTextCharFormat &format, int formatIndex = -1);
    void writeCharFormatWords(const QTextCharFormat &format);
    // The characters from..to of a fragment.
    void writeFragment(const QTextFragment &fragment, int from, int to);
    void writeImage(const QTextImageFormat &format);
    void openGroup(const QTextCharFormat &format);
    void closeGroup();
    void writeText(QStringView text);
    void appendPlain(QStringView ascii);
    // The name is appended with no delimiter. A following backslash ends it; before text,
    // endWord() has to end it.
    void word(const char *name) { m_out.append('\\').append(name); }
    // std::to_chars writes the sign itself, so word("sl", -360) gives \sl-360. 24 characters hold
    // any qint64.
    void word(const char *name, qint64 value)
    {
        char digits[24];
        const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append('\\').append(name).append(QByteArrayView(digits, end - digits));
    }
    void endWord() { m_out.append(' '); }

    const RichDocument &m_document;
    // The document being written: a header or footer part, or the main body. It is the source of
    // resources and default fonts, and part of the format cache key.
    const QTextDocument *m_current = nullptr;
    QByteArray m_out;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    Cp1252Encoder m_encoder;
    // When false, the next writeCharFormat() writes words even if the format equals m_charFormat.
    // It is cleared wherever a group boundary may have changed what the reader holds as the
    // current format.
    bool m_haveCharFormat = false;
    QTextCharFormat m_charFormat;
    // The words written for each format of each document: a letter has few formats, many runs.
    QHash<std::pair<const QTextDocument *, int>, QByteArray> m_charFormatWords;
    // The field or hyperlink group open in the current paragraph.
    enum class Group { None, Link, Field } m_group = Group::None;
    // The field id as a number, or the link's href. A fragment whose key differs closes the open
    // group.
    QString m_groupKey;
};

// An empty family list, or an empty first entry, falls back to the document's default font.
QString familyOf(const QTextCharFormat &format, const QTextDocument &document)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document.defaultFont().family();
}

// A format without a positive point size takes the default font's size. If that is not positive
// either, as for a font sized in pixels, 12 points is used.
double sizeOf(const QTextCharFormat &format, const QTextDocument &document)
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    const QFont font = document.defaultFont();
    return font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
}

// Indexes are given in first-seen order from 0, and a family seen again returns its old index.
// write() registers the main document's default family first, so it gets index 0, which is what
// \deff0 in the header points to.
int Writer::fontIndex(const QString &family)
{
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.constEnd())
        return *it;
    m_fonts << family;
    m_fontIndex.insert(family, int(m_fonts.size()) - 1);
    return int(m_fonts.size()) - 1;
}

// Keyed on QRgb, so alpha is dropped. Numbering starts at 1 because entry 0 of \colortbl is the
// empty automatic colour. The first colour seen gets 1, the next distinct one 2.
int Writer::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors << rgb;
    m_colorIndex.insert(rgb, int(m_colors.size())); // entry 0 is the empty one
    return int(m_colors.size());
}

// Walks the document's whole format table rather than only the formats in use, so the header
// tables can list fonts and colours that no run uses.
void Writer::collectFormats(const QTextDocument &document)
{
    fontIndex(document.defaultFont().family());
    for (const QTextFormat &format : document.allFormats()) {
        if (format.isCharFormat()) {
            const QTextCharFormat charFormat = format.toCharFormat();
            fontIndex(familyOf(charFormat, document));
            if (charFormat.hasProperty(QTextFormat::ForegroundBrush))
                colorIndex(charFormat.foreground().color());
            if (charFormat.hasProperty(QTextFormat::BackgroundBrush))
                colorIndex(charFormat.background().color());
            if (charFormat.isTableCellFormat())
                collectCellColors(charFormat.toTableCellFormat());
        } else if (format.isBlockFormat() && format.hasProperty(RichFormat::BorderColor)) {
            colorIndex(format.property(RichFormat::BorderColor).value<QColor>());
        }
    }
}

// Black and brushless borders are not registered, which matches writeCellBorder() leaving out
// \brdrcf for them.
void Writer::collectCellColors(const QTextTableCellFormat &cell)
{
    for (const QBrush &brush : {cell.topBorderBrush(),
                                cell.leftBorderBrush(),
                                cell.bottomBorderBrush(),
                                cell.rightBorderBrush()})
        if (brush.style() != Qt::NoBrush && brush.color() != Qt::black)
            colorIndex(brush.color());
}

// The list tables as read, their font places numbered as this file's fonts.
void Writer::writeListTables()
{
    // Only \f directly followed by digits matches, so words such as \fs24 or \fi360 are left as
    // they are. write() registers every list font before the header, so these lookups find indexes
    // that are already in the font table; a place beyond the list becomes font 0. Latin-1 carries
    // each byte through the QString and back unchanged.
    const QByteArray &tables = m_document.listTables();
    static const QRegularExpression fontWord(QStringLiteral("\\\\f(\\d+)(?![0-9])"));
    const QString text = QString::fromLatin1(tables);
    qsizetype last = 0;
    auto it = fontWord.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QStringList &fonts = m_document.listFonts();
        const int place = match.captured(1).toInt();
        m_out.append(text.mid(last, match.capturedStart() - last).toLatin1());
        word("f", place < fonts.size() ? fontIndex(fonts[place]) : 0);
        last = match.capturedEnd();
    }
    m_out.append(text.mid(last).toLatin1());
}

void Writer::writeHeader()
{
    m_out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        // Every font is written as \fnil with charset 0. The name goes through writeText(), so
        // braces and backslashes in it are escaped.
        m_out.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset0 ");
        writeText(m_fonts[i]);
        m_out.append(";}");
    }
    // The ';' right after \colortbl is the empty entry 0, which is why colorIndex() counts from 1.
    m_out.append("}\n{\\colortbl;");
    for (const QRgb rgb : std::as_const(m_colors)) {
        word("red", qRed(rgb));
        word("green", qGreen(rgb));
        word("blue", qBlue(rgb));
        m_out.append(';');
    }
    m_out.append("}\n");
    writeListTables();
    const PageLayout &layout = m_document.pageLayout();
    // The same layout is written twice: once as document-wide words and, after \sectd, as section
    // words. \headery and \footery appear in both.
    const auto pageWords = [&](bool section) {
        word(section ? "pgwsxn" : "paperw", layout.paperWidth);
        word(section ? "pghsxn" : "paperh", layout.paperHeight);
        word(section ? "marglsxn" : "margl", layout.leftMargin);
        word(section ? "margrsxn" : "margr", layout.rightMargin);
        word(section ? "margtsxn" : "margt", layout.topMargin);
        word(section ? "margbsxn" : "margb", layout.bottomMargin);
        word("headery", layout.headerDistance);
        word("footery", layout.footerDistance);
    };
    pageWords(false);
    if (layout.facingPages)
        word("facingp");
    m_out.append('\n');
    word("sectd");
    pageWords(true);
    if (layout.titlePage)
        word("titlepg");
    m_out.append('\n');
}

// Collection has to come before writeHeader(), because the tables are written once at the start of
// the output. Each kind string is used as the destination word, so "headerl" gives {\headerl ...},
// and m_current switches so that resources and cache keys refer to that part.
QByteArray Writer::write()
{
    collectFormats(m_document);
    for (const QString &font : m_document.listFonts())
        fontIndex(font);
    const QStringList kinds = m_document.headerFooterKinds();
    for (const QString &kind : kinds)
        collectFormats(*m_document.headerFooter(kind));
    writeHeader();
    for (const QString &kind : kinds) {
        const RichDocument *part = m_document.headerFooter(kind);
        m_out.append("{\\").append(kind.toLatin1()).append(' ');
        m_current = part;
        writeFrame(part->rootFrame(), false);
        m_out.append("}\n");
    }
    m_current = &m_document;
    writeFrame(m_document.rootFrame(), false);
    m_out.append("}\n");
    return m_out;
}

void Writer::writeFrame(const QTextFrame *frame, bool inTable)
{
    // Only a table outside any table becomes RTF rows. A table inside a cell is walked as a plain
    // frame, so its text comes out as more paragraphs of the outer cell. A block marked
    // BlockBeforeTable is skipped when it holds only its separator (length 1).
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child); table && !inTable)
                writeTable(table);
            else
                writeFrame(child, inTable); // nested tables and frames keep their text
        } else if (!it.currentBlock().blockFormat().boolProperty(RichFormat::BlockBeforeTable)
                   || it.currentBlock().length() > 1) {
            writeBlock(it.currentBlock(), inTable, false);
        }
    }
}

// The cell's border on one side as \brdr words; nothing for a side without a line.
void Writer::writeCellBorder(const char *side,
                             double width,
                             QTextFrameFormat::BorderStyle style,
                             const QBrush &brush)
{
    // Any style not matched below, such as inset or groove, is written as a single line. Widths
    // become \brdrw between 1 and 1000 twips.
    if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
        return;
    word(side);
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double:
        word("brdrdb");
        break;
    case QTextFrameFormat::BorderStyle_Dotted:
        word("brdrdot");
        break;
    case QTextFrameFormat::BorderStyle_Dashed:
        word("brdrdash");
        break;
    default:
        word("brdrs");
        break;
    }
    word("brdrw", qBound(1, pixelsToTwips(width), 1000));
    if (brush.style() != Qt::NoBrush && brush.color() != Qt::black)
        word("brdrcf", colorIndex(brush.color()));
}

// \trowd and the cell definitions of one row.
void Writer::writeRowDefinition(const QTextTable *table, int row)
{
    // Row-wide words (gap, padding, height) are taken from the cell in column 0.
    const QTextTableFormat format = table->format();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    const PageLayout &layout = m_document.pageLayout();
    // Columns without a fixed width share the text width equally, and that width is at least 1440
    // twips. Paper 12240 with margins of 1440 gives 9360, so three such columns get 3120 each.
    const int textWidth = qMax(1440, layout.paperWidth - layout.leftMargin - layout.rightMargin);
    const QTextTableCellFormat first = table->cellAt(row, 0).format().toTableCellFormat();
    word("trowd");
    const int gap = pixelsToTwips(first.leftPadding());
    if (gap > 0)
        word("trgaph", gap);
    // The twips value stored on the format is preferred over converting its margin from pixels.
    const int left = format.hasProperty(RichFormat::TableLeftTwips)
                             ? format.intProperty(RichFormat::TableLeftTwips)
                             : pixelsToTwips(format.leftMargin());
    if (left)
        word("trleft", left);
    if (format.alignment() & Qt::AlignHCenter)
        word("trqc");
    else if (format.alignment() & Qt::AlignRight)
        word("trqr");
    if (first.hasProperty(RichFormat::RowHeightTwips))
        word("trrh", first.intProperty(RichFormat::RowHeightTwips));
    // Paddings for the whole row, in twips (unit 3).
    const std::pair<const char *, double> paddings[]
            = {{"trpaddl", first.leftPadding()},
               {"trpaddr", first.rightPadding()},
               {"trpaddt", RichFormat::ownTopPadding(first)},
               {"trpaddb", RichFormat::ownBottomPadding(first)}};
    // name[6] is the side letter, so "trpaddt" gives \trpaddft3, which marks that padding as
    // twips. Sides without padding write neither word.
    for (const auto &[name, pixels] : paddings) {
        if (pixels <= 0)
            continue;
        word(name, pixelsToTwips(pixels));
        word((QByteArray("trpaddf") + name[6]).constData(), 3);
    }
    int right = left;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCellFormat cell = table->cellAt(row, column).format().toTableCellFormat();
        if (cell.verticalAlignment() == QTextCharFormat::AlignMiddle)
            word("clvertalc");
        else if (cell.verticalAlignment() == QTextCharFormat::AlignBottom)
            word("clvertalb");
        // The table's own border is given to every side of every cell when the cell sets no top
        // border of its own. The cell's own border calls below then write nothing when their
        // widths are 0.
        if (!cell.hasProperty(QTextFormat::TableCellTopBorder) && format.border() > 0
            && format.borderStyle() != QTextFrameFormat::BorderStyle_None) {
            // A table framed as a whole (HTML): every cell gets the table's line.
            for (const char *side : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"})
                writeCellBorder(side,
                                format.border(),
                                QTextFrameFormat::BorderStyle_Solid,
                                format.borderBrush());
        }
        writeCellBorder("clbrdrt", cell.topBorder(), cell.topBorderStyle(), cell.topBorderBrush());
        writeCellBorder(
                "clbrdrl", cell.leftBorder(), cell.leftBorderStyle(), cell.leftBorderBrush());
        writeCellBorder(
                "clbrdrb", cell.bottomBorder(), cell.bottomBorderStyle(), cell.bottomBorderBrush());
        writeCellBorder(
                "clbrdrr", cell.rightBorder(), cell.rightBorderStyle(), cell.rightBorderBrush());
        if (cell.hasProperty(QTextFormat::BackgroundBrush))
            word("clcbpat", colorIndex(cell.background().color()));
        // \cellx values are right edges that add up from the row's left edge, and each width is at
        // least 1, so the edges keep rising. With left 0 and widths of 3120: 3120, 6240, 9360.
        int width = textWidth / table->columns();
        if (column < constraints.size() && constraints[column].type() == QTextLength::FixedLength)
            width = pixelsToTwips(constraints[column].rawValue());
        right += qMax(1, width);
        word("cellx", right);
    }
    m_out.append('\n');
}

void Writer::writeTable(const QTextTable *table)
{
    // Each grid position covered by a spanning cell gets an empty paragraph ending in \cell, so
    // every row writes as many \cell as \cellx words.
    for (int row = 0; row < table->rows(); ++row) {
        writeRowDefinition(table, row);
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column) {
                word("pard");
                word("intbl");
                word("cell");
                m_out.append('\n');
                continue; // covered by a spanning cell
            }
            QList<QTextBlock> blocks;
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                if (it.currentBlock().isValid())
                    blocks << it.currentBlock();
            // A cell whose iterator gives no block falls back to the block at its first position,
            // so each cell writes at least one paragraph, and its last block ends with \cell.
            if (blocks.isEmpty())
                blocks << m_current->findBlock(cell.firstPosition());
            for (qsizetype i = 0; i < blocks.size(); ++i)
                writeBlock(blocks[i], true, i + 1 == blocks.size());
        }
        word("row");
        m_out.append('\n');
    }
    // The closing \pard clears the in-table state from the paragraph that follows.
    word("pard");
    m_out.append('\n');
}

void Writer::writeParagraphFormat(const QTextBlock &block, bool inTable)
{
    // \pard first, so the reader keeps nothing from the previous paragraph. For the same reason
    // alignment is always written, ql included.
    const QTextBlockFormat format = block.blockFormat();
    word("pard");
    if (inTable)
        word("intbl");
    // \ls and \ilvl refer to the list tables, so they are written only when list tables exist.
    if (format.hasProperty(RichFormat::ListOverride) && !m_document.listTables().isEmpty()) {
        word("ls", format.intProperty(RichFormat::ListOverride));
        word("ilvl", format.intProperty(RichFormat::ListLevel));
    }
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        word("pagebb");
    const Qt::Alignment alignment = format.alignment();
    if (alignment & Qt::AlignHCenter)
        word("qc");
    else if (alignment & Qt::AlignRight)
        word("qr");
    else if (alignment & Qt::AlignJustify)
        word("qj");
    else
        word("ql");
    const auto length = [&](const char *name, double pixels) {
        if (pixels != 0)
            word(name, pixelsToTwips(pixels));
    };
    // Each indent level counts as 40 pixels added to the left margin. Margin 10 with indent 2
    // converts 90 pixels.
    length("li", format.leftMargin() + format.indent() * 40.0);
    length("ri", format.rightMargin());
    length("fi", format.textIndent());
    length("sb", format.topMargin());
    length("sa", format.bottomMargin());
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // A percentage becomes 240ths of a line: 150% gives \sl360\slmult1. A minimum height gives
        // a positive \sl, and a fixed height a negative \sl, both with \slmult0.
        word("sl", qRound(format.lineHeight() * 240.0 / 100.0));
        word("slmult", 1);
        break;
    case QTextBlockFormat::MinimumHeight:
        word("sl", pixelsToTwips(format.lineHeight()));
        word("slmult", 0);
        break;
    case QTextBlockFormat::FixedHeight:
        word("sl", -pixelsToTwips(format.lineHeight()));
        word("slmult", 0);
        break;
    default:
        break;
    }
    // Positions count from the origin RichFormat::tabOrigin() gives for the paragraph. Leaders are
    // paired with tabs by their place in the two lists. A left tab writes no type word, since left
    // is the default stop.
    const double lineStart = RichFormat::tabOrigin(format);
    const QList<TabLeaders::Leader> leaders = TabLeaders::ofStops(format);
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QTextOption::Tab &tab = tabs.at(i);
        const int position = pixelsToTwips(lineStart + tab.position);
        static const char *const leaderWords[]
                = {nullptr, "tldot", "tlmdot", "tlhyph", "tlul", "tlth", "tleq"};
        if (leaders.at(i) != TabLeaders::Leader::None)
            word(leaderWords[int(leaders.at(i))]);
        if (tab.type == QTextOption::RightTab)
            word("tqr");
        else if (tab.type == QTextOption::CenterTab)
            word("tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            word("tqdec");
        word("tx", position);
    }
    // Each flagged side writes a solid border, and all sides share the same width, colour and
    // spacing.
    const int sides = format.intProperty(RichFormat::BorderSides);
    static const std::pair<int, const char *> borderWords[] = {{RichFormat::BorderTop, "brdrt"},
                                                               {RichFormat::BorderBottom, "brdrb"},
                                                               {RichFormat::BorderLeft, "brdrl"},
                                                               {RichFormat::BorderRight, "brdrr"}};
    for (const auto &[side, name] : borderWords) {
        if (!(sides & side))
            continue;
        word(name);
        word("brdrs");
        word("brdrw", format.intProperty(RichFormat::BorderWidthTwips));
        if (format.hasProperty(RichFormat::BorderColor))
            word("brdrcf", colorIndex(format.property(RichFormat::BorderColor).value<QColor>()));
        if (format.hasProperty(RichFormat::BorderSpacingTwips))
            word("brsp", format.intProperty(RichFormat::BorderSpacingTwips));
    }
    endWord();
}

void Writer::writeCharFormat(const QTextCharFormat &format, int formatIndex)
{
    // With a format index, the words are cached per document and index. The first use records the
    // bytes it wrote, trailing space included, and later uses append that copy instead of
    // rebuilding the words. A negative index always writes afresh.
    if (m_haveCharFormat && format == m_charFormat)
        return;
    m_haveCharFormat = true;
    m_charFormat = format;
    if (formatIndex < 0) {
        writeCharFormatWords(format);
        return;
    }
    const std::pair key(m_current, formatIndex);
    const auto known = m_charFormatWords.constFind(key);
    if (known != m_charFormatWords.constEnd()) {
        m_out.append(*known);
        return;
    }
    const qsizetype start = m_out.size();
    writeCharFormatWords(format);
    m_charFormatWords.insert(key, m_out.sliced(start));
}

void Writer::writeCharFormatWords(const QTextCharFormat &format)
{
    // \plain resets character properties, so only set properties need words. Font and size are
    // always written.
    word("plain");
    word("f", fontIndex(familyOf(format, *m_current)));
    // \fs counts half points: 11 pt gives 22, and 10.5 pt gives 21.
    word("fs", qRound(sizeOf(format, *m_current) * 2));
    if (format.fontWeight() >= QFont::Bold)
        word("b");
    if (format.fontItalic())
        word("i");
    if (format.fontUnderline())
        word("ul");
    if (format.fontStrikeOut())
        word("strike");
    if (format.fontCapitalization() == QFont::AllUppercase)
        word("caps");
    else if (format.fontCapitalization() == QFont::SmallCaps)
        word("scaps");
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        word("super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        word("sub");
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        word("cf", colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush)) {
        word("chshdng", 0); // Word shows the fill colour of a 0% pattern
        word("chcbpat", colorIndex(format.background().color()));
    }
    endWord();
}

// A field puts its instruction, or its name when the instruction is empty, in \fldinst. A link
// writes a HYPERLINK field, and an href starting with # becomes a \l bookmark target. Both leave
// \fldrslt open for the result text until closeGroup().
void Writer::openGroup(const QTextCharFormat &format)
{
    if (format.hasProperty(RichFormat::FieldName)) {
        m_group = Group::Field;
        m_groupKey = QString::number(format.intProperty(RichFormat::FieldId));
        QString instruction = format.stringProperty(RichFormat::FieldInstruction);
        if (instruction.isEmpty())
            instruction = format.stringProperty(RichFormat::FieldName);
        m_out.append(format.boolProperty(RichFormat::FieldLocked)
                             ? "{\\field\\fldlock{\\*\\fldinst "
                             : "{\\field{\\*\\fldinst ");
        writeText(instruction);
        m_out.append("}{\\fldrslt ");
    } else if (format.isAnchor() && !format.anchorHref().isEmpty()) {
        m_group = Group::Link;
        m_groupKey = format.anchorHref();
        QString target = m_groupKey;
        QString instruction = QStringLiteral("HYPERLINK ");
        if (target.startsWith(u'#')) {
            instruction += QStringLiteral("\\l ");
            target = target.mid(1);
        }
        // These escapes are for the field syntax, and writeText() escapes the backslashes again
        // for RTF. "#sec1" becomes HYPERLINK \l "sec1", written as \\l in the output.
        target.replace(u'\\', QStringLiteral("\\\\"));
        target.replace(u'"', QStringLiteral("\\\""));
        instruction += u'"' + target + u'"';
        m_out.append("{\\field{\\*\\fldinst ");
        writeText(instruction);
        m_out.append("}{\\fldrslt ");
    }
    // The first run inside the new group restates its format.
    m_haveCharFormat = false;
}

void Writer::closeGroup()
{
    if (m_group == Group::None)
        return;
    m_out.append("}}");
    m_group = Group::None;
    m_groupKey.clear();
    m_haveCharFormat = false;
}

// Fragments that share a field id or an href share one open group, so a link spread over
// differently formatted runs stays one field.
void Writer::writeFragment(const QTextFragment &fragment, int from, int to)
{
    const QString text = fragment.text().mid(from, to - from);
    const QTextCharFormat format = fragment.charFormat();
    Group group = Group::None;
    QString key;
    if (format.hasProperty(RichFormat::FieldName)) {
        group = Group::Field;
        key = QString::number(format.intProperty(RichFormat::FieldId));
    } else if (format.isAnchor() && !format.anchorHref().isEmpty()) {
        group = Group::Link;
        key = format.anchorHref();
    }
    if (group != m_group || key != m_groupKey) {
        closeGroup();
        if (group != Group::None)
            openGroup(format);
    }
    // Bookmarks wrap the fragment: their starts come before its content and their ends after it.
    const QStringList bookmarks = format.anchorNames();
    for (const QString &name : bookmarks) {
        m_out.append("{\\*\\bkmkstart ");
        writeText(name);
        m_out.append('}');
    }
    // The fragment's own characters are not written. \chftn in the mark's format stands for them,
    // followed by the footnote destination with its own paragraph, format, raised number and note
    // text.
    if (format.hasProperty(RichFormat::FootnoteText)) {
        // The mark numbers itself; the note follows it.
        m_out.append('{');
        m_haveCharFormat = false;
        writeCharFormat(format);
        // The note in the mark's font and size: the file's default font may be another.
        QTextCharFormat noteFormat;
        noteFormat.setFontFamilies(QStringList{familyOf(format, *m_current)});
        noteFormat.setFontPointSize(sizeOf(format, *m_current));
        m_out.append("\\chftn}{\\footnote\\pard");
        m_haveCharFormat = false;
        writeCharFormat(noteFormat);
        m_out.append("{\\super\\chftn} ");
        writeText(format.stringProperty(RichFormat::FootnoteText));
        m_out.append('}');
        m_haveCharFormat = false;
    } else if (format.isImageFormat()) {
        // Each character of an image fragment is one picture, so a fragment two characters long
        // writes the picture twice.
        writeCharFormat(format, fragment.charFormatIndex());
        for (qsizetype i = 0; i < text.size(); ++i)
            writeImage(format.toImageFormat());
    } else if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript
               || format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
        // In a group of its own: some readers keep the raised text raised past \plain.
        m_out.append('{');
        m_haveCharFormat = false;
        writeCharFormat(format);
        writeText(text);
        m_out.append('}');
        m_haveCharFormat = false;
    } else {
        writeCharFormat(format, fragment.charFormatIndex());
        writeText(text);
    }
    for (const QString &name : bookmarks) {
        m_out.append("{\\*\\bkmkend ");
        writeText(name);
        m_out.append('}');
    }
}

void Writer::writeImage(const QTextImageFormat &format)
{
    // Stored twips sizes take priority. Without them, image pixels are multiplied by 15, so 200
    // pixels give 3000 twips; with no image, the format's size is converted instead.
    const QVariant resource
            = m_current->resource(QTextDocument::ImageResource, QUrl(format.name()));
    const QImage image = resource.value<QImage>();
    int width = format.intProperty(RichFormat::PictureWidthTwips);
    int height = format.intProperty(RichFormat::PictureHeightTwips);
    if (width <= 0 || height <= 0) {
        width = image.isNull() ? pixelsToTwips(format.width()) : image.width() * 15;
        height = image.isNull() ? pixelsToTwips(format.height()) : image.height() * 15;
    }
    QByteArray data = format.property(RichFormat::PictureData).toByteArray();
    const QString type = format.stringProperty(RichFormat::PictureType);
    m_out.append("{\\pict");
    // Metafile \picw and \pich are in hundredths of a millimetre: 1440 twips × 2540 / 1440 = 2540.
    if (!data.isEmpty() && (type == u"wmf" || type == u"emf")) {
        word(type == u"wmf" ? "wmetafile8" : "emfblip");
        word("picw", qRound(width * 2540.0 / 1440.0));
        word("pich", qRound(height * 2540.0 / 1440.0));
    } else if (!data.isEmpty() && (type == u"png" || type == u"jpeg")) {
        // Kept as it came (a picture the reader did not decode).
        QBuffer buffer(&data);
        // Only the header needs reading for the size, and the stored bytes are written unchanged.
        const QSize size = QImageReader(&buffer).size();
        word(type == u"png" ? "pngblip" : "jpegblip");
        word("picw", size.width());
        word("pich", size.height());
    } else {
        // Any other picture is re-encoded as PNG from the decoded image. With no image, the \pict
        // group is closed empty.
        if (image.isNull()) {
            m_out.append('}');
            return;
        }
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        word("pngblip");
        word("picw", image.width());
        word("pich", image.height());
    }
    word("picwgoal", width);
    word("pichgoal", height);
    m_out.append('\n');
    const qsizetype start = m_out.size();
    // The size is exact: two digits per byte and a newline after every 64th byte. 130 bytes give
    // 260 digits and 2 newlines.
    m_out.resize(start + data.size() * 2 + data.size() / 64);
    char *target = m_out.data() + start;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        *target++ = hexDigits[byte >> 4];
        *target++ = hexDigits[byte & 15];
        if (i % 64 == 63)
            *target++ = '\n';
    }
    m_out.resize(target - m_out.data());
    m_out.append('}');
}

static QString listTextOf(const QTextBlock &block)
{
    return block.blockFormat().stringProperty(RichFormat::ListText);
}

// A block in a QTextList first writes the item's number text and \tab as plain text. A block whose
// text starts with its stored ListText has those characters wrapped in {\listtext ...}, and a
// fragment that straddles the split is written in two pieces. For "1.\tItem" with ListText "1.\t",
// split falls 3 characters in, so characters 0–3 go in the group and 3–7 follow it.
void Writer::writeBlock(const QTextBlock &block, bool inTable, bool lastInCell)
{
    writeParagraphFormat(block, inTable);
    m_haveCharFormat = false;
    if (const QTextList *list = block.textList()) {
        writeCharFormat(block.charFormat(), block.charFormatIndex());
        writeText(list->itemText(block));
        word("tab");
        endWord();
    }
    // An item's number text, for readers that do not number lists themselves.
    const int listText = block.blockFormat().hasProperty(RichFormat::ListOverride)
                                         && block.text().startsWith(listTextOf(block))
                                 ? int(listTextOf(block).size())
                                 : 0;
    const int split = block.position() + listText;
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int end = fragment.position() + fragment.length();
        if (fragment.position() < split) {
            if (fragment.position() == block.position())
                m_out.append("{\\listtext ");
            writeFragment(fragment, 0, qMin(end, split) - fragment.position());
            if (end >= split) {
                closeGroup();
                m_out.append('}');
                m_haveCharFormat = false;
            }
            if (end > split)
                writeFragment(fragment, split - fragment.position(), fragment.length());
        } else {
            writeFragment(fragment, 0, fragment.length());
        }
        empty = false;
    }
    // A field or link still open is closed at the end of the paragraph, so no group spans two
    // paragraphs.
    closeGroup();
    // A paragraph with no fragments still gets its format words before \par.
    if (empty)
        writeCharFormat(block.charFormat(), block.charFormatIndex());
    word(lastInCell ? "cell" : "par");
    m_out.append('\n');
}

namespace {

bool isPlain(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != '\\' && c != '{' && c != '}';
}

} // namespace

// Printable ASCII that needs no escape, in one piece.
void Writer::appendPlain(QStringView ascii)
{
    // The buffer grows once and each character is narrowed to a byte. Callers pass only characters
    // that isPlain() accepts.
    const qsizetype start = m_out.size();
    m_out.resize(start + ascii.size());
    char *out = m_out.data() + start;
    for (const QChar c : ascii)
        *out++ = char(c.unicode());
}

void Writer::writeText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isPlain(c)) {
            // A run of plain characters is appended in one piece, and i jumps to the run's last
            // character.
            qsizetype end = i + 1;
            while (end < text.size() && isPlain(text[end].unicode()))
                ++end;
            appendPlain(text.sliced(i, end - i));
            i = end - 1;
            continue;
        }
        if (c == '\\' || c == '{' || c == '}') {
            m_out.append('\\').append(char(c));
            continue;
        }
        switch (c) {
        case u'\t':
            m_out.append("\\tab ");
            continue;
        // U+2028 and '\n' both become \line. No-break space, soft hyphen and non-breaking hyphen
        // become control symbols. U+FFFC is dropped because pictures are written from the
        // fragment's format.
        case 0x2028:
        case u'\n':
            m_out.append("\\line ");
            continue;
        case 0x00A0:
            m_out.append("\\~");
            continue;
        case 0x00AD:
            m_out.append("\\-");
            continue;
        case 0x2011:
            m_out.append("\\_");
            continue;
        case 0xFFFC:
            continue;
        default:
            break;
        }
        // Remaining control characters, such as '\r', are dropped.
        if (c < 0x20)
            continue;
        // A character in code page 1252 becomes \'hh, for example é as \'e9.
        if (const quint8 byte = m_encoder.byteFor(c)) {
            m_out.append("\\'").append(hexDigits[byte >> 4]).append(hexDigits[byte & 15]);
            continue;
        }
        // \u takes a signed 16-bit number; one fallback character follows, as \uc1 says:
        // the letter without its accent where there is one, else '?'.
        char fallback = '?';
        const QString decomposition = QChar(c).decomposition();
        if (!decomposition.isEmpty()) {
            const char16_t base = decomposition.at(0).unicode();
            // Not a digit: it would run on into the number.
            if (base > 0x20 && base < 0x7F && base != '\\' && base != '{' && base != '}'
                && !(base >= '0' && base <= '9'))
                fallback = char(base);
        }
        m_out.append("\\u").append(QByteArray::number(int(qint16(c)))).append(fallback);
    }
}

} // namespace

namespace RtfWriter {

// A fresh Writer for each call, so no tables or caches carry over from one document to the next.
QByteArray write(const RichDocument &document)
{
    Writer writer(document);
    return writer.write();
}

} // namespace RtfWriter
