/*
 * Reads and writes a private-profile INI file by reloading all of its lines on every call.
 * readLines turns the file into a list of lines; the helpers find a section header, the end of
 * that section and a key line inside it, and lookup combines them for the readers. Writers change
 * or insert one line in the same list, adding the section when it is absent, and writeLines writes
 * the whole list back through SafeWrite. Only the file name is kept between calls.
 */
#include "IniFile.h"

#include "LegacyText.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[name]" with optional blanks around; anything after the closing bracket is ignored.
std::optional<QStringView> sectionName(QStringView line)
{
    // A line such as "  [Mail] ; note" gives "Mail"; a line with "[" but no "]" is not a header,
    // so it counts as an ordinary line of the section above it.
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QStringView key;
    QStringView value;
};

// "key=value"; comments (";"), section headers and lines without a key are not key lines.
std::optional<KeyLine> keyLine(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    // A position of 0 rejects "=value" lines that have no key, and -1 rejects lines with no equals
    // sign.
    if (equals <= 0)
        return std::nullopt;
    const QStringView key = trimmed.left(equals).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    // Only the first equals sign splits the line, so "a=b=c" has key "a" and value "b=c".
    return KeyLine{key, trimmed.mid(equals + 1).trimmed()};
}

// Index of the first header of the section, or -1.
qsizetype findSection(const QStringList &lines, QStringView section)
{
    // The first matching header wins, so keys under a later header with the same name are never
    // read or written.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines.at(i));
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

// One past the last line of the section whose header is at index header.
qsizetype sectionEnd(const QStringList &lines, qsizetype header)
{
    qsizetype end = header + 1;
    // A section runs up to the next header, so comments and blank lines just before that header
    // belong to this section.
    while (end < lines.size() && !sectionName(lines.at(end)))
        ++end;
    return end;
}

// Index of the first line of the key inside [begin, end), or -1.
qsizetype findKey(const QStringList &lines, qsizetype begin, qsizetype end, QStringView key)
{
    for (qsizetype i = begin; i < end; ++i) {
        const auto entry = keyLine(lines.at(i));
        if (entry && sameName(entry->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> lookup(const QStringList &lines, QStringView section, QStringView key)
{
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return std::nullopt;
    const qsizetype line = findKey(lines, header + 1, sectionEnd(lines, header), key);
    if (line < 0)
        return std::nullopt;
    // A longer value is cut to its first 1023 characters rather than rejected.
    return keyLine(lines.at(line))->value.left(IniFile::MaxValueLength).toString();
}

bool isHexDigits(QStringView text)
{
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool hex
                = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return !text.isEmpty();
}

// A line break inside a value would start a new line of the file.
QString singleLine(const QString &value)
{
    QString line = value;
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{}

std::optional<int> IniFile::parseInteger(QStringView text)
{
    bool ok = false;
    // Only a prefix followed by at least one more character takes the hexadecimal path; "0x" alone
    // goes to the decimal parse and fails there.
    if (text.size() > 2 && (text.startsWith(u"0x") || text.startsWith(u"0X"))) {
        const QStringView digits = text.mid(2);
        if (!isHexDigits(digits))
            return std::nullopt;
        // The digits are parsed as unsigned and then cast, so "0xFFFFFFFF" yields -1 on the usual
        // two's-complement int.
        const uint value = digits.toUInt(&ok, 16);
        return ok ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
    }
    // Text that is not wholly a number, such as "12abc" or "yes", gives nullopt and so the
    // caller's default.
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString
IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return lookup(readLines(), section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = lookup(readLines(), section, key);
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default is passed on as 1 or 0, so a missing key, or a value such as "true" that is not
    // a number, returns defaultValue.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(readLines(), section) >= 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A file that cannot be opened reads as no lines, so writing to a missing file creates it
    // holding just this section and key.
    QStringList lines = readLines();
    const QString text = singleLine(value);
    qsizetype header = findSection(lines, section);
    if (header < 0) {
        // A new section goes at the end of the file, after one blank line unless the file is empty
        // or already ends with a blank line.
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        header = lines.size() - 1;
    }
    const qsizetype end = sectionEnd(lines, header);
    const qsizetype existing = findKey(lines, header + 1, end, key);
    if (existing >= 0) {
        QString &line = lines[existing];
        // Everything up to and including the first equals sign is kept, so "Name = old" becomes
        // "Name =new" and the key keeps its case and spacing.
        line = line.left(line.indexOf(u'=') + 1) + text;
    } else {
        qsizetype insertAt = end;
        // New keys go after the section's last non-blank line, so the blank lines that separate it
        // from the next header stay below the key.
        while (insertAt > header + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
            --insertAt;
        lines.insert(insertAt, key + u'=' + text);
    }
    writeLines(lines);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::readLines() const
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is dropped before decoding, and writeLines does not write one back.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringList lines = LegacyText::decode(bytes).split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A file that ends in a line break splits into a final empty string; removing it stops each
    // rewrite from adding a blank line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void IniFile::writeLines(const QStringList &lines) const
{
    const QString failure
            = QStringLiteral("Unable to write to %1").arg(QFileInfo(m_fileName).absoluteFilePath());
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    try {
        SafeWrite::writeFile(m_fileName, bytes);
    } catch (const ScribletError &) {
        throw ScribletError(failure);
    }
}
