/*
 * Runs end-to-end tests of TEmailServer delivery against local peers: dnsmasq answers the MX
 * queries, and SmtpPeer servers store each message they receive so it can be inspected.
 * initTestCase starts the shared peers once, and init records how many messages the main mail
 * exchanger already holds. Each test then configures a fresh TEmailServer, attaches a MailEventLog
 * to collect its events, status lines and codes, calls Start, and waits for the finish. Results
 * are checked through per-recipient code lists, the log's display and event text, and the parsed
 * stored messages. BreakingPeer plays a server that breaks the conversation at a chosen point.
 */
#include "MailEventLog.h"
#include "MailPeers.h"
#include "TestEnvironment.h"
#include "ctEmailServer.h"
#include "ctEmailThread.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <sys/socket.h>

namespace {

// Code sequence a recipient reports when its message passes every stage. The validate test expects
// it without -140, and the manual test stops after -120.
const QList<int> delivered{-110, -120, -130, -140, -150};

// Returns the decoded body as lines. CRLF becomes LF and one trailing newline is dropped before
// the split, so "a\r\nb\r\n" gives ["a", "b"], and an empty body gives one empty string.
QStringList bodyLinesOf(const ReceivedMail &mail)
{
    QString body = parseMessage(mail.file).value(QStringLiteral("body")).toString();
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (body.endsWith(u'\n'))
        body.chop(1);
    return body.split(u'\n');
}

// A server that breaks the conversation: it resets the connection once the message starts
// or as soon as it has invited it, closes it when greeted, or answers EHLO with something
// that is no reply.
class BreakingPeer : public QObject
{
public:
    // Each kind picks the point where onData breaks the conversation; every other command gets a
    // 250 reply.
    enum Kind { ResetInData, ResetAfterGoAhead, CloseAfterEhlo, InvalidReply };

    // Listens on a system-chosen localhost port and greets each new connection with a 220 line
    // before reading its commands.
    explicit BreakingPeer(Kind kind)
        : m_kind(kind)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            socket->write("220 breaking.test\r\n");
            // readyRead feeds onData for that socket, so replies go out as soon as whole lines
            // have arrived.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        });
    }
    // Meaningful only after the listen in the constructor; with port 0 the system chose the value.
    quint16 port() const { return m_server.serverPort(); }

private:
    // Reads whole command lines and answers each one in turn. Once DATA has been accepted, any
    // further bytes from the client trigger a reset, so ResetInData breaks the connection on the
    // first chunk of message data. m_inData belongs to the peer, not to the socket, so it stays
    // set for any later connection too.
    void onData(QTcpSocket *socket)
    {
        if (m_inData)
            return reset(socket);
        while (socket->canReadLine()) {
            // Trimmed and upper-cased, so "ehlo x" still matches the EHLO checks below.
            const QByteArray command = socket->readLine().trimmed().toUpper();
            if (command.startsWith("EHLO") && m_kind == CloseAfterEhlo)
                return socket->disconnectFromHost();
            if (command == "DATA") {
                m_inData = true;
                socket->write("354 go on\r\n");
                if (m_kind == ResetAfterGoAhead) {
                    // Flushing pushes the 354 out before the reset, so the client sees the
                    // go-ahead first.
                    socket->flush();
                    return reset(socket);
                }
            } else if (command.startsWith("EHLO") && m_kind == InvalidReply) {
                // A reply whose code is not numeric; the data rows expect the client to report it
                // as 10053.
                socket->write("2x0 what\r\n");
            } else {
                socket->write("250 ok\r\n");
            }
        }
    }

    // Closing with a zero linger time sends a reset instead of an orderly close.
    static void reset(QTcpSocket *socket)
    {
        // The linger fields are on/off and seconds: enabled, with zero seconds.
        const linger option{1, 0};
        ::setsockopt(
                int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &option, sizeof option);
        // abort closes the descriptor at once, and with the option above that close becomes a
        // reset.
        socket->abort();
    }

    Kind m_kind;
    QTcpServer m_server;
    // Set by the first DATA command and never cleared.
    bool m_inData = false;
};

} // namespace

// End-to-end delivery: real MX answers from dnsmasq, real SMTP servers storing what they get.
class tst_ctEmailThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void twoRecipientsOnOneConnection();
    void badAddressThenGoodOnes();
    void validateMailStopsAfterRcpt();
    void manualStopsAfterMailFrom();
    void rejectedRecipientsAreReported_data();
    void rejectedRecipientsAreReported();
    void connectionFailures_data();
    void connectionFailures();
    void firstMxRecordInReplyWins();
    void longLinesAndDotLines();
    void prepareDataChangesHeadersOnly();
    void priorityReceiptAndHtmlReachTheMessage();
    void authLoginThroughProviderHost_data();
    void authLoginThroughProviderHost();
    void providerAddressForSeveralRecipients();
    void silentServerEndsByTimeOut();
    void silentDnsServerIsReported();
    void nullMxFailsAtOnce();
    void droppedRecipientsWaitForTimeOut_data();
    void droppedRecipientsWaitForTimeOut();
    void selectiveTakesOneRecipient();
    void workerEndedWhileItsCallbackRuns();
    void componentDestroyedFromItsOwnEvent();
    void severalConnectionsShareTheRecipients();
    void brokenConnectionsAreReportedWithText_data();
    void brokenConnectionsAreReportedWithText();
    void passwordOnlyOverEncryptedConnections_data();
    void passwordOnlyOverEncryptedConnections();
    // Fails if any test left a visible top-level window behind.
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // Sets sender, header sender, greeting name, DNS server, the exchanger's port, subject, body
    // and recipients, plus a 5 s time-out. Tests then override only what they exercise.
    void configure(TEmailServer &server, const QStringList &recipients);
    // Only the messages m_smtp stored since init ran for the current test.
    QList<ReceivedMail> newMessages();

    TestCertificates m_certificates;
    DnsPeer m_dns;
    // Mail exchanger for the test domains: it rejects two addresses and offers STARTTLS and
    // pipelining.
    SmtpPeer m_smtp;
    // Provider that requires AUTH as ann and offers STARTTLS.
    SmtpPeer m_provider;
    SmtpPeer m_plainProvider; // requires AUTH, offers no STARTTLS
    // m_smtp's message count at the start of the current test; set by init and read by
    // newMessages.
    qsizetype m_seen = 0;
};

void tst_ctEmailThread::initTestCase()
{
    // Trusting the CA lets the client accept the peers' certificates during STARTTLS, which the
    // tls checks in later tests rely on.
    QVERIFY(m_certificates.create());
    QVERIFY(m_certificates.trustCa());
    SmtpPeer::Options options;
    options.rejects = {QStringLiteral("gone@a.test=550"), QStringLiteral("full@a.test=552")};
    options.tls = &m_certificates; // mail exchangers offer STARTTLS too
    options.pipelining = true;
    QVERIFY(m_smtp.start(options));
    // Cleared so the exchanger's rejects and pipelining do not carry over to the providers.
    options = {};
    options.tls = &m_certificates;
    options.auth = QStringLiteral("ann:Pr0vider-pw");
    QVERIFY(m_provider.start(options));
    // options still holds auth, so the third peer requires AUTH but offers no STARTTLS.
    options.tls = nullptr;
    QVERIFY(m_plainProvider.start(options));
    // 127.0.0.3 has no listener: connecting there is refused. dnsmasq gives a domain's MX
    // records in the reverse of their configured order.
    QVERIFY(m_dns.start({QStringLiteral("--mx-host=a.test,mx.a.test,10"),
                         QStringLiteral("--host-record=mx.a.test,127.0.0.1"),
                         QStringLiteral("--mx-host=order.test,mx10.order.test,10"),
                         QStringLiteral("--mx-host=order.test,mx20.order.test,20"),
                         QStringLiteral("--host-record=mx20.order.test,127.0.0.1"),
                         QStringLiteral("--host-record=mx10.order.test,127.0.0.3"),
                         QStringLiteral("--mx-host=refused.test,mx.refused.test,10"),
                         QStringLiteral("--host-record=mx.refused.test,127.0.0.3"),
                         // Mail to the address itself would reach the test server.
                         QStringLiteral("--mx-host=nullmx.test,.,0"),
                         QStringLiteral("--host-record=nullmx.test,127.0.0.1")}));
}

void tst_ctEmailThread::init()
{
    // The peers live for the whole run, so each test counts its own messages from this mark.
    m_seen = m_smtp.messages().size();
}

QList<ReceivedMail> tst_ctEmailThread::newMessages()
{
    // mid with the saved count skips the messages left by earlier tests.
    return m_smtp.messages().mid(m_seen);
}

void tst_ctEmailThread::configure(TEmailServer &server, const QStringList &recipients)
{
    server.setFrom(QStringLiteral("ann@sender.test"));
    server.setHeaderFrom(QStringLiteral("Ann Lee<ann@sender.test>"));
    server.setSignon(QStringLiteral("client.test"));
    server.setDns(m_dns.address());
    server.setPort(QString::number(m_smtp.port()));
    server.setSubject(QStringLiteral("Hello"));
    server.setBody(QStringList{QStringLiteral("Dear friend,"), QStringLiteral("regards")});
    server.setRecipients(recipients);
    // Five seconds, unless a test shortens it to make a time-out path quick.
    server.setTimeOut(5);
}

void tst_ctEmailThread::twoRecipientsOnOneConnection()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test"), QStringLiteral("cy@a.test")});
    server.setSubject(QStringLiteral("Grüße aus Köln"));
    server.Start();
    // One worker right after Start: both recipients share the connection, as the per-recipient
    // display lines below show.
    QCOMPARE(server.liveWorkers(), 1);
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), delivered);
    QCOMPARE(log.codesOf(1), delivered);
    // The first five events fix the order for recipient 0: -110 is reported before connected, -120
    // before mailfrom, and -130 after it.
    QCOMPARE(log.events.mid(0, 5),
             QStringList({QStringLiteral("processed 0 -110"),
                          QStringLiteral("connected 0"),
                          QStringLiteral("processed 0 -120"),
                          QStringLiteral("mailfrom 0"),
                          QStringLiteral("processed 0 -130")}));
    QVERIFY(log.display.contains(QStringLiteral("[0] Action Connecting")));
    QVERIFY(log.display.contains(QStringLiteral("[0] Action MailFrom : Ann Lee<ann@sender.test>")));
    QVERIFY(log.display.contains(QStringLiteral("[1] Action RCPT : cy@a.test")));
    QVERIFY(log.display.contains(QStringLiteral("[1] Action Sending Mail .......")));
    QVERIFY(log.display.contains(QStringLiteral("[1] Action Quit")));
    QVERIFY(log.display.contains(QStringLiteral("250 OK stored")));
    // The envelope went out in one batch; each reply still follows its own status line.
    const qsizetype mailFrom
            = log.display.indexOf(QStringLiteral("[0] Action MailFrom : Ann Lee<ann@sender.test>"));
    // Guards the at() calls below, which read up to five lines past the MAIL FROM entry.
    QVERIFY(mailFrom >= 0 && mailFrom + 5 < log.display.size());
    QCOMPARE(log.display.at(mailFrom + 2), QStringLiteral("[0] Action RCPT : bob@a.test"));
    QCOMPARE(log.display.at(mailFrom + 4), QStringLiteral("[0] Action Sending Mail ......."));
    QVERIFY(log.display.at(mailFrom + 1).startsWith(QStringLiteral("250 ")));
    QVERIFY(log.display.at(mailFrom + 3).startsWith(QStringLiteral("250 ")));
    QVERIFY(log.display.at(mailFrom + 5).startsWith(QStringLiteral("354 ")));

    // OnFinished: no earlier than 1.0 s after the last recipient was taken (the upper bound
    // only catches a run that never ends: the machine may be loaded).
    const qint64 lastStart = log.timeOf(QStringLiteral("quit 0"));
    QVERIFY2(log.finishedAt - lastStart >= 1000,
             qPrintable(QString::number(log.finishedAt - lastStart)));
    QVERIFY2(log.finishedAt - log.timeOf(QStringLiteral("quit 1")) < 10000,
             qPrintable(QString::number(log.finishedAt)));
    QVERIFY(!log.finishedAborted);
    // isBusy is false once the finish has been reported.
    QVERIFY(!server.isBusy());

    const QList<ReceivedMail> mails = newMessages();
    QCOMPARE(mails.size(), 2);
    QCOMPARE(mails.at(0).rcptTos, QStringList{QStringLiteral("bob@a.test")});
    QCOMPARE(mails.at(1).rcptTos, QStringList{QStringLiteral("cy@a.test")});
    QCOMPARE(mails.at(0).mailFrom, QStringLiteral("ann@sender.test"));
    QVERIFY(mails.at(0).tls); // opportunistic STARTTLS to the mail exchanger
    const QJsonObject headers
            = parseMessage(mails.at(1).file).value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("Subject")).toString(), QStringLiteral("Grüße aus Köln"));
    QCOMPARE(headers.value(QStringLiteral("To")).toString(), QStringLiteral("cy@a.test"));
    // No X-Mailer is set in this test, so this is the value the component sends by default.
    QCOMPARE(headers.value(QStringLiteral("X-Mailer")).toString(),
             QStringLiteral("Microsoft Outlook Express 6.00.2600.0000"));
    QCOMPARE(bodyLinesOf(mails.at(0)),
             QStringList({QStringLiteral("Dear friend,"), QStringLiteral("regards")}));
}

void tst_ctEmailThread::badAddressThenGoodOnes()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server,
              {QStringLiteral("no-at-sign"),
               QStringLiteral("bob@a.test"),
               QStringLiteral("cy@a.test")});
    server.Start();
    // The address without "@" fails with 615 during Start itself, before waitFinished runs the
    // event loop.
    QCOMPARE(log.codesOf(0), QList<int>{615}); // reported at once
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(1), delivered);
    QCOMPARE(log.codesOf(2), delivered);
    QCOMPARE(newMessages().size(), 2);
}

void tst_ctEmailThread::validateMailStopsAfterRcpt()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test")});
    server.setServerAction(ValidateMail);
    server.Start();
    QVERIFY(log.waitFinished());
    // Validation ends before the message is sent, so -140 is missing and nothing is stored.
    QCOMPARE(log.codesOf(0), QList<int>({-110, -120, -130, -150}));
    QVERIFY(log.events.contains(QStringLiteral("valid 0")));
    QVERIFY(!log.events.contains(QStringLiteral("sent 0")));
    QCOMPARE(newMessages().size(), 0);
}

void tst_ctEmailThread::manualStopsAfterMailFrom()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test")});
    server.setServerAction(Manual);
    server.setTimeOut(1);
    server.Start();
    QVERIFY(log.waitFinished());
    // After -120 nothing more is reported, and the run ends only when the 1 s time-out fires, as
    // the finishedAt check shows.
    QCOMPARE(log.codesOf(0), QList<int>({-110, -120}));
    QVERIFY(log.finishedAt >= 1000); // ended by the time-out
    QCOMPARE(newMessages().size(), 0);
}

void tst_ctEmailThread::rejectedRecipientsAreReported_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("code");
    // The exchanger was started with these two addresses rejected at RCPT with exactly these
    // codes.
    QTest::newRow("550") << QStringLiteral("gone@a.test") << 550;
    QTest::newRow("552") << QStringLiteral("full@a.test") << 552;
}

void tst_ctEmailThread::rejectedRecipientsAreReported()
{
    QFETCH(QString, recipient);
    QFETCH(int, code);
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {recipient, QStringLiteral("bob@a.test")});
    server.Start();
    QVERIFY(log.waitFinished());
    // The rejection code takes the place of -130 for that recipient, while the second recipient of
    // the same run is still delivered.
    QCOMPARE(log.codesOf(0), QList<int>({-110, -120, code}));
    QCOMPARE(log.codesOf(1), delivered);
    const QList<ReceivedMail> mails = newMessages();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().rcptTos, QStringList{QStringLiteral("bob@a.test")});
}

void tst_ctEmailThread::connectionFailures_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("mxIndex");
    QTest::newRow("refused") << QStringLiteral("bob@refused.test") << 10061 << 0;
    QTest::newRow("unresolvable host") << QStringLiteral("bob@nohost.test") << 11001 << -1;
    // The domain is everything after the first "@": "bob@a.test" does not exist.
    QTest::newRow("two @ signs") << QStringLiteral("x@bob@a.test") << 11001 << -1;
}

void tst_ctEmailThread::connectionFailures()
{
    QFETCH(QString, recipient);
    QFETCH(int, code);
    QFETCH(int, mxIndex);
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {recipient, QStringLiteral("bob@a.test")});
    server.Start();
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), QList<int>{code});
    // The MX index logged with the first recipient's failure.
    QCOMPARE(log.mxIndexes.first(), mxIndex);
    QCOMPARE(log.codesOf(1), delivered); // Progressive goes on
}

void tst_ctEmailThread::firstMxRecordInReplyWins()
{
    // Preference 20 comes first in the reply; its host is the one that listens.
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("dee@order.test")});
    server.Start();
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), delivered);
    QCOMPARE(newMessages().size(), 1);
}

void tst_ctEmailThread::longLinesAndDotLines()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test"), QStringLiteral("cy@a.test")});
    QString longLine;
    // Letters a to z repeated to 2500 characters, so the slices at 1021 and 2042 can be compared
    // exactly.
    for (int i = 0; i < 2500; ++i)
        longLine += QChar(u'a' + i % 26);
    // A lone "." line must arrive as a "." line rather than end the data early.
    server.setBody(QStringList{QStringLiteral("."), longLine, QStringLiteral("x")});
    // The second recipient gets a body whose last line is 1500 characters long.
    server.OnPrepareData = [](QObject *, int index, QString &, QString &, QStringList &body) {
        if (index == 1)
            body = QStringList{QStringLiteral("top"), QString(1500, u'e')};
    };
    server.Start();
    QVERIFY(log.waitFinished());
    const QList<ReceivedMail> mails = newMessages();
    QCOMPARE(mails.size(), 2);
    const QJsonObject parsed = parseMessage(mails.first().file);
    // The longest stored line stays within 998 characters, even though the decoded lines checked
    // below run to 1021.
    QVERIFY(parsed.value(QStringLiteral("max_line")).toInt() <= 998);
    const QStringList lines = bodyLinesOf(mails.first());
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("."));
    // The 2500-character line arrives as 1021 + 1021 + 458 characters. The last 458 join the
    // following body line "x" to give 459, so there are four lines in all.
    QCOMPARE(lines.at(1), longLine.left(1021));
    QCOMPARE(lines.at(2), longLine.mid(1021, 1021));
    QCOMPARE(lines.at(3).size(), 459);
    QCOMPARE(lines.at(3), longLine.mid(2042) + u'x');
    const QStringList second = bodyLinesOf(mails.at(1));
    QCOMPARE(second.size(), 3);
    // The callback's body for index 1 is "top" and then 1500 'e's, split as 1021 + 479.
    QCOMPARE(second.at(1).size(), 1021);
    QCOMPARE(second.at(2).size(), 479);
}

void tst_ctEmailThread::prepareDataChangesHeadersOnly()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test")});
    server.OnPrepareData
            = [](QObject *, int index, QString &headerTo, QString &subject, QStringList &body) {
                  // The stored To header gains a space between name and address, as the check
                  // below shows.
                  headerTo = QStringLiteral("Bob Smith<bob@a.test>");
                  subject += QStringLiteral(" #") + QString::number(index);
                  body.prepend(QStringLiteral("Dear Bob,"));
              };
    server.Start();
    QVERIFY(log.waitFinished());
    const QList<ReceivedMail> mails = newMessages();
    QCOMPARE(mails.size(), 1);
    // The envelope recipient keeps the configured address; only the headers and body follow the
    // callback.
    QCOMPARE(mails.first().rcptTos, QStringList{QStringLiteral("bob@a.test")});
    const QJsonObject headers
            = parseMessage(mails.first().file).value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("To")).toString(),
             QStringLiteral("Bob Smith <bob@a.test>"));
    QCOMPARE(headers.value(QStringLiteral("Subject")).toString(), QStringLiteral("Hello #0"));
    QCOMPARE(bodyLinesOf(mails.first()).first(), QStringLiteral("Dear Bob,"));
    // The callback edits per-message values: the configured body still starts with "Dear friend,".
    QCOMPARE(server.Body().first(), QStringLiteral("Dear friend,"));
}

void tst_ctEmailThread::priorityReceiptAndHtmlReachTheMessage()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test")});
    server.SetPriorityType(ptLow);
    server.setRequestReadReceipt(true);
    server.setContentType(ctHTML);
    server.setCharSet(QStringLiteral("utf-8"));
    server.setXMailer(QStringLiteral("Scriblet 3.1"));
    server.setBody(QStringList{QStringLiteral("<p>Grüße</p>")});
    server.Start();
    QVERIFY(log.waitFinished());
    const QList<ReceivedMail> mails = newMessages();
    QCOMPARE(mails.size(), 1);
    const QJsonObject parsed = parseMessage(mails.first().file);
    const QJsonObject headers = parsed.value(QStringLiteral("headers")).toObject();
    // ptLow is sent as X-Priority 5, and the read-receipt request goes to the header sender.
    QCOMPARE(headers.value(QStringLiteral("X-Priority")).toString(), QStringLiteral("5 (Lowest)"));
    QCOMPARE(headers.value(QStringLiteral("Disposition-Notification-To")).toString(),
             QStringLiteral("Ann Lee<ann@sender.test>"));
    QCOMPARE(headers.value(QStringLiteral("X-Mailer")).toString(), QStringLiteral("Scriblet 3.1"));
    QCOMPARE(headers.value(QStringLiteral("Content-Type")).toString(),
             QStringLiteral("text/html; charset=\"utf-8\""));
    // One CRLF-terminated line, with the UTF-8 text intact.
    QCOMPARE(parsed.value(QStringLiteral("body")).toString(), QStringLiteral("<p>Grüße</p>\r\n"));
}

void tst_ctEmailThread::authLoginThroughProviderHost_data()
{
    QTest::addColumn<int>("authType");
    QTest::newRow("LOGIN") << int(atAuthLogin);
    QTest::newRow("PLAIN") << int(atAuthPlain);
    QTest::newRow("CRAM-MD5") << int(atAuthCramMD5);
}

void tst_ctEmailThread::authLoginThroughProviderHost()
{
    QFETCH(int, authType);
    // The provider keeps messages across rows, so this count marks where this row's messages
    // start.
    const qsizetype before = m_provider.messages().size();
    // The CA certificate file serves as an attachment whose exact bytes can be hashed.
    const QString attachment = m_certificates.caFile();
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("someone@far.example")});
    // With an external host type the message goes to the given host and port; far.example appears
    // in no DNS record, yet delivery succeeds.
    server.setHostType(htExternal);
    server.setHost(QStringLiteral("localhost"));
    server.setPort(QString::number(m_provider.port()));
    server.setAuthType(TAuthType(authType));
    server.setUsername(QStringLiteral("ann"));
    server.setPassword(QStringLiteral("Pr0vider-pw"));
    server.setAttachments(QStringList{attachment});
    server.Start();
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), delivered);
    const QList<ReceivedMail> mails = m_provider.messages().mid(before);
    QCOMPARE(mails.size(), 1);
    // The message came over TLS, and only after the AUTH exchange succeeded.
    QVERIFY(mails.first().tls);
    QVERIFY(mails.first().authenticated);
    QCOMPARE(mails.first().rcptTos, QStringList{QStringLiteral("someone@far.example")});
    const QJsonArray attachments
            = parseMessage(mails.first().file).value(QStringLiteral("attachments")).toArray();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments.first().toObject().value(QStringLiteral("sha256")).toString().toLatin1(),
             QCryptographicHash::hash(TestEnvironment::readFile(attachment),
                                      QCryptographicHash::Sha256)
                     .toHex());
    // Neither the password nor the Base64 of the password may appear anywhere in the status lines.
    const QString shown = log.display.join(u'\n');
    QVERIFY(!shown.contains(QStringLiteral("Pr0vider-pw")));
    QVERIFY(!shown.contains(QString::fromLatin1(QByteArray("Pr0vider-pw").toBase64())));
}

// The next recipient's connection starts inside the QUIT report, to an address at once.
void tst_ctEmailThread::providerAddressForSeveralRecipients()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@x.example"), QStringLiteral("cy@y.example")});
    server.setHostType(htExternal);
    // The host is given as an address, so no name lookup is needed; the port is still the
    // exchanger's, set by configure.
    server.setHost(QStringLiteral("127.0.0.1"));
    server.Start();
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), delivered);
    QCOMPARE(log.codesOf(1), delivered);
    const QList<ReceivedMail> mails = newMessages();
    QCOMPARE(mails.size(), 2);
    // The second recipient's connection negotiated TLS as well.
    QVERIFY(mails.at(1).tls); // the certificate is valid for 127.0.0.1
}

void tst_ctEmailThread::silentServerEndsByTimeOut()
{
    QTcpServer silent; // accepts, never greets
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test")});
    server.setHostType(htExternal);
    server.setHost(QStringLiteral("127.0.0.1"));
    server.setPort(QString::number(silent.serverPort()));
    // A 1 s time-out, while the wait below allows 15 s.
    server.setTimeOut(1);
    server.Start();
    QVERIFY(log.waitFinished(15000));
    QVERIFY(log.codes.isEmpty()); // the watchdog ended it; nothing is reported
    QVERIFY2(log.finishedAt >= 1000 && log.finishedAt < 10000,
             qPrintable(QString::number(log.finishedAt)));
    // No worker remains after the time-out ends the run.
    QCOMPARE(server.liveWorkers(), 0);
}

// A DNS server that never answers is reported as 609 (not left to the time-out).
void tst_ctEmailThread::nullMxFailsAtOnce()
{
    TEmailServer server;
    MailEventLog log(server);
    // nullmx.test's only MX is "." with preference 0. The first recipient fails with NullMxCode,
    // and the next one is still delivered.
    configure(server, {QStringLiteral("bob@nullmx.test"), QStringLiteral("cy@a.test")});
    server.Start();
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), QList<int>{TEmailThread::NullMxCode});
    QCOMPARE(log.codesOf(1), delivered);
    QString shown;
    // ErrorText fills the string passed by reference.
    server.ErrorText(TEmailThread::NullMxCode, shown);
    QCOMPARE(shown, QStringLiteral("Domain does not accept mail"));
    const QList<ReceivedMail> mails = newMessages();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().rcptTos, QStringList{QStringLiteral("cy@a.test")});
}

void tst_ctEmailThread::silentDnsServerIsReported()
{
    // Bound but never read, so DNS queries sent there get no answer.
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test")});
    server.setDns(QStringLiteral("127.0.0.1:") + QString::number(silent.localPort()));
    // 30 s keeps the time-out from ending the run first, so the 609 has to come from the DNS step
    // itself.
    server.setTimeOut(30);
    server.Start();
    QVERIFY(log.waitFinished(30000));
    QCOMPARE(log.codesOf(0), QList<int>{609});
}

void tst_ctEmailThread::droppedRecipientsWaitForTimeOut_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("dns");
    QTest::addColumn<int>("hostType");
    // Each row leaves the recipient with no reported code: a missing domain, a DNS setting that is
    // not an address, or an external host type with no host.
    QTest::newRow("nothing after @") << QStringLiteral("bob@") << QString() << int(htInternal);
    QTest::newRow("DNS server is an error text")
            << QStringLiteral("bob@a.test") << QStringLiteral("Operation not supported")
            << int(htInternal);
    QTest::newRow("provider host empty")
            << QStringLiteral("bob@a.test") << QString() << int(htExternal);
}

void tst_ctEmailThread::droppedRecipientsWaitForTimeOut()
{
    QFETCH(QString, recipient);
    QFETCH(QString, dns);
    QFETCH(int, hostType);
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {recipient});
    if (!dns.isEmpty())
        server.setDns(dns);
    server.setHostType(THostType(hostType));
    server.setTimeOut(1);
    server.Start();
    // Nothing is reported for the recipient, and the run ends only after the 1 s time-out.
    QVERIFY(log.waitFinished(15000));
    QVERIFY(log.codes.isEmpty());
    QVERIFY(log.finishedAt >= 1000);
}

void tst_ctEmailThread::selectiveTakesOneRecipient()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@a.test"), QStringLiteral("cy@a.test")});
    server.setSendStyle(Selective);
    server.setTimeOut(1);
    server.Start();
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), delivered);
    QVERIFY(log.codesOf(1).isEmpty());
    QCOMPARE(newMessages().size(), 1);
}

// A handler that runs a nested event loop (as a message box does) while the watchdog ends
// its worker: the worker is deleted only after the handler returns.
void tst_ctEmailThread::workerEndedWhileItsCallbackRuns()
{
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("gone@a.test")});
    server.setTimeOut(1);
    bool workerAliveAfterLoop = false;
    // Assigning OnEMailProcessed replaces its previous value, so the lambda logs the event itself
    // for the contains check below.
    server.OnEMailProcessed = [&](QObject *, int, const QString &, int err, int, int) {
        log.add(QStringLiteral("processed ") + QString::number(err));
        if (err != 550)
            return;
        QEventLoop loop;
        // 1.8 s is longer than the 1 s time-out, so the time-out fires while this loop runs.
        QTimer::singleShot(1800, &loop, &QEventLoop::quit);
        loop.exec();
        // Still one live worker at this point: its deletion waits until the handler returns.
        workerAliveAfterLoop = server.liveWorkers() == 1;
    };
    server.Start();
    QVERIFY(log.waitFinished(10000));
    QVERIFY(log.events.contains(QStringLiteral("processed 550")));
    QVERIFY(workerAliveAfterLoop);
    // Gone once the handler has returned.
    QCOMPARE(server.liveWorkers(), 0);
}

void tst_ctEmailThread::componentDestroyedFromItsOwnEvent()
{
    // On the heap so the handler can delete it; the lambda holds server by reference and nulls it
    // afterwards.
    auto *server = new TEmailServer;
    configure(*server, {QStringLiteral("bob@a.test"), QStringLiteral("cy@a.test")});
    int events = 0;
    server->OnEMailProcessed = [&](QObject *, int, const QString &, int err, int, int) {
        ++events;
        // The second report, -120, is where the component is deleted inside its own callback.
        if (err == -120) {
            delete server;
            server = nullptr;
        }
    };
    server->Start();
    // qWaitFor spins the event loop until the handler has run the delete.
    QVERIFY(QTest::qWaitFor([&] { return server == nullptr; }, 10000));
    // Half a second more, during which any late event would still raise the count.
    QTest::qWait(500);
    QCOMPARE(events, 2); // -110, -120; nothing after the component went away
}

void tst_ctEmailThread::severalConnectionsShareTheRecipients()
{
    TEmailServer server;
    MailEventLog log(server);
    QStringList recipients;
    for (int i = 0; i < 6; ++i)
        recipients.append(QStringLiteral("r%1@a.test").arg(i));
    configure(server, recipients);
    // Three connections: Start creates three workers at once, and they share one list of
    // recipients.
    server.setConnections(3);
    server.Start();
    QCOMPARE(server.liveWorkers(), 3);
    QVERIFY(log.waitFinished());
    for (int i = 0; i < 6; ++i)
        QCOMPARE(log.codesOf(i), delivered);
    QStringList received;
    for (const ReceivedMail &mail : newMessages())
        received += mail.rcptTos;
    // Which connection carries which recipient is not fixed, so only the sorted list is compared.
    received.sort();
    QCOMPARE(received, recipients);
}

void tst_ctEmailThread::brokenConnectionsAreReportedWithText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("text");
    // In the DATA rows, codes -110 to -130 come before the break; the other rows fail before any
    // of them.
    QTest::newRow("reset in DATA")
            << int(BreakingPeer::ResetInData) << QList<int>({-110, -120, -130, 10054})
            << QStringLiteral("Connection closed or reset by the server");
    // The client finds the connection gone while it hands the message to the system.
    QTest::newRow("reset after go-ahead")
            << int(BreakingPeer::ResetAfterGoAhead) << QList<int>({-110, -120, -130, 10054})
            << QStringLiteral("Connection closed or reset by the server");
    QTest::newRow("closed when greeted")
            << int(BreakingPeer::CloseAfterEhlo) << QList<int>{10054}
            << QStringLiteral("Connection closed or reset by the server");
    QTest::newRow("no reply")
            << int(BreakingPeer::InvalidReply) << QList<int>{10053}
            << QStringLiteral("Connection aborted (bad reply or secure connection failed)");
}

void tst_ctEmailThread::brokenConnectionsAreReportedWithText()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, codes);
    QFETCH(QString, text);
    // The peer lives for the whole row, and its port is handed to the server below.
    BreakingPeer peer{BreakingPeer::Kind(kind)};
    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("large.bin"));
    // 3 MiB of 'z' makes a body large enough that the client is still sending when the reset
    // arrives.
    TestEnvironment::writeFile(attachment, QByteArray(3 * 1024 * 1024, 'z'));
    TEmailServer server;
    MailEventLog log(server);
    configure(server, {QStringLiteral("bob@far.example")});
    server.setHostType(htExternal);
    server.setHost(QStringLiteral("127.0.0.1"));
    server.setPort(QString::number(peer.port()));
    server.setAllowPlainTextAuth(true); // the peer offers no STARTTLS
    server.setAttachments(QStringList{attachment});
    server.Start();
    QVERIFY(log.waitFinished());
    QCOMPARE(log.codesOf(0), codes);
    QString shown;
    // The last code is the failure itself, and ErrorText maps it to the text the row expects.
    server.ErrorText(codes.last(), shown);
    QCOMPARE(shown, text);
}

void tst_ctEmailThread::passwordOnlyOverEncryptedConnections_data()
{
    QTest::addColumn<bool>("allowPlainText");
    QTest::newRow("refused by default") << false;
    QTest::newRow("allowed by the property") << true;
}

// The provider offers no STARTTLS: the password (and the message) go out only when the
// property allows it.
void tst_ctEmailThread::passwordOnlyOverEncryptedConnections()
{
    QFETCH(bool, allowPlainText);
    const qsizetype before = m_plainProvider.messages().size();
    // An unchanged count after a refused run shows that no credentials reached the provider.
    const int credentialsBefore = m_plainProvider.credentialsReceived();
    TEmailServer server;
    // Plain-text authentication is off on a new component.
    QCOMPARE(server.AllowPlainTextAuth(), false);
    MailEventLog log(server);
    configure(server, {QStringLiteral("someone@far.example")});
    server.setHostType(htExternal);
    server.setHost(QStringLiteral("127.0.0.1"));
    server.setPort(QString::number(m_plainProvider.port()));
    server.setAuthType(atAuthLogin);
    server.setUsername(QStringLiteral("ann"));
    server.setPassword(QStringLiteral("Pr0vider-pw"));
    server.setAllowPlainTextAuth(allowPlainText);
    server.Start();
    QVERIFY(log.waitFinished());
    const QList<ReceivedMail> mails = m_plainProvider.messages().mid(before);
    if (allowPlainText) {
        QCOMPARE(log.codesOf(0), delivered);
        QCOMPARE(m_plainProvider.credentialsReceived(), credentialsBefore + 1);
        QCOMPARE(mails.size(), 1);
        // Delivered without TLS, since this provider offers none, yet authenticated.
        QVERIFY(!mails.first().tls);
        QVERIFY(mails.first().authenticated);
        return;
    }
    // Without the user's leave, a provider that offers no encryption is not spoken to.
    QCOMPARE(log.codesOf(0), QList<int>({SmtpClient::ErrorAuthNeedsEncryption}));
    QString shown;
    server.ErrorText(SmtpClient::ErrorAuthNeedsEncryption, shown);
    QCOMPARE(shown, QStringLiteral("Encryption required for authentication"));
    QCOMPARE(m_plainProvider.credentialsReceived(), credentialsBefore);
    // Nothing was stored for this row.
    QVERIFY(mails.isEmpty());
}

// Runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(tst_ctEmailThread)
#include "tst_ctEmailThread.moc"
