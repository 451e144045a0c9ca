#include "MemoCommands.h"

#include "MemoFrm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

using Handler = void (TMemoForm::*)();

enum Flags { None = 0, Checked = 1, Disabled = 2, Hidden = 4 };

// One menu entry. A name starting with "-" is a separator ("-" alone: unnamed).
struct MenuCommand
{
    const char16_t *name;
    const char16_t *caption;
    const char *shortcut;
    Handler handler;
    int flags;
};

struct Menu
{
    const char16_t *name;
    const char16_t *caption;
    std::initializer_list<MenuCommand> commands;
};

const std::initializer_list<Menu> mainMenu = {
        {u"File1",
         u"&File",
         {
                 {u"New1", u"&New", "Ctrl+N", &TMemoForm::NewCMDClick, None},
                 {u"Open1", u"&Open", "Ctrl+O", &TMemoForm::OpenCMDClick, None},
                 {u"OpenFromTemplate1", u"Open &From Template", "", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"RecentFiles1", u"&RecentFiles", "", nullptr, Hidden},
                 {u"-N9", u"", "", nullptr, Hidden},
                 {u"Save1", u"&Save", "Ctrl+S", &TMemoForm::Save1Click, None},
                 {u"SaveAs1", u"Save &As", "", &TMemoForm::SaveAsClick, None},
                 {u"SaveasTemplate1", u"Save as &Template", "", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"Print1", u"&Print", "Ctrl+P", nullptr, None},
                 {u"PrinttoFax1", u"Print to &Fax", "", nullptr, None},
                 {u"PrinterDialog1", u"Printer Set&up", "", nullptr, None},
                 {u"PrintPreview1", u"Print Pre&view", "", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"Email1", u"&E- Mail", "", nullptr, Hidden},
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
                 {u"Goto1", u"&Goto...", "", nullptr, None},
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
                 {u"PageSetup1", u"Page &Setup", "", nullptr, None},
                 {u"ParagraphIndentation1", u"&Paragraph Indentation", "", nullptr, None},
                 {u"ParagraphBorders1", u"Paragraph &Borders", "", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"TemplateList1", u"&Template List", "", nullptr, None},
         }},
        {u"Insert1",
         u"&Insert",
         {
                 {u"PageBreak1", u"Page &Break", "", &TMemoForm::PageBreak1Click, None},
                 {u"Picture1", u"&Picture", "", nullptr, None},
                 {u"Symbol1", u"S&ymbol", "", &TMemoForm::Symbol1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"FileatCursorPosition1", u"&File at Cursor Position", "", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"ShortDate1", u"&Short Format Date", "", &TMemoForm::ShortDate1Click, None},
                 {u"LongDate1", u"L&ong Format Date", "", &TMemoForm::LongDate1Click, None},
                 {u"InsertTime1", u"&Time", "", &TMemoForm::InsertTime1Click, None},
                 {u"-", u"", "", nullptr, None},
                 {u"InsertLetterhead1", u"Default &Letterhead", "", nullptr, None},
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
                 {u"SpellCheck1", u"&Spell Check", "F7", nullptr, None},
                 {u"ThesaurusItem1", u"&Thesaurus", "Shift+F7", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"LetterHeadWizard1", u"Create &Letter Head ", "", nullptr, None},
         }},
        {u"Options1",
         u"O&ptions",
         {
                 {u"Preferences1", u"&Preferences...", "", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"SelectFaxDriver1", u"Select Fax &Driver", "", nullptr, None},
                 {u"-", u"", "", nullptr, None},
                 {u"SelectLetterhead1", u"Select &Letterhead", "", nullptr, None},
         }},
        {u"Help1",
         u"&Help",
         {
                 {u"Contents1", u"&Contents", "", &TMemoForm::Contents1Click, None},
                 {u"SpellCheckHelp1", u"&Spell Check Help", "", nullptr, None},
         }},
};

// Submenu items that exist from the start.
void addSubmenus(QMenu &menu, const QString &name, QAction *item)
{
    if (name == u"RecentFiles1") {
        auto *recent = new QMenu(&menu);
        for (int i = 0; i < 10; ++i) {
            QAction *hist = recent->addAction(QString::number(i));
            hist->setObjectName(QStringLiteral("Hist%1").arg(i));
            hist->setVisible(false);
        }
        item->setMenu(recent);
    } else if (name == u"Zoom1") {
        auto *zoom = new QMenu(&menu);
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
    if (name.startsWith(u'-')) {
        item = menu.addSeparator();
        item->setObjectName(name.mid(1));
    } else {
        item = menu.addAction(QString::fromUtf16(command.caption));
        item->setObjectName(name);
        item->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut)));
        item->setCheckable(command.flags & Checked);
        item->setChecked(command.flags & Checked);
        addSubmenus(menu, name, item);
        if (command.handler)
            form.bind(name, command.handler);
    }
    item->setEnabled(!(command.flags & Disabled));
    item->setVisible(!(command.flags & Hidden));
    return item;
}

struct ToolCommand
{
    const char16_t *name;
    const char16_t *hint;
    Handler handler;
    QStyle::StandardPixmap icon;
};

const std::initializer_list<ToolCommand> mainToolPanel = {
        {u"NewCMD", u"New file", &TMemoForm::NewCMDClick, QStyle::SP_FileIcon},
        {u"OpenCMD", u"Open file", &TMemoForm::OpenCMDClick, QStyle::SP_DialogOpenButton},
        {u"SaveCMD", u"Save file", &TMemoForm::Save1Click, QStyle::SP_DialogSaveButton},
        {u"WPToolButton14", u"Cut selected text", &TMemoForm::Cut1Click, QStyle::SP_TrashIcon},
        {u"WPToolButton15",
         u"Copy selected text",
         &TMemoForm::Copy1Click,
         QStyle::SP_FileDialogContentsView},
        {u"WPToolButton16",
         u"Paste selected text",
         &TMemoForm::Paste1Click,
         QStyle::SP_FileDialogDetailedView},
        {u"WPToolButton17", u"Find text", &TMemoForm::Find1Click, QStyle::SP_FileDialogInfoView},
        {u"WPToolButton18", u"Replace text", &TMemoForm::Replace1Click, QStyle::SP_BrowserReload},
        {u"UndoCMD", u"Undo last action", &TMemoForm::Undo1Click, QStyle::SP_ArrowBack},
        {u"WPToolButton20", u"Select all", &TMemoForm::SelectAll1Click, QStyle::SP_DialogYesButton},
        {u"WPToolButton21", u"Unselect", nullptr, QStyle::SP_DialogNoButton},
        {u"SpeedButton1", u"Insert picture", nullptr, QStyle::SP_DesktopIcon},
        {u"SpeedButton2",
         u"Insert date",
         &TMemoForm::LongDate1Click,
         QStyle::SP_FileDialogListView},
        {u"SpeedButton3", u"Insert time", &TMemoForm::InsertTime1Click, QStyle::SP_BrowserStop},
        {u"SpellCMD", u"Spell check", nullptr, QStyle::SP_DialogApplyButton},
        {u"ThesaurusCMD", u"Thesaurus", nullptr, QStyle::SP_MessageBoxQuestion},
        {u"WPToolButton11", u"Printer setup", nullptr, QStyle::SP_ComputerIcon},
        {u"PrintCMD", u"Print file", nullptr, QStyle::SP_DriveFDIcon},
        {u"PrtPreviewCMD", u"Print preview", nullptr, QStyle::SP_FileDialogToParent},
        {u"CMDemail", u"Email", nullptr, QStyle::SP_DirLinkIcon},
};

} // namespace

namespace MemoCommands {

void buildMainMenu(TMemoForm &form)
{
    for (const Menu &menuEntry : mainMenu) {
        QMenu *menu = form.menuBar()->addMenu(QString::fromUtf16(menuEntry.caption));
        menu->setObjectName(QString::fromUtf16(menuEntry.name));
        for (const MenuCommand &command : menuEntry.commands)
            addCommand(form, *menu, command);
    }
}

void buildMainToolPanel(TMemoForm &form, QToolBar &panel)
{
    for (const ToolCommand &command : mainToolPanel) {
        const QString name = QString::fromUtf16(command.name);
        auto *button = new QToolButton(&panel);
        button->setObjectName(name);
        button->setToolTip(QString::fromUtf16(command.hint));
        button->setIcon(form.style()->standardIcon(command.icon));
        button->setFixedSize(26, 26);
        panel.addWidget(button);
        if (command.handler)
            form.bind(name, command.handler);
    }
}

} // namespace MemoCommands
