#pragma once

class TMemoForm;
class QToolBar;
class RichToolPanel;

// The editor's command table: builds the main menu and the main tool panel of the window.
namespace MemoCommands {

void buildMainMenu(TMemoForm &form);
void buildMainToolPanel(TMemoForm &form, QToolBar &panel, RichToolPanel &actions);
void buildFormatToolPanel(TMemoForm &form, QToolBar &panel, RichToolPanel &actions);

} // namespace MemoCommands
