#include "FootnoteArea.h"

#include "PageLayout.h"
#include "RichDocument.h"
#include "RichFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>

namespace {

bool inTable(const QTextBlock &block)
{
    return QTextCursor(block).currentFrame() != block.document()->rootFrame();
}

// Where the block's last line ends: lines pushed to the next page lie below its bounding
// rectangle.
double linesBottom(const QAbstractTextDocumentLayout &layout, const QTextBlock &block)
{
    const double top = layout.blockBoundingRect(block).top();
    const QTextLayout *lines = block.layout();
    if (lines->lineCount() == 0)
        return top;
    const QTextLine last = lines->lineAt(lines->lineCount() - 1);
    return top + last.y() + last.height();
}

// Marks are characters whose format carries the note's text; a format stays in the document once
// used, so this may find notes since deleted, never miss one.
bool mayHaveNotes(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
        return format.hasProperty(RichFormat::FootnoteText);
    });
}

} // namespace

QList<FootnoteArea::Note>
FootnoteArea::notesOnPage(const QTextDocument &document, double pageHeight, int pageIndex)
{
    QList<Note> notes;
    if (!mayHaveNotes(document))
        return notes;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const double top = pageIndex * pageHeight;
    const double bottom = top + pageHeight;
    // Only the paragraphs on the page are read; the cells of a table do not stand in the order
    // of their tops, so a table is read whole.
    QTextBlock block = document.findBlock(layout->hitTest(QPointF(0, top), Qt::FuzzyHit));
    while (block.previous().isValid()
           && (inTable(block.previous()) || linesBottom(*layout, block.previous()) > top))
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        const double blockTop = layout->blockBoundingRect(block).top();
        if (blockTop >= bottom && !inTable(block))
            break;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(RichFormat::FootnoteText))
                continue;
            const QTextLine line
                    = block.layout()->lineForTextPosition(fragment.position() - block.position());
            const double y = blockTop + (line.isValid() ? line.y() : 0.0);
            if (y >= top && y < bottom)
                notes.append({fragment.text(), format.stringProperty(RichFormat::FootnoteText)});
        }
    }
    return notes;
}

void FootnoteArea::draw(QPainter &painter, const PageLayout &layout, const QList<Note> &notes)
{
    if (notes.isEmpty())
        return;
    const double left = RichFormat::twipsToPixels(layout.leftMargin);
    const double width
            = RichFormat::twipsToPixels(layout.paperWidth - layout.leftMargin - layout.rightMargin);
    QTextDocument text;
    text.setDocumentMargin(0);
    text.setUseDesignMetrics(true);
    QFont font = RichDocument::withoutLatinShaping(QFont(QStringLiteral("Liberation Serif")));
    font.setPointSizeF(9);
    text.setDefaultFont(font);
    text.setTextWidth(width);
    QTextCursor cursor(&text);
    QTextCharFormat raised;
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(notes[i].mark, raised);
        cursor.insertText(u' ' + notes[i].text, QTextCharFormat());
    }
    // Bottom-aligned just inside the bottom margin, clear of the body's last line.
    const double top = RichFormat::twipsToPixels(layout.paperHeight - layout.bottomMargin) + 6;
    painter.save();
    painter.setPen(QPen(Qt::black, 0.5));
    painter.drawLine(QPointF(left, top - 3), QPointF(left + width / 3, top - 3));
    painter.translate(left, top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    text.documentLayout()->draw(&painter, context);
    painter.restore();
}
