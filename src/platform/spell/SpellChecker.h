#pragma once

#include "SpellOptions.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

// The spell checker on Hunspell: a main dictionary (.dic with its .aff), the user dictionary
// (a UTF-8 file, one word a line) and the words ignored while the checker lives. Words are
// converted to and from the dictionary's own encoding.
class SpellChecker
{
public:
    static constexpr int MaxSuggestions = 50;

    SpellChecker();
    ~SpellChecker();

    // Loads the dictionary and its affix file (same name, ".aff"). Throws ScribletError with
    // a readable message when they are missing or are not Hunspell files.
    void loadMainDictionary(const QString &dictionaryFile);
    bool isLoaded() const { return m_hunspell != nullptr; }
    QString mainDictionary() const { return m_mainDictionary; }

    // Reads the user dictionary (missing: empty; a line that is not UTF-8 is Windows-1252)
    // and adds its words to the checker.
    void loadUserDictionary(const QString &fileName);
    QString userDictionaryFile() const { return m_userFile; }
    QStringList userWords() const { return m_userWords; }
    // Adds or removes a word and writes the user dictionary at once. Throws ScribletError.
    void addUserWord(const QString &word);
    void removeUserWord(const QString &word);

    void ignoreAll(const QString &word);
    void forgetIgnored(const QString &word);

    bool isCorrect(const QString &word);
    // Changes whenever a word's verdict may have changed (dictionaries, ignored words).
    int revision() const { return m_revision; }
    QStringList suggestions(const QString &word, int maximum = MaxSuggestions);
    // Dictionary forms of a word ("running" -> "run"), the word itself not included.
    QStringList stems(const QString &word);

private:
    std::string toDictionary(const QString &word, bool *ok) const;
    QString fromDictionary(const std::string &word) const;
    void writeUserDictionary() const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_mainDictionary;
    QString m_encoding;
    QString m_userFile;
    QStringList m_userWords;
    QSet<QString> m_ignored;
    QHash<QString, bool> m_known; // words already looked up
    int m_revision = 0;
};
