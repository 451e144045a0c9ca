/*
 * Runs a tool window over the editor that searches its document with QTextDocument::find, using
 * flags read from the case, whole-word and direction controls. Find Next starts at the editor's
 * cursor and wraps around once. Replace changes text only when the selection is exactly a match,
 * then searches on. Replace All works forward from the document's start inside one edit block,
 * names that undo step, and reports the count through replacedAll. The dialog deletes itself when
 * closed.
 */
#include "FindReplaceDialog.h"

#include "RichEdit.h"
#include "UndoKinds.h"
#include "ui_FindReplaceDialog.h"

#include <QTextCursor>

FindReplaceDialog::FindReplaceDialog(RichEdit *editor, Mode mode)
    : QDialog(editor, Qt::Tool)
    , m_ui(std::make_unique<Ui::FindReplaceDialog>())
    , m_editor(editor)
    , m_mode(mode)
{
    m_ui->setupUi(this);
    // The dialog deletes itself when closed, so any pointer kept to it must expect it to
    // disappear.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool replacing = mode == Mode::Replace;
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    m_ui->lblReplace->setVisible(replacing);
    m_ui->edReplaceText->setVisible(replacing);
    m_ui->btnReplace->setVisible(replacing);
    m_ui->btnReplaceAll->setVisible(replacing);
    const QTextCursor cursor = editor->textCursor();
    // selectedText marks paragraph breaks with U+2029, so only a selection within one paragraph
    // fills the search field.
    if (cursor.hasSelection() && !cursor.selectedText().contains(QChar::ParagraphSeparator))
        m_ui->edFindText->setText(cursor.selectedText());
    connect(m_ui->btnFindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_ui->btnReplace, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    connect(m_ui->btnReplaceAll, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

FindReplaceDialog::~FindReplaceDialog() = default;

QTextDocument::FindFlags FindReplaceDialog::flags() const
{
    QTextDocument::FindFlags result;
    if (m_ui->cbMatchCase->isChecked())
        result |= QTextDocument::FindCaseSensitively;
    if (m_ui->cbWholeWord->isChecked())
        result |= QTextDocument::FindWholeWords;
    if (m_ui->rbUp->isChecked())
        result |= QTextDocument::FindBackward;
    return result;
}

void FindReplaceDialog::showStatus(const QString &text)
{
    m_ui->lblStatus->setText(text);
}

bool FindReplaceDialog::findNext()
{
    const QString text = m_ui->edFindText->text();
    if (text.isEmpty())
        return false;
    QTextDocument *document = m_editor->document();
    // The search starts at the editor's cursor, so the next search begins from the match that was
    // just selected.
    QTextCursor found = document->find(text, m_editor->textCursor(), flags());
    if (found.isNull()) {
        // Wraps once: the search restarts from the start, or from the end when searching up. If
        // that also fails, the text is not found.
        QTextCursor wrapped(document);
        if (flags() & QTextDocument::FindBackward)
            wrapped.movePosition(QTextCursor::End);
        found = document->find(text, wrapped, flags());
    }
    if (found.isNull()) {
        showStatus(QStringLiteral("Cannot find \"%1\".").arg(text));
        return false;
    }
    showStatus(QString());
    m_editor->setTextCursor(found);
    return true;
}

bool FindReplaceDialog::selectionMatches() const
{
    // A selection counts only if a forward search from its start returns exactly its range.
    // Example: a selection of 10–15 holding "apple" matches, but 10–16 holding "apples" does not.
    const QTextCursor cursor = m_editor->textCursor();
    if (!cursor.hasSelection())
        return false;
    QTextCursor start(m_editor->document());
    start.setPosition(cursor.selectionStart());
    const QTextCursor match = m_editor->document()->find(
            m_ui->edFindText->text(), start, flags() & ~QTextDocument::FindBackward);
    return !match.isNull() && match.selectionStart() == cursor.selectionStart()
           && match.selectionEnd() == cursor.selectionEnd();
}

void FindReplaceDialog::replace()
{
    if (selectionMatches()) {
        QTextCursor cursor = m_editor->textCursor();
        // The undo kind is set before the edit, so that step is named Replace.
        m_editor->setPendingUndoKind(UndoKinds::Replace);
        // insertText replaces the selection and leaves the cursor after the new text; findNext
        // then continues from there.
        cursor.insertText(m_ui->edReplaceText->text());
        m_editor->setTextCursor(cursor);
    }
    findNext();
}

int FindReplaceDialog::replaceAll()
{
    const QString text = m_ui->edFindText->text();
    if (text.isEmpty())
        return 0;
    // Always forward, whatever the chosen direction, so a single pass from position 0 covers the
    // whole document.
    const QTextDocument::FindFlags forward = flags() & ~QTextDocument::FindBackward;
    QTextDocument *document = m_editor->document();
    QTextCursor edit(document);
    int count = 0;
    QTextCursor found = document->find(text, 0, forward);
    while (!found.isNull()) {
        // The undo kind and edit block start only at the first match, so when nothing matches the
        // undo history is not touched.
        if (count == 0) {
            m_editor->setPendingUndoKind(UndoKinds::Replace);
            edit.beginEditBlock();
        }
        found.insertText(m_ui->edReplaceText->text());
        ++count;
        // The search continues after the replaced text, so replacing "a" with "aa" does not match
        // its own output again.
        found = document->find(text, found, forward);
    }
    if (count > 0) {
        edit.endEditBlock();
        m_editor->setTextCursor(found.isNull() ? m_editor->textCursor() : found);
    }
    // Zero shows "0 occurrences replaced."; the signal is emitted even then.
    showStatus(count == 1 ? QStringLiteral("1 occurrence replaced.")
                          : QStringLiteral("%1 occurrences replaced.").arg(count));
    emit replacedAll(count);
    return count;
}
