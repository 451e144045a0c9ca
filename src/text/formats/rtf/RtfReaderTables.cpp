/*
 * Builds Qt text tables from RTF rows. handleTableWord records the row and cell definitions
 * (boundaries, borders, padding, shading) in the output's rowDefinition, while \cell and \row only
 * set the cellEnded and rowEnded flags. The cursor moves later, in prepareContent, which runs
 * before content is written: it starts a table, steps to the next cell or row, or leaves the table
 * once a paragraph is no longer marked as in one, and only then inserts a pending paragraph break.
 * tableFormat and cellFormat turn the definition into Qt formats; cell formats are applied as each
 * cell is entered. Rows are appended in batches, and the unused ones are removed when the table is
 * left.
 */
#include "RtfParser.h"

#include "RichFormat.h"

#include <QTextBlock>
#include <QTextDocumentFragment>

namespace RtfParsing {

void Parser::prepareContent()
{
    Output &o = out();
    const bool inTable = state().para.inTable;
    // Which branch runs depends only on the paragraph's in-table flag and on whether this output
    // already has an open table.
    if (inTable) {
        if (!o.table) {
            startTable();
        } else if (o.rowEnded) {
            // Rows come in stock, a sixteenth more each time: every change of the table's
            // rows makes Qt rebuild its whole cell grid (row by row: the square of the rows),
            // and removing the rows left over at the end costs the square of their number.
            if (o.row + 1 >= o.table->rows())
                o.table->appendRows(qMax(1, o.table->rows() / 16));
            // After \row, content goes to column 0 of the next row.
            moveToCell(o.row + 1, 0);
        } else if (o.cellEnded) {
            // After \cell, content goes to the next column of the same row, which may first add a
            // column.
            moveToCell(o.row, o.column + 1);
        }
    } else if (o.table) {
        // A paragraph outside a table closes the open one before its content is written.
        leaveTable();
    }
    // startTable and moveToCell clear pendingParagraph, so a break pending at a cell boundary is
    // dropped; only breaks inside one cell or outside tables reach insertBlock.
    if (o.pendingParagraph) {
        o.cursor.insertBlock();
        o.listTextStart = -1;
        o.listTextLength = -1;
        o.pendingParagraph = false;
        o.blockHasContent = false;
        // A page break waiting for the next paragraph is moved onto the block just created.
        o.blockPageBreak = o.pendingPageBreak;
        o.pendingPageBreak = false;
    }
}

// The table as its first row defines it: column widths from the cell boundaries, position
// and alignment. Lines come from the cells' own borders only: a table without them has none.
QTextTableFormat Parser::tableFormat() const
{
    const RowDefinition &row = out().rowDefinition;
    QTextTableFormat format;
    // With no table border, spacing or padding, every drawn line and gap comes from cellFormat.
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setAlignment(row.alignment);
    // The left offset is always stored as a property, but becomes a margin only for a left-aligned
    // table.
    if (row.left) {
        format.setProperty(RichFormat::TableLeftTwips, row.left);
        if (row.alignment == Qt::AlignLeft)
            format.setLeftMargin(RichFormat::twipsToPixels(row.left));
    }
    // Each width is the distance from the previous boundary, starting at the row's left. Example:
    // \trleft-108 \cellx1000 \cellx2500 gives 1108 and 1500 twips. Boundaries out of order give 1
    // twip, not a negative width.
    if (!row.cells.isEmpty()) {
        QList<QTextLength> widths;
        int left = row.left;
        for (const CellDefinition &cell : row.cells) {
            widths << QTextLength(QTextLength::FixedLength,
                                  RichFormat::twipsToPixels(qMax(1, cell.right - left)));
            left = cell.right;
        }
        format.setColumnWidthConstraints(widths);
    }
    return format;
}

// Qt keeps a paragraph before a table at the start of a document; RTF has none there. It
// takes no room and is not written back.
static void hideBlockBeforeTable(const QTextBlock &block)
{
    // setBlockFormat replaces the block's format with one that has only a zero fixed line height
    // and the marker property.
    QTextCursor cursor(block);
    QTextBlockFormat format;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setProperty(RichFormat::BlockBeforeTable, true);
    cursor.setBlockFormat(format);
    QTextCharFormat tiny;
    tiny.setFontPointSize(1);
    cursor.setBlockCharFormat(tiny);
    // QTextBlock is a handle into the document, so hiding this copy hides the block itself.
    QTextBlock hidden = block;
    hidden.setVisible(false);
}

QColor Parser::colorAt(int index) const
{
    // Index 0 and out-of-range indexes give an invalid colour, which callers read as "no colour".
    return index > 0 && index < m_colors.size() ? m_colors[index] : QColor();
}

static void
setBorder(QTextTableCellFormat &format, CellSide side, const BorderLine &line, const QColor &color)
{
    // An unset line leaves that side's format untouched.
    if (line.style == BorderLine::Unset)
        return;
    // None and any style not listed give BorderStyle_None with width 0.
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    switch (line.style) {
    case BorderLine::Single:
        style = QTextFrameFormat::BorderStyle_Solid;
        break;
    case BorderLine::Double:
        style = QTextFrameFormat::BorderStyle_Double;
        break;
    case BorderLine::Dotted:
        style = QTextFrameFormat::BorderStyle_Dotted;
        break;
    case BorderLine::Dashed:
        style = QTextFrameFormat::BorderStyle_Dashed;
        break;
    default:
        break;
    }
    // RTF's default width is one twip less than a hairline; a drawn line is at least that.
    const double width = style == QTextFrameFormat::BorderStyle_None
                                 ? 0.0
                                 : RichFormat::twipsToPixels(qMax(line.width, 10));
    // A line with no valid colour is drawn black.
    const QBrush brush(color.isValid() ? color : QColor(Qt::black));
    switch (side) {
    case SideTop:
        format.setTopBorder(width), format.setTopBorderStyle(style);
        format.setTopBorderBrush(brush);
        break;
    case SideLeft:
        format.setLeftBorder(width), format.setLeftBorderStyle(style);
        format.setLeftBorderBrush(brush);
        break;
    case SideBottom:
        format.setBottomBorder(width), format.setBottomBorderStyle(style);
        format.setBottomBorderBrush(brush);
        break;
    case SideRight:
        format.setRightBorder(width), format.setRightBorderStyle(style);
        format.setRightBorderBrush(brush);
        break;
    }
}

// A cell of the current row with what its definition, else the row's, says.
QTextTableCellFormat Parser::cellFormat(int column) const
{
    const RowDefinition &row = out().rowDefinition;
    QTextTableCellFormat format;
    // Columns past the defined cells get a default format.
    if (column >= row.cells.size())
        return format;
    const CellDefinition &cell = row.cells[column];
    const bool first = column == 0;
    const bool last = column + 1 == row.cells.size();
    for (int side = SideTop; side <= SideRight; ++side) {
        BorderLine line = cell.borders[side];
        if (line.style == BorderLine::Unset) {
            // Row borders: outer ones on the outer sides, inner ones between cells.
            int rowSide = (side == SideLeft && !first) || (side == SideRight && !last) ? 5 : side;
            if ((side == SideTop || side == SideBottom)
                && row.rowBorders[side].style == BorderLine::Unset)
                rowSide = 4;
            line = row.rowBorders[rowSide];
        }
        setBorder(format, CellSide(side), line, colorAt(line.color));
    }
    // Left and right padding default to the row's \trgaph, top and bottom to 0: with \trgaph108
    // and no \trpadd or \clpad words, each cell gets 108 twips on the left and right.
    static const int defaultPadding[4] = {0, -2, 0, -2}; // -2: the row's gap
    for (int side = SideTop; side <= SideRight; ++side) {
        // A cell's own padding wins over the row's; a negative value means "not given" at both
        // levels.
        int padding = cell.padding[side] >= 0 ? cell.padding[side] : row.padding[side];
        if (padding < 0)
            padding = defaultPadding[side] == -2 ? row.gap : 0;
        const double pixels = RichFormat::twipsToPixels(qBound(0, padding, 14400));
        switch (side) {
        case SideTop:
            format.setTopPadding(pixels);
            break;
        case SideLeft:
            format.setLeftPadding(pixels);
            break;
        case SideBottom:
            format.setBottomPadding(pixels);
            break;
        case SideRight:
            format.setRightPadding(pixels);
            break;
        }
    }
    // Value 0 leaves the default top alignment.
    if (cell.verticalAlignment == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (cell.verticalAlignment == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    QColor fill = colorAt(cell.background);
    if (cell.shading > 0) {
        // A pattern of the foreground colour over the background, as an even mix.
        const QColor base = fill.isValid() ? fill : QColor(Qt::white);
        const QColor pattern
                = colorAt(cell.pattern).isValid() ? colorAt(cell.pattern) : QColor(Qt::black);
        // Shading is in hundredths of a percent. Example: \clshdng2500 with no colours mixes 25%
        // black into white, so each channel becomes 0.75, a light grey.
        const double share = qBound(0, cell.shading, 10000) / 10000.0;
        fill = QColor::fromRgbF(base.redF() + (pattern.redF() - base.redF()) * share,
                                base.greenF() + (pattern.greenF() - base.greenF()) * share,
                                base.blueF() + (pattern.blueF() - base.blueF()) * share);
    }
    if (fill.isValid())
        format.setBackground(fill);
    // The row height is only stored on each cell as a property, in twips, with its sign.
    if (row.height)
        format.setProperty(RichFormat::RowHeightTwips, row.height);
    return format;
}

void Parser::applyCellFormat()
{
    Output &o = out();
    // Cells past the definitions keep whatever format they already have.
    if (o.column < o.rowDefinition.cells.size())
        o.table->cellAt(o.row, o.column).setFormat(cellFormat(o.column));
}

void Parser::startTable()
{
    Output &o = out();
    // A row with no \cellx still gets one column.
    const int columns = int(qMax<qsizetype>(1, o.rowDefinition.cells.size()));
    // The block already holds text that was written before the in-table flag was set.
    if (!o.pendingParagraph && o.blockHasContent) {
        // Cell text written before \intbl: it belongs to the first cell.
        QTextCursor select = o.cursor;
        select.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        const QTextDocumentFragment fragment = select.selection();
        select.removeSelectedText();
        o.cursor = select;
        o.blockHasContent = false;
        QTextTableFormat format = tableFormat();
        format.clearColumnWidthConstraints();
        // insertTable leaves the cursor at the start of the first cell, so the moved fragment
        // lands in cell (0, 0).
        o.table = o.cursor.insertTable(1, columns, format);
        o.cursor.insertFragment(fragment);
    } else {
        // An empty document: position 0 and a block whose only character is its separator.
        const bool atStart = o.cursor.position() == 0 && o.cursor.block().length() == 1;
        o.table = o.cursor.insertTable(1, columns, tableFormat());
        // The cursor is placed in the first cell explicitly before any content is written.
        o.cursor = o.table->cellAt(0, 0).firstCursorPosition();
        if (atStart)
            hideBlockBeforeTable(o.document->begin());
    }
    // A break pending before the table is dropped, and the first cell's format is applied at once.
    o.pendingParagraph = false;
    o.row = 0;
    o.column = 0;
    o.cellEnded = false;
    o.rowEnded = false;
    applyCellFormat();
}

void Parser::moveToCell(int row, int column)
{
    Output &o = out();
    // The cursor goes to the end of the last allowed cell, and a new block there takes the
    // overflowing cell's text.
    if (column >= maxColumns) {
        // Cells beyond the widest table a word processor makes: their text joins the last.
        o.cursor = o.table->cellAt(row, maxColumns - 1).lastCursorPosition();
        o.cursor.insertBlock();
        o.column = maxColumns - 1;
        o.cellEnded = false;
        o.rowEnded = false;
        o.pendingParagraph = false;
        o.blockHasContent = false;
        return;
    }
    // Columns are added up to the one asked for. Fixed widths exist one per original column, so
    // once the count changes they are cleared and Qt lays the columns out itself.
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
    applyCellFormat();
}

void Parser::removeSpareRows()
{
    Output &o = out();
    // The rows after the current one are the stock added in batches by prepareContent.
    const int spare = o.table->rows() - (o.row + 1);
    if (spare > 0)
        o.table->removeRows(o.row + 1, spare);
}

void Parser::leaveTable()
{
    Output &o = out();
    removeSpareRows();
    // One past the table's last position is the first position after the table frame.
    o.cursor.setPosition(o.table->lastPosition() + 1);
    // With no table, the next in-table content makes prepareContent start a new one.
    o.table = nullptr;
    o.pendingParagraph = false;
    o.blockHasContent = false;
    o.cellEnded = false;
    o.rowEnded = false;
}

BorderLine *Parser::borderTarget()
{
    RowDefinition &row = out().rowDefinition;
    // Targets 0 to 3 are the pending cell's sides (top, left, bottom, right); 4 to 9 are the row's
    // borders in the order of \trbrdrt through \trbrdrv; -1 selects nothing.
    if (m_tableBorder >= 0 && m_tableBorder < 4)
        return &row.pending.borders[m_tableBorder];
    if (m_tableBorder >= 4 && m_tableBorder < 10)
        return &row.rowBorders[m_tableBorder - 4];
    return nullptr;
}

// Row and cell definitions; border words while a cell or row border is being described.
bool Parser::handleTableWord(Word word, int param)
{
    // Returns true when the word was consumed here, so handleParaWord stops.
    RowDefinition &row = out().rowDefinition;
    const auto setPadding = [&](int *padding, CellSide side) {
        padding[side] = qMax(0, param);
    };
    switch (word) {
    case Word::trowd:
        row = RowDefinition();
        m_tableBorder = -1;
        return true;
    case Word::cellx:
        // Only 64 cells are kept; the pending cell is reset even when its \cellx is dropped, so
        // later cell words start fresh.
        if (row.cells.size() < 64) {
            row.pending.right = param;
            row.cells.append(row.pending);
        }
        row.pending = CellDefinition();
        m_tableBorder = -1;
        return true;
    case Word::trgaph:
        // Gap, left offset and height are clamped to ±14400 or ±31680 twips; gap and padding
        // cannot be negative.
        row.gap = qBound(0, param, 14400);
        return true;
    case Word::trleft:
        row.left = qBound(-14400, param, 14400);
        return true;
    case Word::trql:
        row.alignment = Qt::AlignLeft;
        return true;
    case Word::trqc:
        row.alignment = Qt::AlignHCenter;
        return true;
    case Word::trqr:
        row.alignment = Qt::AlignRight;
        return true;
    case Word::trrh:
        row.height = qBound(-31680, param, 31680);
        return true;
    case Word::trpaddt:
        setPadding(row.padding, SideTop);
        return true;
    case Word::trpaddl:
        setPadding(row.padding, SideLeft);
        return true;
    case Word::trpaddb:
        setPadding(row.padding, SideBottom);
        return true;
    case Word::trpaddr:
        setPadding(row.padding, SideRight);
        return true;
    // Word writes a cell's top padding as \clpadl and its left as \clpadt; readers follow it.
    case Word::clpadl:
        setPadding(row.pending.padding, SideTop);
        return true;
    case Word::clpadt:
        setPadding(row.pending.padding, SideLeft);
        return true;
    case Word::clpadb:
        setPadding(row.pending.padding, SideBottom);
        return true;
    case Word::clpadr:
        setPadding(row.pending.padding, SideRight);
        return true;
    case Word::clbrdrt:
    case Word::clbrdrl:
    case Word::clbrdrb:
    case Word::clbrdrr:
        // Naming a side starts a fresh single line there; later \brdr words refine it through
        // borderTarget.
        m_tableBorder = int(word) - int(Word::clbrdrt);
        row.pending.borders[m_tableBorder] = BorderLine();
        row.pending.borders[m_tableBorder].style = BorderLine::Single;
        return true;
    case Word::trbrdrt:
    case Word::trbrdrl:
    case Word::trbrdrb:
    case Word::trbrdrr:
    case Word::trbrdrh:
    case Word::trbrdrv:
        m_tableBorder = 4 + int(word) - int(Word::trbrdrt);
        row.rowBorders[m_tableBorder - 4] = BorderLine();
        row.rowBorders[m_tableBorder - 4].style = BorderLine::Single;
        return true;
    case Word::clvertalt:
        row.pending.verticalAlignment = 0;
        return true;
    case Word::clvertalc:
        row.pending.verticalAlignment = 1;
        return true;
    case Word::clvertalb:
        row.pending.verticalAlignment = 2;
        return true;
    case Word::clcbpat:
        row.pending.background = qMax(0, param);
        return true;
    case Word::clcfpat:
        row.pending.pattern = qMax(0, param);
        return true;
    case Word::clshdng:
        row.pending.shading = qBound(0, param, 10000);
        return true;
    case Word::brdrt:
    case Word::brdrb:
    case Word::brdrl:
    case Word::brdrr:
    case Word::box:
        // Returning false lets handleParaWord treat these as paragraph border words.
        m_tableBorder = -1; // a paragraph's border from here on
        return false;
    default:
        break;
    }
    // The remaining words are border details, and count here only while a cell or row side is
    // selected.
    BorderLine *line = borderTarget();
    if (!line)
        return false;
    switch (word) {
    case Word::brdrs:
        line->style = BorderLine::Single;
        return true;
    case Word::brdrdb:
        line->style = BorderLine::Double;
        return true;
    case Word::brdrdot:
        line->style = BorderLine::Dotted;
        return true;
    case Word::brdrdash:
        line->style = BorderLine::Dashed;
        return true;
    case Word::brdrnone:
        line->style = BorderLine::None;
        return true;
    case Word::brdrw:
        line->width = qBound(0, param, 1000);
        return true;
    case Word::brdrcf:
        line->color = qMax(0, param);
        return true;
    // Border spacing is consumed for table borders without being stored.
    case Word::brsp:
        return true;
    default:
        return false;
    }
}

void Parser::endCell()
{
    flushText();
    // A \cell with no table open marks the paragraph as in a table, so prepareContent starts one.
    if (!state().para.inTable && !out().table)
        state().para.inTable = true; // \cell alone says that the paragraph is in a table
    Output &o = out();
    // The group that held the paragraph has already closed, so its pending break becomes the cell
    // end instead of an empty block.
    if (o.table && o.pendingParagraph && !o.cellEnded && !o.rowEnded && o.pendingDepth > depth()) {
        // "{text\par}\cell": the cell ends with the paragraph its group ended.
        o.pendingParagraph = false;
        o.cellEnded = true;
        return;
    }
    // Content is first moved to the right cell, then the paragraph format is applied there;
    // cellEnded makes the next content move on one column.
    prepareContent();
    applyBlockFormat();
    if (out().table) {
        out().cellEnded = true;
        // A page break does not carry past a cell end.
        out().blockPageBreak = false;
    }
}

void Parser::endRow()
{
    flushText();
    if (out().table) {
        // A pending paragraph is placed in the current cell before the row is marked as ended, so
        // the next content begins at column 0 of a new row.
        if (out().pendingParagraph)
            prepareContent();
        out().rowEnded = true;
    }
}

} // namespace RtfParsing
