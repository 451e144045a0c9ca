/*
 * Creates the editor's autosave and finds it again among the editor's direct children, so only one
 * lookup is needed. offerRecovery claims the copies left by ended runs and shows them; each chosen
 * copy goes through recoverLetter. recoverLetter asks about the letter in the window, loads the
 * copy as RTF under its original path, marks it modified and writes a fresh autosave copy at once.
 */
#include "MemoRecovery.h"

#include "Autosave.h"
#include "DocumentCommands.h"
#include "EditGlob.h"
#include "MemoFrm.h"
#include "RecoverFrm.h"
#include "RecoveryFolder.h"
#include "RichDocument.h"
#include "RichEdit.h"

#include <QFileInfo>

namespace MemoRecovery {

namespace {

// A letter in the window that no file holds, such as the host's new letter with its address:
// replacing it would lose it as surely as unsaved changes.
bool holdsUnsavedLetter(RichEdit &editor)
{
    // An unmodified letter with no file name still counts when it has text; an empty, unnamed
    // window does not.
    return editor.isModified()
           || (editor.lastFileName().isEmpty() && !editor.document()->isEmpty());
}

} // namespace

void startAutosave(TMemoForm &form)
{
    // The autosave is not kept here; autosave() looks for it among the editor's direct children.
    auto *saver = new Autosave(*form.WPRichText1, RecoveryStore::rootFor(EditGlob::DataDir));
    saver->setIntervalSeconds(Autosave::configuredSeconds());
}

Autosave *autosave(const TMemoForm &form)
{
    return form.WPRichText1->findChild<Autosave *>(QString(), Qt::FindDirectChildrenOnly);
}

void offerRecovery(TMemoForm &form)
{
    // When no ended run left a copy, no window is shown.
    auto copies = RecoveryStore::claimEnded(RecoveryStore::rootFor(EditGlob::DataDir));
    if (copies.empty())
        return;
    TRecoverForm window(
            std::move(copies),
            [&form](const RecoveryFolder &copy) { return recoverLetter(form, copy); },
            &form);
    window.setObjectName(QStringLiteral("RecoverForm"));
    window.exec();
}

bool recoverLetter(TMemoForm &form, const RecoveryFolder &copy)
{
    // The copy is read before the question, so a failing read leaves the editor untouched.
    const QByteArray letter = copy.letter();
    const RecoveryInfo info = copy.info();
    RichEdit &editor = *form.WPRichText1;
    const QString current = QFileInfo(editor.lastFileName()).fileName();
    switch (EditGlob::AskSaveChanges(current, holdsUnsavedLetter(editor))) {
    case 1:
        // A save that fails, or leaves the letter still modified, keeps the letter and reports a
        // cancel.
        if (!form.Commands->SaveWithControl() || editor.isModified())
            return false;
        break;
    case 3:
        return false;
    default:
        break;
    }
    editor.clear();
    DocumentIO::load(*editor.richDocument(), letter, DocumentIO::Format::Rtf, info.originalPath);
    editor.setLastFileName(info.originalPath);
    editor.setTextCursor(QTextCursor(editor.document()));
    const QString name = info.originalPath.isEmpty() ? QStringLiteral("Un-named File")
                                                     : QFileInfo(info.originalPath).fileName();
    form.setWindowTitle(CaptionPrefix + name);
    // Marked modified so the recovered letter has to be saved to reach its file.
    form.SetModifiedState(true);
    // This run's own copy replaces the one taken over before that one is deleted.
    if (Autosave *saver = autosave(form))
        saver->writeNow();
    return true;
}

} // namespace MemoRecovery
