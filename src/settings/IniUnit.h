#pragma once

#include "PageLayout.h"

#include <QString>

class IniFile;

// The settings file SCRIBLET.INI: its shared file object and the operations that write each
// group of keys. Every operation opens the file object and closes it at its end.

IniFile &OpenSettingsFile();
void CloseSettingsFile();
bool SettingsFileIsOpen();

// Page size and margins in twips, and the measurement unit (0 inches, 1 centimetres).
struct TPaperMargins
{
    qint32 PaperWidth;
    qint32 PaperHeight;
    qint32 TopMargin;
    qint32 BottomMargin;
    qint32 LeftMargin;
    qint32 RightMargin;
    quint8 Units;

    bool operator==(const TPaperMargins &) const = default;
};

extern const TPaperMargins DefaultPaperMargins;

void LoadPaperMargins(TPaperMargins &margins);
// The layout with the paper size and four margins replaced by the stored ones.
PageLayout WithPaperMargins(PageLayout layout, const TPaperMargins &margins);
// Writes the six lengths, then the unit from the process-wide measurement unit.
void SavePaperMargins(const TPaperMargins &margins);

// Window state: 0 normal, 1 minimised, 2 maximised.
struct TWindowPlacement
{
    int WindowState = 0;
    int Left = 0;
    int Top = 0;
    int Width = 660;
    int Height = 412;
};

struct TViewOptions
{
    bool MainToolBar = true;
    bool FormatToolBar = true;
    bool Ruler = true;
    bool StatusBar = true;
};

// Everything LoadSettings reads; the values held on entry are the defaults.
struct TEditorSettings
{
    QString FaxDriverName;
    QString EditorDir;
    bool WrapTextToWindow = false;
    TViewOptions View;
    bool ShowHints = true;
    bool FlatToolBars = true;
    bool ConfirmPrinting = true;
    bool ConfirmSavedFile = true;
    quint8 SpellStartingPoint = 1;
    bool LiveSpellCheck = true;
    TWindowPlacement Placement;
    QString DefaultLetterhead;
    bool ShowAddressAutomatically = true;
};

// Reads the keys in the order of the settings table; position and size only when the
// stored window state is normal.
void ReadEditorSettings(TEditorSettings &settings);

void SaveFaxDriverName(const QString &faxDriverName);
void SaveEditorDirectory(const QString &editorDir);
void SaveDefaultLetterhead(const QString &defaultLetterhead);
// Position and size only when the state is normal, then the state always.
void SaveWindowPlacement(const TWindowPlacement &placement);
void SaveWordWrap(bool wrapTextToWindow);
void SaveConfirmPrinting(bool confirmPrinting);
void SaveConfirmSave(bool confirmSavedFile);
void SaveSpellStart(quint8 spellStartingPoint);
void SaveLiveSpell(bool liveSpellCheck);
void SaveShowAddress(bool showAddressAutomatically);
void SaveShowHints(bool showHints);
void SaveToolBarAppearance(bool flatToolBars);
void SaveViewOptions(const TViewOptions &view);

// How often a modified letter is copied for recovery, in minutes; 0 turns it off.
constexpr int DefaultAutosaveMinutes = 2;
constexpr int MaxAutosaveMinutes = 120;
int LoadAutosaveMinutes();
void SaveAutosaveMinutes(int minutes);
