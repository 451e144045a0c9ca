/*
 * Wraps Hunspell with a main dictionary, a user word list and an ignore list. Words pass into
 * Hunspell in the affix file's encoding through toDictionary and come back through fromDictionary;
 * a word that cannot be encoded counts as misspelled. isCorrect caches its verdicts in m_known.
 * Every change that can alter a verdict clears or trims that cache and increments m_revision, so a
 * revision saved earlier stops matching. User words live in m_userWords apart from Hunspell, are
 * re-added whenever a main dictionary loads, and each addition or removal rewrites the user file.
 */
#include "SpellChecker.h"

#include "DictionaryText.h"
#include "LegacyText.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <hunspell/hunspell.hxx>

#include <QFile>
#include <QFileInfo>

namespace {

// The affix file's "SET" line, read before Hunspell sees the file.
QString affixEncoding(const QString &affixFile)
{
    // An empty result, when the affix file cannot be opened, makes loadMainDictionary reject the
    // dictionary. Only the first 500 lines are scanned; without a SET line there, the result is
    // ISO8859-1.
    QFile file(affixFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (int i = 0; i < 500 && !file.atEnd(); ++i) {
        const QByteArray line = file.readLine().trimmed();
        // For example, "SET UTF-8" yields "UTF-8" once the four-character prefix is cut and the
        // rest trimmed.
        if (line.startsWith("SET "))
            return QString::fromLatin1(line.mid(4).trimmed());
    }
    return QStringLiteral("ISO8859-1");
}

// A Hunspell word list starts with its word count.
bool looksLikeWordList(const QString &dictionaryFile)
{
    QFile file(dictionaryFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the start of the first line is read. A UTF-8 byte order mark is dropped, so a count
    // line that begins with one still parses as a number.
    QByteArray first = file.readLine(64).trimmed();
    if (first.startsWith("\xEF\xBB\xBF"))
        first = first.mid(3);
    bool ok = false;
    first.toInt(&ok);
    return ok;
}

} // namespace

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

void SpellChecker::loadMainDictionary(const QString &dictionaryFile)
{
    const QFileInfo info(dictionaryFile);
    // For example, "/d/en_US.dic" gives "/d/en_US.aff"; completeBaseName keeps everything before
    // the last dot.
    const QString affixFile = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".aff");
    if (!info.isFile())
        throw ScribletError(QStringLiteral("The dictionary ") + dictionaryFile
                            + QStringLiteral(" does not exist."));
    if (!QFileInfo(affixFile).isFile())
        throw ScribletError(QStringLiteral("The dictionary ") + dictionaryFile
                            + QStringLiteral(" has no affix file ") + affixFile + u'.');
    const QString encoding = affixEncoding(affixFile);
    // Encoding "a" tests whether DictionaryText can convert into the encoding named by SET. All
    // these checks throw before m_hunspell is replaced, so a rejected file leaves the previous
    // dictionary in use.
    if (!looksLikeWordList(dictionaryFile) || encoding.isEmpty()
        || !DictionaryText::encode(QStringLiteral("a"), encoding))
        throw ScribletError(QStringLiteral("The file ") + dictionaryFile
                            + QStringLiteral(" is not a Hunspell dictionary."));
    // Assigning the new instance frees the previous one. The cache is then cleared and the
    // revision increased, because verdicts may differ under the new dictionary.
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affixFile).constData(),
                                            QFile::encodeName(dictionaryFile).constData());
    m_mainDictionary = dictionaryFile;
    m_encoding = encoding;
    m_known.clear();
    ++m_revision;
    // A fresh Hunspell instance knows only its two files, so the user words must be added again
    // after each load.
    for (const QString &word : std::as_const(m_userWords))
        m_hunspell->add(toDictionary(word, nullptr));
}

void SpellChecker::loadUserDictionary(const QString &fileName)
{
    m_userFile = fileName;
    m_userWords.clear();
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        // Lines of an older Windows-1252 list read as such, so writing the list back keeps them.
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Blank lines and repeated words are dropped. If the file cannot be opened, the list
            // stays empty while m_userFile is kept, so later additions write to that name.
            const QString word = LegacyText::decode(line).trimmed();
            if (!word.isEmpty() && !m_userWords.contains(word))
                m_userWords.append(word);
        }
    }
    m_known.clear();
    ++m_revision;
    // With no main dictionary yet, the words stay only in the list until loadMainDictionary adds
    // them.
    if (m_hunspell)
        for (const QString &word : std::as_const(m_userWords))
            m_hunspell->add(toDictionary(word, nullptr));
}

void SpellChecker::addUserWord(const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || m_userWords.contains(trimmed))
        return;
    m_userWords.append(trimmed);
    writeUserDictionary();
    if (m_hunspell)
        m_hunspell->add(toDictionary(trimmed, nullptr));
    // Only this word's cached verdict is dropped here, while removal clears the whole cache.
    m_known.remove(trimmed);
    ++m_revision;
}

void SpellChecker::removeUserWord(const QString &word)
{
    // removeAll returns how many entries it removed; zero means the word was not a user word, and
    // then nothing is written or changed.
    if (!m_userWords.removeAll(word))
        return;
    writeUserDictionary();
    if (m_hunspell)
        m_hunspell->remove(toDictionary(word, nullptr));
    m_known.clear();
    ++m_revision;
}

void SpellChecker::writeUserDictionary() const
{
    // Throws before writing when no user file name was set, as happens when loadUserDictionary has
    // never been called.
    if (m_userFile.isEmpty())
        throw ScribletError(QStringLiteral("No user dictionary is set."));
    QByteArray bytes;
    for (const QString &word : m_userWords)
        bytes += word.toUtf8() + '\n';
    SafeWrite::writeFile(m_userFile, bytes);
}

void SpellChecker::ignoreAll(const QString &word)
{
    m_ignored.insert(word);
    ++m_revision;
}

void SpellChecker::forgetIgnored(const QString &word)
{
    m_ignored.remove(word);
    ++m_revision;
}

bool SpellChecker::isCorrect(const QString &word)
{
    // With no main dictionary every word passes, so nothing is marked before loading. Ignored
    // words pass before the cache is consulted.
    if (!m_hunspell || m_ignored.contains(word))
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.cend())
        return *known;
    bool ok = true;
    const std::string encoded = toDictionary(word, &ok);
    // A word that cannot be encoded in the dictionary's encoding counts as wrong without Hunspell
    // being asked.
    const bool correct = ok && m_hunspell->spell(encoded);
    // The cache is bounded by clearing it completely once it holds more than 100000 entries; no
    // single entries are evicted.
    if (m_known.size() > 100000)
        m_known.clear();
    m_known.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word, int maximum)
{
    QStringList result;
    bool ok = true;
    const std::string encoded = toDictionary(word, &ok);
    // Returns an empty list when no dictionary is loaded or the word cannot be encoded. Otherwise
    // at most maximum suggestions are returned, in Hunspell's order.
    if (!m_hunspell || !ok)
        return result;
    for (const std::string &suggestion : m_hunspell->suggest(encoded)) {
        if (result.size() >= maximum)
            break;
        result.append(fromDictionary(suggestion));
    }
    return result;
}

QStringList SpellChecker::stems(const QString &word)
{
    QStringList result;
    bool ok = true;
    const std::string encoded = toDictionary(word, &ok);
    if (!m_hunspell || !ok)
        return result;
    for (const std::string &stem : m_hunspell->stem(encoded)) {
        const QString text = fromDictionary(stem);
        // The word itself and repeated stems are left out, so the list holds only distinct stems
        // that differ from the input.
        if (text != word && !result.contains(text))
            result.append(text);
    }
    return result;
}

std::string SpellChecker::toDictionary(const QString &word, bool *ok) const
{
    // For a UTF-8 dictionary every string converts and ok is left as the caller set it. Otherwise
    // ok reports whether encoding succeeded, and the result is an empty string on failure.
    if (DictionaryText::isUtf8(m_encoding))
        return word.toStdString();
    const std::optional<QByteArray> bytes = DictionaryText::encode(word, m_encoding);
    if (ok)
        *ok = bytes.has_value();
    return bytes ? bytes->toStdString() : std::string();
}

QString SpellChecker::fromDictionary(const std::string &word) const
{
    return DictionaryText::decode(QByteArray::fromStdString(word), m_encoding);
}
