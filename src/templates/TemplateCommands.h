#pragma once

class DocumentCommands;
class DocumentWindow;

// The editor's template commands. Each may throw ScribletError; bind them through guarded().
namespace TemplateCommands {

// Asks for a description and stores the document as a new template with an index line.
void SaveasTemplate(DocumentWindow &window);
// Shows the template list; the chosen template becomes a new un-named letter or is opened
// for editing under its own name.
void OpenFromTemplate(DocumentWindow &window, DocumentCommands &commands);

} // namespace TemplateCommands
