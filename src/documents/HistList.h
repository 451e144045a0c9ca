#pragma once

#include <QString>
#include <QStringList>

// A list of index lines "description]|[file name" bound to one index file.
class THistList : public QStringList
{
public:
    static inline const QString Separator = QStringLiteral("]|[");
    // Stands in for the separator inside a description, so the line splits where it should.
    static inline const QString SeparatorInDescription = QStringLiteral("] | [");

    QString IndexFileName;

    // Empties the list and reads the index file; a missing or unreadable file leaves it empty.
    void Load();
    // Writes every line, each ended by CR LF, replacing the file only when the write succeeds.
    // Throws ScribletError.
    void Save() const;
    // Puts the line first and writes the index at once. Throws ScribletError.
    void AddEntry(const QString &line);

    // The line for a description and a file name; a separator in the description is replaced
    // so that the description reads back whole.
    static QString MakeEntry(const QString &description, const QString &fileName);
    // The description as MakeEntry stores it.
    static QString StoredDescription(const QString &description);

    // The text before the first separator; "" for a line without one.
    QString GetDescription(qsizetype index) const;
    // The text after the first separator; "" for a line without one.
    QString GetFileName(qsizetype index) const;
    // Compares after upper-casing the ASCII letters of both texts.
    bool HasDescription(const QString &text) const;
};

// Reads a text file of the program's own into lines; CR, LF or CR LF end a line. Each line is
// UTF-8, or Windows-1252 when it is not valid UTF-8. Throws ScribletError when the file cannot
// be read.
QStringList ReadTextLines(const QString &fileName);
// Writes the lines in UTF-8, each ended by CR LF, through a temporary file. Throws
// ScribletError.
void WriteTextLines(const QString &fileName, const QStringList &lines);
