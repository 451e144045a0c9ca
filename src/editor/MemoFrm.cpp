/*
 * Builds and runs the editor window. The constructor creates the rich-text editor first, then the
 * menus, the two tool panels, the navy editing area with its ruler and status bar, and the
 * document commands; FormCreate then prepares folders, help and spelling. InitEditor must run
 * after construction: it resets the shared editor state, reads margins and settings, and only then
 * enables the combo boxes, which start disabled. LoadSettings and CurrentPlacement move window
 * state through TEditorSettings and TWindowPlacement, and the View menu's check marks alone decide
 * which panels show. Closing asks about unsaved changes and saves the placement; destruction saves
 * the recent files and frees the live spell checker.
 */
#include "MemoFrm.h"

#include "AltStatusBar.h"
#include "DocumentCommands.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "FontHndl.h"
#include "HelpViewer.h"
#include "HintSwitch.h"
#include "LiveSpell.h"
#include "MeasureUnit.h"
#include "MemoCommands.h"
#include "RichEdit.h"
#include "RichRuler.h"
#include "RichToolPanel.h"
#include "ScribletError.h"
#include "TpgNum.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QOperatingSystemVersion>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Global pointer to the window; QPointer becomes null once the window is deleted, which
// WA_DeleteOnClose makes happen on close.
QPointer<TMemoForm> MemoForm;
const QString CaptionPrefix = QStringLiteral("Inkalo 3.1.64.2  ");

namespace {
// Shows a whole page width (US Letter or A4) at 100% and both tool panels uncut, and fits a
// 1280 x 1024 screen.
constexpr QSize defaultSize(920, 760);
} // namespace

// WPRichText1 is created in the initializer because the tool panels, the ruler and the font combos
// all attach to it while the constructor runs.
TMemoForm::TMemoForm(QWidget *parent)
    : QMainWindow(parent)
    , WPRichText1(new RichEdit(this))
{
    setObjectName(QStringLiteral("MemoForm"));
    // The window deletes itself when closed, so the destructor and FormDestroy run at close time.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultSize);
    WPRichText1->setObjectName(QStringLiteral("WPRichText1"));
    // The menu comes before the panels and Commands, so the actions that action() and bind() look
    // up by name already exist when later steps search for them.
    MemoCommands::buildMainMenu(*this);
    buildToolPanels();
    buildEditingArea();
    Commands = std::make_unique<DocumentCommands>(*this);
    Commands->bindRecentItems();
    // Every edit signal goes to WPRichText1Change, which refreshes the modified indicator only
    // when the flag actually differs.
    connect(WPRichText1, &RichEdit::changed, this, guarded([this] { WPRichText1Change(); }));
    bindViewEvents();
    // FormCreate can throw ScribletError from SetupDirectories, so it runs inside ErrorReport::run
    // rather than directly in the constructor.
    ErrorReport::run([this] { FormCreate(); });
}

TMemoForm::~TMemoForm()
{
    // The window stops filtering qApp's events before its members are torn down, so no event
    // reaches a half-destroyed window.
    qApp->removeEventFilter(this);
    FormDestroy();
}

// Builds two fixed toolbars, each on its own row, and gives each a RichToolPanel bound to the
// editor.
void TMemoForm::buildToolPanels()
{
    pnlMainTool = addToolBar(QString());
    pnlMainTool->setObjectName(QStringLiteral("pnlMainTool"));
    pnlMainTool->setMovable(false);
    mainToolActions = new RichToolPanel(WPRichText1, this);
    MemoCommands::buildMainToolPanel(*this, *pnlMainTool, *mainToolActions);
    auto *zoom = m_cmboZoom = new QComboBox(pnlMainTool);
    zoom->setObjectName(QStringLiteral("cmboZoom"));
    zoom->setToolTip(QStringLiteral("Zoom"));
    // The zoom box is editable but uses NoInsert, so a typed value like 130 is applied without
    // being added to the list.
    zoom->setEditable(true);
    zoom->setInsertPolicy(QComboBox::NoInsert);
    // Steps of 25 from 25 to 200 give eight entries: 25, 50, ..., 200.
    for (int percent = 25; percent <= 200; percent += 25)
        zoom->addItem(QString::number(percent));
    zoom->setCurrentText(QStringLiteral("100"));
    // Stays disabled until InitEditor enables it by its object name.
    zoom->setEnabled(false);
    pnlMainTool->addWidget(zoom);

    addToolBarBreak();
    pnlFormat = addToolBar(QString());
    pnlFormat->setObjectName(QStringLiteral("pnlFormat"));
    pnlFormat->setMovable(false);
    formatToolActions = new RichToolPanel(WPRichText1, this);
    MemoCommands::buildFormatToolPanel(*this, *pnlFormat, *formatToolActions);
    auto *fontName = new RichFontNameCombo(pnlFormat);
    auto *fontSize = new RichFontSizeCombo(pnlFormat);
    auto *fontColor = new RichColorCombo(RichColorCombo::Kind::Text, pnlFormat);
    auto *fontBkColor = new RichColorCombo(RichColorCombo::Kind::Background, pnlFormat);
    fontName->setEditor(WPRichText1);
    fontSize->setEditor(WPRichText1);
    fontColor->setEditor(WPRichText1);
    fontBkColor->setEditor(WPRichText1);
    const std::initializer_list<std::pair<QComboBox *, const char16_t *>> combos
            = {{fontName, u"cmboFontName"},
               {fontSize, u"cmboFontSize"},
               {fontColor, u"cmboFontColor"},
               {fontBkColor, u"cmboFontBkColor"}};
    // These object names must match the ones InitEditor searches for when it enables the combos;
    // the combos stay disabled until then.
    for (const auto &[combo, name] : combos) {
        combo->setObjectName(QString::fromUtf16(name));
        combo->setEnabled(false);
        pnlFormat->addWidget(combo);
    }
    fontName->setToolTip(QStringLiteral("Font name"));
    fontSize->setToolTip(QStringLiteral("Font size"));
    fontColor->setToolTip(QStringLiteral("Font color"));
}

// Panel1 (navy) holds the ruler, the text between its white margin panels, and the status bar.
void TMemoForm::buildEditingArea()
{
    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    // Only the panel itself is navy; its children keep their own colours.
    panel1->setStyleSheet(QStringLiteral("#Panel1 { background: navy; }"));
    WPRuler1 = new RichRuler(panel1);
    WPRuler1->setObjectName(QStringLiteral("WPRuler1"));
    WPRuler1->setFixedHeight(28);
    WPRuler1->setEditor(WPRichText1);
    // Builds a fixed-width margin strip whose palette fills it with white; autoFillBackground is
    // what makes the Window colour show.
    const auto whitePanel = [panel1](const char16_t *name, int width) {
        auto *margin = new QWidget(panel1);
        margin->setObjectName(QString::fromUtf16(name));
        margin->setFixedWidth(width);
        margin->setAutoFillBackground(true);
        QPalette white = margin->palette();
        white.setColor(QPalette::Window, Qt::white);
        margin->setPalette(white);
        return margin;
    };
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // The editor sits between a 9-pixel left strip and a 4-pixel right strip.
    middle->addWidget(whitePanel(u"Panel2", 9));
    middle->addWidget(WPRichText1);
    middle->addWidget(whitePanel(u"Panel3", 4));
    StatusBar1 = new TWPAltStatusBar(panel1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAutoFillBackground(true);
    // Height grows with the font: a font height of 16 pixels gives 15 + 8 = 23 pixels.
    StatusBar1->setFixedHeight(15 + fontMetrics().height() / 2);
    stPage = StatusBar1->addItem(QStringLiteral("stPage"), 50);
    stLine = StatusBar1->addItem(QStringLiteral("stLine"), 50);
    stNum = StatusBar1->addItem(QStringLiteral("stNum"), 50);
    stChanged = StatusBar1->addItem(QStringLiteral("stChanged"), 100, QStringLiteral("stChanged"));
    stInsert = StatusBar1->addItem(QStringLiteral("stInsert"), 100);
    stFileName
            = StatusBar1->addItem(QStringLiteral("stFileName"), 100, QStringLiteral("stFileName"));
    auto *layout = new QVBoxLayout(panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(WPRuler1);
    // Stretch factor 1 gives all spare height to the editor row, so the ruler and status bar keep
    // their fixed heights.
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar1);
    setCentralWidget(panel1);
}

QAction *TMemoForm::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Wraps the member handler with guarded and connects it to a QAction's triggered signal; if no
// action has that name it falls back to a button's clicked signal; if neither exists, nothing is
// bound and no error is raised.
void TMemoForm::bind(const QString &name, void (TMemoForm::*handler)())
{
    const auto run = guarded([this, handler] { (this->*handler)(); });
    if (QAction *item = action(name))
        connect(item, &QAction::triggered, this, run);
    else if (auto *button = findChild<QAbstractButton *>(name))
        connect(button, &QAbstractButton::clicked, this, run);
}

void TMemoForm::FormCreate()
{
    setProperty("helpContext", HelpContext::Editor);
    SetupDirectories();
    InstallHelp();
    SetupSpelling();
}

void TMemoForm::SetupDirectories()
{
    using namespace EditGlob;
    UseHtmlHelp = true;
    // AddTrailingBackslash lets plain concatenation build the paths below, such as HostDir +
    // "help/".
    HostDir = AddTrailingBackslash(QCoreApplication::applicationDirPath());
    const QString hostTemplateDir = HostDir + QStringLiteral("TEMPLATE/");
    DataDir = AddTrailingBackslash(GetShellFolder()) + QStringLiteral("Corrivo/");
    TemplateDir = DataDir + QStringLiteral("TEMPLATE/");
    HelpViewer::setHelpFolder(HostDir + QStringLiteral("help/"));
    // Decided before mkpath, because after mkpath the folder always exists; templates are copied
    // only into a missing or empty folder, and only when the program folder has a TEMPLATE folder
    // to copy from.
    const bool provideTemplates = (!QFileInfo::exists(TemplateDir) || IsDirEmpty(TemplateDir))
                                  && QFileInfo(hostTemplateDir).isDir();
    // mkpath succeeds when the folder already exists, so only a real creation failure throws.
    if (!QDir().mkpath(TemplateDir))
        throw ScribletError(QStringLiteral("Unable to create the folder ") + TemplateDir);
    if (provideTemplates) {
        CopyFilesByMask(hostTemplateDir, TemplateDir, QStringLiteral("*.tpt"));
        CopyFilesByMask(hostTemplateDir, TemplateDir, QStringLiteral("*.idx"));
        CopyFilesByMask(hostTemplateDir, TemplateDir, QStringLiteral("*.lhd"));
    }
    // The dictionary's affix file travels with it; the thesaurus with its index.
    for (const char16_t *name : {u"ADDICT.THR", u"ADDICT.IDX", u"American.dct", u"American.aff"}) {
        const QString fileName = QString::fromUtf16(name);
        // A file is copied only if the program folder has it and the data folder does not, so
        // copies the user already has are never overwritten.
        if (QFileInfo::exists(HostDir + fileName) && !QFileInfo::exists(DataDir + fileName))
            CopyFileTo(HostDir + fileName, DataDir);
    }
}

void TMemoForm::PlaceWindowCentred()
{
    // Centres on the full screen geometry; on a 1280 x 1024 screen the default 920 x 760 window
    // lands at (180, 132). KeepOnScreen then corrects for taskbars and screens smaller than the
    // window.
    const QRect screen = this->screen()->geometry();
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
    KeepOnScreen();
}

// A window centred on a smaller screen, or placed where a screen of an earlier session was,
// would start with its menu bar out of reach. Its top-left corner is kept on the screen's free
// area, with a strip of the window beside and below it; any other placement stays as it is.
void TMemoForm::KeepOnScreen()
{
    constexpr int visibleStrip = 120;
    // The screen under the window's centre is used; if the centre lies off every screen, the
    // window's own screen is used instead.
    const QScreen *target = QGuiApplication::screenAt(geometry().center());
    const QRect area = (target ? target : screen())->availableGeometry();
    // With an available area from x 0 to 1279, x is clamped to 0..1159, so a saved x of 1500
    // becomes 1159. qMax keeps the upper bound from falling below the lower one when the area is
    // narrower than the strip.
    const int left = qBound(area.left(), x(), qMax(area.left(), area.right() - visibleStrip));
    const int top = qBound(area.top(), y(), qMax(area.top(), area.bottom() - visibleStrip));
    if (left != x() || top != y())
        move(left, top);
}

void TMemoForm::InitEditor()
{
    using namespace EditGlob;
    // Centring comes first; LoadSettings later replaces the position only when the saved state is
    // normal.
    PlaceWindowCentred();
    FlatToolBars = true;
    // Index file paths are built from TemplateDir, so it is set here before any template or
    // letterhead lookup.
    TemplateDir = DataDir + QStringLiteral("TEMPLATE");
    LetterheadIndexFile = TemplateDir + QStringLiteral("/HEDFILES.IDX");
    TemplateIndexFile = TemplateDir + QStringLiteral("/TMPLATES.IDX");
    FreePgNumInfo();
    CloseSettingsFile();
    // Relative file names from here on resolve against the data folder.
    QDir::setCurrent(DataDir);
    SettingsFileName = DataDir + QStringLiteral("SCRIBLET.INI");
    WPRichText1->clear();
    action(QStringLiteral("Email1"))->setVisible(true);
    action(QStringLiteral("EmailBreak"))->setVisible(true);

    // These defaults are reset before LoadSettings, which starts from the current values and keeps
    // whatever the settings file does not replace.
    DefaultLetterhead.clear();
    ShowAddressAutomatically = true;
    AddressFont = TFontSetting();
    ConfirmPrinting = true;
    ConfirmSavedFile = true;
    SpellStartingPoint = 1;

    // Starts from DefaultPaperMargins, so the defaults stay in force if LoadPaperMargins reads
    // nothing.
    TPaperMargins margins = DefaultPaperMargins;
    LoadPaperMargins(margins);
    ApplyPaperMargins(margins);
    EditorDir.clear();
    LoadSettings();
    SetDefaultStartupFont();
    // The default set on the line before is passed in, so it stays in place when no STARTUP FONT
    // entry exists.
    StartupFont = ReadFontSetting(StartupFont, QStringLiteral("STARTUP FONT"));
    SetModifiedState(false);
    setWindowTitle(CaptionPrefix + QStringLiteral("Un-named File"));
    // Applied after LoadSettings because FlatToolBars can change there.
    SetFlatButtons(FlatToolBars);
    for (const char16_t *name :
         {u"cmboZoom", u"cmboFontName", u"cmboFontSize", u"cmboFontColor", u"cmboFontBkColor"})
        findChild<QComboBox *>(QString::fromUtf16(name))->setEnabled(true);
    Commands->LoadRecentFiles();
    // Shows or hides the panels to match the check marks LoadSettings has just restored.
    ApplyViewToggles();
    ShowInsertMode(WPRichText1->insertMode());
}

void TMemoForm::LoadSettings()
{
    // The struct is filled with the window's current values, so each field that ReadEditorSettings
    // leaves alone keeps its current value.
    TEditorSettings settings;
    settings.FaxDriverName = FaxDriverName;
    settings.EditorDir = EditGlob::EditorDir;
    settings.WrapTextToWindow = WrapTextToWindow;
    settings.View = {action(QStringLiteral("MainToolBar1"))->isChecked(),
                     action(QStringLiteral("FormatToolBar1"))->isChecked(),
                     action(QStringLiteral("Ruler1"))->isChecked(),
                     action(QStringLiteral("StatusBarItem"))->isChecked()};
    settings.ShowHints = HintSwitch::enabled();
    settings.FlatToolBars = FlatToolBars;
    settings.ConfirmPrinting = ConfirmPrinting;
    settings.ConfirmSavedFile = ConfirmSavedFile;
    settings.SpellStartingPoint = SpellStartingPoint;
    settings.LiveSpellCheck = EditGlob::LiveSpellCheck;
    settings.Placement = CurrentPlacement();
    settings.DefaultLetterhead = DefaultLetterhead;
    settings.ShowAddressAutomatically = ShowAddressAutomatically;

    ReadEditorSettings(settings);

    FaxDriverName = settings.FaxDriverName;
    EditGlob::EditorDir = settings.EditorDir;
    WrapTextToWindow = settings.WrapTextToWindow;
    ApplyWordWrap();
    action(QStringLiteral("MainToolBar1"))->setChecked(settings.View.MainToolBar);
    action(QStringLiteral("FormatToolBar1"))->setChecked(settings.View.FormatToolBar);
    action(QStringLiteral("Ruler1"))->setChecked(settings.View.Ruler);
    action(QStringLiteral("StatusBarItem"))->setChecked(settings.View.StatusBar);
    HintSwitch::setEnabled(settings.ShowHints);
    FlatToolBars = settings.FlatToolBars;
    ConfirmPrinting = settings.ConfirmPrinting;
    ConfirmSavedFile = settings.ConfirmSavedFile;
    SpellStartingPoint = settings.SpellStartingPoint;
    EditGlob::LiveSpellCheck = settings.LiveSpellCheck;
    // WindowState is 0 for normal, 1 for minimized and 2 for maximized, as CurrentPlacement writes
    // it; ShowEditorWindow acts on the value later.
    m_windowState = settings.Placement.WindowState;
    // "Left" and "Top" are the frame's corner, as CurrentPlacement saves them; the size is the
    // client area's both ways.
    if (m_windowState == 0) {
        move(settings.Placement.Left, settings.Placement.Top);
        resize(settings.Placement.Width, settings.Placement.Height);
        // The saved position may come from a screen that is no longer there; KeepOnScreen pulls
        // the corner back onto the screen.
        KeepOnScreen();
    }
    DefaultLetterhead = settings.DefaultLetterhead;
    ShowAddressAutomatically = settings.ShowAddressAutomatically;
}

TWindowPlacement TMemoForm::CurrentPlacement() const
{
    TWindowPlacement placement;
    // Encoded 1 for minimized, 2 for maximized and 0 otherwise; LoadSettings and ShowEditorWindow
    // read the same numbers.
    placement.WindowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // A visible normal window reports its live position; otherwise normalGeometry gives the
    // position it returns to when restored.
    if (isVisible() && placement.WindowState == 0) {
        placement.Left = x();
        placement.Top = y();
    } else {
        const QRect normal = normalGeometry();
        placement.Left = normal.x();
        placement.Top = normal.y();
    }
    placement.Width = width();
    placement.Height = height();
    return placement;
}

void TMemoForm::ApplyWordWrap()
{
    WPRichText1->setWordWrapToWindow(WrapTextToWindow);
}

void TMemoForm::ApplyPaperMargins(const TPaperMargins &margins)
{
    // The margins are applied over the editor's current page layout, and word wrap is then set
    // again for the new layout.
    WPRichText1->setPageLayout(WithPaperMargins(WPRichText1->pageLayout(), margins));
    ApplyWordWrap();
    // Units 0 selects inches and 1 centimetres, for both the measure unit and the ruler; any other
    // value leaves both as they were.
    if (margins.Units == 0) {
        setMeasureUnit(MeasureUnit::Inches);
        WPRuler1->setUnit(RichRuler::Unit::Inches);
    } else if (margins.Units == 1) {
        setMeasureUnit(MeasureUnit::Centimetres);
        WPRuler1->setUnit(RichRuler::Unit::Centimetres);
    }
}

void TMemoForm::ShowEditorWindow()
{
    // Same numbering as CurrentPlacement: 1 shows minimized, 2 maximized, anything else normal.
    if (m_windowState == 1)
        showMinimized();
    else if (m_windowState == 2)
        showMaximized();
    else
        show();
    WPRichText1->setFocus();
}

void TMemoForm::SetModifiedState(bool value)
{
    // The editor's flag and IsModified are kept equal so that WPRichText1Change can tell when the
    // first edit happens.
    WPRichText1->setModified(value);
    IsModified = value;
    StatusBar1->setItemText(stChanged,
                            value ? QStringLiteral("modified") : QStringLiteral("        "));
    findChild<QToolButton *>(QStringLiteral("SaveCMD"))->setEnabled(value);
    // The file name is refreshed here too, because a save or a load also resets the modified
    // state; ShortenPath limits it to 55 characters.
    StatusBar1->setItemText(stFileName, EditGlob::ShortenPath(WPRichText1->lastFileName(), 55));
}

void TMemoForm::WPRichText1Change()
{
    // After the first edit following a clean state the two flags are both true, so later edits
    // skip the status bar update.
    if (WPRichText1->isModified() != IsModified)
        SetModifiedState(true);
}

void TMemoForm::ApplyViewToggles()
{
    pnlMainTool->setVisible(action(QStringLiteral("MainToolBar1"))->isChecked());
    pnlFormat->setVisible(action(QStringLiteral("FormatToolBar1"))->isChecked());
    WPRuler1->setVisible(action(QStringLiteral("Ruler1"))->isChecked());
    StatusBar1->setVisible(action(QStringLiteral("StatusBarItem"))->isChecked());
}

void TMemoForm::SetFlatButtons(bool flat)
{
    // Every QToolButton in the window is changed, on both toolbars.
    const auto buttons = findChildren<QToolButton *>();
    for (QToolButton *button : buttons)
        RichToolPanel::setFlatLook(button, flat);
}

void TMemoForm::ShowInsertMode(bool inserting)
{
    StatusBar1->setItemText(stInsert,
                            inserting ? QStringLiteral("Insert") : QStringLiteral("Overwrite"));
}

void TMemoForm::InsertLines(const TAddressBlock &block)
{
    // Empty lines are skipped, so an address block with a blank second line yields no empty
    // paragraph; each line ends with a carriage return.
    for (const QString &line : block.Lines) {
        if (!line.isEmpty())
            WPRichText1->insertText(line + u'\r');
    }
}

void TMemoForm::InsertAddressBlock()
{
    // Without an address this returns silently; CorrivoAddress1Click reports the case to the user
    // instead.
    if (Address.isEmpty())
        return;
    // The address font is read lazily, the first time an address goes in, with the default set on
    // the next line as its fallback.
    if (AddressFont.FontName.isEmpty()) {
        SetDefaultAddressFont();
        AddressFont = ReadFontSetting(AddressFont, QStringLiteral("INITIAL ADDRESS"));
    }
    // The caret attributes are saved and restored around the insertion, so the address font does
    // not carry over into later typing.
    SaveCaretAttributes(*WPRichText1);
    ApplyFontSetting(*WPRichText1, AddressFont);
    InsertLines(Address);
    RestoreCaretAttributes(*WPRichText1);
}

void TMemoForm::CorrivoAddress1Click()
{
    if (Address.isEmpty()) {
        ErrorReport::showPlain(
                QStringLiteral("No address was selected in the Corrivo main screen."));
        return;
    }
    InsertAddressBlock();
}

void TMemoForm::CorrivoReturnAddress1Click()
{
    if (ReturnAddress.isEmpty()) {
        ErrorReport::showPlain(
                QStringLiteral("No return address was activated in the Corrivo main screen."));
        return;
    }
    InsertLines(ReturnAddress);
}

void TMemoForm::EXit1Click()
{
    close();
}

void TMemoForm::Undo1Click()
{
    WPRichText1->undo();
}

void TMemoForm::Cut1Click()
{
    WPRichText1->cut();
}

void TMemoForm::Copy1Click()
{
    WPRichText1->copy();
}

void TMemoForm::Paste1Click()
{
    WPRichText1->paste();
}

void TMemoForm::SelectAll1Click()
{
    WPRichText1->selectAll();
}

// The menu items are checkable: Qt has already inverted the check mark.
void TMemoForm::ViewToggleClick()
{
    ApplyViewToggles();
    SaveViewOptions(TViewOptions{action(QStringLiteral("MainToolBar1"))->isChecked(),
                                 action(QStringLiteral("FormatToolBar1"))->isChecked(),
                                 action(QStringLiteral("Ruler1"))->isChecked(),
                                 action(QStringLiteral("StatusBarItem"))->isChecked()});
}

// The View menu's check marks are the one state of the panels: no other menu hides them.
QMenu *TMemoForm::createPopupMenu()
{
    return nullptr;
}

void TMemoForm::MainToolBar1Click()
{
    ViewToggleClick();
}

void TMemoForm::FormatToolBar1Click()
{
    ViewToggleClick();
}

void TMemoForm::Ruler1Click()
{
    ViewToggleClick();
}

void TMemoForm::StatusBarItemClick()
{
    ViewToggleClick();
}

bool TMemoForm::event(QEvent *event)
{
    // Any exception from FormActivate is handed to ErrorReport::run, and the base class still
    // processes the event.
    if (event->type() == QEvent::WindowActivate)
        ErrorReport::run([this] { FormActivate(); });
    return QMainWindow::event(event);
}

// Runs on each activation, so the address menu items follow the Address and ReturnAddress values
// even if they changed while another window was active.
void TMemoForm::FormActivate()
{
    WPRichText1->setEditOptions(WPRichText1->editOptions() | RichEdit::wpMoveCPOnPageUpDown);
    action(QStringLiteral("CorrivoAddress1"))->setEnabled(!Address.isEmpty());
    action(QStringLiteral("CorrivoReturnAddress1"))->setEnabled(!ReturnAddress.isEmpty());
    // LiveSpell may still be null at this point; live checking is switched to the stored setting
    // only when it exists.
    if (LiveSpell)
        LiveSpell->setActive(EditGlob::LiveSpellCheck);
}

void TMemoForm::closeEvent(QCloseEvent *event)
{
    // Starts false, so a query that throws keeps the window open.
    bool mayClose = false;
    ErrorReport::run([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    ErrorReport::run([this] { FormClose(); });
    event->accept();
}

bool TMemoForm::FormCloseQuery()
{
    const QString name = QFileInfo(WPRichText1->lastFileName()).fileName();
    switch (EditGlob::AskSaveChanges(name, WPRichText1->isModified())) {
    // AskSaveChanges returns 1 for Yes; 3 cancels the close; any other answer lets the window
    // close.
    case 1:
        // Yes closes only once the letter is saved: a failed or cancelled save keeps the
        // window open rather than losing the text.
        return Commands->SaveWithControl() && !WPRichText1->isModified();
    case 3:
        return false;
    default:
        return true;
    }
}

void TMemoForm::FormClose()
{
    // The placement is read while the window still shows its real state, before it is hidden and
    // deleted.
    SaveWindowPlacement(CurrentPlacement());
    SaveEditorDirectory(EditGlob::EditorDir);
}

void TMemoForm::FormDestroy()
{
    // Inside ErrorReport::run, a failed save of the recent files cannot stop the rest of the
    // teardown.
    ErrorReport::run([this] { Commands->Recent.SaveRecentFiles(); });
    FreePgNumInfo();
    delete LiveSpell; // before the spell checker it uses
    // Set to null so that FormActivate's null check stays valid after the deletion.
    LiveSpell = nullptr;
}

QString TMemoForm::documentCaptionPrefix() const
{
    return CaptionPrefix;
}

void TMemoForm::NewCMDClick()
{
    Commands->NewCMDClick();
}

void TMemoForm::OpenCMDClick()
{
    Commands->OpenCMDClick();
}

void TMemoForm::Save1Click()
{
    Commands->Save1Click();
}

void TMemoForm::SaveAsClick()
{
    Commands->SaveAsClick();
}
