#pragma once

#include "IniFile.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// What the e-mail window keeps between runs.
struct TEmailSettings
{
    QString SenderName;
    QString SenderEmail;
    QString HostName;
    int HostType = 0; // 0 "Use Dynamic DNS", 1 "Use ISP Host Name"
    QString UserName;
    QString Password; // never written to the file: it lives in the keyring
    bool AllowPlainTextAuth = false;
    bool AttachLetterPdf = false;
};

struct TEmailPlacement
{
    QRect geometry;
    bool maximized = false;
};

// The e-mail settings file: section "EMAIL" and the window placement. The file is readable
// by its owner only; the password goes to the keyring, and one found in an older file is
// moved there and blanked in the file once the keyring has taken it.
class EmailSettingsFile
{
public:
    explicit EmailSettingsFile(const QString &fileName);

    // DataDir + the host executable's name with ".ini"; the file name in lower case.
    static QString fileNameFor(const QString &dataDir, const QString &executablePath);

    const QString &fileName() const { return m_ini.fileName(); }
    // Reads the keys in order; a missing key keeps the value given in settings.
    void load(TEmailSettings &settings);
    // Writes the keys in order, and the password to the keyring when it changed.
    void save(const TEmailSettings &settings);

    // The file still holds an older password in the clear: no keyring has taken it.
    bool passwordLeftInFile() const { return m_passwordLeftInFile; }

    std::optional<TEmailPlacement> placement() const;
    void savePlacement(const TEmailPlacement &placement);

private:
    void makePrivate();
    // True when the keyring holds the password.
    bool storePassword(const TEmailSettings &settings);
    void forgetFilePasswordOnceStored(const TEmailSettings &settings);

    IniFile m_ini;
    QString m_storedKey; // host and user of the password last read or stored
    QString m_storedPassword;
    bool m_storedInKeyring = false;
    bool m_passwordLeftInFile = false;
};

// The recipients list: one address a line, CR LF, UTF-8.
namespace RecipientsList {

constexpr int MaxEntries = 20;

// The list a missing file gives.
QStringList presets();
// Throws ScribletError when the file exists but cannot be read; nullopt when it is missing.
std::optional<QStringList> load(const QString &fileName);
void save(const QString &fileName, const QStringList &entries);
// The entries cut to the limit, keeping the most recently used in their list order: those
// used in this run (used: oldest use first) rank above the others, and among the others a
// later entry ranks above an earlier one. Compared without regard to case.
QStringList keepMostRecent(const QStringList &entries, const QStringList &used, int limit);

} // namespace RecipientsList
