#pragma once

#include <QList>
#include <QString>

class QPainter;
class QTextDocument;
struct PageLayout;

// Footnotes at the foot of the page that holds their mark: drawn in the bottom margin, above
// the footer, under a short rule. The body text is not shortened for them.
namespace FootnoteArea {

struct Note
{
    QString mark;
    QString text;
};

// The notes whose marks lie on page `pageIndex` (from 0) of pages `pageHeight` tall in layout
// coordinates, in order.
QList<Note> notesOnPage(const QTextDocument &document, double pageHeight, int pageIndex);

// Draws the notes in paper coordinates (the paper's top-left at 0, 0).
void draw(QPainter &painter, const PageLayout &layout, const QList<Note> &notes);

} // namespace FootnoteArea
