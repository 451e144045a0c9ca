#include "MemoFrm.h"

#include "DocumentCommands.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "FontHndl.h"
#include "HintSwitch.h"
#include "MeasureUnit.h"
#include "MemoCommands.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "TpgNum.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QOperatingSystemVersion>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

QPointer<TMemoForm> MemoForm;
const QString CaptionPrefix = QStringLiteral("Inkalo 3.1.64.2  ");

namespace {
constexpr int designWidth = 691;
constexpr int designHeight = 412;
constexpr int startWidth = 660;
} // namespace

TMemoForm::TMemoForm(QWidget *parent)
    : QMainWindow(parent)
    , WPRichText1(new RichEdit(this))
{
    setObjectName(QStringLiteral("MemoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(designWidth, designHeight);
    WPRichText1->setObjectName(QStringLiteral("WPRichText1"));
    setCentralWidget(WPRichText1);
    MemoCommands::buildMainMenu(*this);
    buildToolPanels();
    buildStatusBar();
    Commands = std::make_unique<DocumentCommands>(*this);
    Commands->bindRecentItems();
    connect(WPRichText1, &RichEdit::changed, this, guarded([this] { WPRichText1Change(); }));
    bindViewEvents();
    ErrorReport::run([this] { FormCreate(); });
}

TMemoForm::~TMemoForm()
{
    FormDestroy();
}

void TMemoForm::buildToolPanels()
{
    pnlMainTool = addToolBar(QString());
    pnlMainTool->setObjectName(QStringLiteral("pnlMainTool"));
    pnlMainTool->setMovable(false);
    MemoCommands::buildMainToolPanel(*this, *pnlMainTool);

    addToolBarBreak();
    pnlFormat = addToolBar(QString());
    pnlFormat->setObjectName(QStringLiteral("pnlFormat"));
    pnlFormat->setMovable(false);
    for (const char16_t *name :
         {u"cmboFontName", u"cmboFontSize", u"cmboFontColor", u"cmboFontBkColor"}) {
        auto *combo = new QComboBox(pnlFormat);
        combo->setObjectName(QString::fromUtf16(name));
        combo->setEnabled(false);
        pnlFormat->addWidget(combo);
    }
    auto *zoom = new QComboBox(pnlMainTool);
    zoom->setObjectName(QStringLiteral("cmboZoom"));
    zoom->setToolTip(QStringLiteral("Zoom"));
    zoom->setEditable(true);
    for (int percent = 25; percent <= 200; percent += 25)
        zoom->addItem(QString::number(percent));
    zoom->setCurrentText(QStringLiteral("100"));
    zoom->setEnabled(false);
    pnlMainTool->addWidget(zoom);
}

void TMemoForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    const auto addItem = [bar](const QString &name, int width, const QString &text) {
        auto *item = new QLabel(text, bar);
        item->setObjectName(name);
        item->setMinimumWidth(width);
        bar->addWidget(item);
        return item;
    };
    stPage = addItem(QStringLiteral("stPage"), 50, QString());
    stLine = addItem(QStringLiteral("stLine"), 50, QString());
    stNum = addItem(QStringLiteral("stNum"), 50, QString());
    stChanged = addItem(QStringLiteral("stChanged"), 100, QStringLiteral("stChanged"));
    stInsert = addItem(QStringLiteral("stInsert"), 100, QString());
    stFileName = addItem(QStringLiteral("stFileName"), 100, QStringLiteral("stFileName"));
}

QAction *TMemoForm::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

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
    SetupDirectories();
}

void TMemoForm::SetupDirectories()
{
    using namespace EditGlob;
    UseHtmlHelp = true;
    HostDir = AddTrailingBackslash(QCoreApplication::applicationDirPath());
    const QString hostTemplateDir = HostDir + QStringLiteral("TEMPLATE/");
    DataDir = AddTrailingBackslash(GetShellFolder()) + QStringLiteral("Corrivo/");
    TemplateDir = DataDir + QStringLiteral("TEMPLATE/");
    const bool provideTemplates = (!QFileInfo::exists(TemplateDir) || IsDirEmpty(TemplateDir))
                                  && QFileInfo(hostTemplateDir).isDir();
    if (!QDir().mkpath(TemplateDir))
        throw ScribletError(QStringLiteral("Unable to create the folder ") + TemplateDir);
    if (provideTemplates) {
        CopyFilesByMask(hostTemplateDir, TemplateDir, QStringLiteral("*.tpt"));
        CopyFilesByMask(hostTemplateDir, TemplateDir, QStringLiteral("*.idx"));
    }
    // The dictionary's affix file travels with it; the thesaurus with its index.
    for (const char16_t *name : {u"ADDICT.THR", u"ADDICT.IDX", u"American.dct", u"American.aff"}) {
        const QString fileName = QString::fromUtf16(name);
        if (QFileInfo::exists(HostDir + fileName) && !QFileInfo::exists(DataDir + fileName))
            CopyFileTo(HostDir + fileName, DataDir);
    }
}

void TMemoForm::PlaceWindowCentred()
{
    const QRect screen = this->screen()->geometry();
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
    resize(startWidth, height());
}

void TMemoForm::InitEditor()
{
    using namespace EditGlob;
    PlaceWindowCentred();
    FlatToolBars = true;
    TemplateDir = DataDir + QStringLiteral("TEMPLATE");
    LetterheadIndexFile = TemplateDir + QStringLiteral("/HEDFILES.IDX");
    TemplateIndexFile = TemplateDir + QStringLiteral("/TMPLATES.IDX");
    FreePgNumInfo();
    CloseSettingsFile();
    QDir::setCurrent(DataDir);
    SettingsFileName = DataDir + QStringLiteral("SCRIBLET.INI");
    WPRichText1->clear();
    action(QStringLiteral("Email1"))->setVisible(true);
    action(QStringLiteral("EmailBreak"))->setVisible(true);

    DefaultLetterhead.clear();
    ShowAddressAutomatically = true;
    AddressFont = TFontSetting();
    ConfirmPrinting = true;
    ConfirmSavedFile = true;
    SpellStartingPoint = 1;

    TPaperMargins margins = DefaultPaperMargins;
    LoadPaperMargins(margins);
    ApplyPaperMargins(margins);
    EditorDir.clear();
    LoadSettings();
    SetDefaultStartupFont();
    StartupFont = ReadFontSetting(StartupFont, QStringLiteral("STARTUP FONT"));
    SetModifiedState(false);
    setWindowTitle(CaptionPrefix + QStringLiteral("Un-named File"));
    SetFlatButtons(FlatToolBars);
    for (const char16_t *name :
         {u"cmboZoom", u"cmboFontName", u"cmboFontSize", u"cmboFontColor", u"cmboFontBkColor"})
        findChild<QComboBox *>(QString::fromUtf16(name))->setEnabled(true);
    Commands->LoadRecentFiles();
    ApplyViewToggles();
    ShowInsertMode(WPRichText1->insertMode());
}

void TMemoForm::LoadSettings()
{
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
    m_windowState = settings.Placement.WindowState;
    if (m_windowState == 0)
        setGeometry(settings.Placement.Left,
                    settings.Placement.Top,
                    settings.Placement.Width,
                    settings.Placement.Height);
    DefaultLetterhead = settings.DefaultLetterhead;
    ShowAddressAutomatically = settings.ShowAddressAutomatically;
}

TWindowPlacement TMemoForm::CurrentPlacement() const
{
    TWindowPlacement placement;
    placement.WindowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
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
    if (WrapTextToWindow) {
        WPRichText1->setLineWrapMode(QTextEdit::WidgetWidth);
        return;
    }
    const PageLayout layout = WPRichText1->pageLayout();
    const int textWidth = layout.paperWidth - layout.leftMargin - layout.rightMargin;
    WPRichText1->setLineWrapMode(QTextEdit::FixedPixelWidth);
    WPRichText1->setLineWrapColumnOrWidth(qMax(1, textWidth * logicalDpiX() / Twips::perInch));
}

void TMemoForm::ApplyPaperMargins(const TPaperMargins &margins)
{
    PageLayout layout = WPRichText1->pageLayout();
    layout.leftMargin = margins.LeftMargin;
    layout.rightMargin = margins.RightMargin;
    layout.topMargin = margins.TopMargin;
    layout.bottomMargin = margins.BottomMargin;
    layout.paperWidth = margins.PaperWidth;
    layout.paperHeight = margins.PaperHeight;
    WPRichText1->setPageLayout(layout);
    ApplyWordWrap();
    if (margins.Units == 0)
        setMeasureUnit(MeasureUnit::Inches);
    else if (margins.Units == 1)
        setMeasureUnit(MeasureUnit::Centimetres);
}

void TMemoForm::ShowEditorWindow()
{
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
    WPRichText1->setModified(value);
    IsModified = value;
    stChanged->setText(value ? QStringLiteral("modified") : QStringLiteral("        "));
    findChild<QToolButton *>(QStringLiteral("SaveCMD"))->setEnabled(value);
    stFileName->setText(EditGlob::ShortenPath(WPRichText1->lastFileName(), 55));
}

void TMemoForm::WPRichText1Change()
{
    if (WPRichText1->isModified() != IsModified)
        SetModifiedState(true);
}

void TMemoForm::ApplyViewToggles()
{
    pnlMainTool->setVisible(action(QStringLiteral("MainToolBar1"))->isChecked());
    pnlFormat->setVisible(action(QStringLiteral("FormatToolBar1"))->isChecked());
    statusBar()->setVisible(action(QStringLiteral("StatusBarItem"))->isChecked());
}

void TMemoForm::SetFlatButtons(bool flat)
{
    const auto buttons = findChildren<QToolButton *>();
    for (QToolButton *button : buttons)
        button->setAutoRaise(flat);
}

void TMemoForm::ShowInsertMode(bool inserting)
{
    stInsert->setText(inserting ? QStringLiteral("Insert") : QStringLiteral("Overwrite"));
}

void TMemoForm::InsertLines(const TAddressBlock &block)
{
    for (const QString &line : block.Lines) {
        if (!line.isEmpty())
            WPRichText1->insertText(line + u'\r');
    }
}

void TMemoForm::InsertAddressBlock()
{
    if (Address.isEmpty())
        return;
    if (AddressFont.FontName.isEmpty()) {
        SetDefaultAddressFont();
        AddressFont = ReadFontSetting(AddressFont, QStringLiteral("INITIAL ADDRESS"));
    }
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
    if (event->type() == QEvent::WindowActivate)
        ErrorReport::run([this] { FormActivate(); });
    return QMainWindow::event(event);
}

void TMemoForm::FormActivate()
{
    action(QStringLiteral("CorrivoAddress1"))->setEnabled(!Address.isEmpty());
    action(QStringLiteral("CorrivoReturnAddress1"))->setEnabled(!ReturnAddress.isEmpty());
}

void TMemoForm::closeEvent(QCloseEvent *event)
{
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
    case 1:
        return Commands->SaveWithControl() && !WPRichText1->isModified();
    case 3:
        return false;
    default:
        return true;
    }
}

void TMemoForm::FormClose()
{
    SaveWindowPlacement(CurrentPlacement());
    SaveEditorDirectory(EditGlob::EditorDir);
}

void TMemoForm::FormDestroy()
{
    ErrorReport::run([this] { Commands->Recent.SaveRecentFiles(); });
    FreePgNumInfo();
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
