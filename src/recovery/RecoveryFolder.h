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

// One editor run's folder under the recovery root: "owner.lock", locked (flock) by the run
// for as long as it holds the folder, and the copy "letter.recovery": a header of key=value
// lines saying what the letter is (with a checksum of it), an empty line, then the letter as
// RTF, written in one atomic step. The kernel drops the lock when the process ends, however it
// ends, so a folder whose lock can be taken belongs to a run that is gone.
class RecoveryFolder
{
public:
    // A new folder for this run, locked. Throws ScribletError when the root cannot be used.
    static std::unique_ptr<RecoveryFolder> create(const QString &root);
    // Takes over the folder of a run that has ended; nullptr while its run is alive (or when
    // another run took it first).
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
    // Deletes the folder with everything in it.
    void removeAll();

private:
    RecoveryFolder(const QString &path, int lockFd);
    QString copyFileName() const;

    QString m_path;
    int m_lockFd;
};

namespace RecoveryStore {

// DataDir + "Recovery/".
QString rootFor(const QString &dataDir);
// The folders of runs that have ended and left a copy, claimed for this run, oldest copy
// first; folders of ended runs without a copy are deleted on the way.
std::vector<std::unique_ptr<RecoveryFolder>> claimEnded(const QString &root);

} // namespace RecoveryStore
