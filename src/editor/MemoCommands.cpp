/*
 * Builds the editor window's menu bar and its two tool bars from constant tables. Each menu row
 * becomes a QAction or a separator named after the row. The row's flags set the shortcut, check
 * state, enabled state and visibility. A row with a handler is bound to the form through
 * TMemoForm::bind under that object name. Each tool row becomes a QToolButton that is bound to a
 * form handler by name, to a named RichToolPanel action, or to both. The recent-files and zoom
 * items get prefilled submenus whose entries have object names but no handlers here.
 */
#include "MemoCommands.h"

#include "ErrorReport.h"
#include "IconTheme.h"
#include "MemoFrm.h"
#include "RichToolPanel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using Handler = void (TMemoForm::*)();

// Bit flags combined with |. Checked makes an item checkable and checked at the start, Disabled
// turns it off, and Hidden hides it; they apply to separators as well.
enum Flags { None = 0, Checked = 1, Disabled = 2, Hidden = 4 };

// One menu entry. A name starting with "-" is a separator ("-" alone: unnamed).
struct MenuCommand
{
    // The object name of the action, which is also the key passed to form.bind.
    const char16_t *name;
    const char16_t *caption;
    // Key sequence text; an empty string gives an empty QKeySequence, which means no shortcut.
    const char *shortcut;
    // nullptr for separators and for items that only carry a submenu, such as RecentFiles1 and
    // Zoom1.
    Handler handler;
    int flags;
};

struct Menu
{
    const char16_t *name;
    const char16_t *caption;
    std::initializer_list<MenuCommand> commands;
};

// Menus appear in the bar in row order, and items appear in their menu in row order. The pairs
// RecentFiles1 with -N9 and Email1 with -EmailBreak start hidden together, so hiding an item also
// hides its separator. TemplateList1 shares OpenFromTemplate1Click with the File menu. The font
// dialog's Ctrl+Shift+F appears only in its caption and is not set as a shortcut.
const std::initializer_list<Menu> mainMenu = {
        {u"File1",
         u"&File",
         {
                 {u"New1", u"&New", "Ctrl+N", &TMemoForm::NewCMDClick, None},
                 {u"Open1", u"&Open", "Ctrl+O", &TMemoForm::OpenCMDClick, None},
                 {u"OpenFromTemplate1",
                  u"Open &From Template",
                  "",
                  &TMemoForm::OpenFromTemplate1Click,
                  None},
                 {u"-", u"", "", nullptr, None},
                 {u"RecentFiles1", u"&RecentFiles", "", nullptr, Hidden},
                 {u"-N9", u"", "", nullptr, Hidden},
                 {u"Save1", u"&Save", "Ctrl+S", &TMemoForm::Save1Click, None},
                 {u"SaveAs1", u"Save &As", "", &TMemoForm::SaveAsClick, None},
                 {u"SaveasTemplate1",
                  u"Save as &Template",
                  "",
                  &TMemoForm::SaveasTemplate1Click,
                  None},
                 {u"-", u"", "", nullptr, None},
                 {u"Print1", u"&Print", "Ctrl+P", &TMemoForm::PrintCMDClick, None},
                 {u"ExportPdf1", u"Export as P&DF...", "", &TMemoForm::ExportPdf1Click, None},
                 {u"PrinttoFax1", u"Print to &Fax", "", &TMemoForm::PrinttoFax1Click, None},
                 {u"PrinterDialog1", u"Printer Set&up", "", &TMemoForm::PrinterDialog1Click, None},
                 {u"PrintPreview1", u"Print Pre&view", "", &TMemoForm::PrtPreviewCMDClick, None},
                 {u"-", u"", "", nullptr, None},
                 {u"Email1", u"&E- Mail", "", &TMemoForm::EMail1Click, Hidden},
                 {u"-EmailBreak", u"", "", nullptr, Hidden},
                 {u"EXit1", u"E&Xit", "", &TMemoForm::EXit1Click, None},
         }},
        {u"Edit1",
         u"&Edit",
         {
                 {u"Undo1", u"&Undo", "Ctrl+Z", &TMemoForm::Undo1Click, Disabled},
                 {u"Cut1", u"C&ut", "Ctrl+X", &TMemoForm::Cut1Click, None},
                 {u"Copy1", u"&Copy", "Ctrl+C", &TMemoForm::Copy1Click, None},
                 {u"Paste1", u"&Paste", "Ctrl+V", &TMemoForm::Paste1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"SelectAll1", u"&Select All", "Ctrl+A", &TMemoForm::SelectAll1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"Find1", u"&Find", "Ctrl+F", &TMemoForm::Find1Click, None},
                 {u"Replace1", u"&Replace", "Ctrl+H", &TMemoForm::Replace1Click, None},
         }},
        {u"View1",
         u"&View",
         {
                 {u"MainToolBar1", u"&Main Tool Bar", "", &TMemoForm::MainToolBar1Click, Checked},
                 {u"FormatToolBar1",
                  u"&Format Tool Bar",
                  "",
                  &TMemoForm::FormatToolBar1Click,
                  Checked},
                 {u"Ruler1", u"&Ruler", "", &TMemoForm::Ruler1Click, Checked},
                 {u"StatusBarItem", u"&Status Bar", "", &TMemoForm::StatusBarItemClick, Checked},
                 {u"Goto1", u"&Goto...", "", &TMemoForm::Goto1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"Zoom1", u"&Zoom", "", nullptr, None},
         }},
        {u"Format1",
         u"F&ormat",
         {
                 {u"FontDialogCtrlShiftF1",
                  u"Font &Dialog      Ctrl+Shift+F",
                  "",
                  &TMemoForm::ChangeFontDialog1Click,
                  None},
                 {u"-", u"", "", nullptr, None},
                 {u"PageSetup1", u"Page &Setup", "", &TMemoForm::PageSetup1Click, None},
                 {u"ParagraphIndentation1",
                  u"&Paragraph Indentation",
                  "",
                  &TMemoForm::ParagraphIndentation1Click,
                  None},
                 {u"ParagraphBorders1",
                  u"Paragraph &Borders",
                  "",
                  &TMemoForm::ParagraphBorders1Click,
                  None},
                 {u"-", u"", "", nullptr, None},
                 {u"TemplateList1",
                  u"&Template List",
                  "",
                  &TMemoForm::OpenFromTemplate1Click,
                  None},
         }},
        {u"Insert1",
         u"&Insert",
         {
                 {u"PageBreak1", u"Page &Break", "", &TMemoForm::PageBreak1Click, None},
                 {u"Picture1", u"&Picture", "", &TMemoForm::Picture1Click, None},
                 {u"Symbol1", u"S&ymbol", "", &TMemoForm::Symbol1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"FileatCursorPosition1",
                  u"&File at Cursor Position",
                  "",
                  &TMemoForm::FileatCursorPosition1Click,
                  None},
                 {u"-", u"", "", nullptr, None},
                 {u"ShortDate1", u"&Short Format Date", "", &TMemoForm::ShortDate1Click, None},
                 {u"LongDate1", u"L&ong Format Date", "", &TMemoForm::LongDate1Click, None},
                 {u"InsertTime1", u"&Time", "", &TMemoForm::InsertTime1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"InsertLetterhead1",
                  u"Default &Letterhead",
                  "",
                  &TMemoForm::DisplayLetterhead1Click,
                  None},
                 {u"CorrivoAddress1",
                  u"Default &Address",
                  "",
                  &TMemoForm::CorrivoAddress1Click,
                  None},
                 {u"CorrivoReturnAddress1",
                  u"Default &Return Address",
                  "",
                  &TMemoForm::CorrivoReturnAddress1Click,
                  None},
         }},
        {u"Tools1",
         u"&Tools",
         {
                 {u"SpellCheck1", u"&Spell Check", "F7", &TMemoForm::SpellCMDClick, None},
                 {u"ThesaurusItem1",
                  u"&Thesaurus",
                  "Shift+F7",
                  &TMemoForm::ThesaurusItem1Click,
                  None},
                 {u"-", u"", "", nullptr, None},
                 {u"LetterHeadWizard1",
                  u"Create &Letter Head ",
                  "",
                  &TMemoForm::LetterHeadWizzard1Click,
                  None},
                 {u"PrintEnvelope1",
                  u"Print &Envelope...",
                  "",
                  &TMemoForm::PrintEnvelope1Click,
                  None},
         }},
        {u"Options1",
         u"O&ptions",
         {
                 {u"Preferences1", u"&Preferences...", "", &TMemoForm::Preferences1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"SelectFaxDriver1",
                  u"Select Fax &Driver",
                  "",
                  &TMemoForm::SelectFaxDriver1Click,
                  None},
                 {u"-", u"", "", nullptr, None},
                 {u"SelectLetterhead1",
                  u"Select &Letterhead",
                  "",
                  &TMemoForm::SelectLetterhead1Click,
                  None},
         }},
        {u"Help1",
         u"&Help",
         {
                 {u"Contents1", u"&Contents", "", &TMemoForm::Contents1Click, None},
                 {u"SpellCheckHelp1",
                  u"&Spell Check Help",
                  "",
                  &TMemoForm::SpellCheckHelp1Click,
                  None},
         }},
};

// Submenu items that exist from the start.
void addSubmenus(QMenu &menu, const QString &name, QAction *item)
{
    if (name == u"RecentFiles1") {
        auto *recent = new QMenu(&menu);
        // Ten hidden history entries are created up front, named Hist0 to Hist9 with captions 0 to
        // 9.
        for (int i = 0; i < 10; ++i) {
            QAction *hist = recent->addAction(QString::number(i));
            hist->setObjectName(QStringLiteral("Hist%1").arg(i));
            hist->setVisible(false);
        }
        // The submenu is a child of the menu, so Qt deletes it together with the menu.
        item->setMenu(recent);
    } else if (name == u"Zoom1") {
        auto *zoom = new QMenu(&menu);
        // Eight zoom steps from 25 to 200 in steps of 25. Each is named N, then the percent, then
        // 1, so 50 gives N501.
        for (int percent = 25; percent <= 200; percent += 25) {
            QAction *step = zoom->addAction(QString::number(percent));
            step->setObjectName(u'N' + QString::number(percent) + u'1');
        }
        item->setMenu(zoom);
    }
}

QAction *addCommand(TMemoForm &form, QMenu &menu, const MenuCommand &command)
{
    const QString name = QString::fromUtf16(command.name);
    QAction *item = nullptr;
    // For a separator, mid(1) drops the dash: "-" alone gives an empty object name, and "-N9"
    // gives N9.
    if (name.startsWith(u'-')) {
        item = menu.addSeparator();
        item->setObjectName(name.mid(1));
    } else {
        item = menu.addAction(QString::fromUtf16(command.caption));
        item->setObjectName(name);
        item->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut)));
        // The same Checked bit makes the item checkable and starts it checked. Only the View
        // menu's tool bar, ruler and status bar items use it.
        item->setCheckable(command.flags & Checked);
        item->setChecked(command.flags & Checked);
        // Only RecentFiles1 and Zoom1 get a submenu; addSubmenus leaves every other name alone.
        addSubmenus(menu, name, item);
        if (command.handler)
            form.bind(name, command.handler);
    }
    // Applied after both branches, so a Disabled or Hidden flag also reaches separators.
    item->setEnabled(!(command.flags & Disabled));
    item->setVisible(!(command.flags & Hidden));
    return item;
}

// One tool button: a handler of the window, or an action of the rich-text tool panel. A button
// bound to a panel action shows the action's picture; the others name theirs (freedesktop).
struct ToolCommand
{
    const char16_t *name;
    const char16_t *hint;
    Handler handler;
    // The name of a RichToolPanel action that actions.bind wires the button to. Every table row
    // that sets it leaves icon as nullptr.
    const char16_t *panelAction;
    // A theme icon name resolved by IconTheme::icon; nullptr leaves the button without an icon of
    // its own.
    const char16_t *icon;
};

// Buttons appear in row order. Rows with a handler use the same TMemoForm slots as the matching
// menu items, for example SaveCMD runs Save1Click and SpeedButton2 runs LongDate1Click, so the
// button and the menu take the same path.
const std::initializer_list<ToolCommand> mainToolPanel = {
        {u"NewCMD", u"New file", &TMemoForm::NewCMDClick, nullptr, u"document-new"},
        {u"OpenCMD", u"Open file", &TMemoForm::OpenCMDClick, nullptr, u"document-open"},
        {u"SaveCMD", u"Save file", &TMemoForm::Save1Click, nullptr, u"document-save"},
        {u"WPToolButton14", u"Cut selected text", nullptr, u"WPI_CUT", nullptr},
        {u"WPToolButton15", u"Copy selected text", nullptr, u"WPI_COPY", nullptr},
        {u"WPToolButton16", u"Paste selected text", nullptr, u"WPI_PASTE", nullptr},
        {u"WPToolButton17", u"Find text", nullptr, u"WPI_FIND", nullptr},
        {u"WPToolButton18", u"Replace text", nullptr, u"WPI_REPLACE", nullptr},
        {u"UndoCMD", u"Undo last action", &TMemoForm::Undo1Click, nullptr, u"edit-undo"},
        {u"WPToolButton20", u"Select all", nullptr, u"WPI_SelAll", nullptr},
        {u"WPToolButton21", u"Unselect", nullptr, u"WPI_HideSel", nullptr},
        {u"SpeedButton1", u"Insert picture", &TMemoForm::Picture1Click, nullptr, u"insert-image"},
        {u"SpeedButton2",
         u"Insert date",
         &TMemoForm::LongDate1Click,
         nullptr,
         u"view-calendar-day"},
        {u"SpeedButton3", u"Insert time", &TMemoForm::InsertTime1Click, nullptr, u"clock"},
        {u"SpellCMD", u"Spell check", &TMemoForm::SpellCMDClick, nullptr, u"tools-check-spelling"},
        {u"ThesaurusCMD",
         u"Thesaurus",
         &TMemoForm::ThesaurusItem1Click,
         nullptr,
         u"accessories-dictionary"},
        {u"WPToolButton11", u"Printer setup", nullptr, u"WPI_PRINTSETUP", nullptr},
        {u"PrintCMD", u"Print file", &TMemoForm::PrintCMDClick, nullptr, u"document-print"},
        {u"ExportPdfCMD",
         u"Export as PDF",
         &TMemoForm::ExportPdf1Click,
         nullptr,
         u"application-pdf"},
        {u"PrtPreviewCMD",
         u"Print preview",
         &TMemoForm::PrtPreviewCMDClick,
         nullptr,
         u"document-print-preview"},
        {u"CMDemail", u"Email", &TMemoForm::EMail1Click, nullptr, u"mail-send"},
};

// Every format button is tied to a tool panel action; none has a window handler or a theme icon.
const std::initializer_list<ToolCommand> formatToolPanel = {
        {u"WPToolButton5", u"Bold text", nullptr, u"WPI_BOLD", nullptr},
        {u"WPToolButton6", u"Italic text", nullptr, u"WPI_ITALIC", nullptr},
        {u"WPToolButton7", u"Underlined text", nullptr, u"WPI_UNDER", nullptr},
        {u"WPToolButton1", u"Strike out text", nullptr, u"WPI_STRIKEOUT", nullptr},
        {u"WPToolButton8", u"Superscript", nullptr, u"WPI_SUPER", nullptr},
        {u"WPToolButton9", u"Subscript", nullptr, u"WPI_SUB", nullptr},
        {u"WPToolButton2", u"Left justify", nullptr, u"WPI_LEFT", nullptr},
        {u"WPToolButton3", u"Center text", nullptr, u"WPI_CENTER", nullptr},
        {u"WPToolButton4", u"Justified text", nullptr, u"WPI_JUSTIFIED", nullptr},
        {u"WPToolButton10", u"Right justify", nullptr, u"WPI_RIGHT", nullptr},
};

// Adds one QToolButton per row, in order, each owned by the tool bar. The action binding and the
// handler binding are checked separately, so a row may set both.
void addToolButtons(TMemoForm &form,
                    QToolBar &panel,
                    RichToolPanel &actions,
                    const std::initializer_list<ToolCommand> &commands)
{
    // Breeze draws tool bar pictures for 22 pixels; the buttons take the size they need.
    panel.setIconSize(QSize(22, 22));
    for (const ToolCommand &command : commands) {
        const QString name = QString::fromUtf16(command.name);
        auto *button = new QToolButton(&panel);
        button->setObjectName(name);
        button->setToolTip(QString::fromUtf16(command.hint));
        // Each button copies the 22 by 22 icon size set on the bar just above.
        button->setIconSize(panel.iconSize());
        if (command.icon)
            button->setIcon(IconTheme::icon(QString::fromUtf16(command.icon)));
        panel.addWidget(button);
        if (command.panelAction)
            actions.bind(button, QString::fromUtf16(command.panelAction));
        // The handler is bound by object name, the same key the menu rows use.
        if (command.handler)
            form.bind(name, command.handler);
    }
}

} // namespace

namespace MemoCommands {

// Menus are added to the form's menu bar in table order, and each one is named after its row.
void buildMainMenu(TMemoForm &form)
{
    for (const Menu &menuEntry : mainMenu) {
        QMenu *menu = form.menuBar()->addMenu(QString::fromUtf16(menuEntry.caption));
        menu->setObjectName(QString::fromUtf16(menuEntry.name));
        for (const MenuCommand &command : menuEntry.commands)
            addCommand(form, *menu, command);
    }
}

void buildMainToolPanel(TMemoForm &form, QToolBar &panel, RichToolPanel &actions)
{
    addToolButtons(form, panel, actions, mainToolPanel);
    // Printer setup requested by the panel runs the window's PrinterDialog1Click, like the menu
    // item. The lambda holds form by reference; using &form as the context object drops the
    // connection when the form is destroyed.
    QObject::connect(&actions, &RichToolPanel::printSetupRequested, &form, guarded([&form] {
        form.PrinterDialog1Click();
    }));
}

// The format bar needs only its buttons and no extra signal wiring.
void buildFormatToolPanel(TMemoForm &form, QToolBar &panel, RichToolPanel &actions)
{
    addToolButtons(form, panel, actions, formatToolPanel);
}

} // namespace MemoCommands
