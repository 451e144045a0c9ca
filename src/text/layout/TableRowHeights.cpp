/*
 * Gives table rows a minimum height by padding their cells. For each row of the root frame's
 * tables whose first cell sets RowHeightTwips, every cell's content height is measured from the
 * current layout. If the tallest cell is shorter than the set height, each cell gets the shortfall
 * as extra top and bottom padding, split by its vertical alignment. The amounts added are recorded
 * in RowFillTop and RowFillBottom, so a later pass can take them out before adding new ones. With
 * apply false, fit only reports whether anything would change.
 */
#include "TableRowHeights.h"

#include "RichFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// The height the cell's text takes, from the top of its first paragraph to the bottom of its
// last, their outer spacing included.
double textHeight(const QTextTableCell &cell, QAbstractTextDocumentLayout &layout)
{
    const QTextDocument *document = layout.document();
    const QTextBlock first = document->findBlock(cell.firstPosition());
    const QTextBlock last = document->findBlock(cell.lastPosition());
    if (!first.isValid() || !last.isValid())
        return 0;
    // Counts the first paragraph's top margin and the last paragraph's bottom margin. A negative
    // span is clamped to 0, and invalid blocks give 0.
    const double top = layout.blockBoundingRect(first).top() - first.blockFormat().topMargin();
    const double bottom
            = layout.blockBoundingRect(last).bottom() + last.blockFormat().bottomMargin();
    return qMax(0.0, bottom - top);
}

bool fitRow(QTextTable &table, int row, QAbstractTextDocumentLayout &layout, bool apply)
{
    const QTextTableCellFormat first = table.cellAt(row, 0).format().toTableCellFormat();
    const int twips = first.intProperty(RichFormat::RowHeightTwips);
    // A negative twips value gives the same height as its absolute value.
    const double height = RichFormat::twipsToPixels(qAbs(twips));
    QList<double> natural;
    double tallest = 0;
    for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        natural << textHeight(cell, layout) + RichFormat::ownTopPadding(format)
                           + RichFormat::ownBottomPadding(format);
        tallest = qMax(tallest, natural.last());
    }
    bool changed = false;
    for (int column = 0; column < table.columns(); ++column) {
        QTextTableCell cell = table.cellAt(row, column);
        // Skips positions covered by a cell that starts in another row or column, and cells
        // spanning several rows.
        if (cell.row() != row || cell.column() != column || cell.rowSpan() > 1)
            continue;
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        // Each cell is filled up to the row height from its own natural height. With height 40 and
        // natural 25, a bottom-aligned cell gets 15 above and 0 below, and a middle-aligned cell
        // gets 7.5 on each side.
        const double fill = twips != 0 && tallest < height ? height - natural[column] : 0.0;
        double above = 0;
        if (format.verticalAlignment() == QTextCharFormat::AlignBottom)
            above = fill;
        else if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
            above = fill / 2;
        const double below = fill - above;
        const double oldAbove = format.doubleProperty(RichFormat::RowFillTop);
        const double oldBelow = format.doubleProperty(RichFormat::RowFillBottom);
        // Less than a hundredth of a pixel is rounding, not a change.
        if (qAbs(above - oldAbove) < 0.01 && qAbs(below - oldBelow) < 0.01)
            continue;
        changed = true;
        if (!apply)
            break;
        // The old fill is taken out before the new fill is added, so repeated fits never pile up
        // padding.
        format.setTopPadding(format.topPadding() - oldAbove + above);
        format.setBottomPadding(format.bottomPadding() - oldBelow + below);
        // With no fill, the properties are cleared so the row is not visited again unless it sets
        // a height.
        if (fill > 0) {
            format.setProperty(RichFormat::RowFillTop, above);
            format.setProperty(RichFormat::RowFillBottom, below);
        } else {
            format.clearProperty(RichFormat::RowFillTop);
            format.clearProperty(RichFormat::RowFillBottom);
        }
        cell.setFormat(format);
    }
    return changed;
}

} // namespace

bool TableRowHeights::fit(QTextDocument &document, bool apply)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    bool changed = false;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        // Only direct child frames of the root are visited. When not applying, the walk stops at
        // the first change.
        for (int row = 0; row < table->rows() && (apply || !changed); ++row) {
            const QTextTableCellFormat format = table->cellAt(row, 0).format().toTableCellFormat();
            // Rows that still carry an old fill are visited too, so their fill is removed once the
            // height is cleared.
            if (format.hasProperty(RichFormat::RowHeightTwips)
                || format.hasProperty(RichFormat::RowFillTop)
                || format.hasProperty(RichFormat::RowFillBottom))
                changed |= fitRow(*table, row, *layout, apply);
        }
    }
    return changed;
}
