#pragma once

#include "SpellOptions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTextCursor>
#include <optional>

class QTextDocument;
class SpellChecker;

// One check of a document's text from a start to an end: finds each misspelled or repeated
// word in turn and carries out the user's answer, keeping the character format of a
// replaced word. Up to MaxUndo answers can be taken back.
class SpellSession
{
public:
    static constexpr int MaxUndo = 20;

    struct Finding
    {
        int position = 0;
        QString word;
        bool repeated = false;
    };

    SpellSession(
            QTextDocument &document, SpellChecker &checker, SpellOptions options, int from, int to);

    void setOptions(SpellOptions options) { m_options = options; }
    SpellOptions options() const { return m_options; }

    // The next finding after the current one; nullopt at the end of the range. Words the
    // user chose to change all are changed on the way.
    std::optional<Finding> next();
    const std::optional<Finding> &current() const { return m_current; }
    int wordsChecked() const { return m_wordsChecked; }

    // Answers to the current finding; each moves on with next() afterwards.
    void ignore();
    void ignoreAll();
    void addToDictionary();
    // An empty replacement of a repeated word removes it with the blanks before it.
    void change(const QString &replacement);
    void changeAll(const QString &replacement);

    bool canUndo() const { return !m_undo.isEmpty(); }
    // Takes the last answer back and makes its word the current finding again.
    void undo();

    // The sentence around the current finding and where the word stands in it.
    struct Context
    {
        QString sentence;
        int wordStart = 0;
        int wordLength = 0;
    };
    Context context() const;

private:
    enum class Answer { Ignore, IgnoreAll, Add, Change, ChangeAll };
    struct Step
    {
        Answer answer;
        Finding finding;
        QString replacement;
        int replacedFrom = 0; // what the change put into the document
        int replacedLength = 0;
        int wordsChecked = 0;
    };

    std::optional<Finding> findFrom(int position);
    std::optional<Finding> scanFrom(int position);
    void changeAs(Answer answer, const QString &replacement);
    void record(Answer answer, const QString &replacement, int from, int length);
    std::pair<int, int> replace(const Finding &finding, const QString &replacement);

    QTextDocument &m_document;
    SpellChecker &m_checker;
    SpellOptions m_options;
    int m_position;
    QTextCursor m_end;
    std::optional<Finding> m_current;
    int m_wordsChecked = 0;
    QHash<QString, QString> m_changeAll;
    QList<Step> m_undo;
};
