#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A text file of [sections] and key=value lines with the private-profile rules: names match
// without regard to case, string values are trimmed and read up to 1023 characters, integers
// are decimal or "0x" hexadecimal, and a missing or unreadable value gives the default.
// Each read looks at the file on disk; each write goes to disk at once, atomically, keeping
// every other line of the file as it was.
class IniFile
{
public:
    static constexpr int MaxValueLength = 1023;

    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }

    QString
    readString(const QString &section, const QString &key, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer: any non-zero number is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool sectionExists(const QString &section) const;

    // Throw ScribletError "Unable to write to <path>" when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // The value rules on their own, for text already taken from a file.
    static std::optional<int> parseInteger(QStringView text);

private:
    QStringList readLines() const;
    void writeLines(const QStringList &lines) const;

    QString m_fileName;
};
