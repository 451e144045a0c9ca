#pragma once

// The editor window as a test opens and closes it around each test function.
namespace EditorSession {

// Opens the editor as the host does in a mode that only shows it; false when no window came.
[[nodiscard]] bool startShowingOnly();
// Closes the editor, if open, without asking to save its letter; false when it stays open.
[[nodiscard]] bool closeDiscardingLetter();

} // namespace EditorSession
