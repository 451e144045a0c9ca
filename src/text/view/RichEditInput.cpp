// RichEdit: keys and the mouse on the page view, and what is dragged onto it.
#include "RichEdit.h"
#include "RichEditViewState.h"

#include "RichDocument.h"
#include "UndoKinds.h"

#include <QAbstractTextDocumentLayout>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Text and rich text are dropped; files are not (Qt would insert their names).
bool acceptsDrop(const QMimeData *mime)
{
    return mime->hasFormat(QStringLiteral("text/plain")) || mime->hasHtml()
           || mime->hasFormat(QStringLiteral("application/vnd.oasis.opendocument.text"))
           || mime->hasFormat(QStringLiteral("application/x-qrichtext"));
}

} // namespace

// --- keys -----------------------------------------------------------------------------------

void RichEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        setInsertMode(!insertMode());
        event->accept();
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        const bool select = event->modifiers() & Qt::ShiftModifier;
        moveCursorByPage(key == Qt::Key_PageDown ? 1 : -1, select);
        event->accept();
        return;
    }
    if (event == QKeySequence::Paste)
        setPendingUndoKind(UndoKinds::Paste);
    else if (event == QKeySequence::Cut)
        setPendingUndoKind(UndoKinds::Cut);
    else if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        setPendingUndoKind(UndoKinds::Delete);
    else if (!event->text().isEmpty())
        setPendingUndoKind(UndoKinds::Input);
    const bool newParagraph = key == Qt::Key_Return || key == Qt::Key_Enter;
    const TypingState typing = typingStateBeforeKey();
    QTextEdit::keyPressEvent(event);
    keepTypingFormat(typing);
    if (newParagraph) {
        // A page break starts only the paragraph it was given to.
        QTextCursor cursor = textCursor();
        QTextBlockFormat format = cursor.blockFormat();
        if (cursor.atBlockStart()
            && cursor.block().previous().blockFormat().pageBreakPolicy()
                       & QTextFormat::PageBreak_AlwaysBefore
            && cursor.block().previous().length() > 1) {
            format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            QTextCursor joined = cursor;
            joined.joinPreviousEditBlock();
            joined.setBlockFormat(format);
            joined.endEditBlock();
        }
    }
    ensureDocumentRectVisible(caretRect(textCursor()));
}

// The typing format lives in Qt's cursor only until the cursor moves or the text changes;
// the format of the character before the cursor takes over then. Where no character gives
// one (an empty paragraph) or the cursor did not move at all, the typing format goes on.
RichEdit::TypingState RichEdit::typingStateBeforeKey()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && cursor.charFormat().isImageFormat()) {
        // Text typed beside a picture takes its font, not its picture.
        setCurrentCharFormat(RichDocument::typingAttributes(cursor.charFormat()));
        cursor = textCursor();
    }
    QTextCharFormat format = cursor.charFormat();
    if (cursor.hasSelection()) {
        // Text typed over a selection, or left where it was, goes on in its first character.
        QTextCursor first(m_document);
        first.setPosition(cursor.selectionStart());
        first.movePosition(QTextCursor::NextCharacter);
        format = first.charFormat();
    }
    return {RichDocument::typingAttributes(format),
            currentCharFormat(),
            cursor.position(),
            cursor.hasSelection(),
            m_document->revision()};
}

void RichEdit::keepTypingFormat(const TypingState &before)
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    const bool edited = m_document->revision() != before.revision;
    if (!edited && !before.selection && cursor.position() == before.position) {
        if (currentCharFormat() != before.current)
            setCurrentCharFormat(before.current);
    } else if (edited && cursor.block().length() == 1) {
        setCurrentCharFormat(before.typing);
    }
}

// Page Up and Page Down scroll by a screen; with wpMoveCPOnPageUpDown the cursor goes along.
// The view moves once, to where it shows the cursor's new place: scrolling copies what stays in
// view, and a second scroll by a few pixels would copy nearly the whole view again.
void RichEdit::moveCursorByPage(int direction, bool select)
{
    const double z = m_view->scale();
    const QRectF caret = caretRect(textCursor());
    const double step = viewport()->height() / z * 0.9;
    QScrollBar *vertical = verticalScrollBar();
    const int target = vertical->value() + direction * int(step * z);
    if (!(m_view->options & wpMoveCPOnPageUpDown)) {
        vertical->setValue(target);
        return;
    }
    const QPointF aim(caret.center().x(), caret.center().y() + direction * step);
    int position = m_document->documentLayout()->hitTest(aim, Qt::FuzzyHit);
    if (direction > 0 && aim.y() > m_view->documentSize.height())
        position = m_document->characterCount() - 1;
    if (direction < 0 && aim.y() < 0)
        position = 0;
    QTextCursor cursor = textCursor();
    cursor.setPosition(qMax(0, position),
                       select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    {
        const QScopedValueRollback<bool> placing(m_view->scrollFollowsCursor, false);
        setTextCursor(cursor);
    }
    const QRectF placed = caretRect(cursor);
    vertical->setValue(verticalValueShowing(placed, target));
    ensureDocumentRectVisible(placed); // sideways, or where the range cut the scroll short
}

// --- mouse and drops ------------------------------------------------------------------------

// Qt's text control adds the scroll offsets to event positions; give it the document point.
QMouseEvent RichEdit::mappedMouseEvent(const QMouseEvent *event) const
{
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPointF local = viewportToDocument(event->position()) - offset;
    return QMouseEvent(event->type(),
                       local,
                       event->scenePosition(),
                       event->globalPosition(),
                       event->button(),
                       event->buttons(),
                       event->modifiers(),
                       event->pointingDevice());
}

void RichEdit::mousePressEvent(QMouseEvent *event)
{
    if (pressOnPictureHandle(event) || pressOnPicture(event)) {
        viewport()->update();
        return;
    }
    QMouseEvent mapped = mappedMouseEvent(event);
    QTextEdit::mousePressEvent(&mapped);
    viewport()->update();
}

void RichEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (dragPictureHandle(event) || movePicture(event))
        return;
    QMouseEvent mapped = mappedMouseEvent(event);
    QTextEdit::mouseMoveEvent(&mapped);
}

void RichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_view->picturePosition >= 0) {
        m_view->picturePosition = -1;
        return;
    }
    if (dropPicture(event))
        return;
    QMouseEvent mapped = mappedMouseEvent(event);
    QTextEdit::mouseReleaseEvent(&mapped);
}

void RichEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMouseEvent mapped = mappedMouseEvent(event);
    QTextEdit::mouseDoubleClickEvent(&mapped);
}

void RichEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore(); // no dropping of files
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void RichEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QDragMoveEvent mapped((viewportToDocument(event->position()) - offset).toPoint(),
                          event->possibleActions(),
                          event->mimeData(),
                          event->buttons(),
                          event->modifiers());
    QTextEdit::dragMoveEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
    if (mapped.isAccepted())
        event->setDropAction(mapped.dropAction());
    viewport()->update();
}

void RichEdit::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QDropEvent mapped(viewportToDocument(event->position()) - offset,
                      event->possibleActions(),
                      event->mimeData(),
                      event->buttons(),
                      event->modifiers());
    m_view->dropping = true;
    QTextEdit::dropEvent(&mapped);
    m_view->dropping = false;
    event->setAccepted(mapped.isAccepted());
    if (mapped.isAccepted())
        event->setDropAction(mapped.dropAction());
    emit endDrag();
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_view->undo->pendingKind() == UndoKinds::None
        || m_view->undo->pendingKind() == UndoKinds::Input)
        setPendingUndoKind(m_view->dropping ? UndoKinds::DragAndDrop : UndoKinds::Paste);
    QTextEdit::insertFromMimeData(source);
}
