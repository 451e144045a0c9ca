/*
 * Implements the editor's New, Open, Save, Save As and recent-file commands on top of the
 * DocumentWindow interface, along with the load limits and the save confirmation. Commands that
 * replace the document first call EditGlob::AskSaveChanges. On a "save" answer they run a save
 * command through saveFirst and stop if the document is still modified afterwards. Loading goes
 * through loadDocument, which clears the editor, applies CheckDocumentSize and gives .TXT files
 * the startup font. After a load or save, the modified state is reset through SetModifiedState,
 * the caption is renamed and the path joins the recent list.
 */
#include "DocumentCommands.h"

#include "ControlSaveDialog.h"
#include "DocumentIO.h"
#include "DocumentWindow.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "FontHndl.h"
#include "IniUnit.h"
#include "MsgDia.h"
#include "OpenDia.h"
#include "RichEdit.h"
#include "SaveFrm.h"
#include "ScribletError.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Example: "a/b.rtf" gives ".RTF". A name without a suffix gives an empty string, so it never
// equals ".TXT" or ".TPT".
QString upperExtension(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
}

// Gives the absolute folder of the path with EditGlob::AddTrailingBackslash applied, the form
// stored in EditGlob::EditorDir.
QString directoryOf(const QString &path)
{
    return EditGlob::AddTrailingBackslash(QFileInfo(path).absolutePath());
}

} // namespace

DocumentCommands::DocumentCommands(DocumentWindow &window)
    : Recent(window.documentWindow())
    , m_window(window)
{}

QString DocumentCommands::currentFileName() const
{
    return m_window.documentEditor()->lastFileName();
}

QString DocumentCommands::currentName() const
{
    return QFileInfo(currentFileName()).fileName();
}

void DocumentCommands::setNamedCaption()
{
    m_window.documentWindow()->setWindowTitle(m_window.documentCaptionPrefix()
                                              + EditGlob::ShortenPath(currentFileName(), 40));
}

// Only a current name with a .TPT extension, in any case, asks the question. On "Document", the
// last four characters are replaced, so "Letter.tpt" becomes "Letter.RTF". If the path contains
// TemplateDir, the file moves to DataDir under the same name. The new name is set on the editor
// before any save reads it. Every other answer is returned unchanged.
int DocumentCommands::AskSaveTemplateOrDocument()
{
    RichEdit &editor = *m_window.documentEditor();
    if (upperExtension(editor.lastFileName()) != u".TPT")
        return 0;
    const int answer
            = DiaAsk(QStringLiteral(" Do you want to save the file as a Template, or a Document?"),
                     QStringLiteral(" &Template "),
                     QStringLiteral(" &Document "),
                     QStringLiteral(" &Cancel "));
    if (answer != 2)
        return answer;
    QString name = editor.lastFileName();
    name = name.left(name.size() - 4) + QStringLiteral(".RTF");
    if (!EditGlob::TemplateDir.isEmpty() && name.contains(EditGlob::TemplateDir))
        name = EditGlob::DataDir + QFileInfo(name).fileName();
    editor.setLastFileName(name);
    return 2;
}

void DocumentCommands::releaseNewButton()
{
    const auto buttons
            = m_window.documentWindow()->findChildren<QToolButton *>(QStringLiteral("NewCMD"));
    for (QToolButton *button : buttons) {
        button->setDown(false);
        if (button->isCheckable())
            button->setChecked(false);
    }
}

// The save runs through ErrorReport::run, and success is judged only by the editor's modified flag
// afterwards. A cancelled dialog therefore counts as not saved, just like a failed write.
bool DocumentCommands::saveFirst(void (DocumentCommands::*save)())
{
    ErrorReport::run([&] { (this->*save)(); });
    return !m_window.documentEditor()->isModified();
}

void DocumentCommands::NewCMDClick()
{
    RichEdit &editor = *m_window.documentEditor();
    const int answer = EditGlob::AskSaveChanges(currentName(), editor.isModified());
    // Answer 3 stops the command. Answer 1 saves through Save As first and stops if the document
    // is still modified. Any other answer goes on and discards the text.
    if (answer == 3 || (answer == 1 && !saveFirst(&DocumentCommands::SaveAsClick)))
        return;
    editor.clear();
    editor.setLastFileName(QString());
    m_window.documentWindow()->setWindowTitle(m_window.documentCaptionPrefix()
                                              + QStringLiteral("Un-named File"));
    releaseNewButton();
    ApplyFontSetting(editor, StartupFont);
    // Starts from DefaultPaperMargins, which LoadPaperMargins may overwrite from the stored
    // settings.
    TPaperMargins margins = DefaultPaperMargins;
    LoadPaperMargins(margins);
    m_window.ApplyPaperMargins(margins);
    // Cleared after the font and margins are applied, so the new document starts unmodified
    // whatever those steps did to the flag.
    m_window.SetModifiedState(false);
    editor.reformat();
    m_window.refreshDocumentPanels();
}

bool DocumentCommands::ShowOpenWindow(QString &path)
{
    TOpenDiaForm form(currentFileName(), m_window.documentWindow());
    if (form.exec() != QDialog::Accepted)
        return false;
    path = form.SelectedFile;
    // OK without a chosen file keeps the last folder.
    if (!path.isEmpty())
        EditGlob::EditorDir = directoryOf(path);
    return true;
}

namespace {

// Counts bytes between breaks, treating each '\r' and each '\n' as a break, so "\r\n" adds an
// empty line rather than lengthening one. Example: "ab\r\ncde" gives lengths 2, 0 and 3, so the
// result is 3. The loop runs to bytes.size() so that the last line is also measured.
qsizetype longestLine(const QByteArray &bytes)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes.at(i) == '\n' || bytes.at(i) == '\r') {
            longest = qMax(longest, i - start);
            start = i + 1;
        }
    }
    return longest;
}

} // namespace

void CheckDocumentSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    if (info.size() > MaxDocumentBytes) {
        // Sizes in the message are whole megabytes rounded down; for example, 20,000,000 bytes
        // shows as 19 MB.
        throw ScribletError(QStringLiteral("%1 is too large to open: %2 MB; documents of up to "
                                           "%3 MB can be opened.")
                                    .arg(path)
                                    .arg(info.size() / (1024 * 1024))
                                    .arg(MaxDocumentBytes / (1024 * 1024)));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // the load reports why
    // The whole file is read once for format detection. Only content detected as ANSI text gets
    // the line-length check.
    const QByteArray bytes = file.readAll();
    if (DocumentIO::detectLoadFormat(path, bytes) == DocumentIO::Format::Ansi
        && longestLine(bytes) > MaxPlainTextLine) {
        throw ScribletError(QStringLiteral("%1 cannot be opened as text: it has a line of more "
                                           "than %2 characters.")
                                    .arg(path)
                                    .arg(MaxPlainTextLine));
    }
}

void DocumentCommands::loadDocument(const QString &path)
{
    RichEdit &editor = *m_window.documentEditor();
    // Cleared before the checks, so a refused file still leaves an empty document.
    editor.clear();
    CheckDocumentSize(path);
    const bool plainText = upperExtension(path) == u".TXT";
    if (plainText)
        ApplyFontSetting(editor, TFontSetting(StartupFont));
    m_window.refreshDocumentPanels();
    editor.loadFromFile(path);
    if (plainText)
        showInStartupFont(editor);
}

// Plain text carries no formats of its own: it is shown in the startup font.
void DocumentCommands::showInStartupFont(RichEdit &editor)
{
    // Selects the whole document so that ApplyFontSetting formats all the text, then moves the
    // cursor back to the start. Clearing the undo stacks keeps the reformatting from being undone.
    // Resetting the modified flag keeps it from counting as an edit.
    QTextCursor whole(editor.document());
    whole.select(QTextCursor::Document);
    editor.setTextCursor(whole);
    ApplyFontSetting(editor, StartupFont);
    whole.movePosition(QTextCursor::Start);
    editor.setTextCursor(whole);
    editor.document()->clearUndoRedoStacks();
    editor.setModified(false);
}

void DocumentCommands::OpenCMDClick()
{
    RichEdit &editor = *m_window.documentEditor();
    const int answer = EditGlob::AskSaveChanges(currentName(), editor.isModified());
    if (answer == 3 || (answer == 1 && !saveFirst(&DocumentCommands::Save1Click)))
        return;
    QString path;
    // Cancel, or OK without a chosen file, opens nothing: the document keeps its text, its
    // modified state (and so its autosave copy), its name and its caption.
    if (!ShowOpenWindow(path) || path.isEmpty())
        return;
    QString failure;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // On failure the editor is emptied, so no part of the file stays. The message is shown
        // only after this block ends and the guard has restored the cursor.
        if (!ErrorReport::runCapturing([&] { loadDocument(path); }, failure))
            editor.clear();
    }
    m_window.SetModifiedState(false);
    editor.viewport()->update();
    setNamedCaption();
    AddRecentFile(currentFileName());
    // A file that cannot be read leaves an empty, un-named document, and the reason is shown:
    // an empty window without a word would pass for an empty file.
    if (!failure.isEmpty())
        ErrorReport::show(failure);
}

bool DocumentCommands::confirmSave()
{
    return ConfirmSaveTo(m_window, currentFileName(), upperExtension(currentFileName()) == u".TXT");
}

// confirm refers to the window's own setting, and DiaAskConfirm writes the check box state
// straight into it. The empty middle caption hides that button. Only answer 3, Cancel, refuses;
// closing the window (0) proceeds like OK. Unchecking and then pressing Cancel turns the setting
// off in memory without storing it.
bool ConfirmSaveTo(DocumentWindow &window, const QString &path, bool plainText)
{
    bool &confirm = window.confirmSavedFile();
    if (!confirm)
        return true;
    QString message = QStringLiteral("Save File to: ") + path + u'?';
    if (plainText)
        message += QStringLiteral("\r\nFormatting will not be saved.");
    const int answer = DiaAskConfirm(
            message, QStringLiteral(" &Ok "), QString(), QStringLiteral("&Cancel"), confirm);
    if (answer == 3)
        return false;
    if (!confirm)
        SaveConfirmSave(confirm);
    return true;
}

bool DocumentCommands::SaveWithControl()
{
    return ::SaveWithControl(
            *m_window.documentEditor(), EditGlob::SaveStartDir(), m_window.documentWindow());
}

bool DocumentCommands::SaveAsWithControl()
{
    return SaveAsWithControlDialog(
            *m_window.documentEditor(), EditGlob::SaveStartDir(), m_window.documentWindow());
}

void DocumentCommands::Save1Click()
{
    if (AskSaveTemplateOrDocument() == 3)
        return;
    if (!confirmSave())
        return;
    SaveWithControl();
    // A document still modified after the save means the dialog was cancelled or the write did not
    // happen, so the follow-up steps are skipped.
    if (m_window.documentEditor()->isModified())
        return;
    m_window.SetModifiedState(false);
    EditGlob::EditorDir = directoryOf(currentFileName());
    AddRecentFile(currentFileName());
    setNamedCaption();
}

void DocumentCommands::SaveAsClick()
{
    if (AskSaveTemplateOrDocument() == 3)
        return;
    {
        // TSaveAsForm does the saving itself. Its block ends before the modified flag is read, so
        // the form is already destroyed by then.
        TSaveAsForm form(m_window, m_window.documentWindow());
        form.exec();
    }
    if (!m_window.documentEditor()->isModified())
        m_window.SetModifiedState(false);
    AddRecentFile(currentFileName());
}

void DocumentCommands::MRUitemClick(QAction *sender)
{
    if (!sender)
        return;
    RichEdit &editor = *m_window.documentEditor();
    const int answer = EditGlob::AskSaveChanges(currentName(), editor.isModified());
    if (answer == 3 || (answer == 1 && !saveFirst(&DocumentCommands::SaveAsClick)))
        return;
    // Unlike OpenCMDClick, this load is not wrapped in runCapturing. A ScribletError leaves the
    // handler through guarded() after the editor has already been cleared.
    loadDocument(sender->data().toString());
    m_window.SetModifiedState(false);
    EditGlob::EditorDir = directoryOf(currentFileName());
    setNamedCaption();
    AddRecentFile(currentFileName());
}

void DocumentCommands::bindRecentItems()
{
    for (int i = 0; i < 10; ++i) {
        QAction *item = Recent.historyItem(i);
        if (!item)
            continue;
        // Null history items are skipped. Using item as the context object drops the connection
        // when that item is destroyed.
        QObject::connect(
                item, &QAction::triggered, item, guarded([this, item] { MRUitemClick(item); }));
    }
}
