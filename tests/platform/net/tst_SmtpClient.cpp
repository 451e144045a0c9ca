/*
 * Tests SmtpClient end to end against local peers: SmtpPeer servers and a DnsPeer started once in
 * initTestCase, plus servers defined here. HostilePeer misbehaves, PipeliningPeer holds replies
 * until a pipelined batch is complete, and TlsPeer speaks TLS with a chosen certificate. Each test
 * fills the client's fields with address(), then Conversation issues requests one at a time,
 * starting the next only when requestDone for the previous one reports error 0. Results are
 * checked through the returned code, the finished requests, the response lines and what each peer
 * recorded. Slot order matters: verifiedTlsRefusesUnknownCertificate must run before any test
 * calls trustCa.
 */
#include "MailPeers.h"
#include "ScribletError.h"
#include "SmtpClient.h"
#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Steps = QList<SmtpClient::Request>;

// The plain delivery sequence; Conversation::call maps each entry to the SmtpClient method of the
// same name.
const Steps sendSteps{SmtpClient::Connect,
                      SmtpClient::Helo,
                      SmtpClient::MailFrom,
                      SmtpClient::RcptTo,
                      SmtpClient::Data,
                      SmtpClient::Quit};
// Like sendSteps, with Ehlo and Auth between Helo and MailFrom, for servers that require a login.
const Steps authSteps{SmtpClient::Connect,
                      SmtpClient::Helo,
                      SmtpClient::Ehlo,
                      SmtpClient::Auth,
                      SmtpClient::MailFrom,
                      SmtpClient::RcptTo,
                      SmtpClient::Data,
                      SmtpClient::Quit};

// Drives a client through a list of requests, stopping at the first error.
struct Conversation
{
    // Both handlers use the client as context, so they go away with the client. getData is served
    // from body and each line is cut to maxLen.
    explicit Conversation(SmtpClient &client)
        : client(client)
    {
        QObject::connect(&client, &SmtpClient::response, &client, [this](const QString &line) {
            responses.append(line);
        });
        QObject::connect(&client,
                         &SmtpClient::getData,
                         &client,
                         [this](int lineNum, QString &line, int maxLen, bool &more) {
                             // lineNum counts from 1. With two body lines, calls 1 and 2 return
                             // body[0] and body[1]; call 3 sets more to false and leaves line
                             // unchanged, which ends the message.
                             more = lineNum <= body.size();
                             if (more)
                                 line = body.at(lineNum - 1).left(maxLen);
                         });
    }

    // The error of the failed request, 0 when all succeeded, -1 when it hung.
    int run(const Steps &steps, int timeoutMs = 15000)
    {
        // -2 marks a request that threw ScribletError when it was called, unlike an error code
        // from the server.
        int result = -1;
        int next = 0;
        QEventLoop loop;
        // Advances next before calling. A throw is caught here, so a refused call ends the loop
        // with -2 instead of escaping exec().
        const auto start = [&] {
            try {
                call(steps.at(next++));
            } catch (const ScribletError &) {
                result = -2;
                loop.quit();
            }
        };
        // Queued, so the next request starts from the event loop after SmtpClient has finished
        // emitting requestDone, not from inside its own signal.
        const QMetaObject::Connection connection = QObject::connect(
                &client,
                &SmtpClient::requestDone,
                &loop,
                [&](SmtpClient::Request request, int error) {
                    done.append({request, error});
                    // Any nonzero error ends the run at once. Otherwise the run ends only after
                    // the last step has reported.
                    if (error != 0 || next >= steps.size()) {
                        result = error;
                        loop.quit();
                    } else {
                        start();
                    }
                },
                Qt::QueuedConnection);
        // Both timers use loop as context, so neither can fire after loop is gone. The zero delay
        // starts the first step only once exec() is running.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &loop, start);
        loop.exec();
        // The lambda captures this run's locals. Dropping it lets the same Conversation run again,
        // as rejectedRecipientGivesServerCode does, while responses and done keep growing.
        QObject::disconnect(connection);
        return result;
    }

    // A Request not listed here does nothing, so no requestDone comes and run waits until its
    // timeout.
    void call(SmtpClient::Request request)
    {
        switch (request) {
        case SmtpClient::Connect:
            return client.connectToServer();
        case SmtpClient::Helo:
            return client.helo();
        case SmtpClient::Ehlo:
            return client.ehlo();
        case SmtpClient::Auth:
            return client.auth();
        case SmtpClient::MailFrom:
            return client.mailFrom();
        case SmtpClient::RcptTo:
            return client.rcptTo();
        case SmtpClient::Data:
            return client.data();
        case SmtpClient::Quit:
            return client.quit();
        default:
            return;
        }
    }

    SmtpClient &client;
    // Message lines served through getData, one per 1-based lineNum.
    QStringList body;
    // Every response line the client emitted, in arrival order, across all runs.
    QStringList responses;
    // Each finished request with its error code, in the order they finished.
    QList<QPair<SmtpClient::Request, int>> done;
};

void address(SmtpClient &client, const QString &host, quint16 port)
{
    client.Host = host;
    client.Port = QString::number(port);
    client.SignOn = QStringLiteral("client.test");
    client.FromName = QStringLiteral("ann@a.test");
    client.HdrFrom = QStringLiteral("Ann<ann@a.test>");
    client.RcptName = {QStringLiteral("bob@b.test")};
    client.HdrTo = QStringLiteral("bob@b.test");
    client.HdrSubject = QStringLiteral("Test");
    // As between mail servers; the tests of certificate checks ask for Verified.
    client.tlsPolicy = SmtpClient::TlsPolicy::Opportunistic;
}

// A peer that plays a fixed misbehaviour after the greeting's EHLO.
class HostilePeer : public QObject
{
public:
    // EndlessLine and HugeReply flood after EHLO. Dripping sends one byte every 20 ms. InvalidCode
    // sends a malformed code. BrokenTls offers STARTTLS and then sends text. NoEhlo refuses EHLO.
    // Silent never greets, and CloseInData aborts once DATA is received.
    enum Kind {
        EndlessLine,
        HugeReply,
        CloseInData,
        InvalidCode,
        Silent,
        NoEhlo,
        BrokenTls,
        Dripping
    };

    // Handles one connection, whose socket replaces m_socket. bytesWritten drives keepFlooding, so
    // the flood only continues as the socket drains.
    explicit HostilePeer(Kind kind)
        : m_kind(kind)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            if (m_kind != Silent)
                m_socket->write("220 hostile.test\r\n");
            connect(m_socket, &QTcpSocket::readyRead, this, [this] { onCommand(); });
            connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { keepFlooding(); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    qint64 sent() const { return m_sent; }
    int tlsAttempts() const { return m_tlsAttempts; }

private:
    // Reads whole lines only. In DATA mode, body lines are swallowed and only the lone dot gets a
    // 250.
    void onCommand()
    {
        while (m_socket->canReadLine()) {
            const QByteArray line = m_socket->readLine();
            if (m_inData) {
                if (line == ".\r\n")
                    m_socket->write("250 ok\r\n");
                continue;
            }
            answer(line.trimmed().toUpper());
        }
        // Checked after the loop, so for CloseInData the socket is aborted in the same read that
        // brought in DATA.
        if (m_inData && m_kind == CloseInData && m_socket->bytesAvailable() >= 0) {
            m_socket->abort();
        }
    }

    // Commands arrive trimmed and upper-cased. Only EHLO carries the misbehaviour; STARTTLS is
    // counted and answered with a go-ahead followed by plain text instead of a handshake.
    void answer(const QByteArray &command)
    {
        if (command.startsWith("EHLO")) {
            if (m_kind == EndlessLine || m_kind == HugeReply) {
                m_flooding = true;
                keepFlooding();
            } else if (m_kind == Dripping) {
                // One byte every 20 ms of a reply that never ends.
                auto *drip = new QTimer(m_socket);
                // m_sent doubles as the position in the 21-byte line, so byte 22 starts it again.
                // Every line is a 250- continuation, so the reply never completes.
                connect(drip, &QTimer::timeout, m_socket, [this] {
                    static const QByteArray line = "250-dripping slowly\r\n";
                    m_socket->write(line.mid(m_sent++ % line.size(), 1));
                });
                drip->start(20);
            } else if (m_kind == InvalidCode) {
                m_socket->write("2x0 what\r\n");
            } else if (m_kind == BrokenTls) {
                m_socket->write("250-hostile.test\r\n250 STARTTLS\r\n");
            } else if (m_kind == NoEhlo) {
                m_socket->write("502 5.5.1 command not recognised\r\n");
            } else {
                m_socket->write("250 hostile.test\r\n");
            }
        } else if (command == "STARTTLS") {
            m_socket->write("220 go ahead\r\nthis is no TLS record at all\r\n");
            ++m_tlsAttempts;
        } else if (command == "DATA") {
            m_socket->write("354 go on\r\n");
            m_inData = true;
        } else {
            m_socket->write("250 ok\r\n");
        }
    }

    void keepFlooding()
    {
        // Stops at 10 MB sent, once the socket is gone or no longer connected, or while more than
        // 256 KB is still queued, which keeps the peer's buffer bounded until bytesWritten calls
        // again.
        if (!m_flooding || m_sent >= 10 * 1024 * 1024 || !m_socket
            || m_socket->state() != QAbstractSocket::ConnectedState
            || m_socket->bytesToWrite() > 256 * 1024)
            return;
        // EndlessLine sends 64 KB of x with no line end. HugeReply sends 640 continuation lines of
        // 4 + 96 + 2 = 102 bytes, 65280 bytes per chunk, none of them a final line.
        const QByteArray chunk = m_kind == EndlessLine ? QByteArray(64 * 1024, 'x')
                                                       : QByteArray("250-")
                                                                 .append(QByteArray(96, 'y'))
                                                                 .append("\r\n")
                                                                 .repeated(640);
        // sent() reports this total; the tests require it to stay under 10 MB, so the client must
        // give up before the flood ends.
        m_sent += m_socket->write(chunk);
    }

    Kind m_kind;
    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    bool m_inData = false;
    bool m_flooding = false;
    qint64 m_sent = 0;
    // Counts STARTTLS commands over the peer's lifetime, across clients.
    int m_tlsAttempts = 0;
};

// A server that offers PIPELINING and answers the envelope commands only once the whole batch
// (MAIL FROM, every RCPT TO and, when expected, DATA) is in: a client that waits for each
// reply before the next command never gets one.
class PipeliningPeer : public QObject
{
public:
    // batch is how many replies to hold: one for MAIL, one per RCPT and one for DATA when it is
    // pipelined. With two recipients and DATA, that is 4.
    explicit PipeliningPeer(int batch)
        : m_batch(batch)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            m_socket->write("220 pipelining.test\r\n");
            connect(m_socket, &QTcpSocket::readyRead, this, [this] { onData(); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> commands() const { return m_commands; } // first words, after EHLO
    int messages() const { return m_messages; }

private:
    // After a 354, body lines are read until the lone dot, which counts one stored message.
    void onData()
    {
        while (m_socket && m_socket->canReadLine()) {
            const QByteArray line = m_socket->readLine();
            if (m_inData) {
                m_inData = line != ".\r\n";
                if (!m_inData) {
                    ++m_messages;
                    m_socket->write("250 stored\r\n");
                }
                continue;
            }
            answer(line.trimmed().toUpper());
        }
    }

    void answer(const QByteArray &command)
    {
        // Only the first four letters decide, so "MAIL FROM:<...>" counts as MAIL.
        const QByteArray verb = command.left(4);
        if (verb == "EHLO") {
            m_socket->write("250-pipelining.test\r\n250 PIPELINING\r\n");
            return;
        }
        // EHLO returned above and is not recorded, so commands() starts with MAIL; QUIT is
        // recorded but answered at once, outside any batch.
        m_commands.append(verb);
        if (verb == "QUIT") {
            m_socket->write("221 bye\r\n");
            m_socket->disconnectFromHost();
            return;
        }
        if (verb == "MAIL") {
            m_replies.append("250-mail\r\n250 mail ok\r\n"); // two lines, handled as one
        } else if (verb == "RCPT") {
            // Commands are upper-cased, so a recipient gone@... matches "GONE@".
            const bool gone = command.contains("GONE@");
            m_accepted += gone ? 0 : 1;
            m_replies.append(gone ? "550 no such user\r\n" : "250 rcpt ok\r\n");
        } else if (verb == "DATA") {
            // DATA is accepted only if some recipient was. When all recipients are refused, the
            // pipelined DATA gets 554 and no body follows.
            m_replies.append(m_accepted > 0 ? "354 go on\r\n" : "554 no valid recipients\r\n");
        }
        // Nothing is written until the batch is full. Then all replies go out in one write, and
        // body mode starts only if the last reply is 354.
        if (m_replies.size() == m_batch) {
            m_inData = m_replies.last().startsWith("354");
            m_socket->write(m_replies.join());
        }
    }

    int m_batch;
    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QList<QByteArray> m_commands;
    QList<QByteArray> m_replies;
    int m_accepted = 0;
    int m_messages = 0;
    bool m_inData = false;
};

// A server speaking TLS with a chosen certificate: after STARTTLS (or refusing it, or not
// offering it, or sending forged replies right after its go-ahead), or from the first byte.
class TlsPeer : public QTcpServer
{
public:
    // Offered advertises STARTTLS and accepts it. Refused answers it with 454. Stripped never
    // advertises it. Injected adds plaintext replies after the go-ahead. Implicit is TLS from the
    // first byte. EndlessChallenge answers every line after AUTH with another 334.
    enum Mode { Offered, Refused, Stripped, Injected, Implicit, EndlessChallenge };

    // The key is read as an EC key, the kind createExpiredCertificate makes. If the file cannot be
    // opened, m_key stays null.
    TlsPeer(Mode mode, const QString &certFile, const QString &keyFile)
        : m_mode(mode)
    {
        m_certificate = QSslCertificate::fromPath(certFile).value(0);
        QFile key(keyFile);
        if (key.open(QIODevice::ReadOnly))
            m_key = QSslKey(key.readAll(), QSsl::Ec);
        listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return serverPort(); }
    // The first words of the commands received, "+" marking those that came encrypted.
    QList<QByteArray> commands() const { return m_commands; }

protected:
    // Puts the accepted descriptor straight into a QSslSocket with certificate and key set before
    // any data moves. In Implicit mode the greeting waits for encrypted, so the client's first
    // bytes are handshake.
    void incomingConnection(qintptr descriptor) override
    {
        m_socket = new QSslSocket(this);
        m_socket->setSocketDescriptor(descriptor);
        m_socket->setLocalCertificate(m_certificate);
        m_socket->setPrivateKey(m_key);
        connect(m_socket, &QSslSocket::readyRead, this, [this] { onData(); });
        if (m_mode == Implicit) {
            connect(m_socket, &QSslSocket::encrypted, this, [this] {
                m_socket->write("220 tls.test\r\n");
            });
            m_socket->startServerEncryption();
        } else {
            m_socket->write("220 tls.test\r\n");
        }
    }

private:
    void onData()
    {
        while (m_socket && m_socket->canReadLine()) {
            const QByteArray line = m_socket->readLine().trimmed();
            if (m_inData) {
                m_inData = line != ".";
                if (!m_inData)
                    m_socket->write("250 stored\r\n");
                continue;
            }
            // Only four letters are kept, so STARTTLS is recorded as STAR and base64 lines of an
            // AUTH exchange as their first four characters.
            const QByteArray verb = line.left(4).toUpper();
            m_commands.append((m_socket->isEncrypted() ? "+" : "") + verb);
            answer(verb);
        }
    }

    void answer(const QByteArray &verb)
    {
        // Once in the endless challenge, every line, whatever it says, gets another 334, so only
        // the client can end the exchange.
        if (m_inAuth) {
            m_socket->write("334 " + QByteArray("again").toBase64() + "\r\n");
        } else if (verb == "EHLO") {
            // The EHLO after encryption advertises AUTH instead of STARTTLS; Stripped never
            // advertises STARTTLS at all.
            const bool offer = !m_socket->isEncrypted() && m_mode != Stripped;
            m_socket->write(offer ? "250-tls.test\r\n250 STARTTLS\r\n"
                                  : "250-tls.test\r\n250 AUTH PLAIN LOGIN\r\n");
        } else if (verb == "STAR") {
            if (m_mode == Refused) {
                m_socket->write("454 4.7.0 TLS not available now\r\n");
                return;
            }
            // Forged replies in the same segment as the go-ahead, before encryption.
            m_socket->write(m_mode == Injected ? "220 go ahead\r\n250-injected\r\n250 INJECTED\r\n"
                                               : "220 go ahead\r\n");
            // Flushed before startServerEncryption, so the go-ahead and, in Injected mode, the
            // forged lines go out as plain text ahead of the handshake.
            m_socket->flush();
            m_socket->startServerEncryption();
        } else if (verb == "AUTH") {
            // Only EndlessChallenge enters the challenge loop; the other modes accept AUTH at once
            // with 235.
            m_inAuth = m_mode == EndlessChallenge;
            m_socket->write(m_inAuth ? "334 " + QByteArray("again").toBase64() + "\r\n"
                                     : "235 ok\r\n");
        } else if (verb == "DATA") {
            m_inData = true;
            m_socket->write("354 go on\r\n");
        } else if (verb == "QUIT") {
            m_socket->write("221 bye\r\n");
            m_socket->disconnectFromHost();
        } else {
            m_socket->write("250 ok\r\n");
        }
    }

    Mode m_mode;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QSslSocket *m_socket = nullptr;
    QList<QByteArray> m_commands;
    bool m_inData = false;
    bool m_inAuth = false;
};

// A server certificate from the test authority that expired yesterday.
bool createExpiredCertificate(const TestCertificates &authority, const QString &folder)
{
    // The CA key is expected as ca.key beside the CA certificate.
    const QString caFolder = QFileInfo(authority.caFile()).absolutePath();
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // Makes a new prime256v1 EC key and a request for CN=localhost in folder. -nodes leaves the
    // key unencrypted so TlsPeer can read it.
    openssl.start("openssl",
                  {"req",
                   "-newkey",
                   "ec",
                   "-pkeyopt",
                   "ec_paramgen_curve:prime256v1",
                   "-nodes",
                   "-keyout",
                   "expired.key",
                   "-out",
                   "expired.csr",
                   "-subj",
                   "/CN=localhost"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    QFile extensions(folder + "/expired.ext");
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    extensions.close();
    // A negative -days puts the end date before now. -CAserial keeps the serial file in folder,
    // not beside the CA.
    openssl.start("openssl",
                  {"x509",
                   "-req",
                   "-in",
                   "expired.csr",
                   "-CA",
                   authority.caFile(),
                   "-CAkey",
                   caFolder + "/ca.key",
                   "-CAcreateserial",
                   "-CAserial",
                   "expired.srl",
                   "-days",
                   "-1",
                   "-extfile",
                   "expired.ext",
                   "-out",
                   "expired.pem"});
    // Each openssl run gets 30 s. A timeout or nonzero exit gives false, which the caller turns
    // into a failed QVERIFY.
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}
} // namespace

class tst_SmtpClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void deliversAMessage();
    void verifiedTlsRefusesUnknownCertificate();
    void opportunisticTlsEncryptsAnyway();
    void authenticatesOverTls_data();
    void authenticatesOverTls();
    void wrongPasswordIsReported();
    void rejectedRecipientGivesServerCode_data();
    void rejectedRecipientGivesServerCode();
    void connectionErrors_data();
    void connectionErrors();
    void resolvesHostThroughGivenDnsServer();
    void missingAttachmentIsRefused();
    void operationsRefuseWhenNotReady();
    void hostilePeerEndsWithErrorCode_data();
    void hostilePeerEndsWithErrorCode();
    void serverWithoutEhloIsGreetedWithHelo();
    void brokenTlsFallsBackOnlyWhenOpportunistic();
    void pipelinedEnvelope_data();
    void pipelinedEnvelope();
    void tlsAgainstHostilePeers_data();
    void tlsAgainstHostilePeers();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // Servers started in initTestCase and kept for the whole run. Their messages() accumulate, so
    // later tests compare counts before and after.
    TestCertificates m_certificates;
    SmtpPeer m_plain;
    SmtpPeer m_tls;
    SmtpPeer m_auth;
    DnsPeer m_dns;
};

void tst_SmtpClient::initTestCase()
{
    QVERIFY(m_certificates.create());
    SmtpPeer::Options options;
    options.rejects = {QStringLiteral("gone@b.test=550"), QStringLiteral("full@b.test=552")};
    QVERIFY(m_plain.start(options));
    options = {};
    options.tls = &m_certificates;
    QVERIFY(m_tls.start(options));
    options.auth = QStringLiteral("ann:s3cret-Pa55");
    QVERIFY(m_auth.start(options));
    QVERIFY(m_dns.start({QStringLiteral("--host-record=smtp.b.test,127.0.0.1")}));
}

// The body holds a lone dot, a line starting with dots and a 1021-character line. All must arrive
// unchanged after parsing, while no line on the wire may exceed 998 characters.
void tst_SmtpClient::deliversAMessage()
{
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), m_plain.port());
    client.HdrSubject = QStringLiteral("Grüße");
    client.XMailer = QStringLiteral("Scriblet test");
    const QString attachment
            = TestEnvironment::sourceDir() + QStringLiteral("/tests/email/smtp_server.py");
    // A blank entry and a path padded with spaces; exactly one attachment with the file's hash
    // arrives, so blanks are dropped and the path is trimmed.
    client.setEmailFiles({QStringLiteral("  "), u' ' + attachment + u' '});
    Conversation conversation(client);
    conversation.body = {QStringLiteral("Hello Bob,"),
                         QStringLiteral("."),
                         QStringLiteral(".. two dots"),
                         QString(1021, u'z'),
                         QStringLiteral("Ann")};
    QCOMPARE(conversation.run(sendSteps), 0);
    QCOMPARE(conversation.done.size(), sendSteps.size());
    QVERIFY(conversation.responses.first().startsWith(u"220 "));
    QVERIFY(conversation.responses.contains(QStringLiteral("250 OK stored")));
    // Quit closes the connection, so the client reports not connected after the run.
    QVERIFY(!client.isConnected());

    const QList<ReceivedMail> mails = m_plain.messages();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().mailFrom, QStringLiteral("ann@a.test"));
    QCOMPARE(mails.first().rcptTos, QStringList{QStringLiteral("bob@b.test")});
    const QJsonObject parsed = parseMessage(mails.first().file);
    QVERIFY(parsed.value(QStringLiteral("max_line")).toInt() <= 998);
    const QJsonObject headers = parsed.value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("Subject")).toString(), QStringLiteral("Grüße"));
    // HdrFrom had no space before '<'; the parsed header has one.
    QCOMPARE(headers.value(QStringLiteral("From")).toString(), QStringLiteral("Ann <ann@a.test>"));
    QCOMPARE(headers.value(QStringLiteral("X-Mailer")).toString(), QStringLiteral("Scriblet test"));
    QVERIFY(headers.contains(QStringLiteral("Date")));
    QVERIFY(headers.contains(QStringLiteral("Message-ID")));
    QString body = parsed.value(QStringLiteral("body")).toString();
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Line ends are normalised before comparing, and the body gains one final newline.
    QCOMPARE(body, conversation.body.join(u'\n') + u'\n');
    const QJsonArray attachments = parsed.value(QStringLiteral("attachments")).toArray();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments.first().toObject().value(QStringLiteral("sha256")).toString().toLatin1(),
             QCryptographicHash::hash(TestEnvironment::readFile(attachment),
                                      QCryptographicHash::Sha256)
                     .toHex());
}

void tst_SmtpClient::verifiedTlsRefusesUnknownCertificate()
{
    // Runs before the test CA is trusted.
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), m_tls.port());
    client.tlsPolicy = SmtpClient::TlsPolicy::Verified;
    Conversation conversation(client);
    // The untrusted certificate makes Helo, the step where STARTTLS is negotiated, fail with
    // ErrorAborted, and no message is stored.
    QCOMPARE(conversation.run(sendSteps), SmtpClient::ErrorAborted);
    QCOMPARE(conversation.done.last().first, SmtpClient::Helo);
    QCOMPARE(m_tls.messages().size(), 0);
}

// Same server, which the client does not yet trust: Opportunistic still encrypts without requiring
// a trusted certificate, and the stored message records tls.
void tst_SmtpClient::opportunisticTlsEncryptsAnyway()
{
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), m_tls.port());
    client.tlsPolicy = SmtpClient::TlsPolicy::Opportunistic;
    Conversation conversation(client);
    conversation.body = {QStringLiteral("between mail servers")};
    QCOMPARE(conversation.run(sendSteps), 0);
    QCOMPARE(m_tls.messages().size(), 1);
    QVERIFY(m_tls.messages().first().tls);
}

void tst_SmtpClient::authenticatesOverTls_data()
{
    QTest::addColumn<int>("mechanism");
    QTest::newRow("PLAIN") << int(SmtpClient::AuthType::Plain);
    QTest::newRow("LOGIN") << int(SmtpClient::AuthType::Login);
    QTest::newRow("CRAM-MD5") << int(SmtpClient::AuthType::CramMD5);
}

// Each row calls trustCa, and the CA stays trusted for later tests. The host is localhost, which
// the certificate names, unlike smtp.b.test in tlsAgainstHostilePeers.
void tst_SmtpClient::authenticatesOverTls()
{
    QFETCH(int, mechanism);
    QVERIFY(m_certificates.trustCa());
    const qsizetype before = m_auth.messages().size();
    SmtpClient client;
    address(client, QStringLiteral("localhost"), m_auth.port());
    client.tlsPolicy = SmtpClient::TlsPolicy::Verified;
    client.authType = SmtpClient::AuthType(mechanism);
    client.Username = QStringLiteral("ann");
    client.Password = QStringLiteral("s3cret-Pa55");
    Conversation conversation(client);
    conversation.body = {QStringLiteral("authenticated")};
    QCOMPARE(conversation.run(authSteps), 0);
    const QList<ReceivedMail> mails = m_auth.messages();
    QCOMPARE(mails.size(), before + 1);
    QVERIFY(mails.last().tls);
    QVERIFY(mails.last().authenticated);
    // Nothing shown to the user carries the credentials, plain or encoded.
    const QString shown = conversation.responses.join(u'\n');
    // Covers the password, its base64 form and the base64 of the NUL-separated user and password.
    // The explicit length 16 (1 + 3 + 1 + 11) keeps the NUL bytes.
    for (const QByteArray &secret : {QByteArray("s3cret-Pa55"),
                                     QByteArray("s3cret-Pa55").toBase64(),
                                     QByteArray("\0ann\0s3cret-Pa55", 16).toBase64()}) {
        QVERIFY(!shown.contains(QString::fromLatin1(secret)));
    }
}

// tlsPolicy stays Opportunistic from address(). The server's 535 becomes the run's result, and
// Auth is the last finished request.
void tst_SmtpClient::wrongPasswordIsReported()
{
    SmtpClient client;
    address(client, QStringLiteral("localhost"), m_auth.port());
    client.authType = SmtpClient::AuthType::Login;
    client.Username = QStringLiteral("ann");
    client.Password = QStringLiteral("wrong");
    Conversation conversation(client);
    QCOMPARE(conversation.run(authSteps), 535);
    QCOMPARE(conversation.done.last().first, SmtpClient::Auth);
}

void tst_SmtpClient::rejectedRecipientGivesServerCode_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("code");
    QTest::newRow("550") << QStringLiteral("gone@b.test") << 550;
    QTest::newRow("552") << QStringLiteral("full@b.test") << 552;
}

void tst_SmtpClient::rejectedRecipientGivesServerCode()
{
    QFETCH(QString, recipient);
    QFETCH(int, code);
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), m_plain.port());
    client.RcptName = {recipient};
    Conversation conversation(client);
    QCOMPARE(conversation.run(sendSteps), code);
    QCOMPARE(conversation.done.last().first, SmtpClient::RcptTo);
    QVERIFY(conversation.responses.last().startsWith(QString::number(code)));
    // The connection stays usable: abort and connect again.
    client.abort();
    client.RcptName = {QStringLiteral("bob@b.test")};
    // The same Conversation runs again because run disconnects its handler; Helo and Quit succeed
    // on the new connection.
    QCOMPARE(conversation.run({SmtpClient::Connect, SmtpClient::Helo, SmtpClient::Quit}), 0);
}

void tst_SmtpClient::connectionErrors_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("useDns");
    QTest::addColumn<int>("error");
    // freeTcpPort gives a port where nothing is expected to listen, so the connection is refused.
    QTest::newRow("refused") << QStringLiteral("127.0.0.1") << int(freeTcpPort()) << false
                             << SmtpClient::ErrorRefused;
    // nohost.b.test is unknown to the DNS peer, which only knows smtp.b.test.
    QTest::newRow("host not found")
            << QStringLiteral("nohost.b.test") << 25 << true << SmtpClient::ErrorHostNotFound;
}

void tst_SmtpClient::connectionErrors()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, useDns);
    QFETCH(int, error);
    SmtpClient client;
    address(client, host, quint16(port));
    if (useDns)
        client.dnsServer = m_dns.address();
    Conversation conversation(client);
    QCOMPARE(conversation.run(sendSteps), error);
    // Only Connect finishes; the run ends before any later step.
    QCOMPARE(conversation.done.size(), 1);
}

void tst_SmtpClient::resolvesHostThroughGivenDnsServer()
{
    SmtpClient client;
    address(client, QStringLiteral("smtp.b.test"), m_plain.port());
    client.dnsServer = m_dns.address();
    Conversation conversation(client);
    QCOMPARE(conversation.run({SmtpClient::Connect, SmtpClient::Helo, SmtpClient::Quit}), 0);
}

void tst_SmtpClient::missingAttachmentIsRefused()
{
    SmtpClient client;
    const QString path = QStringLiteral("/nonexistent/letter.rtf");
    try {
        client.setEmailFiles({path});
        QFAIL("no exception");
    } catch (const ScribletError &error) {
        QCOMPARE(error.message(), QStringLiteral("File not found '/nonexistent/letter.rtf'"));
    }
    // A refused list leaves emailFiles empty rather than partly set.
    QVERIFY(client.emailFiles().isEmpty());
}

// Each call is made directly, without running the event loop. The cases are helo before
// connecting, connectToServer with no host, a port name that is no service, and a second
// connectToServer while the first is pending; abort then ends the pending one.
void tst_SmtpClient::operationsRefuseWhenNotReady()
{
    SmtpClient client;
    QVERIFY_THROWS_EXCEPTION(ScribletError, client.helo());
    QVERIFY_THROWS_EXCEPTION(ScribletError, client.connectToServer()); // no host
    address(client, QStringLiteral("127.0.0.1"), m_plain.port());
    client.Port = QStringLiteral("no-such-service");
    QVERIFY_THROWS_EXCEPTION(ScribletError, client.connectToServer());
    client.Port = QString::number(m_plain.port());
    client.connectToServer();
    QVERIFY_THROWS_EXCEPTION(ScribletError, client.connectToServer()); // one at a time
    client.abort();
}

void tst_SmtpClient::hostilePeerEndsWithErrorCode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("endless line") << int(HostilePeer::EndlessLine) << SmtpClient::ErrorAborted;
    QTest::newRow("10 MB reply") << int(HostilePeer::HugeReply) << SmtpClient::ErrorAborted;
    QTest::newRow("closes in DATA") << int(HostilePeer::CloseInData) << SmtpClient::ErrorReset;
    QTest::newRow("invalid code") << int(HostilePeer::InvalidCode) << SmtpClient::ErrorAborted;
    QTest::newRow("silent") << int(HostilePeer::Silent) << SmtpClient::ErrorTimedOut;
    QTest::newRow("dripping reply") << int(HostilePeer::Dripping) << SmtpClient::ErrorTimedOut;
}

void tst_SmtpClient::hostilePeerEndsWithErrorCode()
{
    QFETCH(int, kind);
    QFETCH(int, error);
    HostilePeer peer{HostilePeer::Kind(kind)};
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), peer.port());
    // 500 ms bounds Silent and Dripping. Dripping sends a byte every 20 ms, yet must still time
    // out, so the timeout covers the whole reply, not the gaps between bytes.
    client.timeoutMs = 500;
    Conversation conversation(client);
    // 2000 lines of 200 characters, about 400 KB, for the kinds that reach DATA.
    conversation.body = QStringList(2000, QString(200, u'q'));
    QCOMPARE(conversation.run(sendSteps), error);
    QVERIFY(peer.sent() < 10 * 1024 * 1024); // stopped reading long before the end
    QVERIFY(!client.isConnected());
}

void tst_SmtpClient::serverWithoutEhloIsGreetedWithHelo()
{
    HostilePeer peer{HostilePeer::NoEhlo};
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), peer.port());
    Conversation conversation(client);
    // MailFrom succeeds after the 502, so Helo must have sent HELO next, which this peer answers
    // with 250.
    QCOMPARE(conversation.run({SmtpClient::Connect, SmtpClient::Helo, SmtpClient::MailFrom}), 0);
    QVERIFY(conversation.responses.contains(QStringLiteral("502 5.5.1 command not recognised")));
    // HELO means no STARTTLS: not good enough for a host to be verified.
    SmtpClient strict;
    address(strict, QStringLiteral("127.0.0.1"), peer.port());
    strict.tlsPolicy = SmtpClient::TlsPolicy::Verified;
    QCOMPARE(Conversation(strict).run({SmtpClient::Connect, SmtpClient::Helo}),
             SmtpClient::ErrorAborted);
    // portNumber takes a service name or digits with surrounding spaces, and gives 0 for a number
    // above 65535.
    QCOMPARE(SmtpClient::portNumber(QStringLiteral("smtp")), 25);
    QCOMPARE(SmtpClient::portNumber(QStringLiteral(" 2525 ")), 2525);
    QCOMPARE(SmtpClient::portNumber(QStringLiteral("70000")), 0);
}

// The peer answers STARTTLS with text instead of a handshake. Opportunistic tries once and goes on
// unencrypted to MailFrom.
void tst_SmtpClient::brokenTlsFallsBackOnlyWhenOpportunistic()
{
    HostilePeer peer{HostilePeer::BrokenTls};
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), peer.port());
    client.tlsPolicy = SmtpClient::TlsPolicy::Opportunistic;
    Conversation conversation(client);
    QCOMPARE(conversation.run({SmtpClient::Connect, SmtpClient::Helo, SmtpClient::MailFrom}), 0);
    QCOMPARE(peer.tlsAttempts(), 1);
    QVERIFY(!client.isEncrypted());

    SmtpClient strict;
    address(strict, QStringLiteral("127.0.0.1"), peer.port());
    strict.tlsPolicy = SmtpClient::TlsPolicy::Verified;
    Conversation refused(strict);
    QCOMPARE(refused.run({SmtpClient::Connect, SmtpClient::Helo}), SmtpClient::ErrorAborted);
    // The count is per peer, so the strict client's attempt makes it 2 before it aborts.
    QCOMPARE(peer.tlsAttempts(), 2);
}

void tst_SmtpClient::pipelinedEnvelope_data()
{
    using Words = QList<QByteArray>;
    // commands lists what the peer received after EHLO; messages is how many bodies it stored.
    // ThroughData pipelines DATA with the envelope, ThroughRcptTo only MAIL and the recipients.
    QTest::addColumn<int>("pipelining");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("result");
    QTest::addColumn<Words>("commands");
    QTest::addColumn<int>("messages");
    // A run with no Data step, checking recipients only.
    const Steps validate{SmtpClient::Connect,
                         SmtpClient::Helo,
                         SmtpClient::MailFrom,
                         SmtpClient::RcptTo,
                         SmtpClient::Quit};
    QTest::newRow("message to two")
            << int(SmtpClient::Pipelining::ThroughData)
            << QStringList{QStringLiteral("bob@b.test"), QStringLiteral("cy@b.test")} << sendSteps
            << 0 << Words{"MAIL", "RCPT", "RCPT", "DATA", "QUIT"} << 1;
    // The refusal ends the request; nothing follows the DATA that was sent ahead.
    QTest::newRow("refused recipient") << int(SmtpClient::Pipelining::ThroughData)
                                       << QStringList{QStringLiteral("gone@b.test")} << sendSteps
                                       << 550 << Words{"MAIL", "RCPT", "DATA"} << 0;
    // The batch is MAIL and one RCPT; QUIT goes out only after both replies are in.
    QTest::newRow("validation only") << int(SmtpClient::Pipelining::ThroughRcptTo)
                                     << QStringList{QStringLiteral("bob@b.test")} << validate << 0
                                     << Words{"MAIL", "RCPT", "QUIT"} << 0;
}

void tst_SmtpClient::pipelinedEnvelope()
{
    QFETCH(int, pipelining);
    QFETCH(QStringList, recipients);
    QFETCH(Steps, steps);
    QFETCH(int, result);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(int, messages);
    const bool withData = pipelining == int(SmtpClient::Pipelining::ThroughData);
    // For example, 1 + 2 + 1 = 4 for two recipients with DATA, and 1 + 1 + 0 = 2 for validation
    // only.
    PipeliningPeer peer(1 + int(recipients.size()) + (withData ? 1 : 0));
    SmtpClient client;
    address(client, QStringLiteral("127.0.0.1"), peer.port());
    client.RcptName = recipients;
    client.pipelining = SmtpClient::Pipelining(pipelining);
    Conversation conversation(client);
    conversation.body = {QStringLiteral("Hello")};
    // A client that waits for each reply before sending the next gets none and ends with -1 after
    // 5 s.
    QCOMPARE(conversation.run(steps, 5000), result);
    // On a refusal the run ends at RcptTo, even though DATA was already sent.
    QCOMPARE(conversation.done.last().first, result == 0 ? steps.last() : SmtpClient::RcptTo);
    // Retried, because the peer may still be reading when the run returns.
    QTRY_COMPARE(peer.commands(), commands);
    QCOMPARE(peer.messages(), messages);
    // Each reply shows up as its own request is handled, in the order of the requests.
    const qsizetype mail = conversation.responses.indexOf(QStringLiteral("250 mail ok"));
    // The MAIL reply has two lines; "250-mail" must arrive as its own response just before the
    // final line.
    QVERIFY(mail >= 1);
    QCOMPARE(conversation.responses.at(mail - 1), QStringLiteral("250-mail"));
    QCOMPARE(conversation.responses.at(mail + 1),
             result == 0 ? QStringLiteral("250 rcpt ok") : QStringLiteral("550 no such user"));
    if (result != 0) // DATA went out already: no other command may follow it now
        QVERIFY_THROWS_EXCEPTION(ScribletError, client.quit());
}

// Every row gives the client a username and password; authenticate only chooses authSteps over
// sendSteps.
void tst_SmtpClient::tlsAgainstHostilePeers_data()
{
    using Words = QList<QByteArray>;
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("authenticate");
    QTest::addColumn<int>("result");
    QTest::addColumn<Words>("commands");
    const int verified = int(SmtpClient::TlsPolicy::Verified);
    const int opportunistic = int(SmtpClient::TlsPolicy::Opportunistic);
    const QString localhost = QStringLiteral("localhost");
    // The client holds credentials: the run stops because they would go unencrypted.
    QTest::newRow("STARTTLS refused, verified")
            << int(TlsPeer::Refused) << verified << localhost << false << false
            << SmtpClient::ErrorAuthNeedsEncryption << Words{"EHLO", "STAR"};
    // Opportunistic goes on in plain text after the 454 and delivers; only Verified stops.
    QTest::newRow("STARTTLS refused, between mail servers")
            << int(TlsPeer::Refused) << opportunistic << localhost << false << false << 0
            << Words{"EHLO", "STAR", "MAIL", "RCPT", "DATA", "QUIT"};
    QTest::newRow("STARTTLS stripped, verified")
            << int(TlsPeer::Stripped) << verified << localhost << false << false
            << SmtpClient::ErrorAuthNeedsEncryption << Words{"EHLO"};
    // The forged replies are not taken as the answers to the commands that follow.
    QTest::newRow("replies injected after the go-ahead")
            << int(TlsPeer::Injected) << verified << localhost << false << false << 0
            << Words{"EHLO", "STAR", "+EHLO", "+MAIL", "+RCPT", "+DATA", "+QUIT"};
    QTest::newRow("certificate for another host")
            << int(TlsPeer::Offered) << verified << "smtp.b.test" << false << false
            << SmtpClient::ErrorAborted << Words{"EHLO", "STAR"};
    // Uses the certificate from createExpiredCertificate, valid in every way except its date.
    QTest::newRow("expired certificate")
            << int(TlsPeer::Offered) << verified << localhost << true << false
            << SmtpClient::ErrorAborted << Words{"EHLO", "STAR"};
    // Every command, EHLO included, arrives encrypted, and no STARTTLS is sent.
    QTest::newRow("implicit TLS") << int(TlsPeer::Implicit) << verified << localhost << false
                                  << false << 0
                                  << Words{"+EHLO", "+MAIL", "+RCPT", "+DATA", "+QUIT"};
    // EHLO comes twice after encryption: once after STARTTLS and once for the Ehlo step. The
    // client answers two challenges after AUTH, then stops at the next one and returns 334.
    QTest::newRow("endless AUTH challenges")
            << int(TlsPeer::EndlessChallenge) << verified << localhost << false << true << 334
            << Words{"EHLO", "STAR", "+EHLO", "+EHLO", "+AUTH", "+YW5U", "+UGFZ"};
}

void tst_SmtpClient::tlsAgainstHostilePeers()
{
    QFETCH(int, mode);
    QFETCH(int, policy);
    QFETCH(QString, host);
    QFETCH(bool, expired);
    QFETCH(bool, authenticate);
    QFETCH(int, result);
    QFETCH(QList<QByteArray>, commands);
    QVERIFY(m_certificates.trustCa());
    // The expired files live in this folder, which is removed when the test ends.
    QTemporaryDir folder;
    if (expired)
        QVERIFY(createExpiredCertificate(m_certificates, folder.path()));
    TlsPeer peer(TlsPeer::Mode(mode),
                 expired ? folder.filePath("expired.pem") : m_certificates.certFile(),
                 expired ? folder.filePath("expired.key") : m_certificates.keyFile());
    SmtpClient client;
    address(client, host, peer.port());
    // Names ending in .test are resolved through the DNS peer; localhost is not.
    if (host.endsWith(u".test"))
        client.dnsServer = m_dns.address();
    client.tlsPolicy = SmtpClient::TlsPolicy(policy);
    // Makes the client start TLS at connect time on this port instead of using STARTTLS.
    if (mode == TlsPeer::Implicit)
        client.implicitTlsPorts = {peer.port()};
    // 3 s bounds a stalled handshake or challenge loop.
    client.timeoutMs = 3000;
    client.authType = SmtpClient::AuthType::Login;
    client.Username = QStringLiteral("ann");
    client.Password = QStringLiteral("Pass");
    Conversation conversation(client);
    conversation.body = {QStringLiteral("Hello")};
    QCOMPARE(conversation.run(authenticate ? authSteps : sendSteps), result);
    QTRY_COMPARE(peer.commands(), commands);
    // Checked on every row. For Injected, it shows that the plaintext lines sent before the
    // handshake were discarded, not read as replies afterwards.
    QVERIFY(!conversation.responses.join(u'\n').contains(u"INJECTED", Qt::CaseInsensitive));
}

QTEST_GUILESS_MAIN(tst_SmtpClient)
#include "tst_SmtpClient.moc"
