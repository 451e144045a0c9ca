#pragma once

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>

class QPainter;
class QTextBlock;
class QTextLayout;

// Images of paragraphs' text as drawn on screen. A Return or a paste near the top moves every
// paragraph in view; copying a paragraph's image is several times cheaper than drawing its
// glyphs again. A paragraph drawn again with the same lines at the same scale, after it moved in
// the document, is drawn into an image, which is then copied for as long as its lines stay as
// they are. A paragraph drawn once, or again where it was (scrolled back into view), costs
// nothing more: scrolling copies what stays in view, and what comes into view is seldom shown
// twice in a row.
//
// On screen a paragraph's text starts on the whole pixel nearest to where the layout puts it,
// and is drawn from there at a scale with few binary digits, so that every glyph position is
// exact: the text drawn into an image and the text drawn on screen are the same pixels.
class ParagraphImages
{
public:
    // Sets `painter` to draw text laid out from `origin` from the whole pixel nearest to it:
    // the layout is then drawn at -`origin`. False (and `painter` left as it was) where no
    // images are used: printing, turned or mirrored painting, high-density screens.
    static bool alignToPixels(QPainter *painter, const QPointF &origin);

    // Draws the paragraph's text with `painter`'s pen from its image, made now if the paragraph
    // is drawn again as it is after it moved. False when there is no image: the caller draws.
    // `painter` must have been aligned to the paragraph's origin.
    bool draw(QPainter *painter, const QTextBlock &block);

    // The memory the images take.
    qint64 bytes() const { return m_bytes; }
    // The most they take after a drawing.
    static qint64 budget();

    // The paragraph's text or lines changed.
    void forget(const QTextLayout *layout);
    void clear();

private:
    struct Entry
    {
        size_t signature = 0;
        QPointF position; // in the document, when drawn without an image
        QImage image;
        QPoint offset; // of the image from the paragraph's origin on screen
        quint64 lastUse = 0;
        bool imageTried = false; // drawn again as it is, moved (empty image: too large to keep)
    };

    static size_t signature(const QPainter *painter, const QTextBlock &block);
    static QImage drawnImage(const QPainter *painter, const QTextLayout &layout, QPoint *offset);
    void keepWithinBudget();

    QHash<const QTextLayout *, Entry> m_entries;
    qint64 m_bytes = 0;
    quint64 m_uses = 0;
};
