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
    const QString text = LegacyText::decode(file.readAll());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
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
    return separator < 0 ? QString() : line.mid(separator + Separator.size());
}

static QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return upper;
}

bool THistList::HasDescription(const QString &text) const
{
    const QString wanted = asciiUpper(text);
    for (qsizetype i = 0; i < size(); ++i) {
        if (asciiUpper(GetDescription(i)) == wanted)
            return true;
    }
    return false;
}
