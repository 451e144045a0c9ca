#pragma once

#include <QString>
#include <QStringList>

// A list of index lines "description]|[file name" bound to one index file.
class THistList : public QStringList
{
public:
    static inline const QString Separator = QStringLiteral("]|[");

    QString IndexFileName;

    // Empties the list and reads the index file; a missing or unreadable file leaves it empty.
    void Load();
    // Writes every line, each ended by CR LF, replacing the file only when the write succeeds.
    void Save() const;
    // Puts the line first and writes the index at once.
    void AddEntry(const QString &line);

    QString GetDescription(qsizetype index) const;
    QString GetFileName(qsizetype index) const;
    // Compares after upper-casing the ASCII letters of both texts.
    bool HasDescription(const QString &text) const;
};

// Reads a text file of the program's own into lines; CR, LF or CR LF end a line.
// Throws ScribletError when the file cannot be read.
QStringList ReadTextLines(const QString &fileName);
// Writes the lines, each ended by CR LF, through a temporary file. Throws ScribletError.
void WriteTextLines(const QString &fileName, const QStringList &lines);
