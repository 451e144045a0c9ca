/*
 * Tests SpellWords, which splits a paragraph into words under SpellOptions flags and marks
 * repeated words, together with SpellChecker, which loads a Hunspell-format main dictionary plus a
 * user dictionary and answers isCorrect, suggestions and stems. The shared checker loads the built
 * American dictionary once, in initTestCase, and only reads afterwards. Tests that change state or
 * need their own files build a separate checker, often inside a TestEnvironment whose home folder
 * holds the dictionaries written for that test. Word rules are compared as one compact findings
 * string per paragraph.
 */
#include "ScribletError.h"
#include "SpellChecker.h"
#include "SpellWords.h"
#include "TestEnvironment.h"

#include <QTest>

class tst_SpellChecker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wordRules_data();
    void wordRules();
    void wordAtPosition();
    void suggestionsAndStems();
    void userDictionaryIsWrittenAndReadBack();
    void ignoreAllLastsForTheChecker();
    void badDictionaries_data();
    void badDictionaries();
    void latin1DictionaryIsConverted();

private:
    // The file name is appended with no separator, so builtHostDir() must already end in one.
    QString dictionary() const { return TestEnvironment::builtHostDir() + "American.dct"; }
    // Each checked word that fails, "=word" for a repeated one, joined by blanks.
    QString findings(const QString &paragraph, SpellOptions options);

    // Used by wordRules and suggestionsAndStems, which only look words up, so their order does not
    // matter.
    SpellChecker m_checker;
};

void tst_SpellChecker::initTestCase()
{
    m_checker.loadMainDictionary(dictionary());
}

// A word whose start and length do not cut its own text back out of the paragraph adds "(misplaced
// word)", so range faults show up in the expected strings.
QString tst_SpellChecker::findings(const QString &paragraph, SpellOptions options)
{
    QStringList found;
    for (const SpellWords::Word &word : SpellWords::scan(paragraph, options)) {
        if (paragraph.mid(word.start, word.length) != word.text)
            found.append("(misplaced " + word.text + ")");
        // A repeated word is reported only as "=word" and is never looked up, so "the the" gives
        // "=the" and not "=the the".
        if (word.repeated)
            found.append("=" + word.text);
        else if (!m_checker.isCorrect(word.text))
            found.append(word.text);
    }
    return found.join(' ');
}

void tst_SpellChecker::wordRules_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    const int defaults = int(DefaultSpellOptions);
    const int none = 0;
    QTest::newRow("plain") << "Thsi is a tset." << defaults << "Thsi tset";
    QTest::newRow("possessive") << "John's and Smiths' dog's bone" << defaults << "";
    QTest::newRow("possessive of a misspelling") << "Jhonn's cat" << defaults << "Jhonn";
    QTest::newRow("contractions") << "I don't think it isn't, they'd say" << defaults << "";
    QTest::newRow("typographic apostrophe") << "we don\u2019t know" << defaults << "";
    // The leading apostrophe of "'tis" stays off the word, so "tis" is flagged, while the quotes
    // around 'season' are only punctuation.
    QTest::newRow("leading apostrophe") << "'tis the 'season'" << defaults << "tis";
    // With soUpcase, all-capital words are skipped; without it XYZZY is flagged but ASAP is not,
    // so the dictionary must contain ASAP.
    QTest::newRow("capitals ignored") << "ASAP see XYZZY" << (defaults | soUpcase) << "";
    QTest::newRow("capitals checked") << "ASAP see XYZZY" << defaults << "XYZZY";
    QTest::newRow("single capital") << "I went" << (defaults | soUpcase) << "";
    QTest::newRow("digits ignored") << "Room B12x and 2024" << (defaults | soNumbers) << "";
    QTest::newRow("digits checked") << "Room B12x and 2024" << defaults << "B12x";
    QTest::newRow("url ignored") << "see https://exmple.org/pth?q=1, or www.exmple.com." << defaults
                                 << "";
    // With no options the address is not skipped but split at its dots; of www, exmple and com
    // only the first two fail.
    QTest::newRow("url checked") << "see www.exmple.com" << none << "www exmple";
    QTest::newRow("e-mail ignored") << "mail (jhon.doe@exmple.com) now" << defaults << "";
    QTest::newRow("e-mail checked") << "mail jhon@exmple.com" << none << "jhon exmple";
    QTest::newRow("html ignored") << "<p class=\"x\">Hello</p>&nbsp;wrld" << (defaults | soHTML)
                                  << "wrld";
    // Without soHTML, tag names are words: "tabel" fails in the opening and the closing tag, and
    // "Hello" between them keeps it from counting as repeated.
    QTest::newRow("html checked") << "<tabel>Hello</tabel>" << defaults << "tabel tabel";
    QTest::newRow("hyphen parts") << "well-known up-to-date self-contianed" << defaults
                                  << "contianed";
    QTest::newRow("repeated") << "It was the the best of of times" << defaults << "=the =of";
    // Repetition ignores case, and the finding uses the second word's spelling.
    QTest::newRow("repeated in capitals") << "The the end" << defaults << "=the";
    QTest::newRow("repeated off") << "the the" << none << "";
    QTest::newRow("not repeated across punctuation") << "that, that is" << defaults << "";
    QTest::newRow("punctuation around")
            << "(Hello), \"wrold\"; end... \u201Cnice\u201D!" << defaults << "wrold";
    // The whole words come back, so ü and é are letters inside words, not breaks between them.
    QTest::newRow("non-ASCII letters are one word")
            << "Müller im café" << defaults << "Müller im café";
    QTest::newRow("empty") << "" << defaults << "";
}

void tst_SpellChecker::wordRules()
{
    QFETCH(QString, paragraph);
    QFETCH(int, options);
    QFETCH(QString, expected);
    QCOMPARE(findings(paragraph, SpellOptions(options)), expected);
}

void tst_SpellChecker::wordAtPosition()
{
    const QString text = "say don't, well-known";
    // Position 3 is the blank after "say", 9 the comma after "don't", and 15 the hyphen; each
    // picks the word just before it, so the hyphen splits "well-known" into two words.
    auto word = [&](int position) {
        const SpellWords::Range range = SpellWords::wordAt(text, position);
        return text.mid(range.start, range.length);
    };
    QCOMPARE(word(0), "say");
    QCOMPARE(word(3), "say");
    QCOMPARE(word(6), "don't");
    QCOMPARE(word(9), "don't");
    QCOMPARE(word(15), "well");
    QCOMPARE(word(16), "known");
}

void tst_SpellChecker::suggestionsAndStems()
{
    const QStringList suggestions = m_checker.suggestions("tset");
    QVERIFY(suggestions.contains("test"));
    // The second argument caps how many suggestions come back.
    QVERIFY(m_checker.suggestions("tset", 2).size() <= 2);
    QVERIFY(m_checker.suggestions("caf\u00e9").contains("cafe"));
    QVERIFY(m_checker.stems("walked").contains("walk"));
}

void tst_SpellChecker::userDictionaryIsWrittenAndReadBack()
{
    TestEnvironment environment;
    const QString file = environment.home() + "/default.udt";
    // The blank line in the file must not become a user word.
    TestEnvironment::writeFile(file, "Scriblet\n\nZorblax\n");
    SpellChecker checker;
    checker.loadUserDictionary(file);
    // The user dictionary is loaded before the main one here and after it in the next checker, so
    // both orders must work.
    checker.loadMainDictionary(dictionary());
    QVERIFY(checker.isCorrect("Zorblax"));
    QVERIFY(!checker.isCorrect("M\u00fcller"));
    checker.addUserWord("M\u00fcller");
    QVERIFY(checker.isCorrect("M\u00fcller"));
    checker.removeUserWord("Zorblax");
    QVERIFY(!checker.isCorrect("Zorblax"));
    // The file is rewritten after each change: the blank line is gone, Zorblax is removed and
    // Müller is appended.
    QCOMPARE(TestEnvironment::readFile(file), QByteArray("Scriblet\nM\u00fcller\n"));

    SpellChecker next;
    next.loadMainDictionary(dictionary());
    next.loadUserDictionary(file);
    QVERIFY(next.isCorrect("M\u00fcller"));
    QVERIFY(next.isCorrect("Scriblet"));
    // userWords() keeps file order, with added words after the loaded ones.
    QCOMPARE(next.userWords(), QStringList({"Scriblet", "M\u00fcller"}));

    // A user dictionary that cannot be written is an error, not a silent loss.
    SpellChecker unwritable;
    // Loading from a missing folder does not throw; the error comes only once addUserWord has to
    // write.
    unwritable.loadUserDictionary(environment.home() + "/missing/folder/default.udt");
    QVERIFY_THROWS_EXCEPTION(ScribletError, unwritable.addUserWord("word"));
}

void tst_SpellChecker::ignoreAllLastsForTheChecker()
{
    SpellChecker checker;
    checker.loadMainDictionary(dictionary());
    QVERIFY(!checker.isCorrect("Thsi"));
    checker.ignoreAll("Thsi");
    QVERIFY(checker.isCorrect("Thsi"));
    // Ignored words match case exactly, so "thsi" is still wrong.
    QVERIFY(!checker.isCorrect("thsi"));
    checker.forgetIgnored("Thsi");
    QVERIFY(!checker.isCorrect("Thsi"));
}

void tst_SpellChecker::badDictionaries_data()
{
    QTest::addColumn<QByteArray>("dic");
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QString>("message");
    // A null array means that file is not written at all, so this row has neither file.
    QTest::newRow("missing") << QByteArray() << QByteArray() << "does not exist";
    QTest::newRow("no affix file")
            << QByteArray("2\nfoo\nbar\n") << QByteArray() << "has no affix file";
    QTest::newRow("not a word list") << QByteArray("{\\rtf1 hello}") << QByteArray("SET UTF-8\n")
                                     << "is not a Hunspell dictionary";
    QTest::newRow("unknown encoding") << QByteArray("1\nfoo\n") << QByteArray("SET KLINGON-9\n")
                                      << "is not a Hunspell dictionary";
}

void tst_SpellChecker::badDictionaries()
{
    QFETCH(QByteArray, dic);
    QFETCH(QByteArray, aff);
    QFETCH(QString, message);
    TestEnvironment environment;
    const QString base = environment.home() + "/Bad";
    // isNull rather than isEmpty, so an empty fixture would still be written as an empty file.
    if (!dic.isNull())
        TestEnvironment::writeFile(base + ".dct", dic);
    if (!aff.isNull())
        TestEnvironment::writeFile(base + ".aff", aff);
    SpellChecker checker;
    try {
        // The affix file is looked up next to it under the same base name with ".aff".
        checker.loadMainDictionary(base + ".dct");
        QFAIL("no error");
    } catch (const ScribletError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // A failed load must leave the checker unloaded rather than half-filled.
    QVERIFY(!checker.isLoaded());
}

void tst_SpellChecker::latin1DictionaryIsConverted()
{
    TestEnvironment environment;
    const QString base = environment.home() + "/German";
    // The literal is split after \xdf because otherwise the hex escape would swallow the following
    // "e".
    TestEnvironment::writeFile(base + ".dic",
                               "2\nM\xfcller\nStra\xdf"
                               "e\n");
    TestEnvironment::writeFile(
            base + ".aff", "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ\n");
    SpellChecker checker;
    // Loads a ".dic" file here, whereas the other tests load ".dct".
    checker.loadMainDictionary(base + ".dic");
    QVERIFY(checker.isCorrect("M\u00fcller"));
    QVERIFY(checker.isCorrect("Stra\u00dfe"));
    QVERIFY(!checker.isCorrect("Muller"));
    QVERIFY(checker.suggestions("Muller").contains("M\u00fcller"));
    // The euro sign has no Latin-1 form, so it must be rejected rather than matched after a lossy
    // conversion.
    QVERIFY(!checker.isCorrect("\u20ac")); // no Latin-1 form
}

QTEST_GUILESS_MAIN(tst_SpellChecker)
#include "tst_SpellChecker.moc"
