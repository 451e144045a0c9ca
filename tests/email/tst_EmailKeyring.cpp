// The SMTP password in a real Secret Service (gnome-keyring on a private session bus).
#include "EditGlob.h"
#include "EmailFrm.h"
#include "KeyringPeer.h"
#include "ModalDriver.h"
#include "PasswordStore.h"
#include "TestEnvironment.h"
#include "ui_EmailFrm.h"

#include <QApplication>
#include <QTest>
#include <sys/stat.h>

namespace {

const QString Password = "k3yring-Pw!";

// Returns the permission bits of the file, masked with 07777 so the file-type bits drop out, or -1
// if stat fails; a file written as owner read/write only compares equal to 0600.
qint64 mode(const QString &file)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? (info.st_mode & 07777) : -1;
}

// The password as another program finds it in the keyring.
QString storedPassword(const QString &key)
{
    // Asks secret-tool for the entry whose server attribute is the password store's service name
    // and whose user attribute is the key, which the tests build as user@host.
    return KeyringPeer::secretTool({"lookup", "server", PasswordStore::serviceName(), "user", key});
}

} // namespace

class tst_EmailKeyring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passwordStoredAndReadBack();
    void olderFilePasswordMovedToTheKeyring();

private:
    QString settingsFile() const;
    QString passwordShownByAuthentication(TEmailForm *form);
    TEmailForm *openForm();

    // Created once in initTestCase and kept for the whole run, while m_environment is replaced for
    // each test; m_form is a QPointer, so it becomes null once the form is deleted.
    std::unique_ptr<TestEnvironment> m_keyringHome;
    KeyringPeer m_keyring;
    std::unique_ptr<TestEnvironment> m_environment;
    QPointer<TEmailForm> m_form;
};

void tst_EmailKeyring::initTestCase()
{
    // The keyring's own files live in a HOME of their own for the whole run.
    m_keyringHome = std::make_unique<TestEnvironment>();
    // Set before start() so the keyring started next sees this directory as its runtime directory.
    qputenv("XDG_RUNTIME_DIR", m_keyringHome->home().toLocal8Bit());
    QVERIFY(m_keyring.start());
}

void tst_EmailKeyring::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QDir().mkpath(m_environment->dataDir());
    // Points the code under test and settingsFile() at the fresh data directory, so no test sees
    // another test's settings file.
    EditGlob::DataDir = m_environment->dataDir();
}

void tst_EmailKeyring::cleanup()
{
    if (m_form) {
        m_form->close();
        // Waits until the form has been deleted, because closing it writes the settings file, and
        // that must finish before the next line removes the test's environment.
        QTRY_VERIFY(m_form.isNull());
    }
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

QString tst_EmailKeyring::settingsFile() const
{
    // The name is the executable's file name in lower case plus ".ini", appended straight to
    // DataDir; for example "tst_EmailKeyring" gives "tst_emailkeyring.ini".
    return EditGlob::DataDir
           + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower() + ".ini";
}

TEmailForm *tst_EmailKeyring::openForm()
{
    m_form = new TEmailForm();
    m_form->show();
    return m_form;
}

QString tst_EmailKeyring::passwordShownByAuthentication(TEmailForm *form)
{
    QString shown;
    // The handler is registered before trigger(), because the dialog the action opens is modal; it
    // reads the password field and then cancels, so the dialog does not save anything.
    ModalDriver::onNextModal([&](QWidget *modal) {
        shown = ModalDriver::text(modal, "edPassword");
        ModalDriver::click(modal, "CMDcancel");
    });
    form->ui->Authentication1->trigger();
    return shown;
}

void tst_EmailKeyring::passwordStoredAndReadBack()
{
    // The seed file uses CRLF line endings, while the checks below expect the rewritten file to
    // use plain LF.
    TestEnvironment::writeFile(settingsFile(), "[EMAIL]\r\nHost Name=smtp.provider.test\r\n");
    TEmailForm *form = openForm();
    ModalDriver::onNextModal([](QWidget *modal) {
        ModalDriver::type(modal, "edUsername", "ann");
        ModalDriver::type(modal, "edPassword", Password);
        ModalDriver::click(modal, "CMDaccept");
    });
    form->ui->Authentication1->trigger();
    // The entry is keyed as user@host, built from the typed user name and the Host Name in the
    // settings file.
    QCOMPARE(storedPassword("ann@smtp.provider.test"), Password);
    QVERIFY(!PasswordStore::keyringUnavailable());
    QVERIFY(!form->ui->Memo1->toPlainText().contains("will not be remembered"));
    form->close();
    QTRY_VERIFY(m_form.isNull());
    // The settings file is written when the form closes; it must be owner-only and keep the user
    // name with an empty Password value.
    QCOMPARE(mode(settingsFile()), 0600);
    const QByteArray text = TestEnvironment::readFile(settingsFile());
    QVERIFY(text.contains("Username=ann\nPassword=\n"));
    QVERIFY(!text.contains(Password.toUtf8()));

    // A new window reads it back from the keyring.
    QCOMPARE(passwordShownByAuthentication(openForm()), Password);
}

void tst_EmailKeyring::olderFilePasswordMovedToTheKeyring()
{
    // A settings file that still holds the password in plain text; opening the form alone must
    // move it into the keyring and blank it in the file.
    TestEnvironment::writeFile(settingsFile(),
                               "[EMAIL]\r\nHost Name=old.provider.test\r\nUsername=bob\r\n"
                               "Password=old-Secret\r\n");
    TEmailForm *form = openForm();
    QCOMPARE(storedPassword("bob@old.provider.test"), QString("old-Secret"));
    const QByteArray text = TestEnvironment::readFile(settingsFile());
    QVERIFY(text.contains("Password=\n"));
    QVERIFY(!text.contains("old-Secret"));
    QCOMPARE(mode(settingsFile()), 0600);
    QCOMPARE(passwordShownByAuthentication(form), QString("old-Secret"));
}

QTEST_MAIN(tst_EmailKeyring)
#include "tst_EmailKeyring.moc"
