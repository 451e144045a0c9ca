/*
 * Gives each undo kind a display name and tracks, for one QTextDocument, the kind of every undo
 * step. onCommandAdded records a new step with the pending kind. When no kind was pending, the
 * next contentsChange guesses Input, Delete or AttributeModification from the sizes of the change.
 * update reads the kind at the current undo depth and emits kindChanged only when it differs from
 * the one last reported.
 */
#include "UndoKinds.h"

#include <QTextDocument>

// None and unknown values give an empty name.
QString UndoKinds::name(int kind)
{
    switch (kind) {
    case Input:
        return QStringLiteral("Input");
    case Delete:
        return QStringLiteral("Delete");
    case Paste:
        return QStringLiteral("Paste");
    case Cut:
        return QStringLiteral("Cut");
    case AttributeModification:
        return QStringLiteral("Attribute Modification");
    case ParagraphModification:
        return QStringLiteral("Paragraph Modification");
    case DragAndDrop:
        return QStringLiteral("Drag and Drop");
    case Insert:
        return QStringLiteral("Insert");
    case Replace:
        return QStringLiteral("Replace");
    case PageLayout:
        return QStringLiteral("Page Layout");
    case PictureSize:
        return QStringLiteral("Picture Size");
    default:
        return QString();
    }
}

UndoKindTracker::UndoKindTracker(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    connect(document, &QTextDocument::undoCommandAdded, this, &UndoKindTracker::onCommandAdded);
    connect(document, &QTextDocument::contentsChange, this, &UndoKindTracker::onContentsChange);
    connect(document, &QTextDocument::undoAvailable, this, &UndoKindTracker::update);
    connect(document, &QTextDocument::redoAvailable, this, &UndoKindTracker::update);
}

// Qt announces a new step before it reports the change, so a step without a pending kind is
// classified when the change arrives.
void UndoKindTracker::onCommandAdded()
{
    const int steps = m_document->availableUndoSteps();
    // Cutting the list to the undo depth minus one drops the redo steps that the new step
    // discards. Padding with Input covers steps the tracker never saw. The new kind then sits at
    // index steps - 1.
    m_kinds.resize(qMax(0, steps - 1), UndoKinds::Input);
    m_kinds.append(m_pending);
    m_unclassified = m_pending == UndoKinds::None;
    m_pending = UndoKinds::None;
    update();
}

void UndoKindTracker::onContentsChange(int, int removed, int added)
{
    if (m_unclassified && !m_kinds.isEmpty()) {
        // Example: typing one character reports 0 removed and 1 added, which gives Input. A format
        // change reports equal counts and stays AttributeModification.
        int kind = UndoKinds::AttributeModification;
        if (added > removed)
            kind = UndoKinds::Input;
        else if (removed > added)
            kind = UndoKinds::Delete;
        m_kinds.last() = kind;
        m_unclassified = false;
    }
    update();
}

void UndoKindTracker::update()
{
    const int steps = m_document->availableUndoSteps();
    // With both stacks empty no step can be undone or redone, so the stored kinds are dropped.
    if (steps == 0 && m_document->availableRedoSteps() == 0)
        m_kinds.clear();
    // A depth beyond the recorded list counts as Input; a depth of zero gives None.
    const int kind = steps > 0 && steps <= m_kinds.size() ? m_kinds.at(steps - 1)
                     : steps > 0                          ? int(UndoKinds::Input)
                                                          : int(UndoKinds::None);
    if (kind == m_current)
        return;
    m_current = kind;
    emit kindChanged(kind);
}
