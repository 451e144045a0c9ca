#pragma once

class Autosave;
class RecoveryFolder;
class TMemoForm;

// The editor's autosave and the offer of the letters left by runs that ended without closing.
namespace MemoRecovery {

// Starts copying the modified letter at the interval the settings ask for.
void startAutosave(TMemoForm &form);
// The editor's autosave; nullptr before startAutosave.
Autosave *autosave(const TMemoForm &form);
// Shows the "Recover Letters" window when ended runs left copies, unless another editor is
// offering them.
void offerRecovery(TMemoForm &form);
// Opens the copy in the editor as a modified letter under its original name, after asking
// to save the letter there when it is modified or held by no file (the host's new letter);
// false when the user cancelled. Throws when the copy is damaged.
bool recoverLetter(TMemoForm &form, const RecoveryFolder &copy);

} // namespace MemoRecovery
