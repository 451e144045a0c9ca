#pragma once

#include "SpellOptions.h"

#include <QList>
#include <QString>
#include <QStringView>

// Splits a paragraph into the words a letter writer expects to be checked.
namespace SpellWords {

struct Word
{
    int start = 0;  // in the paragraph
    int length = 0; // of the checked text: ignored prefix and suffix left out
    QString text;
    bool repeated = false; // with soRepeated: the word before it again, only blanks between
};

// Words to check, in order. Apostrophes inside a word belong to it; a leading "'" and a
// trailing "'" or "'s" are not checked; hyphenated words are checked part by part. The
// options leave out words in capitals, words with digits, HTML tags and Internet and e-mail
// addresses; a number alone is never a word to check.
QList<Word> scan(QStringView paragraph, SpellOptions options);

// The word (letters, digits, inner apostrophes) around a position, or an empty range.
struct Range
{
    int start = 0;
    int length = 0;
};
Range wordAt(QStringView paragraph, int position);

} // namespace SpellWords
