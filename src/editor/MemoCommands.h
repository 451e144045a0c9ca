#pragma once

class TMemoForm;
class QToolBar;

// The editor's command table: builds the main menu and the main tool panel of the window.
namespace MemoCommands {

void buildMainMenu(TMemoForm &form);
void buildMainToolPanel(TMemoForm &form, QToolBar &panel);

} // namespace MemoCommands
