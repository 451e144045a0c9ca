// The dialogs RichEdit owns: find and replace (modeless), paragraph and borders (modal).
#include "BorderDialog.h"
#include "FindReplaceDialog.h"
#include "ParagraphDialog.h"
#include "RichEdit.h"
#include "RichEditViewState.h"
#include "RichRuler.h"
#include "UndoKinds.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

// Shows the dialog of the asked kind; one of the other kind is closed first.
FindReplaceDialog *
openFindReplace(RichEdit *editor, QPointer<FindReplaceDialog> &slot, FindReplaceDialog::Mode mode)
{
    // A dialog of the other mode is closed and forgotten, so a new one is built with the right
    // rows. The slot is a QPointer, so it is already null once a dialog has closed and deleted
    // itself.
    if (slot && slot->mode() != mode) {
        slot->close();
        slot = nullptr;
    }
    if (!slot)
        slot = new FindReplaceDialog(editor, mode);
    // An existing dialog of the same mode is shown again and brought to the front instead of being
    // rebuilt.
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

void mergeIntoSelectedParagraphs(RichEdit *editor, const QTextBlockFormat &format)
{
    QTextCursor cursor = editor->textCursor();
    // The undo kind is set before the change, so the step is named as a paragraph modification.
    editor->setPendingUndoKind(UndoKinds::ParagraphModification);
    RichRuler::mergeKeepingTabStops(cursor, format);
    // The edited copy of the cursor is written back to the editor.
    editor->setTextCursor(cursor);
}

} // namespace

void RichEdit::showFindDialog()
{
    // Both modes share the one slot m_view->findReplace, so only one dialog is open at a time.
    openFindReplace(this, m_view->findReplace, FindReplaceDialog::Mode::Find);
}

void RichEdit::showReplaceDialog()
{
    openFindReplace(this, m_view->findReplace, FindReplaceDialog::Mode::Replace);
}

FindReplaceDialog *RichEdit::findReplaceDialog() const
{
    return m_view->findReplace;
}

void RichEdit::showParagraphDialog()
{
    ParagraphDialog dialog(this);
    dialog.setObjectName(QStringLiteral("WPParagraphPropDlg1"));
    // The dialog starts from the format of the cursor's current paragraph.
    dialog.setFormat(textCursor().blockFormat());
    if (dialog.exec() == QDialog::Accepted)
        mergeIntoSelectedParagraphs(this, dialog.format());
}

void RichEdit::showBorderDialog()
{
    BorderDialog dialog(this);
    dialog.setObjectName(QStringLiteral("WPParagraphBorderDlg1"));
    dialog.setFormat(textCursor().blockFormat());
    if (dialog.exec() == QDialog::Accepted) {
        mergeIntoSelectedParagraphs(this, dialog.format());
        // Repaints the viewport so the changed borders show.
        viewport()->update();
    }
}
