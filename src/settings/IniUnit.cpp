/*
 * Holds one IniFile for the settings file named by EditGlob::SettingsFileName and maps the
 * editor's option records onto its sections and keys. Every loader and saver opens the object with
 * OpenSettingsFile, reads or writes its keys, and drops it with CloseSettingsFile, so each
 * operation gets a freshly built object. Most reads pass the record's current value as the
 * default, so a missing key leaves that field as it was; LoadPaperMargins falls back to
 * DefaultPaperMargins instead.
 */
#include "IniUnit.h"

#include "EditGlob.h"
#include "IniFile.h"
#include "MeasureUnit.h"

#include <memory>
#include <type_traits>

namespace {

// Null between operations; SettingsFileIsOpen reports whether an object is still held.
std::unique_ptr<IniFile> settingsFile;

const QString faxDriverSection = QStringLiteral("FAX DRIVER");
const QString directoriesSection = QStringLiteral("DIRECTORIES");
const QString formattingSection = QStringLiteral("FORMATTING");
const QString viewSection = QStringLiteral("VIEW OPTIONS");
const QString optionsSection = QStringLiteral("OPTIONS");
const QString spellSection = QStringLiteral("SPELL CHECK");
const QString memoFormSection = QStringLiteral("MEMO FORM");
const QString letterheadSection = QStringLiteral("LETTERHEAD");
const QString addressSection = QStringLiteral("INITIAL ADDRESS");
const QString marginsSection = QStringLiteral("PAPER MARGINS");

const QString faxDriverKey = QStringLiteral("Fax Driver Name");
const QString editorDirKey = QStringLiteral("Editor Directory");
const QString wrapKey = QStringLiteral("Wrap Text to Window");
const QString mainToolBarKey = QStringLiteral("Main Tool Bar");
const QString formatToolBarKey = QStringLiteral("Format Tool Bar");
const QString rulerKey = QStringLiteral("Ruler");
const QString statusBarKey = QStringLiteral("Status Bar");
const QString showHintsKey = QStringLiteral("Show Hints");
const QString toolBarAppearanceKey = QStringLiteral("Tool Bar Appearance");
const QString confirmPrintingKey = QStringLiteral("Confirm Printing");
const QString confirmSavedFileKey = QStringLiteral("Confirm Saved File");
const QString startingPointKey = QStringLiteral("Starting Point");
const QString liveSpellKey = QStringLiteral("Live Spell Check");
const QString windowStateKey = QStringLiteral("Window State");
const QString leftKey = QStringLiteral("Left");
const QString topKey = QStringLiteral("Top");
const QString widthKey = QStringLiteral("Width");
const QString heightKey = QStringLiteral("Height");
const QString defaultLetterheadKey = QStringLiteral("Default");
const QString showAutomaticallyKey = QStringLiteral("Show Automatically");
const QString leftMarginKey = QStringLiteral("Left Margin");
const QString rightMarginKey = QStringLiteral("Right Margin");
const QString topMarginKey = QStringLiteral("Top Margin");
const QString bottomMarginKey = QStringLiteral("Bottom Margin");
const QString paperWidthKey = QStringLiteral("Paper Width");
const QString paperHeightKey = QStringLiteral("Paper Height");
const QString unitsKey = QStringLiteral("Measurement Units");
const QString autosaveKey = QStringLiteral("Autosave Minutes");

// Two-way choices (0 or 1) stored with the boolean encoding.
quint8 readChoice(const IniFile &ini, const QString &section, const QString &key, quint8 value)
{
    // Any nonzero value counts as 1 both ways: a default of 2 reads back as 1 when the key is
    // missing, and SaveSpellStart writes value != 0.
    return ini.readBool(section, key, value != 0) ? 1 : 0;
}

void readViewOptions(const IniFile &ini, TViewOptions &view)
{
    // The same four keys that SaveViewOptions writes, each falling back to the field's current
    // value.
    view.MainToolBar = ini.readBool(viewSection, mainToolBarKey, view.MainToolBar);
    view.FormatToolBar = ini.readBool(viewSection, formatToolBarKey, view.FormatToolBar);
    view.Ruler = ini.readBool(viewSection, rulerKey, view.Ruler);
    view.StatusBar = ini.readBool(viewSection, statusBarKey, view.StatusBar);
}

void readPlacement(const IniFile &ini, TWindowPlacement &placement)
{
    // Any state other than 0 skips position and size, which matches SaveWindowPlacement writing
    // them only for state 0; the record then keeps its current values.
    placement.WindowState = ini.readInteger(memoFormSection, windowStateKey, placement.WindowState);
    if (placement.WindowState != 0)
        return;
    placement.Left = ini.readInteger(memoFormSection, leftKey, placement.Left);
    placement.Top = ini.readInteger(memoFormSection, topKey, placement.Top);
    placement.Width = ini.readInteger(memoFormSection, widthKey, placement.Width);
    placement.Height = ini.readInteger(memoFormSection, heightKey, placement.Height);
}

// One key written through the shared object, opened before and closed after. A refused
// write leaves the object open; the next operation reuses it.
template<typename Value>
void saveOne(const QString &section, const QString &key, const Value &value)
{
    IniFile &ini = OpenSettingsFile();
    // bool values go through writeBool and anything else through writeString; the callers pass
    // either a QString or a bool.
    if constexpr (std::is_same_v<Value, bool>)
        ini.writeBool(section, key, value);
    else
        ini.writeString(section, key, value);
    CloseSettingsFile();
}

} // namespace

// The fallback for every key in LoadPaperMargins.
const TPaperMargins DefaultPaperMargins = {12240, 15840, 1440, 1440, 1440, 1440, 0};

IniFile &OpenSettingsFile()
{
    // The object is reused only while the configured file name is unchanged; after
    // EditGlob::SettingsFileName changes, the old object is dropped and the new name is opened.
    if (!settingsFile || settingsFile->fileName() != EditGlob::SettingsFileName)
        settingsFile = std::make_unique<IniFile>(EditGlob::SettingsFileName);
    return *settingsFile;
}

void CloseSettingsFile()
{
    // Resetting the pointer ends the operation, and the next OpenSettingsFile builds a new object.
    settingsFile.reset();
}

bool SettingsFileIsOpen()
{
    return settingsFile != nullptr;
}

PageLayout WithPaperMargins(PageLayout layout, const TPaperMargins &margins)
{
    // Copies only the paper size and the four margins; every other field of layout passes through
    // unchanged, and Units is not used.
    layout.paperWidth = margins.PaperWidth;
    layout.paperHeight = margins.PaperHeight;
    layout.topMargin = margins.TopMargin;
    layout.bottomMargin = margins.BottomMargin;
    layout.leftMargin = margins.LeftMargin;
    layout.rightMargin = margins.RightMargin;
    return layout;
}

void LoadPaperMargins(TPaperMargins &margins)
{
    const IniFile &ini = OpenSettingsFile();
    // Unlike the other loaders, the fallbacks come from DefaultPaperMargins rather than from the
    // record passed in, so the record's earlier contents play no part.
    const TPaperMargins &d = DefaultPaperMargins;
    margins.LeftMargin = ini.readInteger(marginsSection, leftMarginKey, d.LeftMargin);
    margins.RightMargin = ini.readInteger(marginsSection, rightMarginKey, d.RightMargin);
    margins.TopMargin = ini.readInteger(marginsSection, topMarginKey, d.TopMargin);
    margins.BottomMargin = ini.readInteger(marginsSection, bottomMarginKey, d.BottomMargin);
    margins.PaperWidth = ini.readInteger(marginsSection, paperWidthKey, d.PaperWidth);
    margins.PaperHeight = ini.readInteger(marginsSection, paperHeightKey, d.PaperHeight);
    // Units keeps only its low byte, as font sizes do.
    margins.Units = static_cast<quint8>(ini.readInteger(marginsSection, unitsKey, d.Units) & 0xFF);
    CloseSettingsFile();
}

void SavePaperMargins(const TPaperMargins &margins)
{
    IniFile &ini = OpenSettingsFile();
    ini.writeInteger(marginsSection, leftMarginKey, margins.LeftMargin);
    ini.writeInteger(marginsSection, rightMarginKey, margins.RightMargin);
    ini.writeInteger(marginsSection, topMarginKey, margins.TopMargin);
    ini.writeInteger(marginsSection, bottomMarginKey, margins.BottomMargin);
    ini.writeInteger(marginsSection, paperWidthKey, margins.PaperWidth);
    ini.writeInteger(marginsSection, paperHeightKey, margins.PaperHeight);
    // Units is written from the current measureUnit(), not from margins.Units: 1 for centimetres
    // and 0 for anything else.
    ini.writeInteger(marginsSection, unitsKey, measureUnit() == MeasureUnit::Centimetres ? 1 : 0);
    CloseSettingsFile();
}

void ReadEditorSettings(TEditorSettings &s)
{
    const IniFile &ini = OpenSettingsFile();
    // Each read falls back to the field's current value, so the caller sets the defaults first.
    s.FaxDriverName = ini.readString(faxDriverSection, faxDriverKey, s.FaxDriverName);
    s.EditorDir = ini.readString(directoriesSection, editorDirKey, s.EditorDir);
    s.WrapTextToWindow = ini.readBool(formattingSection, wrapKey, s.WrapTextToWindow);
    readViewOptions(ini, s.View);
    s.ShowHints = ini.readBool(viewSection, showHintsKey, s.ShowHints);
    s.FlatToolBars = ini.readBool(viewSection, toolBarAppearanceKey, s.FlatToolBars);
    s.ConfirmPrinting = ini.readBool(optionsSection, confirmPrintingKey, s.ConfirmPrinting);
    s.ConfirmSavedFile = ini.readBool(optionsSection, confirmSavedFileKey, s.ConfirmSavedFile);
    s.SpellStartingPoint = readChoice(ini, spellSection, startingPointKey, s.SpellStartingPoint);
    s.LiveSpellCheck = ini.readBool(spellSection, liveSpellKey, s.LiveSpellCheck);
    readPlacement(ini, s.Placement);
    s.DefaultLetterhead
            = ini.readString(letterheadSection, defaultLetterheadKey, s.DefaultLetterhead);
    s.ShowAddressAutomatically
            = ini.readBool(addressSection, showAutomaticallyKey, s.ShowAddressAutomatically);
    CloseSettingsFile();
}

void SaveFaxDriverName(const QString &faxDriverName)
{
    saveOne(faxDriverSection, faxDriverKey, faxDriverName);
}

void SaveEditorDirectory(const QString &editorDir)
{
    saveOne(directoriesSection, editorDirKey, editorDir);
}

void SaveDefaultLetterhead(const QString &defaultLetterhead)
{
    saveOne(letterheadSection, defaultLetterheadKey, defaultLetterhead);
}

void SaveWindowPlacement(const TWindowPlacement &placement)
{
    IniFile &ini = OpenSettingsFile();
    // Position and size are written only for state 0; for any other state the geometry already
    // stored in the file is kept.
    if (placement.WindowState == 0) {
        ini.writeInteger(memoFormSection, leftKey, placement.Left);
        ini.writeInteger(memoFormSection, topKey, placement.Top);
        ini.writeInteger(memoFormSection, widthKey, placement.Width);
        ini.writeInteger(memoFormSection, heightKey, placement.Height);
    }
    ini.writeInteger(memoFormSection, windowStateKey, placement.WindowState);
    CloseSettingsFile();
}

void SaveWordWrap(bool wrapTextToWindow)
{
    saveOne(formattingSection, wrapKey, wrapTextToWindow);
}

void SaveConfirmPrinting(bool confirmPrinting)
{
    saveOne(optionsSection, confirmPrintingKey, confirmPrinting);
}

void SaveConfirmSave(bool confirmSavedFile)
{
    saveOne(optionsSection, confirmSavedFileKey, confirmSavedFile);
}

void SaveSpellStart(quint8 spellStartingPoint)
{
    // Stored as a boolean; readChoice turns it back into 0 or 1.
    saveOne(spellSection, startingPointKey, spellStartingPoint != 0);
}

void SaveLiveSpell(bool liveSpellCheck)
{
    saveOne(spellSection, liveSpellKey, liveSpellCheck);
}

void SaveShowAddress(bool showAddressAutomatically)
{
    saveOne(addressSection, showAutomaticallyKey, showAddressAutomatically);
}

void SaveShowHints(bool showHints)
{
    saveOne(viewSection, showHintsKey, showHints);
}

void SaveToolBarAppearance(bool flatToolBars)
{
    saveOne(viewSection, toolBarAppearanceKey, flatToolBars);
}

void SaveViewOptions(const TViewOptions &view)
{
    // Writes the four view keys under one open; ShowHints and FlatToolBars live in the same
    // section but are saved on their own.
    IniFile &ini = OpenSettingsFile();
    ini.writeBool(viewSection, mainToolBarKey, view.MainToolBar);
    ini.writeBool(viewSection, formatToolBarKey, view.FormatToolBar);
    ini.writeBool(viewSection, rulerKey, view.Ruler);
    ini.writeBool(viewSection, statusBarKey, view.StatusBar);
    CloseSettingsFile();
}

int LoadAutosaveMinutes()
{
    // A missing key gives DefaultAutosaveMinutes, and the result is clamped to
    // 0..MaxAutosaveMinutes, so 200 loads as 120.
    const int minutes
            = OpenSettingsFile().readInteger(optionsSection, autosaveKey, DefaultAutosaveMinutes);
    CloseSettingsFile();
    return qBound(0, minutes, MaxAutosaveMinutes);
}

void SaveAutosaveMinutes(int minutes)
{
    // Clamped before writing, so -5 is stored as 0, which turns autosave off.
    OpenSettingsFile().writeInteger(
            optionsSection, autosaveKey, qBound(0, minutes, MaxAutosaveMinutes));
    CloseSettingsFile();
}
