/*
 * Reads and writes the program's own line-based text files and keeps the index list whose lines
 * pair a description with a file name. ReadTextLines and WriteTextLines do the file I/O, and
 * THistList loads, saves and parses through them. Load and Save always work on the whole file, and
 * AddEntry saves at once, so the file follows every added line.
 */
#include "HistList.h"

#include "LegacyText.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QFile>

QStringList ReadTextLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    // Only a UTF-8 byte-order mark at the very start is dropped; it would otherwise end up in the
    // first line.
    if (bytes.startsWith("\xEF\xBB\xBF")) // a byte-order mark left by another editor
        bytes.remove(0, 3);
    // Decoded line by line: one line in the old code page does not garble the UTF-8 ones.
    QStringList lines;
    qsizetype start = 0;
    // Each CR or LF ends a line, and a CR directly followed by LF counts once: "a\r\nb\rc" gives
    // "a", "b", "c", while "a\n\nb" gives "a", "", "b".
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(LegacyText::decode(QByteArrayView(bytes).sliced(start, i - start)));
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // A final line without an ending is still kept, but a trailing ending adds no empty line; an
    // empty file gives no lines.
    if (start < bytes.size())
        lines.append(LegacyText::decode(QByteArrayView(bytes).sliced(start)));
    return lines;
}

void WriteTextLines(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    SafeWrite::writeFile(fileName, bytes);
}

void THistList::Load()
{
    clear();
    try {
        QStringList::operator=(ReadTextLines(IndexFileName));
    } catch (const ScribletError &) {
        // The failed read may leave nothing half-loaded, so the list is emptied again.
        clear();
    }
}

void THistList::Save() const
{
    WriteTextLines(IndexFileName, *this);
}

void THistList::AddEntry(const QString &line)
{
    insert(0, line);
    Save();
}

QString THistList::StoredDescription(const QString &description)
{
    QString stored = description;
    // "A]|[B" becomes "A] | [B", so the first separator in the stored line is the one MakeEntry
    // adds.
    while (stored.contains(Separator))
        stored.replace(Separator, SeparatorInDescription);
    return stored;
}

QString THistList::MakeEntry(const QString &description, const QString &fileName)
{
    return StoredDescription(description) + Separator + fileName;
}

QString THistList::GetDescription(qsizetype index) const
{
    const QString &line = at(index);
    const qsizetype separator = line.indexOf(Separator);
    return separator < 0 ? QString() : line.left(separator);
}

QString THistList::GetFileName(qsizetype index) const
{
    const QString &line = at(index);
    const qsizetype separator = line.indexOf(Separator);
    // For "Letter]|[x.rtf" the separator is at 6, and mid(9) gives "x.rtf".
    return separator < 0 ? QString() : line.mid(separator + Separator.size());
}

static QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        // Only a to z change, by moving 0x20 down ('q' 0x71 becomes 'Q' 0x51); other letters keep
        // their case.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return upper;
}

bool THistList::HasDescription(const QString &text) const
{
    const QString wanted = asciiUpper(text);
    for (qsizetype i = 0; i < size(); ++i) {
        // The stored description is compared with the text as given, so a text with "]|[" in it
        // never matches a stored "] | [".
        if (asciiUpper(GetDescription(i)) == wanted)
            return true;
    }
    return false;
}
