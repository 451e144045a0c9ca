/*
 * Ties the checker, its configuration file and the two dialogs together. configure stores the data
 * directory and file name, reads the options and the chosen dictionary from the "Spell" section,
 * and loads the user dictionary. The main dictionary loads lazily in checker() and reloads
 * whenever the wanted file differs from the one loaded. Each setter writes the whole section back
 * at once. check runs a session over a range and opens the dialog only when the session has a
 * first finding; the options dialog can push new options into the running session.
 */
#include "SpellCheck.h"

#include "IniFile.h"
#include "SpellCheckDialog.h"
#include "SpellConfigDialog.h"
#include "SpellSession.h"

#include <QMessageBox>
#include <QTextEdit>

namespace {

const QString section = QStringLiteral("Spell");

// Reading and writing both use this list, so each flag maps to the same key in both directions; a
// flag added here is persisted by both methods without touching them.
const std::initializer_list<std::pair<SpellOption, const char16_t *>> optionKeys
        = {{soUpcase, u"IgnoreUpcase"},
           {soNumbers, u"IgnoreNumbers"},
           {soHTML, u"IgnoreHTML"},
           {soInternet, u"IgnoreInternet"},
           {soRepeated, u"Repeated"},
           {soRecheck, u"Recheck"},
           {soAutoSuggest, u"AutoSuggest"},
           {soPrimaryOnly, u"PrimaryOnly"}};

} // namespace

void SpellCheck::configure(const QString &dataDir, const QString &configFileName)
{
    m_dataDir = dataDir;
    m_configFileName = configFileName;
    readConfiguration();
    // The user dictionary can load before any main dictionary; loadMainDictionary adds the user
    // words to Hunspell when it loads later.
    m_checker.loadUserDictionary(dataDir + QString::fromUtf16(DefaultUser));
}

QString SpellCheck::mainDictionary() const
{
    return m_chosenDictionary.isEmpty() ? m_dataDir + QString::fromUtf16(DefaultMain)
                                        : m_chosenDictionary;
}

void SpellCheck::readConfiguration()
{
    const IniFile file(m_configFileName);
    SpellOptions options;
    // The default passed for each key is that flag's bit in DefaultSpellOptions, so a missing key
    // keeps the default for that flag.
    for (const auto &[option, key] : optionKeys)
        if (file.readBool(section, QString::fromUtf16(key), DefaultSpellOptions & option))
            options |= option;
    m_options = options;
    m_chosenDictionary = file.readString(section, QStringLiteral("MainDictionary"), QString());
}

void SpellCheck::writeConfiguration() const
{
    IniFile file(m_configFileName);
    for (const auto &[option, key] : optionKeys)
        file.writeBool(section, QString::fromUtf16(key), m_options & option);
    file.writeString(section, QStringLiteral("MainDictionary"), m_chosenDictionary);
}

void SpellCheck::setOptions(SpellOptions options)
{
    m_options = options;
    writeConfiguration();
}

void SpellCheck::setChosenDictionary(const QString &dictionaryFile)
{
    m_chosenDictionary = dictionaryFile;
    writeConfiguration();
}

SpellChecker &SpellCheck::checker()
{
    const QString dictionary = mainDictionary();
    // A reload happens when nothing is loaded or another file was chosen since. If
    // loadMainDictionary throws, m_loadedDictionary is left unchanged, so the next call tries
    // again.
    if (!m_checker.isLoaded() || m_loadedDictionary != dictionary) {
        m_checker.loadMainDictionary(dictionary);
        m_loadedDictionary = dictionary;
    }
    return m_checker;
}

bool SpellCheck::check(QTextEdit &editor, int from, int to, QWidget *parent)
{
    // checker() runs before the session is built, so a dictionary that fails to load throws here
    // before any dialog opens.
    SpellSession session(*editor.document(), checker(), m_options, from, to);
    bool cancelled = false;
    // When the range holds no finding, no dialog opens and cancelled stays false, so the
    // completion message still appears with the word count.
    if (session.next()) {
        SpellCheckDialog dialog(session, m_checker, &editor, parent);
        dialog.setObjectName(QStringLiteral("SpellCheckDialog"));
        // m_options is read only after the configuration dialog is accepted, so the running
        // session takes whatever options that dialog left in this object.
        dialog.onOptions = [this, &session, parent] {
            if (showConfiguration(parent))
                session.setOptions(m_options);
        };
        // Any result other than Accepted counts as cancelled, closing the window included, and
        // this suppresses the completion message.
        cancelled = dialog.exec() != QDialog::Accepted;
    }
    if (!cancelled) {
        QMessageBox message(QMessageBox::Information,
                            QStringLiteral("Spell Check"),
                            QStringLiteral("Spell Check Complete"),
                            QMessageBox::Ok,
                            parent);
        message.setObjectName(QStringLiteral("SpellCheckComplete"));
        message.setInformativeText(QStringLiteral("Words Checked: ")
                                   + QString::number(session.wordsChecked()));
        message.exec();
    }
    return !cancelled;
}

bool SpellCheck::showConfiguration(QWidget *parent)
{
    SpellConfigDialog dialog(*this, parent);
    return dialog.exec() == QDialog::Accepted;
}
