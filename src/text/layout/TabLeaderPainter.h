#pragma once

#include <QAbstractTextDocumentLayout>

class QPainter;
class QRectF;

// Draws the leaders of tab stops over the laid-out text: the room a tab to a stop with a leader
// spans is filled with dots, middle dots or hyphens on the text's baseline (on a grid, so that
// the leaders of lines below each other line up), or with an underline, a thick line or a
// double line, in the colour of the tab's run. Works on whatever layout the document has.
namespace TabLeaderPainter {

// Draws the leaders of the paragraphs in clip (document coordinates, as the layout drew). A tab
// in a selection that sets the text's colour gets that colour, as its text does.
void draw(QPainter &painter,
          const QTextDocument &document,
          const QRectF &clip,
          const QList<QAbstractTextDocumentLayout::Selection> &selections = {});

} // namespace TabLeaderPainter
