#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QTextDocument;

// The kinds of action that Undo reverses, as the control reports them; 0 is "nothing to undo".
namespace UndoKinds {

enum Kind {
    None = 0,
    Input,
    Delete,
    Paste,
    Cut,
    AttributeModification,
    ParagraphModification,
    DragAndDrop,
    Insert,
    Replace,
    PageLayout,
    PictureSize,
};

QString name(int kind);

} // namespace UndoKinds

// Follows a document's undo stack and remembers the kind of each step, so the kind of the step
// that Undo would reverse is known at any time.
class UndoKindTracker : public QObject
{
    Q_OBJECT
public:
    explicit UndoKindTracker(QTextDocument *document, QObject *parent = nullptr);

    int currentKind() const { return m_current; }

    // The kind the next new undo step gets; without one it is guessed from the change.
    void setPendingKind(int kind) { m_pending = kind; }
    int pendingKind() const { return m_pending; }

signals:
    void kindChanged(int kind);

private:
    void onCommandAdded();
    void onContentsChange(int position, int removed, int added);
    void update();

    QTextDocument *m_document;
    QList<int> m_kinds; // one per undo step, redo steps included
    int m_pending = UndoKinds::None;
    int m_current = UndoKinds::None;
    bool m_unclassified = false;
};
