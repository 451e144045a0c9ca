/*
 * Gives synonyms from a MyThes thesaurus, loaded on the first lookup. load() finds the index
 * beside the data file, reads its encoding from the header and creates the MyThes object.
 * lookupExact() encodes the word in that encoding, then decodes each meaning and its synonyms and
 * strips their bracketed notes. setFileName() drops a loaded thesaurus when the name changes, so
 * the next lookup loads the new files.
 */
#include "Thesaurus.h"

#include "DictionaryText.h"
#include "ScribletError.h"

#include <mythes.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "glad (similar term)" -> "glad"
QString plainTerm(QString term)
{
    const int bracket = int(term.indexOf(QStringLiteral(" (")));
    // bracket > 0 keeps a term that starts with " (". A definition such as "(adj) glad" has no "
    // (" and stays whole.
    if (bracket > 0 && term.endsWith(u')'))
        term.truncate(bracket);
    return term.trimmed();
}

QString indexFileOf(const QString &dataFile)
{
    const QFileInfo info(dataFile);
    const QDir folder = info.dir();
    // The first file in the folder whose base name and "idx" suffix match, ignoring case, wins:
    // "thes.dat" finds "THES.IDX" or "thes.idx". If none matches, the result is an empty string.
    for (const QString &name : folder.entryList(QDir::Files))
        if (QFileInfo(name).completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive)
                    == 0
            && QFileInfo(name).suffix().compare(u"idx", Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return QString();
}

// A MyThes index starts with the encoding, then the number of entries.
QString indexEncoding(const QString &indexFile)
{
    QFile file(indexFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray encoding = file.readLine(64).trimmed();
    bool ok = false;
    // The second line must be a whole number, the entry count. Otherwise the file is not taken for
    // an index and the encoding is empty.
    file.readLine(64).trimmed().toInt(&ok);
    return ok && !encoding.isEmpty() ? QString::fromLatin1(encoding) : QString();
}

} // namespace

Thesaurus::Thesaurus() = default;
Thesaurus::~Thesaurus() = default;

void Thesaurus::setFileName(const QString &dataFile)
{
    if (dataFile != m_dataFile)
        m_thesaurus.reset();
    m_dataFile = dataFile;
}

void Thesaurus::load()
{
    const QString indexFile = indexFileOf(m_dataFile);
    if (!QFileInfo(m_dataFile).isFile() || indexFile.isEmpty())
        throw ScribletError(QStringLiteral("The thesaurus file ") + m_dataFile
                            + QStringLiteral(" or its index could not be found."));
    const QString encoding = indexEncoding(indexFile);
    // An encoding that DictionaryText::encode cannot apply to a plain "a" also counts as not an
    // index.
    if (encoding.isEmpty() || !DictionaryText::encode(QStringLiteral("a"), encoding))
        throw ScribletError(QStringLiteral("The file ") + indexFile
                            + QStringLiteral(" is not a thesaurus index."));
    // The object is created only after both checks pass. m_encoding is set after it, and
    // lookupExact depends on both.
    m_thesaurus = std::make_unique<MyThes>(QFile::encodeName(indexFile).constData(),
                                           QFile::encodeName(m_dataFile).constData());
    m_encoding = encoding;
}

QList<Thesaurus::Meaning> Thesaurus::lookup(const QString &word)
{
    if (!m_thesaurus)
        load();
    QList<Meaning> meanings = lookupExact(word);
    // The lower-case form is tried only when it differs: "Glad" falls back to "glad", while "glad"
    // is looked up only once.
    if (meanings.isEmpty() && word.toLower() != word)
        meanings = lookupExact(word.toLower());
    return meanings;
}

QList<Thesaurus::Meaning> Thesaurus::lookupExact(const QString &word)
{
    const std::optional<QByteArray> bytes = DictionaryText::encode(word, m_encoding);
    // A word that the encoding cannot hold, or an empty one, has no meanings.
    if (!bytes || bytes->isEmpty())
        return {};
    mentry *entries = nullptr;
    const int count = m_thesaurus->Lookup(bytes->constData(), int(bytes->size()), &entries);
    QList<Meaning> meanings;
    for (int i = 0; i < count; ++i) {
        Meaning meaning;
        meaning.definition = plainTerm(DictionaryText::decode(entries[i].defn, m_encoding));
        for (int k = 0; k < entries[i].count; ++k) {
            const QString synonym
                    = plainTerm(DictionaryText::decode(entries[i].psyns[k], m_encoding));
            // Duplicates are judged after brackets are stripped, so two entries that differ only
            // in their note give one synonym.
            if (!synonym.isEmpty() && !meaning.synonyms.contains(synonym))
                meaning.synonyms.append(synonym);
        }
        meanings.append(meaning);
    }
    // The entries are freed only when the lookup returned some.
    if (count > 0)
        m_thesaurus->CleanUpAfterLookup(&entries, count);
    return meanings;
}
