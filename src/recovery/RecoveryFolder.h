#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

// What a recovery copy says of its letter.
struct RecoveryInfo
{
    QString originalPath; // empty for an un-named letter
    QDateTime saved;
    QString firstLine;
};

// One editor run's folder under the recovery root, named after the run's process id, a dash and
// six random letters or digits: "owner.lock", locked (flock) by the run for as long as it
// holds the folder, and the copy "letter.recovery": a header of key=value lines saying what the
// letter is (with a checksum of it), an empty line, then the letter as RTF, written in one
// atomic step. The kernel drops the lock when the process ends, however it ends, so a folder
// whose lock can be taken belongs to a run that is gone. Symbolic links are never followed: a
// link in the folder's place is not claimed, a link inside it is neither read nor removed.
class RecoveryFolder
{
public:
    // A new folder for this run, locked. Throws ScribletError when the root cannot be used.
    static std::unique_ptr<RecoveryFolder> create(const QString &root);
    // Takes over the folder of a run that has ended; nullptr while its run is alive (or when
    // another run took it first) and when the path is not a folder (a symbolic link to one
    // included).
    static std::unique_ptr<RecoveryFolder> claim(const QString &path);
    ~RecoveryFolder(); // unlocks; the folder stays

    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    const QString &path() const { return m_path; }
    bool hasCopy() const;
    // Replaces the copy atomically.
    void writeCopy(const QByteArray &letter, const RecoveryInfo &info);
    // What the copy says of itself, as far as it can be read; the time falls back to the
    // file's own time.
    RecoveryInfo info() const;
    // The letter's bytes; throws ScribletError when the copy cannot be read or is damaged.
    QByteArray letter() const;
    void removeCopy();
    // Deletes the files of its own kind in the folder (the copy, the lock, the copy's
    // temporary files), then the folder once that left it empty. Anything else, links
    // included, stays, and so does the folder, noted in the log.
    void remove();

private:
    RecoveryFolder(const QString &path, int folderFd, int lockFd);
    QString copyFileName() const;
    bool removeOwnFile(const QString &name) const;

    QString m_path;
    int m_folderFd;
    int m_lockFd;
};

namespace RecoveryStore {

// DataDir + "Recovery/".
QString rootFor(const QString &dataDir);
// The folders of runs that have ended and left a copy, claimed for this run, oldest copy
// first; folders of ended runs without a copy are removed on the way. Entries of any other
// name, and symbolic links, are left alone.
std::vector<std::unique_ptr<RecoveryFolder>> claimEnded(const QString &root);

} // namespace RecoveryStore
