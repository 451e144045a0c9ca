/*
 * Keeps SMTP passwords in the desktop keyring through QtKeychain, filed as "user@host" under one
 * service name, and falls back to an in-process hash when the keyring fails. read checks the
 * run-only hash first, so a password that could not be stored still reads back during this run.
 * The first keyring error other than a missing entry sets a process-wide flag. From then on read
 * returns empty for anything not in the hash, and write goes straight to the hash.
 */
#include "PasswordStore.h"

#include <QEventLoop>
#include <QHash>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

QHash<QString, QString> &runOnlyPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

bool &keyringFailed()
{
    static bool failed = false;
    return failed;
}

// Runs the job to its end; the window keeps painting meanwhile.
void runJob(QKeychain::Job &job)
{
    // Auto-delete is off because the caller owns the job, on its stack or in a unique_ptr.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Input events are held back, so no click or key is handled while the job runs.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool keyringAnswered(QKeychain::Error error)
{
    // A missing entry is a valid answer, not a keyring failure.
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace

QString PasswordStore::serviceName()
{
    return QStringLiteral("Scriblet SMTP");
}

QString PasswordStore::keyFor(const QString &host, const QString &user)
{
    return user + u'@' + host;
}

QString PasswordStore::read(const QString &host, const QString &user)
{
    const QString key = keyFor(host, user);
    const auto kept = runOnlyPasswords().constFind(key);
    if (kept != runOnlyPasswords().constEnd())
        return kept.value();
    if (keyringFailed())
        return QString();
    QKeychain::ReadPasswordJob job(serviceName());
    job.setKey(key);
    runJob(job);
    if (!keyringAnswered(job.error()))
        keyringFailed() = true;
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

bool PasswordStore::write(const QString &host, const QString &user, const QString &password)
{
    const QString key = keyFor(host, user);
    if (!keyringFailed()) {
        std::unique_ptr<QKeychain::Job> job;
        if (password.isEmpty()) {
            job = std::make_unique<QKeychain::DeletePasswordJob>(serviceName());
        } else {
            auto writeJob = std::make_unique<QKeychain::WritePasswordJob>(serviceName());
            writeJob->setTextData(password);
            job = std::move(writeJob);
        }
        job->setKey(key);
        runJob(*job);
        if (keyringAnswered(job->error())) {
            // A stored or deleted keyring entry replaces any run-only copy.
            runOnlyPasswords().remove(key);
            return true;
        }
        keyringFailed() = true;
    }
    if (password.isEmpty())
        runOnlyPasswords().remove(key);
    else
        runOnlyPasswords().insert(key, password);
    return false;
}

bool PasswordStore::keyringUnavailable()
{
    return keyringFailed();
}
