/*
 * Reads and writes the e-mail settings and the window placement through an IniFile, keeps the SMTP
 * password in PasswordStore rather than in the file, and loads, saves and trims the recipients
 * list. load takes its defaults from the values already in the TEmailSettings it fills.
 * m_storedKey, m_storedPassword and m_storedInKeyring remember the last password read or stored,
 * so a save calls the keyring only when host, user or password changed. A password found in the
 * file stays there until storePassword reports that the keyring took it. Each write path calls
 * makePrivate before writing any key.
 */
#include "EmailSettings.h"

#include "LegacyText.h"
#include "PasswordStore.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Section holds the sender, host, user and password keys; PlacementSection holds the window
// geometry.
const QString Section = QStringLiteral("EMAIL");
const QString PlacementSection = QStringLiteral("EmailForm");

} // namespace

EmailSettingsFile::EmailSettingsFile(const QString &fileName)
    : m_ini(fileName)
{}

// dataDir is joined without a separator, so it must end in one: "/data/" with "/opt/Tool.bin"
// gives "/data/tool.ini".
QString EmailSettingsFile::fileNameFor(const QString &dataDir, const QString &executablePath)
{
    // Only the name is lowered: the folders of a Linux path keep their case.
    return dataDir + QFileInfo(executablePath).completeBaseName().toLower()
           + QStringLiteral(".ini");
}

void EmailSettingsFile::load(TEmailSettings &settings)
{
    settings.SenderName
            = m_ini.readString(Section, QStringLiteral("Sender Name"), settings.SenderName);
    settings.SenderEmail
            = m_ini.readString(Section, QStringLiteral("Sender Email"), settings.SenderEmail);
    settings.HostName = m_ini.readString(Section, QStringLiteral("Host Name"), settings.HostName);
    settings.HostType = m_ini.readInteger(Section, QStringLiteral("Host Type"), settings.HostType);
    settings.UserName = m_ini.readString(Section, QStringLiteral("Username"), settings.UserName);
    // Read with an empty default: a non-empty value means an older file kept the password in the
    // clear.
    const QString filePassword = m_ini.readString(Section, QStringLiteral("Password"), QString());
    settings.AllowPlainTextAuth = m_ini.readBool(
            Section, QStringLiteral("Allow Plain Text Auth"), settings.AllowPlainTextAuth);
    settings.AttachLetterPdf = m_ini.readBool(
            Section, QStringLiteral("Attach Letter PDF"), settings.AttachLetterPdf);
    if (!filePassword.isEmpty()) {
        // An older file kept the password in the clear: move it to the keyring. Until a
        // keyring takes it, the file keeps it as it was.
        settings.Password = filePassword;
        // The file holds a secret, so it is narrowed before forgetFilePasswordOnceStored may
        // rewrite it.
        makePrivate();
        m_passwordLeftInFile = true;
        // On a first load no key is cached, so storePassword writes to the keyring, and the
        // Password key is blanked only if that succeeds.
        forgetFilePasswordOnceStored(settings);
    } else if (!settings.UserName.isEmpty()) {
        // Caches what was read, so a later save with the same host, user and password skips the
        // keyring write.
        settings.Password = PasswordStore::read(settings.HostName, settings.UserName);
        m_storedKey = PasswordStore::keyFor(settings.HostName, settings.UserName);
        m_storedPassword = settings.Password;
        // Counts as held by the keyring only when a non-empty password came back and no keyring
        // call has failed; a run-only copy does not count.
        m_storedInKeyring = !settings.Password.isEmpty() && !PasswordStore::keyringUnavailable();
    }
}

void EmailSettingsFile::save(const TEmailSettings &settings)
{
    makePrivate();
    m_ini.writeString(Section, QStringLiteral("Sender Name"), settings.SenderName);
    m_ini.writeString(Section, QStringLiteral("Sender Email"), settings.SenderEmail);
    m_ini.writeString(Section, QStringLiteral("Host Name"), settings.HostName);
    m_ini.writeInteger(Section, QStringLiteral("Host Type"), settings.HostType);
    m_ini.writeString(Section, QStringLiteral("Username"), settings.UserName);
    // While a clear password waits for the keyring its key is left alone; otherwise the key is
    // written blank on every save.
    if (!m_passwordLeftInFile)
        m_ini.writeString(Section, QStringLiteral("Password"), QString());
    m_ini.writeBool(Section, QStringLiteral("Allow Plain Text Auth"), settings.AllowPlainTextAuth);
    m_ini.writeBool(Section, QStringLiteral("Attach Letter PDF"), settings.AttachLetterPdf);
    // Runs after the keys, so a clear password is blanked only once the keyring confirms; if the
    // keyring fails, passwordLeftInFile stays true.
    forgetFilePasswordOnceStored(settings);
}

void EmailSettingsFile::forgetFilePasswordOnceStored(const TEmailSettings &settings)
{
    // storePassword is called before the flag test, so the keyring is updated even when no
    // password is left in the file.
    if (storePassword(settings) && m_passwordLeftInFile) {
        m_ini.writeString(Section, QStringLiteral("Password"), QString());
        m_passwordLeftInFile = false;
    }
}

bool EmailSettingsFile::storePassword(const TEmailSettings &settings)
{
    const QString key = PasswordStore::keyFor(settings.HostName, settings.UserName);
    // Unchanged host, user and password: no keyring call, and the earlier outcome is returned.
    if (key == m_storedKey && settings.Password == m_storedPassword)
        return m_storedInKeyring;
    // A blank user and password give nothing to store or remove; the cache is left unchanged.
    if (settings.UserName.isEmpty() && settings.Password.isEmpty())
        return false;
    // An empty password with a user name makes PasswordStore delete the entry; a true result still
    // counts as held.
    m_storedInKeyring
            = PasswordStore::write(settings.HostName, settings.UserName, settings.Password);
    m_storedKey = key;
    m_storedPassword = settings.Password;
    return m_storedInKeyring;
}

// Readable by the owner only, before anything is written: a new file is created so, an
// older one is narrowed. The safe write keeps the mode of the file it replaces.
void EmailSettingsFile::makePrivate()
{
    const QByteArray path = QFile::encodeName(fileName());
    // O_EXCL makes this fail when the file already exists, so only a new file is created here, and
    // the code falls through to the permission check otherwise.
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
        return;
    }
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(fileName());
    // Narrowed only when group or other bits are set; ReadUser and WriteUser are let through
    // because they describe the current user's access.
    if (file.exists() && (file.permissions() & ~(owner | QFile::ReadUser | QFile::WriteUser)))
        file.setPermissions(owner);
}

std::optional<TEmailPlacement> EmailSettingsFile::placement() const
{
    const int width = m_ini.readInteger(PlacementSection, QStringLiteral("Width"), 0);
    const int height = m_ini.readInteger(PlacementSection, QStringLiteral("Height"), 0);
    // A missing or non-positive size means no saved placement: nullopt rather than an empty
    // rectangle.
    if (width <= 0 || height <= 0)
        return std::nullopt;
    TEmailPlacement placement;
    placement.geometry = QRect(m_ini.readInteger(PlacementSection, QStringLiteral("Left"), 0),
                               m_ini.readInteger(PlacementSection, QStringLiteral("Top"), 0),
                               width,
                               height);
    placement.maximized = m_ini.readBool(PlacementSection, QStringLiteral("Maximized"), false);
    return placement;
}

void EmailSettingsFile::savePlacement(const TEmailPlacement &placement)
{
    makePrivate();
    m_ini.writeInteger(PlacementSection, QStringLiteral("Left"), placement.geometry.left());
    m_ini.writeInteger(PlacementSection, QStringLiteral("Top"), placement.geometry.top());
    m_ini.writeInteger(PlacementSection, QStringLiteral("Width"), placement.geometry.width());
    m_ini.writeInteger(PlacementSection, QStringLiteral("Height"), placement.geometry.height());
    m_ini.writeBool(PlacementSection, QStringLiteral("Maximized"), placement.maximized);
}

namespace RecipientsList {

QStringList presets()
{
    return {QStringLiteral("support@scriblet.example"), QStringLiteral("help@scriblet.example")};
}

std::optional<QStringList> load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    QString text = LegacyText::decode(file.readAll());
    // CR LF is folded so a file written by save splits cleanly; a lone CR stays inside its entry.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList entries = text.split(u'\n');
    // The terminator after the last line leaves an empty last piece, dropped here; an empty file
    // gives one empty piece and so an empty list.
    if (!entries.isEmpty() && entries.constLast().isEmpty())
        entries.removeLast();
    return entries;
}

void save(const QString &fileName, const QStringList &entries)
{
    QByteArray bytes;
    for (const QString &entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    SafeWrite::writeFile(fileName, bytes);
}

QStringList keepMostRecent(const QStringList &entries, const QStringList &used, int limit)
{
    if (entries.size() <= limit)
        return entries;
    // Rank of each entry: its last use in this run, or below every use its list position.
    QList<qsizetype> rank(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Unused entries get negative ranks: with 25 entries, entry 0 gets -25 and entry 24 gets
        // -1, below any use index, which is 0 or more.
        rank[i] = i - entries.size();
        // Searched from the newest use backwards, so the latest use of an address sets its rank.
        for (qsizetype u = used.size() - 1; u >= 0; --u) {
            if (used.at(u).compare(entries.at(i), Qt::CaseInsensitive) == 0) {
                rank[i] = u;
                break;
            }
        }
    }
    QList<qsizetype> sorted = rank;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    // limit must be at least 1 here. The limit-th highest rank is the cut-off: limit 2 with ranks
    // -3, 5, -1 sorts to 5, -1, -3, giving -1 and keeping the second and third entries.
    const qsizetype lowestKept = sorted.at(limit - 1);
    QStringList kept;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entries naming the same address in different case share a rank, so ties at the cut-off
        // could pass the limit; the size check keeps the earliest.
        if (rank.at(i) >= lowestKept && kept.size() < limit)
            kept.append(entries.at(i));
    }
    return kept;
}

} // namespace RecipientsList
