// The editor window's spelling, thesaurus and live-checking commands.
#include "MemoFrm.h"

#include "EditGlob.h"
#include "ErrorReport.h"
#include "HelpContexts.h"
#include "HelpViewer.h"
#include "LiveSpell.h"
#include "MsgDia.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "ThesaurusLookup.h"

#include <QFileInfo>

namespace {

// Lines are separated with '\r', and the dictionary name is shown in upper case.
QString missingDictionaryMessage(const QString &dictionaryName)
{
    return QStringLiteral("We are unable to find the spell checking dictionary: ")
           + dictionaryName.toUpper() + u'\r'
           + QStringLiteral("Use the Preferences/Spell Check tab to locate the dictionary.")
           + QStringLiteral("\r\r")
           + QStringLiteral("If you need a spell checking dictionary, install the Debian package")
           + QStringLiteral(" of your language, e.g. hunspell-en-gb or hunspell-en-us, and")
           + QStringLiteral(" choose it in Options > Preferences > Spell Check > Configure")
           + QStringLiteral(" Spell Check.");
}

} // namespace

// The spell checker and the thesaurus keep their files in DataDir; live checking starts
// switched off and follows LiveSpellCheck from the first activation on.
void TMemoForm::SetupSpelling()
{
    // The spelling configuration is kept in Spell.cfg inside DataDir.
    SpellCk.configure(EditGlob::DataDir, EditGlob::DataDir + QStringLiteral("Spell.cfg"));
    Thesaurus1.setFileName(EditGlob::DataDir + QStringLiteral("ADDICT.THR"));
    // The live checker is created only once, so calling this again creates no second one.
    if (!LiveSpell)
        LiveSpell = new LiveSpellInterface(*WPRichText1, SpellCk, this);
}

void TMemoForm::SpellCMDClick()
{
    // Errors from the check are reported by ErrorReport; the letter is marked modified afterwards
    // whatever the check did.
    ErrorReport::run([this] { CheckSpelling(); });
    SetModifiedState(true);
}

void TMemoForm::CheckSpelling()
{
    // Without the main dictionary file only the message is shown and nothing is checked.
    if (!QFileInfo::exists(SpellCk.mainDictionary())) {
        ErrorReport::showPlain(
                missingDictionaryMessage(QFileInfo(SpellCk.mainDictionary()).fileName()));
        return;
    }
    const QTextCursor cursor = WPRichText1->textCursor();
    // QTextDocument keeps a final paragraph separator, so the end excludes it: "abc" has a
    // character count of 4, giving an end of 3.
    const int end = WPRichText1->document()->characterCount() - 1;
    if (cursor.hasSelection()) {
        // Answer 1 checks the selection only, 2 goes on to the whole-document check below, and any
        // other answer cancels.
        switch (DiaAsk(QStringLiteral("Spell check just the selection, or the entire docunent?"),
                       QStringLiteral(" Selection "),
                       QStringLiteral(" Document "),
                       QStringLiteral(" Cancel "))) {
        case 1:
            SpellCk.check(*WPRichText1, cursor.selectionStart(), cursor.selectionEnd(), this);
            return;
        case 2:
            break;
        default:
            return;
        }
    }
    // With SpellStartingPoint 1 checking starts at the top; otherwise it starts at the selection
    // start, which is the cursor position when nothing is selected.
    const int from = SpellStartingPoint == 1 ? 0 : cursor.selectionStart();
    SpellCk.check(*WPRichText1, from, end, this);
}

void TMemoForm::ThesaurusItem1Click()
{
    ThesaurusLookup::run(
            *WPRichText1,
            Thesaurus1,
            [this](const QString &word) {
                // Word stems come from the spell checker only when its dictionary file exists,
                // otherwise an empty list.
                return QFileInfo::exists(SpellCk.mainDictionary()) ? SpellCk.checker().stems(word)
                                                                   : QStringList();
            },
            this);
}

void TMemoForm::SpellCheckHelp1Click()
{
    HelpViewer::showContext(HelpContext::SpellCheckHelp);
}
