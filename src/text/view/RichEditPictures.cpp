// Pictures in the text of RichEdit: a click selects one, dragging it moves it to where the
// mouse lets go, dragging its corner handle resizes it and keeps its proportions.
#include "RichEdit.h"
#include "RichEditViewState.h"

#include "RichDocument.h"
#include "RichFormat.h"
#include "UndoKinds.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QTextLayout>

namespace {

// Side of the square corner handle in viewport pixels; pressOnPictureHandle also uses it as the
// radius that catches a press, so a press up to 7 pixels from the corner counts, a little beyond
// the drawn square's own corners.
constexpr double handleSize = 7.0;

// The picture selected alone, as the one character of the cursor's selection.
int selectedPicturePosition(const QTextCursor &cursor)
{
    // Only a selection exactly one character long can be a picture; a bare caret or a wider
    // selection gives -1.
    if (cursor.selectionEnd() - cursor.selectionStart() != 1)
        return -1;
    QTextCursor probe(cursor.document());
    // A cursor reports the format of the character before it, so the probe stands just after the
    // selected character to read that character's own format.
    probe.setPosition(cursor.selectionStart() + 1);
    return probe.charFormat().isImageFormat() ? cursor.selectionStart() : -1;
}

// The picture's rectangle in layout coordinates: it stands on the line's baseline.
QRectF pictureBox(const QTextDocument *document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    // As in selectedPicturePosition, position + 1 reads the format of the character at position.
    cursor.setPosition(position + 1);
    const QTextImageFormat image = cursor.charFormat().toImageFormat();
    if (!image.isValid())
        return {};
    QTextCursor before(const_cast<QTextDocument *>(document));
    before.setPosition(position);
    const QTextBlock block = before.block();
    const QTextLine line = block.layout()->lineForTextPosition(before.positionInBlock());
    if (!line.isValid())
        return {};
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    // cursorToX is measured from the block's left edge, so the block's left is added below.
    const double x = line.cursorToX(before.positionInBlock());
    const QSizeF size(image.width(), image.height());
    // The picture's bottom rests on the baseline: with block top 100, line y 20 and ascent 12 the
    // baseline is 132, so a picture 40 high spans 92 to 132.
    const double baseline = blockRect.top() + line.y() + line.ascent();
    return {QPointF(blockRect.left() + x, baseline - size.height()), size};
}

// Anchored before the picture character and ending after it, the shape selectedPicturePosition
// recognises.
QTextCursor pictureSelection(QTextDocument *document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

void RichEdit::drawPictureHandles(QPainter &painter) const
{
    // While a moved picture is in flight, a 2-pixel black bar at the drop position stands in for
    // the caret, its height scaled to the zoom.
    if (m_view->pictureMoved && m_view->pictureTarget >= 0) {
        QTextCursor target(m_document);
        target.setPosition(m_view->pictureTarget);
        const QRectF caret = caretRect(target);
        painter.fillRect(QRectF(documentToViewport(caret.topLeft()),
                                QSizeF(2, caret.height() * m_view->scale())),
                         Qt::black);
    }
    const int position = selectedPicturePosition(textCursor());
    if (position < 0)
        return;
    const QRectF box = pictureBox(m_document, position);
    if (box.isEmpty())
        return;
    // Both corners are mapped separately, so the frame grows and shrinks with the zoom.
    const QRectF shown(documentToViewport(box.topLeft()), documentToViewport(box.bottomRight()));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    const QPointF corner = shown.bottomRight();
    painter.drawRect(QRectF(corner - QPointF(handleSize / 2, handleSize / 2),
                            QSizeF(handleSize, handleSize)));
}

// A left press within handleSize of the selected picture's bottom-right corner starts a resize; it
// records the press point and the starting size, so every drag step is computed from the start
// rather than added up step by step.
bool RichEdit::pressOnPictureHandle(const QMouseEvent *event)
{
    const int position = selectedPicturePosition(textCursor());
    if (position < 0 || event->button() != Qt::LeftButton)
        return false;
    const QRectF box = pictureBox(m_document, position);
    const QPointF corner = documentToViewport(box.bottomRight());
    if (QLineF(corner, event->position()).length() > handleSize)
        return false;
    m_view->picturePosition = position;
    m_view->pictureAnchor = event->position();
    m_view->pictureStartSize = box.size();
    // Cleared so the first drag step opens a new edit block and later steps join it.
    m_view->pictureResized = false;
    return true;
}

// Dragging the corner handle resizes the picture and keeps its proportions.
bool RichEdit::dragPictureHandle(const QMouseEvent *event)
{
    if (m_view->picturePosition < 0)
        return false;
    const QSizeF start = m_view->pictureStartSize;
    // A picture with no size takes the event but is not changed, which also avoids dividing by
    // zero.
    if (start.width() <= 0 || start.height() <= 0)
        return true;
    const double z = m_view->scale();
    // Mouse travel is divided by the zoom so it is in layout pixels, like the starting size.
    const QPointF delta = (event->position() - m_view->pictureAnchor) / z;
    // The larger ratio of the two axes scales both sides, keeping the proportions, never below 5%:
    // from 200×100, a drag of (50, 10) gives ratios 1.25 and 1.1, so 250×125.
    const double factor = qMax(0.05,
                               qMax((start.width() + delta.x()) / start.width(),
                                    (start.height() + delta.y()) / start.height()));
    QTextCursor cursor = pictureSelection(m_document, m_view->picturePosition);
    QTextImageFormat image = cursor.charFormat().toImageFormat();
    image.setWidth(start.width() * factor);
    image.setHeight(start.height() * factor);
    // The twips sizes are kept in step with the new pixel sizes.
    image.setProperty(RichFormat::PictureWidthTwips, RichFormat::pixelsToTwips(image.width()));
    image.setProperty(RichFormat::PictureHeightTwips, RichFormat::pixelsToTwips(image.height()));
    // One drag is one undo step.
    if (m_view->pictureResized)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    setPendingUndoKind(UndoKinds::PictureSize);
    cursor.setCharFormat(image);
    cursor.endEditBlock();
    m_view->pictureResized = true;
    // The picture stays selected, so drawPictureHandles frames it at its new size.
    setTextCursor(cursor);
    viewport()->update();
    return true;
}

// A press on a picture selects it; holding the button and moving takes it along.
bool RichEdit::pressOnPicture(const QMouseEvent *event)
{
    // A Shift press is not taken here and returns false.
    if (event->button() != Qt::LeftButton || event->modifiers() & Qt::ShiftModifier)
        return false;
    const QPointF point = viewportToDocument(event->position());
    const int hit = m_document->documentLayout()->hitTest(point, Qt::ExactHit);
    // The hit may fall just after the picture when the point lies on its right part, so the
    // character before it is tried too, each checked against the picture's box.
    for (int position : {hit, hit - 1}) {
        if (position < 0 || !pictureBox(m_document, position).contains(point))
            continue;
        setTextCursor(pictureSelection(m_document, position));
        m_view->pictureMoving = position;
        m_view->pictureMoved = false;
        m_view->pictureAnchor = event->position();
        // No drop bar until the mouse has actually moved.
        m_view->pictureTarget = -1;
        return true;
    }
    return false;
}

bool RichEdit::movePicture(const QMouseEvent *event)
{
    if (m_view->pictureMoving < 0)
        return false;
    // Until the mouse has travelled the platform's drag distance from the press, nothing moves, so
    // a plain click only selects.
    if (!m_view->pictureMoved
        && (event->position() - m_view->pictureAnchor).manhattanLength()
                   < QApplication::startDragDistance())
        return true;
    m_view->pictureMoved = true;
    m_view->pictureTarget = cursorAtViewportPoint(event->position()).position();
    viewport()->update();
    return true;
}

// Letting go after a move puts the picture at the text position under the mouse, as one
// undo step; the picture stays selected.
bool RichEdit::dropPicture(const QMouseEvent *event)
{
    const int from = m_view->pictureMoving;
    if (from < 0)
        return false;
    const bool moved = m_view->pictureMoved;
    // The drag state is cleared before any return, and the update removes the drop bar.
    m_view->pictureMoving = -1;
    m_view->pictureMoved = false;
    m_view->pictureTarget = -1;
    viewport()->update();
    if (!moved)
        return true;
    const int target = cursorAtViewportPoint(event->position()).position();
    // Dropping directly before or after the picture leaves it where it was.
    if (target == from || target == from + 1)
        return true;
    QTextCursor cursor = pictureSelection(m_document, from);
    QTextCursor picture(m_document);
    picture.setPosition(from + 1);
    // The format is read before the picture is removed, so the same image goes back in.
    const QTextCharFormat format = picture.charFormat();
    cursor.beginEditBlock();
    setPendingUndoKind(UndoKinds::DragAndDrop);
    cursor.removeSelectedText();
    // Removing the picture shifts later positions back by one: from 10, a drop at 15 lands at 14,
    // while a drop at 5 stays 5.
    const int to = target > from ? target - 1 : target;
    cursor.setPosition(to);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    cursor.endEditBlock();
    setTextCursor(pictureSelection(m_document, to));
    emit endDrag();
    return true;
}
