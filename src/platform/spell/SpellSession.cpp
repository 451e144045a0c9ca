/*
 * Walks a QTextDocument paragraph by paragraph between two positions, splitting the text with
 * SpellWords::scan and asking the SpellChecker about each word. It stops at each word that is
 * rejected or that repeats the word before it. Each answer method records an undo step, applies
 * its effect to the checker, the change-all table or the text, and then searches again. m_position
 * is where the next scan starts, and m_current is the finding being answered; record() and the
 * answer methods read it, so they need a current finding.
 */
#include "SpellSession.h"

#include "SpellChecker.h"
#include "SpellWords.h"

#include <QTextBlock>
#include <QTextDocument>

SpellSession::SpellSession(
        QTextDocument &document, SpellChecker &checker, SpellOptions options, int from, int to)
    : m_document(document)
    , m_checker(checker)
    , m_options(options)
    , m_position(from)
    , m_end(&document)
{
    // m_end is a cursor, so edits made before it move the end along. characterCount() includes the
    // final paragraph separator, so the last valid position is one less.
    m_end.setPosition(qBound(0, to, document.characterCount() - 1));
}

std::optional<SpellSession::Finding> SpellSession::next()
{
    // Moves past the current word: a finding of "teh" at 10 continues from 13. qMax keeps a
    // position that is already further on.
    if (m_current)
        m_position = qMax(m_position, m_current->position + int(m_current->word.size()));
    m_current = findFrom(m_position);
    return m_current;
}

std::optional<SpellSession::Finding> SpellSession::findFrom(int position)
{
    for (;;) {
        const std::optional<Finding> finding = scanFrom(position);
        // Repeated words are never changed automatically; only misspelled ones are.
        if (!finding || finding->repeated)
            return finding;
        const auto automatic = m_changeAll.constFind(finding->word);
        if (automatic == m_changeAll.cend())
            return finding;
        // record() copies m_current, so the automatic change is made the current finding first. It
        // is stored as a plain Change, and the search resumes after the replacement without
        // checking it again.
        m_current = finding;
        const auto [from, length] = replace(*finding, *automatic);
        record(Answer::Change, *automatic, from, length);
        position = from + length;
    }
}

std::optional<SpellSession::Finding> SpellSession::scanFrom(int position)
{
    for (QTextBlock block = m_document.findBlock(position); block.isValid(); block = block.next()) {
        const int blockStart = block.position();
        // The end position is read on each pass because replacements shift it.
        if (blockStart >= m_end.position())
            break;
        // The whole paragraph is scanned so that repetition is judged against the word before,
        // even when that word lies before position.
        const QList<SpellWords::Word> words = SpellWords::scan(block.text(), m_options);
        for (const SpellWords::Word &word : words) {
            const int start = blockStart + word.start;
            if (start < position)
                continue;
            // A word that reaches past the end finishes the session instead of being checked in
            // part.
            if (start + word.length > m_end.position())
                return std::nullopt;
            ++m_wordsChecked;
            const bool repeated = word.repeated;
            // A repeated word is reported without asking the checker.
            if (repeated || !m_checker.isCorrect(word.text))
                return Finding{start, word.text, repeated};
        }
    }
    return std::nullopt;
}

void SpellSession::record(Answer answer, const QString &replacement, int from, int length)
{
    m_undo.append({answer, *m_current, replacement, from, length, m_wordsChecked});
    // The oldest step is dropped, so at most MaxUndo answers can be taken back.
    if (m_undo.size() > MaxUndo)
        m_undo.removeFirst();
}

void SpellSession::ignore()
{
    record(Answer::Ignore, QString(), 0, 0);
    next();
}

void SpellSession::ignoreAll()
{
    record(Answer::IgnoreAll, QString(), 0, 0);
    m_checker.ignoreAll(m_current->word);
    next();
}

void SpellSession::addToDictionary()
{
    // The word is added before recording, so if writing the user dictionary throws, no step is
    // recorded and the finding stays current.
    m_checker.addUserWord(m_current->word);
    record(Answer::Add, QString(), 0, 0);
    next();
}

void SpellSession::change(const QString &replacement)
{
    changeAs(Answer::Change, replacement);
}

void SpellSession::changeAll(const QString &replacement)
{
    // The table is keyed by the exact text of the word, so only identical spellings are changed
    // later.
    m_changeAll.insert(m_current->word, replacement);
    changeAs(Answer::ChangeAll, replacement);
}

void SpellSession::changeAs(Answer answer, const QString &replacement)
{
    const QString word = m_current->word;
    const auto [from, length] = replace(*m_current, replacement);
    record(answer, replacement, from, length);
    // A replacement is checked again when the options ask for it, unless it is the word
    // itself: the user chose to keep that.
    const bool recheck = (m_options & soRecheck) && !replacement.isEmpty() && replacement != word;
    // Example: "teh" at 10 changed to "the" is scanned again from 10 and counted there, so the
    // count drops by one first. Without recheck, the scan resumes at 13.
    if (recheck)
        --m_wordsChecked; // the replacement is counted in place of the word
    m_position = recheck ? from : from + length;
    m_current = findFrom(m_position);
}

// Puts the replacement in place of the finding in the word's own character format.
std::pair<int, int> SpellSession::replace(const Finding &finding, const QString &replacement)
{
    QTextCursor cursor(&m_document);
    int from = finding.position;
    // Removing a word also removes the blanks before it within its paragraph. Deleting the second
    // "the" of "the the" at 4 starts at 3 and leaves "the".
    if (replacement.isEmpty()) {
        const QTextBlock block = m_document.findBlock(from);
        while (from > block.position() && m_document.characterAt(from - 1).isSpace())
            --from;
    }
    // A cursor's format is that of the character before it, so position + 1 gives the format of
    // the word's first character.
    cursor.setPosition(finding.position + 1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(from);
    cursor.setPosition(finding.position + int(finding.word.size()), QTextCursor::KeepAnchor);
    cursor.insertText(replacement, format);
    // Returns where the replacement starts and its length; a removal gives length 0.
    return {from, int(replacement.size())};
}

void SpellSession::undo()
{
    if (m_undo.isEmpty())
        return;
    const Step step = m_undo.takeLast();
    switch (step.answer) {
    case Answer::IgnoreAll:
        m_checker.forgetIgnored(step.finding.word);
        break;
    case Answer::Add:
        m_checker.removeUserWord(step.finding.word);
        break;
    // Falls through so that the text is restored as well.
    case Answer::ChangeAll:
        m_changeAll.remove(step.finding.word);
        [[fallthrough]];
    case Answer::Change: {
        QTextCursor cursor(&m_document);
        cursor.setPosition(step.replacedFrom);
        cursor.setPosition(step.replacedFrom + step.replacedLength, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        // After a removal, the blanks taken away come back as spaces. For "the the" above, from 3
        // and position 4 give one space before "the".
        const QString removedBlanks
                = step.finding.position > step.replacedFrom && step.replacedLength == 0
                          ? QString(step.finding.position - step.replacedFrom, u' ')
                          : QString();
        // A removal left nothing to select, so the format is taken from just before the removal
        // point.
        if (step.replacedLength == 0) {
            cursor.setPosition(step.replacedFrom);
            format = cursor.charFormat();
        }
        cursor.insertText(removedBlanks + step.finding.word, format);
        break;
    }
    case Answer::Ignore:
        break;
    }
    // The count, position and finding return to what they were when the answer was given, so
    // next() moves on from that word again.
    m_wordsChecked = step.wordsChecked;
    m_position = step.finding.position;
    m_current = step.finding;
}

SpellSession::Context SpellSession::context() const
{
    if (!m_current)
        return {};
    const QTextBlock block = m_document.findBlock(m_current->position);
    const QString text = block.text();
    const int at = m_current->position - block.position();
    const int length = int(m_current->word.size());
    auto endsSentence = [](QChar c) {
        return c == u'.' || c == u'!' || c == u'?';
    };
    int start = at;
    // The sentence reaches back to the last '.', '!' or '?' within 120 characters of the word's
    // start. It reaches forward to the next such mark within 160, and that mark is included.
    while (start > 0 && at - start < 120 && !endsSentence(text[start - 1]))
        --start;
    int end = at + length;
    while (end < text.size() && end - at < 160 && !endsSentence(text[end]))
        ++end;
    if (end < text.size())
        ++end;
    const QString raw = text.mid(start, end - start);
    int leading = 0;
    while (leading < raw.size() && raw[leading].isSpace())
        ++leading;
    return {raw.trimmed(), at - start - leading, length};
}
