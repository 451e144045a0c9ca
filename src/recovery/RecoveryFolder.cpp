#include "RecoveryFolder.h"

#include "SafeWrite.h"
#include "ScribletError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString lockName = QStringLiteral("owner.lock");
const QString copyName = QStringLiteral("letter.recovery");
const QByteArray originalKey = "Original File";
const QByteArray savedKey = "Saved";
const QByteArray firstLineKey = "First Line";
const QByteArray processKey = "Process";
const QByteArray checksumKey = "SHA256";

// An open descriptor holding an exclusive lock on the file, or -1 when another holds it.
int lockFile(const QString &fileName, int extraFlags)
{
    const int fd = ::open(
            QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC | extraFlags, 0600);
    if (fd < 0)
        return -1;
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
    const qsizetype end = bytes.indexOf("\n\n");
    copy.complete = end >= 0;
    const QList<QByteArray> lines = bytes.left(copy.complete ? end : bytes.size()).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            copy.header.insert(line.left(equals), QString::fromUtf8(line.mid(equals + 1)));
    }
    if (copy.complete)
        copy.letter = bytes.mid(end + 2);
    return copy;
}

} // namespace

RecoveryFolder::RecoveryFolder(const QString &path, int lockFd)
    : m_path(path)
    , m_lockFd(lockFd)
{}

RecoveryFolder::~RecoveryFolder()
{
    ::close(m_lockFd);
}

std::unique_ptr<RecoveryFolder> RecoveryFolder::create(const QString &root)
{
    if (!QDir().mkpath(root))
        throw ScribletError(QStringLiteral("Unable to create the folder ") + root);
    // Made and locked under a hidden name, then renamed: no other run sees it unlocked.
    QTemporaryDir fresh(QDir(root).filePath(QStringLiteral(".new-XXXXXX")));
    if (!fresh.isValid())
        throw ScribletError(QStringLiteral("Unable to create a folder in ") + root);
    const int fd = lockFile(fresh.filePath(lockName), O_CREAT | O_EXCL);
    if (fd < 0)
        throw ScribletError(QStringLiteral("Unable to lock a folder in ") + root);
    const QString path
            = QDir(root).filePath(QStringLiteral("%1-%2")
                                          .arg(QCoreApplication::applicationPid())
                                          .arg(QFileInfo(fresh.path()).fileName().mid(5)));
    if (!QDir().rename(fresh.path(), path)) {
        ::close(fd);
        throw ScribletError(QStringLiteral("Unable to create the folder ") + path);
    }
    fresh.setAutoRemove(false);
    return std::unique_ptr<RecoveryFolder>(new RecoveryFolder(path, fd));
}

std::unique_ptr<RecoveryFolder> RecoveryFolder::claim(const QString &path)
{
    // A folder whose lock file is missing was left half made; it is taken over the same way.
    const int fd = lockFile(QDir(path).filePath(lockName), O_CREAT);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<RecoveryFolder>(new RecoveryFolder(path, fd));
}

QString RecoveryFolder::copyFileName() const
{
    return QDir(m_path).filePath(copyName);
}

bool RecoveryFolder::hasCopy() const
{
    return QFileInfo::exists(copyFileName());
}

void RecoveryFolder::writeCopy(const QByteArray &letter, const RecoveryInfo &info)
{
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
    if (!copy.complete || copy.header.value(checksumKey) != checksum(copy.letter)
        || !copy.letter.startsWith("{\\rtf"))
        throw ScribletError(QStringLiteral("The recovery copy %1 is damaged.").arg(copyFileName()));
    return copy.letter;
}

void RecoveryFolder::removeCopy()
{
    QFile::remove(copyFileName());
}

void RecoveryFolder::removeAll()
{
    QDir(m_path).removeRecursively();
}

namespace RecoveryStore {

QString rootFor(const QString &dataDir)
{
    return dataDir + QStringLiteral("Recovery/");
}

std::vector<std::unique_ptr<RecoveryFolder>> claimEnded(const QString &root)
{
    std::vector<std::unique_ptr<RecoveryFolder>> ended;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        std::unique_ptr<RecoveryFolder> folder = RecoveryFolder::claim(QDir(root).filePath(name));
        if (!folder)
            continue;
        if (folder->hasCopy())
            ended.push_back(std::move(folder));
        else
            folder->removeAll();
    }
    std::stable_sort(ended.begin(), ended.end(), [](const auto &a, const auto &b) {
        return a->info().saved < b->info().saved;
    });
    return ended;
}

} // namespace RecoveryStore
