#pragma once

#include <array>

// The help context numbers of the program's windows and Help items. Every number the code
// opens is named here; the help folder's contexts.txt maps each one to its page.
namespace HelpContext {

constexpr int Editor = 1;
constexpr int OpenFile = 15;
constexpr int OpenFileSearch = 21;
constexpr int SaveAs = 22;
constexpr int FontDialog = 34;
constexpr int Email = 45;
constexpr int FaxPrinters = 46;
constexpr int Preferences = 74;
constexpr int PrefGeneral = 74;
constexpr int PrefDefaultAddress = 78;
constexpr int PrefPageNumbers = 83;
constexpr int PrefSpellCheck = 98;
constexpr int PrefMargins = 102;
constexpr int OpenFileHelp = 150;
constexpr int SaveAsHelp = 210;
constexpr int EmailHelp = 440;
constexpr int FaxHelp = 450;
constexpr int Templates = 480;
constexpr int Symbols = 660;
constexpr int Letterheads = 690;
constexpr int LetterheadDesigner = 700;
constexpr int PreferencesHelp = 740;
// The spelling help that "&Spell Check Help" opens.
constexpr int SpellCheckHelp = 900;
// The Print Envelope and Recover Letters windows.
constexpr int Envelope = 1010;
constexpr int RecoverLetters = 1020;

inline constexpr std::array All = {Editor,          OpenFile,           OpenFileSearch,
                                   SaveAs,          FontDialog,         Email,
                                   FaxPrinters,     PrefGeneral,        PrefDefaultAddress,
                                   PrefPageNumbers, PrefSpellCheck,     PrefMargins,
                                   OpenFileHelp,    SaveAsHelp,         EmailHelp,
                                   FaxHelp,         Templates,          Symbols,
                                   Letterheads,     LetterheadDesigner, PreferencesHelp,
                                   SpellCheckHelp,  Envelope,           RecoverLetters};

} // namespace HelpContext
