/*
 * Starts and drives the real peers the mail tests talk to: a dnsmasq DNS server, certificates made
 * with openssl, a Python SMTP server and a Python MIME parser. Each peer runs as a child process.
 * DnsPeer and SmtpPeer return true from start() only once the child shows it is serving, and their
 * destructors stop it with terminate, then kill. The SMTP server is pointed at a temporary store.
 * messages() reads back from it each name.json envelope together with its sibling name.eml, and
 * credentialsReceived() counts the lines of auth.log there.
 */
#include "MailPeers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

QString scriptPath(const QString &name)
{
    // Scripts are found under SCRIBLET_SOURCE_DIR; if it is unset, the path begins at
    // "/tests/email/" on the root.
    return qEnvironmentVariable("SCRIBLET_SOURCE_DIR") + QStringLiteral("/tests/email/") + name;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool run(const QString &program, const QStringList &arguments, const QString &workDir)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    // Merged channels let the single readAll in the warning show output and errors together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Success needs a finish within thirty seconds, a normal exit and exit code 0.
    const bool ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!ok)
        qWarning() << program << arguments << process.readAll();
    return ok;
}

} // namespace

QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

quint16 freeTcpPort()
{
    QTcpServer server;
    // Port 0 lets the system choose. The server closes on return, leaving the port unbound for the
    // caller; a failed listen gives 0.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    // The same for UDP: a failed bind leaves localPort at 0.
    return socket.localPort();
}

DnsPeer::~DnsPeer()
{
    stop(m_process);
}

bool DnsPeer::start(const QStringList &records, quint16 port)
{
    // Up to five tries. A fixed port is reused on every try, while port 0 picks a new free port
    // each time.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = port ? port : freeUdpPort();
        // With /dev/null as the config file, no resolv file and no hosts file, dnsmasq knows only
        // the records given; --local keeps the test zone from being forwarded, and --no-negcache
        // stops a missing name from being cached.
        QStringList arguments{QStringLiteral("--keep-in-foreground"),
                              QStringLiteral("--conf-file=/dev/null"),
                              QStringLiteral("--no-resolv"),
                              QStringLiteral("--no-hosts"),
                              QStringLiteral("--no-negcache"),
                              QStringLiteral("--bind-interfaces"),
                              QStringLiteral("--listen-address=127.0.0.1"),
                              QStringLiteral("--port=") + QString::number(m_port),
                              QStringLiteral("--pid-file="),
                              QStringLiteral("--local=/test/")};
        // Keep the user: a change of user would cancel the end-with-parent signal below.
        if (geteuid() == 0)
            arguments << QStringLiteral("--user=root") << QStringLiteral("--group=root");
        // Records come last, each one a dnsmasq option of its own.
        arguments += records;
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Ends with the test program even when that one is killed.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral("/usr/sbin/dnsmasq"), arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        // Listening once the port can no longer be bound by anyone else.
        QElapsedTimer clock;
        clock.start();
        // Probes every 20 ms for up to five seconds, but only while dnsmasq is still running.
        while (clock.elapsed() < 5000 && m_process.state() == QProcess::Running) {
            QUdpSocket probe;
            // A failed bind means the port is held, which is taken as dnsmasq listening. With port
            // 53 already bound by dnsmasq, the first probe fails and start returns true.
            if (!probe.bind(QHostAddress::LocalHost, m_port))
                return true;
            probe.close();
            QTest::qWait(20);
        }
        // Timed out or exited early: the child is stopped before the next try.
        stop(m_process);
    }
    return false;
}

QString DnsPeer::address() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

bool TestCertificates::create()
{
    // QTemporaryDir can fail to create its directory, and then nothing can be written.
    if (!m_dir.isValid())
        return false;
    const QString openssl = QStringLiteral("openssl");
    const QString dir = m_dir.path();
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                     "basicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();
    // Each key is a P-256 EC key written without a passphrase, so the SMTP server can load it
    // without a prompt.
    const QStringList ecKey{QStringLiteral("-newkey"),
                            QStringLiteral("ec"),
                            QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"),
                            QStringLiteral("-nodes")};
    // Three openssl steps, each run only if the one before succeeded: a self-signed CA valid for
    // two days, then a server key with a signing request for localhost, then that request signed
    // by the CA with the extensions file. All three run in the temporary directory, so the
    // relative file names resolve there.
    return run(openssl,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                       + QStringList{QStringLiteral("-keyout"),
                                     QStringLiteral("ca.key"),
                                     QStringLiteral("-out"),
                                     QStringLiteral("ca.pem"),
                                     QStringLiteral("-days"),
                                     QStringLiteral("2"),
                                     QStringLiteral("-subj"),
                                     QStringLiteral("/CN=Mail Test CA")},
               dir)
           && run(openssl,
                  QStringList{QStringLiteral("req")} + ecKey
                          + QStringList{QStringLiteral("-keyout"),
                                        QStringLiteral("server.key"),
                                        QStringLiteral("-out"),
                                        QStringLiteral("server.csr"),
                                        QStringLiteral("-subj"),
                                        QStringLiteral("/CN=localhost")},
                  dir)
           && run(openssl,
                  {QStringLiteral("x509"),
                   QStringLiteral("-req"),
                   QStringLiteral("-in"),
                   QStringLiteral("server.csr"),
                   QStringLiteral("-CA"),
                   QStringLiteral("ca.pem"),
                   QStringLiteral("-CAkey"),
                   QStringLiteral("ca.key"),
                   QStringLiteral("-CAcreateserial"),
                   QStringLiteral("-days"),
                   QStringLiteral("2"),
                   QStringLiteral("-extfile"),
                   QStringLiteral("server.ext"),
                   QStringLiteral("-out"),
                   QStringLiteral("server.pem")},
                  dir);
}

bool TestCertificates::trustCa() const
{
    // A missing or unreadable file gives an empty list, which makes this fail.
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(caFile());
    if (ca.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(ca);
    // This changes the process-wide default; sockets created before this call keep the
    // configuration they already had.
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

SmtpPeer::~SmtpPeer()
{
    stop(m_process);
}

bool SmtpPeer::start(const Options &options)
{
    // The script comes first, then its options. --store points the server at this object's
    // temporary directory, which messages() and credentialsReceived() read.
    QStringList arguments{scriptPath(QStringLiteral("smtp_server.py")),
                          QStringLiteral("--store"),
                          m_store.path()};
    // Each reject goes in as a separate --reject option.
    for (const QString &reject : options.rejects)
        arguments << QStringLiteral("--reject") << reject;
    if (!options.auth.isEmpty())
        arguments << QStringLiteral("--auth") << options.auth;
    if (options.tls)
        arguments << QStringLiteral("--tls") << options.tls->certFile() << options.tls->keyFile();
    if (options.pipelining)
        arguments << QStringLiteral("--pipelining");
    arguments << QStringLiteral("--listen") << options.address << QString::number(options.port);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_process.start(python(), arguments);
    QElapsedTimer clock;
    clock.start();
    // Reads standard output line by line until the process exits or ten seconds pass. The server
    // announces itself with a line "READY <port>".
    while (clock.elapsed() < 10000 && m_process.state() != QProcess::NotRunning) {
        if (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("READY ")) {
                // The bytes after "READY " are the port: "READY 25" gives 25. Text that does not
                // parse gives 0, and then start fails.
                m_port = quint16(line.mid(6).toUInt());
                return m_port != 0;
            }
        }
        // Blocks up to 100 ms so the loop does not spin, and lets the state change once the
        // process has ended.
        m_process.waitForReadyRead(100);
    }
    // Shows whatever the script has written to standard error so far.
    qWarning() << "SMTP peer did not start:" << m_process.readAllStandardError();
    return false;
}

QList<ReceivedMail> SmtpPeer::messages() const
{
    QList<ReceivedMail> result;
    const QDir dir(m_store.path());
    // Listed in file-name order; a file that cannot be opened is skipped.
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Malformed JSON gives an empty object, so its fields read as empty strings and false.
        const QJsonObject meta = QJsonDocument::fromJson(file.readAll()).object();
        ReceivedMail mail;
        mail.mailFrom = meta.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue &value : meta.value(QStringLiteral("rcpt_tos")).toArray())
            mail.rcptTos.append(value.toString());
        mail.tls = meta.value(QStringLiteral("tls")).toBool();
        mail.authenticated = meta.value(QStringLiteral("authenticated")).toBool();
        // chopped(5) removes ".json", so "0001.json" becomes "0001.eml". The .eml file is not
        // checked for existence here.
        mail.file = dir.filePath(name.chopped(5) + QStringLiteral(".eml"));
        result.append(mail);
    }
    return result;
}

int SmtpPeer::credentialsReceived() const
{
    QFile log(QDir(m_store.path()).filePath(QStringLiteral("auth.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // Counts one per line: "a\nb\n" gives 2. A store with no auth.log yet gives 0.
    return int(log.readAll().count('\n'));
}

QJsonObject parseMessage(const QString &file, const QString &attachmentFolder)
{
    QStringList arguments{scriptPath(QStringLiteral("check_message.py")), file};
    // Without a folder the argument is left out, and the parser writes no attachments.
    if (!attachmentFolder.isEmpty())
        arguments << attachmentFolder;
    QProcess process;
    process.start(python(), arguments);
    // A timeout or a nonzero exit code gives an empty object and logs the parser's errors.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning() << "MIME parser failed:" << process.readAllStandardError();
        return {};
    }
    // Output that is not a JSON object also yields an empty object.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}
