/*
 * Collects and paints footnotes for a page. notesOnPage walks every text fragment of a document,
 * keeps those carrying the RichFormat::FootnoteText property, and uses the caller's pageOf
 * function to map each fragment's vertical position to a page index. draw then typesets one page's
 * notes into a scratch document and paints them under a short rule near the page's bottom margin.
 */
#include "FootnoteArea.h"

#include "PageLayout.h"
#include "RichDocument.h"
#include "RichFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

QList<FootnoteArea::Note> FootnoteArea::notesOnPage(const QTextDocument &document,
                                                    const std::function<int(double)> &pageOf,
                                                    int pageIndex)
{
    QList<Note> notes;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(RichFormat::FootnoteText))
                continue;
            const QTextLine line
                    = block.layout()->lineForTextPosition(fragment.position() - block.position());
            // The fragment's y is its block's top plus the top of the line holding it; a block
            // with no valid layout line uses the block top alone.
            const double y
                    = layout->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0.0);
            if (pageOf(y) == pageIndex)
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
    // A scratch document in 9-point type at the text width, so the notes wrap within the body's
    // margins.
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
        // Each note after the first starts its own paragraph: a superscript mark, then a space and
        // the text in a plain format.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(notes[i].mark, raised);
        cursor.insertText(u' ' + notes[i].text, QTextCharFormat());
    }
    // Bottom-aligned just inside the bottom margin, clear of the body's last line.
    const double top = RichFormat::twipsToPixels(layout.paperHeight - layout.bottomMargin) + 6;
    painter.save();
    painter.setPen(QPen(Qt::black, 0.5));
    // The separator rule sits 3 pixels above the notes and is a third of the text width long.
    painter.drawLine(QPointF(left, top - 3), QPointF(left + width / 3, top - 3));
    painter.translate(left, top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    text.documentLayout()->draw(&painter, context);
    painter.restore();
}
