/*
 * Runs the Preferences dialog, which edits live editor state through PreferencesTarget as well as
 * values stored in the settings file. The constructor wires the controls and runs FormCreate,
 * which selects the current unit and makes sure the shared PgNumInfo exists. The first show runs
 * FormActivate, which fills every control from the target, PgNumInfo, the stored autosave interval
 * and the document's page layout. Page sizes are kept in PageValues in twips, while the edits show
 * them in the chosen unit. Save Changes copies the controls back, writes the settings, asks about
 * a new font and unit, and applies changed margins; Button1 restores what the window changed live
 * and rejects.
 */
#include "PrefFrm.h"

#include "BlueGradient.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "FontHndl.h"
#include "HelpViewer.h"
#include "HintSwitch.h"
#include "MeasureSpin.h"
#include "MsgDia.h"
#include "RichEdit.h"
#include "TpgNum.h"
#include "ui_PrefFrm.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>

namespace {

// Indexed by the rgUnits radio index (0 inch, 1 cm, 2 twips, 3 pts), the same order unitOfIndex
// uses; askForUnit takes the unit's name from here for its question.
const QStringList unitNames = {QStringLiteral("inch"),
                               QStringLiteral("cm"),
                               QStringLiteral("twips"),
                               QStringLiteral("pts")};

// One help context per notebook page, in tab order; the constructor gives entry i to page i, so
// the entries must cover every page of the notebook.
constexpr int pageHelpContexts[] = {HelpContext::PrefGeneral,
                                    HelpContext::PrefDefaultAddress,
                                    HelpContext::PrefPageNumbers,
                                    HelpContext::PrefSpellCheck,
                                    HelpContext::PrefMargins};

// The palette's colours for the font dialog; the second black (index 15) is left out.

} // namespace

TPrefForm::TPrefForm(PreferencesTarget &target, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TPrefForm)
    , m_target(target)
{
    ui->setupUi(this);
    setProperty("helpContext", HelpContext::Preferences);
    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QAction *help = menu->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, guarded([this] { Help1Click(); }));
    layout()->setMenuBar(menu);
    // All five tabs in one row, as narrow as their captions allow.
    QFont tabFont(QStringLiteral("MS Sans Serif"), 8);
    tabFont.setBold(false); // not inherited from the window's bold font
    ui->nbPref->tabBar()->setFont(tabFont);
    ui->nbPref->setUsesScrollButtons(false);
    for (int page = 0; page < ui->nbPref->count(); ++page)
        ui->nbPref->widget(page)->setProperty("helpContext", pageHelpContexts[page]);
    // Must run before FormCreate, because setRadioIndex and radioIndex look up the QButtonGroup
    // that bindControls creates in each box.
    bindControls();
    ErrorReport::run([this] { FormCreate(); });
}

TPrefForm::~TPrefForm()
{
    // Releases the shared page-number settings that FormCreate made, so the next window reloads
    // them from the file.
    FormDestroy();
    delete ui;
}

void TPrefForm::bindControls()
{
    // Every radio box gets its group here first, since radioIndex and setRadioIndex dereference
    // the group without checking for it.
    for (QGroupBox *box : {ui->rgWordWrap,
                           ui->rgHints,
                           ui->rgFlatButtons,
                           ui->rgShowAddress,
                           ui->rgPrinting,
                           ui->rgvAlign,
                           ui->rghAlign,
                           ui->rgSpellStart,
                           ui->rgUnits})
        radioGroup(box);
    // Word wrap reaches the editor as soon as it is clicked, not only on save; Button1Click puts
    // back the mode held at opening.
    connect(radioGroup(ui->rgWordWrap), &QButtonGroup::idClicked, this, guarded([this] {
                rgWordWrapClick();
            }));
    connect(radioGroup(ui->rgUnits), &QButtonGroup::idClicked, this, guarded([this] {
                rgUnitsClick();
            }));
    const auto edits = valueEdits();
    // Tags 1 to 6 follow valueEdits order, so edChange stores each edit's twips into
    // PageValues[tag - 1]; edTop gets tag 3 and writes PageValues[2].
    for (int tag = 1; tag <= 6; ++tag) {
        MeasureEdit *edit = edits[tag - 1];
        edit->setProperty("tag", tag);
        connect(edit, &MeasureEdit::twipsChanged, this, [this, edit] { edChange(*edit); });
    }
    const std::initializer_list<std::pair<QPushButton *, void (TPrefForm::*)()>> buttons
            = {{ui->RevertCMD, &TPrefForm::RevertCMDClick},
               {ui->FontCMD, &TPrefForm::FontCMDClick},
               {ui->ChangeAddressFontCMD, &TPrefForm::ChangeAddressFontCMDClick},
               {ui->ChangeDefaultFontCMD, &TPrefForm::ChangeDefaultFontCMDClick},
               {ui->SpellSetUpCMD, &TPrefForm::SpellSetUpCMDClick},
               {ui->SaveChangesCMD, &TPrefForm::SaveChangesCMDClick},
               {ui->Button1, &TPrefForm::Button1Click}};
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, guarded([this, handler] {
                    (this->*handler)();
                }));
    // Key preview: the window sees Ctrl+Tab before the focused control does.
    const auto children = findChildren<QWidget *>();
    // Only children that exist at this point are filtered; widgets created later are not watched.
    for (QWidget *child : children)
        child->installEventFilter(this);
}

// Each radio group's buttons are named after the group followed by their index.
QButtonGroup *TPrefForm::radioGroup(QGroupBox *box)
{
    // Reuses an existing group, so the second calls that bindControls makes for rgWordWrap and
    // rgUnits connect to the group built in its loop.
    if (auto *group = box->findChild<QButtonGroup *>())
        return group;
    auto *group = new QButtonGroup(box);
    // Buttons are collected from index 0 upward until the first missing name, and each button's id
    // equals its index; a gap in the numbering drops every later button.
    for (int index = 0;; ++index) {
        auto *button = box->findChild<QRadioButton *>(box->objectName() + QString::number(index));
        if (!button)
            break;
        group->addButton(button, index);
    }
    return group;
}

int TPrefForm::radioIndex(QGroupBox *box) const
{
    // checkedId gives -1 when no button is checked, which is why callers clamp with qMax or test
    // for a negative value.
    return box->findChild<QButtonGroup *>()->checkedId();
}

void TPrefForm::setRadioIndex(QGroupBox *box, int index)
{
    QButtonGroup *group = box->findChild<QButtonGroup *>();
    // An index with no button, such as an out-of-range byte read from the file, leaves the group
    // with nothing checked.
    if (QAbstractButton *button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: clear the group.
    group->setExclusive(false);
    if (QAbstractButton *checked = group->checkedButton())
        checked->setChecked(false);
    group->setExclusive(true);
}

std::array<MeasureEdit *, 6> TPrefForm::valueEdits() const
{
    return {ui->edWidth, ui->edHeight, ui->edTop, ui->edBottom, ui->edLeft, ui->edRight};
}

MeasureUnit TPrefForm::unitOfIndex(int index) const
{
    static constexpr MeasureUnit units[] = {
            MeasureUnit::Inches, MeasureUnit::Centimetres, MeasureUnit::Twips, MeasureUnit::Points};
    // Clamping maps -1 (nothing checked) to inches and any index above 3 to points.
    return units[qBound(0, index, 3)];
}

void TPrefForm::FormCreate()
{
    // The radio order matches units[] in unitOfIndex, so the index chosen here maps back to the
    // same unit.
    switch (measureUnit()) {
    case MeasureUnit::Inches:
        setRadioIndex(ui->rgUnits, 0);
        break;
    case MeasureUnit::Centimetres:
        setRadioIndex(ui->rgUnits, 1);
        break;
    case MeasureUnit::Twips:
        setRadioIndex(ui->rgUnits, 2);
        break;
    case MeasureUnit::Points:
        setRadioIndex(ui->rgUnits, 3);
        break;
    }
    // Kept so askForUnit asks only about a changed unit and RevertCMDClick can restore the unit
    // shown at opening.
    m_unitsAtOpening = radioIndex(ui->rgUnits);
    for (MeasureEdit *edit : valueEdits())
        edit->setUnit(measureUnit());
    StartupFontChanged = false;
    // Must happen before the first show, because FormActivate and the font and save handlers
    // dereference PgNumInfo.
    EnsurePgNumInfo();
    // Kept for Button1Click, because word wrap changes the editor live while the window is open.
    m_wrapAtOpening = m_target.wrapTextToWindow();
    ui->nbPref->setCurrentIndex(0);
    ui->nbPref->setFocus();
}

// The window is filled when it is first shown, before it takes any input.
void TPrefForm::showEvent(QShowEvent *event)
{
    // Runs only on the first show, so hiding and showing the window again does not overwrite edits
    // made in it.
    if (!m_activated) {
        m_activated = true;
        ErrorReport::run([this] { FormActivate(); });
    }
    QDialog::showEvent(event);
}

void TPrefForm::FormActivate()
{
    // Cleared before the page values are filled in; edChange sets it when a value changes.
    MarginsChanged = false;
    setRadioIndex(ui->rgWordWrap, m_target.wrapTextToWindow() ? 1 : 0);
    setRadioIndex(ui->rgHints, HintSwitch::enabled() ? 1 : 0);
    setRadioIndex(ui->rgFlatButtons, m_target.flatToolBars() ? 1 : 0);

    // Some groups are inverted: printing page numbers and showing the address use index 0 for
    // true, while wrap, hints and flat buttons use index 1.
    setRadioIndex(ui->rgPrinting, PgNumInfo->PrintPageNumbers ? 0 : 1);
    setRadioIndex(ui->rgvAlign, PgNumInfo->HeaderFooter);
    setRadioIndex(ui->rghAlign, PgNumInfo->Alignment);
    ui->cbMakeLine->setChecked(PgNumInfo->DrawLine);
    ui->edPgNumBeforeText->setText(PgNumInfo->TextBefore);
    ui->edPgNumAfterText->setText(PgNumInfo->TextAfter);
    ui->rxspStartPage->setValue(PgNumInfo->StartPage);
    setRadioIndex(ui->rgShowAddress, m_target.showAddressAutomatically() ? 0 : 1);

    ui->cbConfirmSave->setChecked(m_target.confirmSavedFile());
    ui->cbConfirmPrinting->setChecked(m_target.confirmPrinting());
    ui->seAutosaveMinutes->setValue(LoadAutosaveMinutes());
    setRadioIndex(ui->rgSpellStart, m_target.spellStartingPoint());
    ui->cbLiveSpellCk->setChecked(EditGlob::LiveSpellCheck);

    // The page values come from the open document rather than from stored defaults.
    const PageLayout layout = m_target.documentEditor()->pageLayout();
    PageValues = {layout.paperWidth,
                  layout.paperHeight,
                  layout.topMargin,
                  layout.bottomMargin,
                  layout.leftMargin,
                  layout.rightMargin};
    putPageValues();
}

void TPrefForm::putPageValues()
{
    const std::array<qint32, 6> values = PageValues;
    const auto edits = valueEdits();
    for (int index = 0; index < 6; ++index)
        edits[index]->setTwips(values[index]);
}

void TPrefForm::FormDestroy()
{
    FreePgNumInfo();
}

bool TPrefForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes Ctrl+Tab so the focused child never receives it; every other key is
    // passed on.
    if (event->type() == QEvent::KeyPress && FormKeyDown(*static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Ctrl+Tab and Ctrl+Shift+Tab page through the notebook, wrapping at either end.
bool TPrefForm::FormKeyDown(const QKeyEvent &key)
{
    if (!(key.modifiers() & Qt::ControlModifier))
        return false;
    int step = 0;
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held, so both count as a step
    // back.
    if (key.key() == Qt::Key_Backtab
        || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier)))
        step = -1;
    else if (key.key() == Qt::Key_Tab)
        step = 1;
    if (step == 0)
        return false;
    const int count = ui->nbPref->count();
    // Adding count keeps the value non-negative before the modulo: with 5 pages, page 0 and step
    // -1 give (0 - 1 + 5) % 5 = 4, the last page; page 4 and step 1 give (4 + 1 + 5) % 5 = 0.
    ui->nbPref->setCurrentIndex((ui->nbPref->currentIndex() + step + count) % count);
    return true;
}

void TPrefForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}

void TPrefForm::rgWordWrapClick()
{
    m_target.setWrapTextToWindow(radioIndex(ui->rgWordWrap) == 1);
}

void TPrefForm::rgUnitsClick()
{
    // Only the displayed unit changes; PageValues stays in twips, and whether the unit is stored
    // is decided later in askForUnit.
    const MeasureUnit unit = unitOfIndex(radioIndex(ui->rgUnits));
    for (MeasureEdit *edit : valueEdits())
        edit->setUnit(unit);
}

void TPrefForm::edChange(const MeasureEdit &edit)
{
    // Set for a change to any edit, so Save Changes applies and writes all six values even when
    // only one changed.
    MarginsChanged = true;
    const int tag = edit.property("tag").toInt();
    // A sender without a tag from 1 to 6 is ignored, which keeps the index inside PageValues.
    if (tag >= 1 && tag <= 6)
        PageValues[tag - 1] = edit.twips();
}

void TPrefForm::RevertCMDClick()
{
    // Restores the default page and the unit shown at opening; nothing is stored until Save
    // Changes runs.
    const TPaperMargins &defaults = DefaultPaperMargins;
    PageValues = {defaults.PaperWidth,
                  defaults.PaperHeight,
                  defaults.TopMargin,
                  defaults.BottomMargin,
                  defaults.LeftMargin,
                  defaults.RightMargin};
    putPageValues();
    setRadioIndex(ui->rgUnits, m_unitsAtOpening);
    rgUnitsClick();
}

void TPrefForm::FontCMDClick()
{
    // Works on a copy, so cancelling the font dialog leaves PgNumInfo untouched.
    TFontSetting setting;
    setting.FontName = PgNumInfo->FontName;
    setting.FontSize = PgNumInfo->FontSize;
    setting.FontColor = PgNumInfo->FontColor;
    setting.FontBold = PgNumInfo->FontBold;
    setting.FontItalic = PgNumInfo->FontItalic;
    if (!EditFontSetting(this, setting, 20))
        return;
    PgNumInfo->FontName = setting.FontName;
    PgNumInfo->FontSize = setting.FontSize;
    PgNumInfo->FontColor = setting.FontColor;
    PgNumInfo->FontBold = setting.FontBold;
    PgNumInfo->FontItalic = setting.FontItalic;
}

void TPrefForm::ChangeAddressFontCMDClick()
{
    // The stored address font is loaded only on the first click; later clicks edit the copy
    // already held, and a name still empty at save time means it was never opened, so nothing is
    // written.
    if (AddressFont.FontName.isEmpty()) {
        SetDefaultAddressFont();
        AddressFont = ReadFontSetting(AddressFont, QStringLiteral("INITIAL ADDRESS"));
    }
    EditFontSetting(this, AddressFont, 40);
}

void TPrefForm::ChangeDefaultFontCMDClick()
{
    // Resets and reloads the stored startup font before every edit, so a second click starts from
    // the stored font, not from the previous unsaved choice.
    SetDefaultStartupFont();
    StartupFont = ReadFontSetting(StartupFont, QStringLiteral("STARTUP FONT"));
    if (EditFontSetting(this, StartupFont, 40))
        StartupFontChanged = true;
}

void TPrefForm::SpellSetUpCMDClick()
{
    m_target.configureSpelling(this);
}

void TPrefForm::copyPageNumberPage()
{
    // The reverse of FormActivate, with index 0 meaning print; unchecked groups give -1, which is
    // clamped to 0 before narrowing to a byte, and the labels are cut to the 80 characters that
    // loading also allows.
    PgNumInfo->PrintPageNumbers = radioIndex(ui->rgPrinting) == 0;
    PgNumInfo->HeaderFooter = quint8(qMax(0, radioIndex(ui->rgvAlign)));
    PgNumInfo->Alignment = quint8(qMax(0, radioIndex(ui->rghAlign)));
    PgNumInfo->DrawLine = ui->cbMakeLine->isChecked();
    PgNumInfo->TextBefore = ui->edPgNumBeforeText->text().left(80);
    PgNumInfo->TextAfter = ui->edPgNumAfterText->text().left(80);
    PgNumInfo->StartPage = quint8(ui->rxspStartPage->value());
}

void TPrefForm::SaveChangesCMDClick()
{
    // The controls must be copied into PgNumInfo before SavePgNumInfo writes it.
    copyPageNumberPage();
    m_target.setWrapTextToWindow(radioIndex(ui->rgWordWrap) == 1);
    HintSwitch::setEnabled(radioIndex(ui->rgHints) == 1);
    // The target returns a reference, so this assignment changes the flag it holds.
    m_target.showAddressAutomatically() = radioIndex(ui->rgShowAddress) == 0;

    SaveShowHints(HintSwitch::enabled());
    SaveWordWrap(m_target.wrapTextToWindow());
    SavePgNumInfo(*PgNumInfo);
    SaveShowAddress(m_target.showAddressAutomatically());
    if (!AddressFont.FontName.isEmpty())
        WriteFontSetting(AddressFont, QStringLiteral("INITIAL ADDRESS"));
    // Written on every save, whether or not the startup font was edited.
    WriteFontSetting(StartupFont, QStringLiteral("STARTUP FONT"));

    // The window closes before the remaining questions, which is why askForUnit parents its
    // message box on the document window.
    accept();

    // The editor takes the new font and stores its caret attributes only when the font was
    // accepted in its dialog and DiaAsk returns 1.
    if (StartupFontChanged
        && DiaAsk(QStringLiteral(
                          " The Initial Startup Font has been changed. Do you want to use it now?"),
                  QStringLiteral(" &Yes "),
                  QString(),
                  QStringLiteral(" &Not now "))
                   == 1) {
        ApplyFontSetting(*m_target.documentEditor(), StartupFont);
        SaveCaretAttributes(*m_target.documentEditor());
    }
    saveChangedOptions();
    // Runs before applyAndSaveMargins, so the unit stored with the margins is the one confirmed
    // here.
    askForUnit();
    m_target.redrawRuler();
    if (MarginsChanged)
        applyAndSaveMargins();
}

void TPrefForm::saveChangedOptions()
{
    // Each option is written only when it differs from the current value, and every Save call
    // opens and closes the settings file on its own.
    if (ui->cbConfirmPrinting->isChecked() != m_target.confirmPrinting()) {
        m_target.confirmPrinting() = ui->cbConfirmPrinting->isChecked();
        SaveConfirmPrinting(m_target.confirmPrinting());
    }
    if (ui->cbConfirmSave->isChecked() != m_target.confirmSavedFile()) {
        m_target.confirmSavedFile() = ui->cbConfirmSave->isChecked();
        SaveConfirmSave(m_target.confirmSavedFile());
    }
    // Compared with the stored interval, read again from the file, not with a value kept from
    // opening.
    if (ui->seAutosaveMinutes->value() != LoadAutosaveMinutes())
        SaveAutosaveMinutes(ui->seAutosaveMinutes->value());
    if (radioIndex(ui->rgSpellStart) != m_target.spellStartingPoint()) {
        m_target.spellStartingPoint() = quint8(qMax(0, radioIndex(ui->rgSpellStart)));
        SaveSpellStart(m_target.spellStartingPoint());
    }
    // Live checking follows the switch when the editor window is next activated.
    if (ui->cbLiveSpellCk->isChecked() != EditGlob::LiveSpellCheck) {
        EditGlob::LiveSpellCheck = ui->cbLiveSpellCk->isChecked();
        SaveLiveSpell(EditGlob::LiveSpellCheck);
    }
    if ((radioIndex(ui->rgFlatButtons) == 1) != m_target.flatToolBars()) {
        m_target.setFlatToolBars(radioIndex(ui->rgFlatButtons) == 1);
        SaveToolBarAppearance(m_target.flatToolBars());
    }
}

void TPrefForm::askForUnit()
{
    const int chosen = radioIndex(ui->rgUnits);
    // There is nothing to ask when the unit is unchanged or no unit button is checked.
    if (chosen == m_unitsAtOpening || chosen < 0)
        return;
    const QString question = QStringLiteral("Do you want  ") + unitNames.at(chosen)
                             + QStringLiteral("  to be always used as the unit of measure?");
    if (QMessageBox::information(m_target.documentWindow(),
                                 QStringLiteral("Information"),
                                 question,
                                 QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const MeasureUnit unit = unitOfIndex(chosen);
    setMeasureUnit(unit);
    // Twips and points become the measurement unit but leave the ruler unchanged.
    if (unit == MeasureUnit::Inches || unit == MeasureUnit::Centimetres)
        m_target.setRulerUnit(unit);
}

// Unless "Apply to Current Document" is unchecked, the open letter takes the new page too.
void TPrefForm::applyAndSaveMargins()
{
    TPaperMargins margins;
    margins.PaperWidth = PageValues[0];
    margins.PaperHeight = PageValues[1];
    margins.TopMargin = PageValues[2];
    margins.BottomMargin = PageValues[3];
    margins.LeftMargin = PageValues[4];
    margins.RightMargin = PageValues[5];
    // Units is 1 only for centimetres; inches, twips and points all give 0.
    margins.Units = measureUnit() == MeasureUnit::Centimetres ? 1 : 0;
    if (ui->cbApply->isChecked()) {
        RichEdit *editor = m_target.documentEditor();
        editor->setPageLayout(WithPaperMargins(editor->pageLayout(), margins));
    }
    SavePaperMargins(margins);
}

void TPrefForm::Button1Click()
{
    // Undoes the live word-wrap change, then reloads the page-number settings and both fonts from
    // the file, dropping the edits made in the window before rejecting.
    m_target.setWrapTextToWindow(m_wrapAtOpening);
    LoadPgNumInfo(*PgNumInfo);
    SetDefaultAddressFont();
    AddressFont = ReadFontSetting(AddressFont, QStringLiteral("INITIAL ADDRESS"));
    SetDefaultStartupFont();
    StartupFont = ReadFontSetting(StartupFont, QStringLiteral("STARTUP FONT"));
    reject();
}

void TPrefForm::Help1Click()
{
    HelpViewer::showContext(HelpContext::PreferencesHelp);
}
