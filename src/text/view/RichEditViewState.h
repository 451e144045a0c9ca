#pragma once

#include "FindReplaceDialog.h"
#include "RichEdit.h"

#include <QBasicTimer>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

class UndoKindTracker;

// What the page view of RichEdit keeps beside the document.
struct RichEdit::View
{
    int zoom = 100;
    double scale() const { return zoom / 100.0; } // view pixels per layout pixel
    bool wrapToWindow = false;
    EditOptions options = wpMoveCPOnPageUpDown;
    bool caretOn = true;
    QBasicTimer caretTimer;
    bool controlTimerRunning = false; // the text control blinks a caret of its own
    UndoKindTracker *undo = nullptr;
    int lastPage = -1;
    int lastLine = -1;
    int lastColumn = -1;
    bool applyingGeometry = false;
    bool scrollFollowsCursor = true; // off while a key places the cursor and the view itself
    // The size the layout last reported; it lays out the rest lazily after an edit.
    QSizeF documentSize;
    bool framePending = false; // the root frame lost the page margins
    bool dropping = false;
    // Picture resizing with the mouse.
    int picturePosition = -1;
    QPointF pictureAnchor;
    QSizeF pictureStartSize;
    bool pictureResized = false; // this drag already made its undo step
    // Picture moving with the mouse: the picture pressed on, whether the mouse has moved far
    // enough to take it along, and the text position it would be dropped at.
    int pictureMoving = -1;
    bool pictureMoved = false;
    int pictureTarget = -1;
    QPointer<FindReplaceDialog> findReplace;
};
