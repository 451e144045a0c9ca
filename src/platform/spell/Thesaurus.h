#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class MyThes;

// The thesaurus on MyThes: a data file with its index, loaded on the first lookup.
class Thesaurus
{
public:
    struct Meaning
    {
        QString definition; // part of speech and headword, e.g. "(adj) glad"
        QStringList synonyms;
    };

    Thesaurus();
    ~Thesaurus();

    // The data file; its index has the same name with ".IDX" (any case).
    void setFileName(const QString &dataFile);
    QString fileName() const { return m_dataFile; }
    bool isLoaded() const { return m_thesaurus != nullptr; }

    // Meanings of the word (tried as written, then in lower case). Loads the files on first
    // use and throws ScribletError when they cannot be read.
    QList<Meaning> lookup(const QString &word);

private:
    void load();
    QList<Meaning> lookupExact(const QString &word);

    QString m_dataFile;
    QString m_encoding;
    std::unique_ptr<MyThes> m_thesaurus;
};
