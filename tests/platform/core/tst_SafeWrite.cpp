/*
 * Exercises SafeWrite::writeFile inside a fresh TestEnvironment home folder, which init creates
 * and cleanup discards for each test function, so every case starts from an empty directory. The
 * cases check that a new file appears with no stray siblings, that writing through a chain of
 * symbolic links updates only the final target, that a replaced file keeps its permission bits
 * (and its owner and group when run as root), and that special targets are refused with a
 * ScribletError whose message names the path.
 */
#include "SafeWrite.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class tst_SafeWrite : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void writesNewFile();
    void symbolicLinkKeptAndTargetWritten();
    void replacedFileKeepsModeOwnerAndGroup();
    void refusesSpecialTargets_data();
    void refusesSpecialTargets();

private:
    // Builds paths inside the per-test home, so it is only usable between init and cleanup while
    // m_env is set.
    QString path(const QString &name) const { return m_env->home() + u'/' + name; }
    std::unique_ptr<TestEnvironment> m_env;
};

void tst_SafeWrite::writesNewFile()
{
    SafeWrite::writeFile(path("new.txt"), "fresh");
    QCOMPARE(TestEnvironment::readFile(path("new.txt")), QByteArray("fresh"));
    // The listing includes hidden entries, so any temporary file left beside the target would make
    // this comparison fail.
    QCOMPARE(QDir(m_env->home()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.txt"});
}

void tst_SafeWrite::symbolicLinkKeptAndTargetWritten()
{
    QDir().mkpath(path("real"));
    TestEnvironment::writeFile(path("real/letter.rtf"), "old");
    // A chain: a relative link to a link.
    QVERIFY(QFile::link("real/letter.rtf", path("inner.rtf")));
    // ::symlink stores the bare relative name, giving the chain outer.rtf -> inner.rtf ->
    // real/letter.rtf, with each link resolved against the home folder.
    QVERIFY(::symlink("inner.rtf", QFile::encodeName(path("outer.rtf")).constData()) == 0);
    SafeWrite::writeFile(path("outer.rtf"), "new");
    // Both links must still be links afterwards; only the regular file at the end of the chain
    // receives the new bytes.
    QVERIFY(QFileInfo(path("outer.rtf")).isSymLink());
    QVERIFY(QFileInfo(path("inner.rtf")).isSymLink());
    QCOMPARE(TestEnvironment::readFile(path("real/letter.rtf")), QByteArray("new"));

    // A dangling link creates the file it names.
    QVERIFY(QFile::link(path("real/later.rtf"), path("later.rtf")));
    SafeWrite::writeFile(path("later.rtf"), "created");
    QVERIFY(QFileInfo(path("later.rtf")).isSymLink());
    QCOMPARE(TestEnvironment::readFile(path("real/later.rtf")), QByteArray("created"));
}

void tst_SafeWrite::replacedFileKeepsModeOwnerAndGroup()
{
    const QByteArray name = QFile::encodeName(path("shared.ini"));
    TestEnvironment::writeFile(path("shared.ini"), "old");
    QVERIFY(::chmod(name.constData(), 0640) == 0);
    // Changing a file's owner to another user needs root, so for other users only the content and
    // mode are checked.
    const bool root = ::geteuid() == 0;
    if (root)
        QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
    SafeWrite::writeFile(path("shared.ini"), "new");
    struct stat status
    {};
    QVERIFY(::stat(name.constData(), &status) == 0);
    QCOMPARE(TestEnvironment::readFile(path("shared.ini")), QByteArray("new"));
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    // Skipping only after the mode check means non-root runs still verify the content and mode,
    // but are reported as skipped.
    if (!root)
        QSKIP("changing the owner needs root");
    QCOMPARE(status.st_uid, uid_t(65534));
    QCOMPARE(status.st_gid, gid_t(65534));
}

void tst_SafeWrite::refusesSpecialTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Each row pairs a kind of target, built by refusesSpecialTargets, with the expected message,
    // where %1 becomes the target path; the read-only row must fail even for root, which the
    // system itself would let write a 0444 file.
    QTest::newRow("read-only file, also for root") << "read-only"
                                                   << "%1 is read-only";
    QTest::newRow("FIFO") << "fifo"
                          << "%1 is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "%1 is not a regular file";
    QTest::newRow("link to a device") << "device"
                                      << "%1 is not a regular file";
}

void tst_SafeWrite::refusesSpecialTargets()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString target = path("target");
    const QByteArray name = QFile::encodeName(target);
    if (kind == "read-only") {
        TestEnvironment::writeFile(target, "old");
        QVERIFY(::chmod(name.constData(), 0444) == 0);
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(name.constData(), 0644) == 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(target));
    } else {
        // The remaining row, "device", is a symbolic link to /dev/null, a character device.
        QVERIFY(QFile::link("/dev/null", target));
    }
    QString error;
    // If writeFile returns without throwing, error stays empty and the comparison below fails
    // against the expected message.
    try {
        SafeWrite::writeFile(target, "new");
    } catch (const ScribletError &failure) {
        error = failure.message();
    }
    QCOMPARE(error, message.arg(target));
    struct stat status
    {};
    // lstat does not follow links, so for the device row it sees the link itself rather than
    // /dev/null.
    QVERIFY(::lstat(name.constData(), &status) == 0);
    if (kind == "read-only") {
        QCOMPARE(TestEnvironment::readFile(target), QByteArray("old"));
        QCOMPARE(status.st_mode & 07777, mode_t(0444));
    } else if (kind == "fifo") {
        QVERIFY(S_ISFIFO(status.st_mode));
    } else if (kind == "device") {
        // The link must still be a link and /dev/null still a character device, so neither was
        // replaced.
        QVERIFY(S_ISLNK(status.st_mode));
        QVERIFY(::stat("/dev/null", &status) == 0 && S_ISCHR(status.st_mode));
    }
    // Expected counts are 1 for the read-only file and the device link and 0 for the FIFO and the
    // folder, so any extra entry is a file left behind by the failed write.
    QCOMPARE(QDir(m_env->home()).entryList(QDir::Files | QDir::Hidden).size(),
             kind == "read-only" || kind == "device" ? 1 : 0); // no file left beside it
}

QTEST_MAIN(tst_SafeWrite)
#include "tst_SafeWrite.moc"
