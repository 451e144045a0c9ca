#pragma once

#include <QFlags>

// What the checker leaves alone and how it behaves.
enum SpellOption {
    soUpcase = 0x01,      // ignore words in capitals
    soNumbers = 0x02,     // ignore words with digits
    soHTML = 0x04,        // ignore HTML tags
    soInternet = 0x08,    // ignore Internet and e-mail addresses
    soRepeated = 0x10,    // report a word written twice in a row
    soRecheck = 0x20,     // check a replacement again
    soAutoSuggest = 0x40, // suggestions as soon as a word is shown
    soPrimaryOnly = 0x80, // suggestions from the main dictionary only
};
Q_DECLARE_FLAGS(SpellOptions, SpellOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(SpellOptions)

constexpr SpellOptions DefaultSpellOptions
        = SpellOptions(soInternet | soAutoSuggest | soPrimaryOnly | soRecheck | soRepeated);
constexpr SpellOptions VisibleSpellOptions
        = SpellOptions(soUpcase | soNumbers | soHTML | soInternet | soRecheck);
