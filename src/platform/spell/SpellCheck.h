#pragma once

#include "SpellChecker.h"
#include "SpellOptions.h"

#include <QString>

class QTextEdit;
class QWidget;

// The editor's spell checker as a whole: the checker with its main and user dictionaries,
// the options and the main dictionary's choice kept in the configuration file, and the
// checks of a document through the checking dialog. Dictionaries load on first use.
class SpellCheck
{
public:
    static constexpr auto DefaultMain = u"American.dct";
    static constexpr auto DefaultUser = u"default.udt";

    // dataDir ends with "/": the main and user dictionaries live there.
    void configure(const QString &dataDir, const QString &configFileName);
    QString configFileName() const { return m_configFileName; }
    QString dataDir() const { return m_dataDir; }

    SpellOptions options() const { return m_options; }
    // The main dictionary's file: DataDir + DefaultMain unless another one was chosen.
    QString mainDictionary() const;
    // "" for DefaultMain, or the path of another installed Hunspell dictionary.
    QString chosenDictionary() const { return m_chosenDictionary; }
    // Writes the configuration file; throws ScribletError.
    void setOptions(SpellOptions options);
    void setChosenDictionary(const QString &dictionaryFile);

    // Loads the dictionaries when needed; throws ScribletError when they cannot be loaded.
    SpellChecker &checker();
    bool isLoaded() const { return m_checker.isLoaded(); }
    // The checker as it stands, main dictionary loaded or not: for the user dictionary.
    SpellChecker &userDictionary() { return m_checker; }

    // Checks the text from..to of the editor with the checking dialog; false when cancelled.
    // The end message is shown unless the check was cancelled.
    bool check(QTextEdit &editor, int from, int to, QWidget *parent);
    // The configuration dialog; true when confirmed.
    bool showConfiguration(QWidget *parent);

private:
    void readConfiguration();
    void writeConfiguration() const;

    QString m_dataDir;
    QString m_configFileName;
    QString m_chosenDictionary;
    SpellOptions m_options = DefaultSpellOptions;
    SpellChecker m_checker;
    QString m_loadedDictionary;
};
