/*
 * Splits a paragraph into the words to spell-check. skippedCharacters() marks the HTML tags,
 * entities and Internet addresses that the options leave out. scan() then takes each run of word
 * characters outside them, drops a trailing "'s", leaves out numbers and, by option, words with
 * digits or in capitals, and marks a word that repeats the one before it. wordAt() finds the run
 * around a position without using any options.
 */
#include "SpellWords.h"

#include <QRegularExpression>

namespace SpellWords {

namespace {

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isWordChar(QChar c)
{
    // Combining marks count, so a letter written with a separate accent stays in one word. Hyphens
    // do not count, so hyphenated words split into parts.
    return c.isLetterOrNumber() || c.isMark();
}

// An apostrophe with word characters on both sides belongs to the word.
bool belongsToWord(QStringView text, int i)
{
    if (isWordChar(text[i]))
        return true;
    // An apostrophe needs word characters on both sides. "don't" is one word, while a leading or
    // trailing apostrophe ends the word.
    return isApostrophe(text[i]) && i > 0 && i + 1 < text.size() && isWordChar(text[i - 1])
           && isWordChar(text[i + 1]);
}

bool isInternetAddress(QStringView chunk)
{
    static const QRegularExpression address(
            QStringLiteral("^(?:[a-z][a-z0-9+.-]*://\\S+|www\\.\\S+\\.\\S+|[^@\\s]+@[^@\\s]+\\.\\w+"
                           "|mailto:\\S+)$"),
            QRegularExpression::CaseInsensitiveOption);
    return address.match(chunk).hasMatch();
}

// Marks the characters the options leave unchecked: tags and addresses.
QList<bool> skippedCharacters(QStringView text, SpellOptions options)
{
    QList<bool> skipped(text.size(), false);
    if (options & soHTML) {
        // A tag must start with a letter, optionally after '/', '!' or '?'. Named entities such as
        // "&amp;" are skipped too.
        static const QRegularExpression tag(QStringLiteral("<[/!?]?[A-Za-z][^<>]*>|&[a-zA-Z]+;"));
        auto matches = tag.globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            for (int i = match.capturedStart(); i < match.capturedEnd(); ++i)
                skipped[i] = true;
        }
    }
    if (options & soInternet) {
        for (int i = 0; i < text.size();) {
            if (text[i].isSpace()) {
                ++i;
                continue;
            }
            int end = i;
            while (end < text.size() && !text[end].isSpace())
                ++end;
            // Brackets and closing punctuation around an address are not part of it.
            int first = i;
            int last = end;
            while (first < last && QStringView(u"(<[\"'").contains(text[first]))
                ++first;
            while (last > first && QStringView(u")>]\"'.,;:!?").contains(text[last - 1]))
                --last;
            const QStringView chunk = text.mid(first, last - first);
            const bool mayBeAddress = chunk.contains(u'@') || chunk.contains(u':')
                                      || chunk.startsWith(u"www.", Qt::CaseInsensitive);
            if (mayBeAddress && isInternetAddress(chunk))
                for (int k = first; k < last; ++k)
                    skipped[k] = true;
            i = end;
        }
    }
    return skipped;
}

bool leftOut(QStringView word, SpellOptions options)
{
    bool hasDigit = false;
    bool allDigits = true;
    bool hasLower = false;
    int letters = 0;
    for (QChar c : word) {
        hasDigit = hasDigit || c.isDigit();
        // allDigits stays true as long as no letter is seen, so "1990" is always left out,
        // whatever the options.
        allDigits = allDigits && (c.isDigit() || !c.isLetter());
        hasLower = hasLower || c.isLower();
        letters += c.isLetter() ? 1 : 0;
    }
    if (allDigits)
        return true;
    if (hasDigit && (options & soNumbers))
        return true;
    // Capitals need at least two letters: "NASA" is left out, but "I" or "A" is still checked.
    return (options & soUpcase) && !hasLower && letters > 1;
}

int suffixLength(QStringView word)
{
    // A trailing "'s" or "'S" is not checked, so "John's" is checked as "John". The size check
    // keeps at least one character before it.
    if (word.size() > 2 && isApostrophe(word[word.size() - 2]) && word.back().toLower() == u's')
        return 2;
    return 0;
}

bool onlyBlanksBetween(QStringView text, int from, int to)
{
    // Words must be separated by at least one character, all of it blank. Punctuation, as in "the,
    // the", breaks the repetition.
    if (to <= from)
        return false;
    for (int i = from; i < to; ++i)
        if (!text[i].isSpace())
            return false;
    return true;
}

} // namespace

QList<Word> scan(QStringView paragraph, SpellOptions options)
{
    QList<Word> words;
    const QList<bool> skipped = skippedCharacters(paragraph, options);
    QString previous;
    int previousEnd = -1;
    for (int i = 0; i < paragraph.size();) {
        if (skipped[i] || !isWordChar(paragraph[i])) {
            // A skipped stretch, such as a tag, breaks a repetition.
            if (skipped[i])
                previous.clear();
            ++i;
            continue;
        }
        int end = i;
        while (end < paragraph.size() && !skipped[end] && belongsToWord(paragraph, end))
            ++end;
        const QStringView whole = paragraph.mid(i, end - i);
        // Word.length covers only checked, but the scan continues from the end of whole.
        const QStringView checked = whole.first(whole.size() - suffixLength(whole));
        if (!leftOut(checked, options)) {
            Word word{i, int(checked.size()), checked.toString()};
            // The comparison ignores case, so "The the" counts as repeated.
            word.repeated = (options & soRepeated) && !previous.isEmpty()
                            && onlyBlanksBetween(paragraph, previousEnd, i)
                            && previous.compare(word.text, Qt::CaseInsensitive) == 0;
            previous = word.text;
            words.append(word);
        } else {
            // A left-out word also breaks repetition: in "the 42 the", the second "the" is not
            // marked as repeated.
            previous.clear();
        }
        // previousEnd is the end of the whole run, suffix included.
        previousEnd = end;
        i = end;
    }
    return words;
}

Range wordAt(QStringView paragraph, int position)
{
    // The position is clamped to the paragraph. A position just after a word still finds it, since
    // the character before belongs to the word. Between two non-word characters the range is
    // empty.
    int start = qBound(0, position, int(paragraph.size()));
    int end = start;
    while (start > 0 && belongsToWord(paragraph, start - 1))
        --start;
    while (end < paragraph.size() && belongsToWord(paragraph, end))
        ++end;
    return {start, end - start};
}

} // namespace SpellWords
