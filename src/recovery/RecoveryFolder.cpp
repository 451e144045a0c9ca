/*
 * Manages one folder per editor run through POSIX descriptors. create() builds and locks a folder
 * under a hidden temporary name and then renames it into place; claim() takes over a folder only
 * when its flock can be taken. Later file access goes through the held folder descriptor, with
 * symbolic links refused. The copy is a header of key=value lines, an empty line and the RTF
 * letter: writeCopy builds it, info() reads whatever it can, and letter() demands a complete
 * header, a matching SHA-256 and an RTF start. claimEnded sweeps the root and sorts what it keeps
 * by saved time.
 */
#include "RecoveryFolder.h"

#include "SafeWrite.h"
#include "ScribletError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString lockName = QStringLiteral("owner.lock");
const QString copyName = QStringLiteral("letter.recovery");
// splitCopy splits each header line at its first '=', so these keys must not contain '='.
const QByteArray originalKey = "Original File";
const QByteArray savedKey = "Saved";
const QByteArray firstLineKey = "First Line";
const QByteArray processKey = "Process";
const QByteArray checksumKey = "SHA256";

// A descriptor of the folder itself; -1 when the path is no folder or a symbolic link.
int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// An open descriptor holding an exclusive lock on the lock file of the folder, or -1 when
// another holds it or the name is taken by a link or a folder.
int lockFile(int folderFd, int extraFlags)
{
    // Opened relative to the folder descriptor, so the lock always belongs to the folder that was
    // opened, even if its path changes in between. create passes O_CREAT|O_EXCL, so the lock file
    // must be new there; claim passes only O_CREAT.
    const int fd = ::openat(folderFd,
                            QFile::encodeName(lockName).constData(),
                            O_RDWR | O_CLOEXEC | O_NOFOLLOW | extraFlags,
                            0600);
    if (fd < 0)
        return -1;
    // LOCK_NB makes a held lock fail at once instead of waiting, and that failure is how a live
    // run's folder is told apart.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString checksum(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray headerLine(const QByteArray &key, QString value)
{
    // A line break in a value would end its header line early, and two in a row would end the
    // header itself, so each becomes a space: a first line "Dear\nSir" is stored as "Dear Sir".
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    return key + '=' + value.toUtf8() + '\n';
}

// The copy split into its header keys and the letter.
struct CopyFile
{
    QHash<QByteArray, QString> header;
    QByteArray letter;
    bool complete = false; // the header ended with its empty line
};

CopyFile splitCopy(const QByteArray &bytes)
{
    CopyFile copy;
    // The first blank line ends the header. Without one, the whole file is parsed as header and
    // letter stays empty; with one at index end, the letter starts two bytes later.
    const qsizetype end = bytes.indexOf("\n\n");
    copy.complete = end >= 0;
    const QList<QByteArray> lines = bytes.left(copy.complete ? end : bytes.size()).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        // equals > 0 skips lines without a key, such as the "[RECOVERY]" line and any line that
        // starts with '='. A later duplicate key replaces the earlier one in the hash.
        if (equals > 0)
            copy.header.insert(line.left(equals), QString::fromUtf8(line.mid(equals + 1)));
    }
    if (copy.complete)
        copy.letter = bytes.mid(end + 2);
    return copy;
}

// The copy's temporary files while it is written: its name, a dot and six random letters.
bool isOwnFileName(const QString &name)
{
    static const QRegularExpression temporary(
            QStringLiteral("^letter\\.recovery\\.[A-Za-z0-9]{6}$"));
    return name == lockName || name == copyName || temporary.match(name).hasMatch();
}

// The names create() gives: the process id, a dash and the random part.
bool isFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

QStringList entryNames(int folderFd)
{
    QStringList names;
    // closedir closes the descriptor that fdopendir was given, so a dup is passed and m_folderFd
    // stays open.
    DIR *listing = ::fdopendir(::dup(folderFd));
    if (!listing)
        return names;
    while (const dirent *entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"." && name != u"..")
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

} // namespace

RecoveryFolder::RecoveryFolder(const QString &path, int folderFd, int lockFd)
    : m_path(path)
    , m_folderFd(folderFd)
    , m_lockFd(lockFd)
{}

RecoveryFolder::~RecoveryFolder()
{
    ::close(m_lockFd);
    ::close(m_folderFd);
}

std::unique_ptr<RecoveryFolder> RecoveryFolder::create(const QString &root)
{
    if (!QDir().mkpath(root))
        throw ScribletError(QStringLiteral("Unable to create the folder ") + root);
    // Made and locked under a hidden name, then renamed: no other run sees it unlocked.
    QTemporaryDir fresh(QDir(root).filePath(QStringLiteral(".new-XXXXXX")));
    if (!fresh.isValid())
        throw ScribletError(QStringLiteral("Unable to create a folder in ") + root);
    const int folderFd = openFolder(fresh.path());
    // openFolder fails if the fresh path is no longer a plain folder, and then no lock is tried.
    const int fd = folderFd < 0 ? -1 : lockFile(folderFd, O_CREAT | O_EXCL);
    if (fd < 0) {
        if (folderFd >= 0)
            ::close(folderFd);
        throw ScribletError(QStringLiteral("Unable to lock a folder in ") + root);
    }
    // mid(5) drops ".new-" and keeps the six random characters, so with process id 4711
    // ".new-a1B2c3" becomes "4711-a1B2c3", a name isFolderName accepts.
    const QString path
            = QDir(root).filePath(QStringLiteral("%1-%2")
                                          .arg(QCoreApplication::applicationPid())
                                          .arg(QFileInfo(fresh.path()).fileName().mid(5)));
    // On failure both descriptors are closed, and auto-remove is still on, so the QTemporaryDir
    // deletes the hidden folder and its lock file as it goes out of scope.
    if (!QDir().rename(fresh.path(), path)) {
        ::close(fd);
        ::close(folderFd);
        throw ScribletError(QStringLiteral("Unable to create the folder ") + path);
    }
    // Turned off so that the folder, now under its final name, outlives the QTemporaryDir.
    fresh.setAutoRemove(false);
    return std::unique_ptr<RecoveryFolder>(new RecoveryFolder(path, folderFd, fd));
}

std::unique_ptr<RecoveryFolder> RecoveryFolder::claim(const QString &path)
{
    const int folderFd = openFolder(path);
    if (folderFd < 0)
        return nullptr;
    // A folder whose lock file is missing was left half made; it is taken over the same way.
    const int fd = lockFile(folderFd, O_CREAT);
    if (fd < 0) {
        ::close(folderFd);
        return nullptr;
    }
    return std::unique_ptr<RecoveryFolder>(new RecoveryFolder(path, folderFd, fd));
}

QString RecoveryFolder::copyFileName() const
{
    return QDir(m_path).filePath(copyName);
}

bool RecoveryFolder::hasCopy() const
{
    struct stat status
    {};
    return ::fstatat(m_folderFd,
                     QFile::encodeName(copyName).constData(),
                     &status,
                     AT_SYMLINK_NOFOLLOW)
                   == 0
           && S_ISREG(status.st_mode);
}

void RecoveryFolder::writeCopy(const QByteArray &letter, const RecoveryInfo &info)
{
    // The section line, five header lines, the empty line made by the '\n' before the letter, then
    // the letter unchanged. The checksum covers only the letter's bytes.
    QByteArray bytes = "[RECOVERY]\n";
    bytes += headerLine(originalKey, info.originalPath);
    bytes += headerLine(savedKey, info.saved.toString(Qt::ISODate));
    bytes += headerLine(firstLineKey, info.firstLine);
    bytes += headerLine(processKey, QString::number(QCoreApplication::applicationPid()));
    bytes += headerLine(checksumKey, checksum(letter));
    bytes += '\n' + letter;
    SafeWrite::writeFile(copyFileName(), bytes);
}

namespace {

QByteArray readCopy(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("The recovery copy %1 cannot be read: %2")
                                    .arg(fileName, file.errorString()));
    return file.readAll();
}

} // namespace

RecoveryInfo RecoveryFolder::info() const
{
    QByteArray bytes;
    try {
        // An unreadable copy leaves bytes empty, so every header field comes out empty and the
        // time falls back to the file's own.
        bytes = readCopy(copyFileName());
    } catch (const ScribletError &) {
        // Described by what the file system knows; reading the letter tells what is wrong.
    }
    const CopyFile copy = splitCopy(bytes);
    RecoveryInfo info;
    info.originalPath = copy.header.value(originalKey);
    info.saved = QDateTime::fromString(copy.header.value(savedKey), Qt::ISODate);
    if (!info.saved.isValid())
        info.saved = QFileInfo(copyFileName()).lastModified();
    info.firstLine = copy.header.value(firstLineKey);
    return info;
}

QByteArray RecoveryFolder::letter() const
{
    const CopyFile copy = splitCopy(readCopy(copyFileName()));
    // All three checks must pass: the header ended, the SHA-256 of the bytes after the blank line
    // equals the stored hex, and the letter starts as RTF.
    if (!copy.complete || copy.header.value(checksumKey) != checksum(copy.letter)
        || !copy.letter.startsWith("{\\rtf"))
        throw ScribletError(QStringLiteral("The recovery copy %1 is damaged.").arg(copyFileName()));
    return copy.letter;
}

void RecoveryFolder::removeCopy()
{
    removeOwnFile(copyName);
}

bool RecoveryFolder::removeOwnFile(const QString &name) const
{
    const QByteArray encoded = QFile::encodeName(name);
    struct stat status
    {};
    // Only regular files are unlinked; a link or a folder under the name makes this return false
    // and stays.
    return ::fstatat(m_folderFd, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(status.st_mode) && ::unlinkat(m_folderFd, encoded.constData(), 0) == 0;
}

void RecoveryFolder::remove()
{
    // The lock file is unlinked while still held; the lock stays with the open descriptor until
    // the destructor closes it.
    for (const QString &name : entryNames(m_folderFd)) {
        if (isOwnFileName(name))
            removeOwnFile(name);
    }
    // rmdir takes only an empty folder, and never the folder a link points to.
    if (::rmdir(QFile::encodeName(m_path).constData()) != 0)
        qInfo("Recovery: %s stays: %s", qUtf8Printable(m_path), std::strerror(errno));
}

namespace RecoveryStore {

QString rootFor(const QString &dataDir)
{
    return dataDir + QStringLiteral("Recovery/");
}

std::vector<std::unique_ptr<RecoveryFolder>> claimEnded(const QString &root)
{
    std::vector<std::unique_ptr<RecoveryFolder>> ended;
    const QStringList names
            = QDir(root).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isFolderName(name))
            continue;
        // Folders whose lock another holder keeps are skipped. A claimed folder without a copy is
        // removed at once, and one with a copy stays locked by this run in the result.
        std::unique_ptr<RecoveryFolder> folder = RecoveryFolder::claim(QDir(root).filePath(name));
        if (!folder)
            continue;
        if (folder->hasCopy())
            ended.push_back(std::move(folder));
        else
            folder->remove();
    }
    // stable_sort keeps listing order among equal times. info() rereads each copy at every
    // comparison.
    std::stable_sort(ended.begin(), ended.end(), [](const auto &a, const auto &b) {
        return a->info().saved < b->info().saved;
    });
    return ended;
}

} // namespace RecoveryStore
