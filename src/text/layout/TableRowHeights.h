#pragma once

class QTextDocument;

// Rows of a given height (RichFormat::RowHeightTwips: at least, or exactly when negative). Qt's
// table layout makes a row as tall as its tallest cell and knows no row height, so each cell of
// a row shorter than its height gets the padding that fills it to that height: below its text
// when the cell aligns it to the top, above it when to the bottom, half and half when centred.
// That padding is kept apart from the cell's own (RichFormat::RowFillTop, RowFillBottom). A row
// whose text is taller than an exact height keeps all its text. Measured on the document as
// laid out, so called again when the text of such a row changed.
namespace TableRowHeights {

// Whether any cell was given another padding (or would be, when not applying it).
bool fit(QTextDocument &document, bool apply = true);

} // namespace TableRowHeights
