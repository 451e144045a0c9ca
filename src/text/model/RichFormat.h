#pragma once

#include <QTextFormat>

// How the document model keeps what QTextDocument has no property for, and its units.
namespace RichFormat {

enum Property {
    // Character format of a named text field's run.
    FieldName = QTextFormat::UserProperty + 1, // QString: "DATE", "TIME", ...
    FieldId,                                   // int, unique per field, keeps runs apart
    FieldInstruction,                          // QString: the whole instruction
    FieldLocked,                               // bool: \fldlock, the result is never updated
    FieldKeepsResult, // bool: shows the result it was read with (locked, or not computed here)
    // Image format of a picture.
    PictureWidthTwips,  // int: shown width, 0 with height 0 = natural size
    PictureHeightTwips, // int
    PictureData,        // QByteArray: original bytes of a picture Qt cannot decode
    PictureType,        // QString: "wmf" or "emf" for those bytes
    // Block format: paragraph borders.
    BorderSides, // int: BorderSide flags
    BorderWidthTwips,
    BorderColor, // QColor
    BorderSpacingTwips,
    // Block format: the paragraph Qt keeps before a table that starts a document; it takes no
    // room and is not written.
    BlockBeforeTable, // bool
    // Table cell format: the height of the cell's row, twips (> 0 at least, < 0 exactly).
    RowHeightTwips,
    // Table cell format: padding added above and below the cell's text to make its row that
    // tall (pixels, double); the cell's own padding is the rest.
    RowFillTop,
    RowFillBottom,
    // Block format: the paragraph is an item of the list \ls ListOverride at \ilvl ListLevel;
    // it starts with ListText, the item's number or bullet and what follows it (a paragraph
    // that no longer starts with it, such as a new item typed after it, has no number text).
    ListOverride,
    ListLevel,
    ListText, // QString
    // Block format: leaders of tab stops, "position:leader;" with the position in twips from
    // the margin and the leader d (dots), m (middle dots), h (hyphens), u (underline),
    // t (thick line) or e (equal sign, a double line). See TabLeaders and TabLeaderPainter.
    TabLeaders, // QString
    // Character format of a footnote's reference mark: the footnote's text.
    FootnoteText, // QString
    // Table format: where the first cell's left edge stands from the margin, twips (\trleft).
    TableLeftTwips,
};

enum BorderSide { BorderTop = 1, BorderBottom = 2, BorderLeft = 4, BorderRight = 8 };

// Lengths in the model are in CSS pixels (96 to the inch), as Qt's layout and HTML use them.
inline double twipsToPixels(double twips)
{
    return twips / 15.0;
}
inline int pixelsToTwips(double pixels)
{
    return int(qRound64(pixels * 15.0));
}

// A table cell's own top and bottom padding, without what fills its row to its height.
inline double ownTopPadding(const QTextTableCellFormat &format)
{
    return format.topPadding() - format.doubleProperty(RowFillTop);
}
inline double ownBottomPadding(const QTextTableCellFormat &format)
{
    return format.bottomPadding() - format.doubleProperty(RowFillBottom);
}

// Where the layout measures a paragraph's tab stops from: the start of its first line (RTF
// measures them from the margin). Indent levels are 40 pixels each, the document's default.
inline double tabOrigin(const QTextBlockFormat &format)
{
    return format.leftMargin() + format.indent() * 40.0 + format.textIndent();
}

} // namespace RichFormat
