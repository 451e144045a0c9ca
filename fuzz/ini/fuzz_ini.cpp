// Feeds arbitrary bytes to the INI file as its content, reads and writes it, and checks that
// values come back trimmed and bounded and that a write changes only its own key.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting makes the fuzzer record the current input as a crash.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// One temporary folder and file path serve every input for the whole process; the folder is
// removed at exit.
const QString &scratchFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/fuzz.ini");
    return path;
}

// A value may be left untrimmed only when it is exactly MaxValueLength long, that is, when it was
// cut at the limit.
void checkValue(const QString &value)
{
    check(value.size() <= IniFile::MaxValueLength);
    check(value == value.trimmed() || value.size() == IniFile::MaxValueLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &path = scratchFile();
    {
        // The file is scoped so it is closed, and its bytes written, before IniFile reads the
        // path.
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    // Returned only when the key is absent, so a missing key can be told apart from an empty
    // value.
    const QString missing = QStringLiteral("\x01missing");
    const QString section = QStringLiteral("S");
    const QString key = QStringLiteral("k");
    const QString otherSection = QStringLiteral("A");
    const QString otherKey = QStringLiteral("b");

    checkValue(ini.readString(section, key, QString()));
    const QString other = ini.readString(otherSection, otherKey, missing);
    if (other != missing)
        checkValue(other);
    ini.readInteger(section, key, 0);
    ini.readBool(otherSection, otherKey, true);

    // The surrounding spaces must be gone when the value is read back.
    ini.writeString(section, key, QStringLiteral(" written value "));
    check(ini.readString(section, key, QString()) == QStringLiteral("written value"));
    // Writing S/k must leave A/b as it was, whether it was present or missing.
    check(ini.readString(otherSection, otherKey, missing) == other);
    ini.writeInteger(otherSection, QStringLiteral("n"), -12345);
    // The key is written as "n" and read as "N", so the check requires key lookup to ignore case.
    check(ini.readInteger(otherSection, QStringLiteral("N"), 0) == -12345);
    check(ini.readString(section, key, QString()) == QStringLiteral("written value"));
    return 0;
}
