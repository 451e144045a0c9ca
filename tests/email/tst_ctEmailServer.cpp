/*
 * Unit tests for TEmailServer that cover its defaults, how its setters normalise values, the
 * setters that throw while a run is busy, the checks Start makes, how many workers it starts, and
 * how runs end. Each run is kept idle without any network by sending to "nobody@" recipients, so
 * only the watchdog timer can end it. MailEventLog records OnFinished events, including their time
 * and sender. Refused changes surface as ScribletError exceptions, and busyMessage turns them into
 * their message text for comparison.
 */
#include "DnsServers.h"
#include "MailEventLog.h"
#include "TestEnvironment.h"
#include "ctEmailServer.h"
#include "ctEmailThread.h"

#include <QTest>
#include <functional>

namespace {

// A run that stays busy without any network: an address with nothing after "@" makes
// its worker wait for the watchdog.
void startIdleRun(TEmailServer &server, int recipients = 1)
{
    // From is always set because Start refuses an empty From, and Dns is filled in only when the
    // caller left it empty, so a list set beforehand survives.
    server.setFrom(QStringLiteral("ann@a.test"));
    if (server.Dns().isEmpty())
        server.setDns(QStringLiteral("127.0.0.1"));
    // A one-second time-out means the watchdog ends the idle run after about one second, which the
    // timing check in watchdogEndsIdleRunAfterTimeOut relies on.
    server.setTimeOut(1);
    // QStringList(n, value) holds n copies of the same address; with recipients set to 0 the list
    // is empty.
    server.setRecipients(QStringList(recipients, QStringLiteral("nobody@")));
    server.Start();
}

// Returns the message of a ScribletError thrown by the change, or an empty string if nothing is
// thrown; exceptions of any other type pass through.
QString busyMessage(const std::function<void()> &change)
{
    try {
        change();
    } catch (const ScribletError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class tst_ctEmailServer : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void settersNormaliseValues();
    void listSettersCopyAndAcceptNull();
    void guardedSettersRefuseDuringRun_data();
    void guardedSettersRefuseDuringRun();
    void plainSettersWorkDuringRun();
    void startRefusesEmptyFromAndDns();
    void startSplitsDnsServers();
    void workersAreLimitedByRecipients_data();
    void workersAreLimitedByRecipients();
    void runWithoutRecipientsFinishesAtOnce();
    void watchdogEndsIdleRunAfterTimeOut();
    void missingAttachmentFailsStartAndRunStillFinishes();
    void errorText_data();
    void errorText();
    void getDnsServer();
    void destroyingDuringRunEndsWorkers();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }
};

void tst_ctEmailServer::defaults()
{
    TEmailServer server;
    QCOMPARE(server.Connections(), 1);
    QCOMPARE(server.TimeOut(), 60);
    QCOMPARE(server.CharSet(), QStringLiteral("iso-8859-1"));
    QCOMPARE(server.XMailer(), QStringLiteral("Microsoft Outlook Express 6.00.2600.0000"));
    QCOMPARE(server.Port(), QStringLiteral("smtp"));
    QCOMPARE(server.ContentType(), ctPlainText);
    QCOMPARE(server.ServerAction(), SendMail);
    QCOMPARE(server.SendStyle(), Progressive);
    QCOMPARE(server.HostType(), htInternal);
    QCOMPARE(server.AuthType(), atAuthNone);
    QCOMPARE(server.Priority(), ptNormal);
    QVERIFY(!server.RequestReadReceipt());
    QVERIFY(server.From().isEmpty() && server.Dns().isEmpty() && server.Recipients().isEmpty());
    QVERIFY(!server.isBusy());
    QVERIFY(!server.OnFinished && !server.OnEMailProcessed && !server.OnSendRetry);
    // The finish timer exists from construction with a 100 ms interval but is only started during
    // a run.
    QCOMPARE(server.finishTimer()->interval(), 100);
    QVERIFY(!server.finishTimer()->isActive());
    QVERIFY(!server.watchdogTimer()->isActive());
}

void tst_ctEmailServer::settersNormaliseValues()
{
    TEmailServer server;
    // Connection counts below 1 are raised to 1, and a time-out of 0 falls back to the default of
    // 60.
    server.setConnections(0);
    QCOMPARE(server.Connections(), 1);
    server.setConnections(-5);
    QCOMPARE(server.Connections(), 1);
    server.setConnections(8);
    QCOMPARE(server.Connections(), 8);
    server.setTimeOut(0);
    QCOMPARE(server.TimeOut(), 60);
    server.setTimeOut(5);
    QCOMPARE(server.TimeOut(), 5);
    // setDns trims only the outer whitespace and keeps inner runs of spaces as they are; an
    // all-blank value becomes an empty string.
    server.setDns(QStringLiteral("  192.0.2.1    192.0.2.2  "));
    QCOMPARE(server.Dns(), QStringLiteral("192.0.2.1    192.0.2.2"));
    server.setDns(QStringLiteral("   "));
    QCOMPARE(server.Dns(), QString());
}

void tst_ctEmailServer::listSettersCopyAndAcceptNull()
{
    TEmailServer server;
    // The server keeps its own copy, so appending to the caller's list afterwards leaves it with
    // one entry; passing nullptr clears the list.
    QStringList recipients{QStringLiteral("a@b.test")};
    server.setRecipients(recipients);
    recipients.append(QStringLiteral("c@d.test"));
    QCOMPARE(server.Recipients().size(), 1);
    server.setRecipients(nullptr);
    QVERIFY(server.Recipients().isEmpty());
    server.setBody(QStringList{QStringLiteral("x")});
    server.setBody(nullptr);
    QVERIFY(server.Body().isEmpty());
    server.setHtmlGraphicFiles(QStringList{QStringLiteral("/p.png")});
    QCOMPARE(server.HtmlGraphicFiles(), QStringList{QStringLiteral("/p.png")});
}

void tst_ctEmailServer::guardedSettersRefuseDuringRun_data()
{
    QTest::addColumn<std::function<void(TEmailServer &)>>("change");
    QTest::addColumn<std::function<bool(const TEmailServer &)>>("unchanged");
    using Change = std::function<void(TEmailServer &)>;
    using Check = std::function<bool(const TEmailServer &)>;
    // Captured by value into the change lambdas, so each row keeps its own copy after this
    // function returns.
    const QStringList list{QStringLiteral("z")};
    QTest::newRow("Subject") << Change([](TEmailServer &s) { s.setSubject(QStringLiteral("x")); })
                             << Check([](const TEmailServer &s) { return s.Subject().isEmpty(); });
    QTest::newRow("Recipients") << Change([list](TEmailServer &s) {
        s.setRecipients(list);
    }) << Check([](const TEmailServer &s) { return s.Recipients().value(0) == u"nobody@"; });
    QTest::newRow("Body") << Change([list](TEmailServer &s) { s.setBody(list); })
                          << Check([](const TEmailServer &s) { return s.Body().isEmpty(); });
    QTest::newRow("Dns") << Change([](TEmailServer &s) { s.setDns(QStringLiteral("1.1.1.1")); })
                         << Check([](const TEmailServer &s) { return s.Dns() == u"127.0.0.1"; });
    QTest::newRow("Attachments") << Change([list](TEmailServer &s) {
        s.setAttachments(list);
    }) << Check([](const TEmailServer &s) { return s.Attachments().isEmpty(); });
    QTest::newRow("HtmlGraphicFiles")
            << Change([list](TEmailServer &s) { s.setHtmlGraphicFiles(list); })
            << Check([](const TEmailServer &s) { return s.HtmlGraphicFiles().isEmpty(); });
    QTest::newRow("ServerAction") << Change([](TEmailServer &s) {
        s.setServerAction(Manual);
    }) << Check([](const TEmailServer &s) { return s.ServerAction() == SendMail; });
    QTest::newRow("SendStyle") << Change([](TEmailServer &s) {
        s.setSendStyle(Selective);
    }) << Check([](const TEmailServer &s) { return s.SendStyle() == Progressive; });
    QTest::newRow("HostType") << Change([](TEmailServer &s) {
        s.setHostType(htExternal);
    }) << Check([](const TEmailServer &s) { return s.HostType() == htInternal; });
    QTest::newRow("AuthType") << Change([](TEmailServer &s) {
        s.setAuthType(atAuthLogin);
    }) << Check([](const TEmailServer &s) { return s.AuthType() == atAuthNone; });
    QTest::newRow("Priority") << Change([](TEmailServer &s) {
        s.SetPriorityType(ptHigh);
    }) << Check([](const TEmailServer &s) { return s.Priority() == ptNormal; });
    QTest::newRow("Connections") << Change([](TEmailServer &s) {
        s.setConnections(4);
    }) << Check([](const TEmailServer &s) { return s.Connections() == 1; });
    QTest::newRow("TimeOut") << Change([](TEmailServer &s) { s.setTimeOut(9); })
                             << Check([](const TEmailServer &s) { return s.TimeOut() == 1; });
}

void tst_ctEmailServer::guardedSettersRefuseDuringRun()
{
    QFETCH(std::function<void(TEmailServer &)>, change);
    QFETCH(std::function<bool(const TEmailServer &)>, unchanged);
    TEmailServer server;
    startIdleRun(server);
    QVERIFY(server.isBusy());
    // Each guarded setter must throw "Component is still busy" and leave its property as it was
    // before the call.
    QCOMPARE(busyMessage([&] { change(server); }), QStringLiteral("Component is still busy"));
    QVERIFY(unchanged(server));
}

void tst_ctEmailServer::plainSettersWorkDuringRun()
{
    TEmailServer server;
    startIdleRun(server);
    // Host, From and XMailer are not guarded, so they take new values even while a run is busy.
    server.setHost(QStringLiteral("smtp.a.test"));
    server.setFrom(QStringLiteral("other@a.test"));
    server.setXMailer(QStringLiteral("Scriblet"));
    QCOMPARE(server.Host(), QStringLiteral("smtp.a.test"));
    QCOMPARE(server.From(), QStringLiteral("other@a.test"));
    QCOMPARE(server.XMailer(), QStringLiteral("Scriblet"));
}

void tst_ctEmailServer::startRefusesEmptyFromAndDns()
{
    TEmailServer server;
    server.setRecipients(QStringList{QStringLiteral("a@b.test")});
    server.setDns(QStringLiteral("127.0.0.1"));
    // With Dns set, an empty From is refused first; then a blank Dns, trimmed to empty, is refused
    // with its own message, and neither failed Start leaves the server busy or starts a worker.
    QCOMPARE(busyMessage([&] { server.Start(); }),
             QStringLiteral("The email FROM property is empty"));
    QVERIFY(!server.isBusy());
    server.setFrom(QStringLiteral("ann@a.test"));
    server.setDns(QStringLiteral("  "));
    QCOMPARE(busyMessage([&] { server.Start(); }), QStringLiteral("No DNS SERVER Available"));
    QVERIFY(!server.isBusy());
    QCOMPARE(server.liveWorkers(), 0);
}

void tst_ctEmailServer::startSplitsDnsServers()
{
    TEmailServer server;
    server.setDns(QStringLiteral("  127.0.0.1     127.0.0.2:5353 "));
    startIdleRun(server);
    // Start splits the Dns text on runs of whitespace, and a host:port entry stays whole.
    QCOMPARE(server.run().DnsList,
             QStringList({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2:5353")}));
}

void tst_ctEmailServer::workersAreLimitedByRecipients_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("workers");
    QTest::newRow("one connection") << 1 << 1;
    // Workers are the smaller of connections and recipients: one connection gives 1, and five
    // connections for three recipients gives 3.
    QTest::newRow("five connections") << 5 << 3;
}

void tst_ctEmailServer::workersAreLimitedByRecipients()
{
    QFETCH(int, connections);
    QFETCH(int, workers);
    TEmailServer server;
    server.setConnections(connections);
    startIdleRun(server, 3);
    QCOMPARE(server.liveWorkers(), workers);
    QCOMPARE(server.run().Workers.size(), workers);
    // Each started worker has taken one recipient, so the next recipient index equals the worker
    // count.
    QCOMPARE(server.run().NextRecipient, workers);
}

void tst_ctEmailServer::runWithoutRecipientsFinishesAtOnce()
{
    TEmailServer server;
    MailEventLog log(server);
    startIdleRun(server, 0);
    // With no recipients, Start leaves the server not busy straight away, yet OnFinished is still
    // delivered and the watchdog does not keep running.
    QVERIFY(!server.isBusy());
    QVERIFY(log.waitFinished(15000));
    QVERIFY(!server.watchdogTimer()->isActive());
}

// An idle run ends only through the watchdog's time-out; OnFinished follows the finish delay.
void tst_ctEmailServer::watchdogEndsIdleRunAfterTimeOut()
{
    TEmailServer server;
    MailEventLog log(server);
    startIdleRun(server, 2);
    // The watchdog checks every 200 ms; with TimeOut 1 the run should end between 1000 and 10000
    // ms after it started.
    QCOMPARE(server.watchdogTimer()->interval(), 200);
    QVERIFY(server.watchdogTimer()->isActive());
    QVERIFY(log.waitFinished(15000));
    QVERIFY2(log.finishedAt >= 1000 && log.finishedAt < 10000,
             qPrintable(QString::number(log.finishedAt)));
    // The finish timer is the sender, so OnFinished comes from the finish timer after the watchdog
    // has ended the run, and exactly once.
    QCOMPARE(log.finishedSender, server.finishTimer());
    QVERIFY(!log.finishedAborted);
    QCOMPARE(log.finishedCount, 1);
    // An idle run ending by time-out reports no per-recipient result codes.
    QVERIFY(log.codes.isEmpty());
    QVERIFY(!server.isBusy());
    QCOMPARE(server.liveWorkers(), 0);
    QVERIFY(!server.watchdogTimer()->isActive());
    QVERIFY(!server.finishTimer()->isActive());
}

void tst_ctEmailServer::missingAttachmentFailsStartAndRunStillFinishes()
{
    TEmailServer server;
    MailEventLog log(server);
    server.setAttachments(QStringList{QStringLiteral("/nonexistent/letter.rtf")});
    QCOMPARE(busyMessage([&] { startIdleRun(server); }),
             QStringLiteral("File not found '/nonexistent/letter.rtf'"));
    QVERIFY(!server.isBusy());
    // Start throws only after its first worker is running, so the server is not busy, but that
    // worker stays live until the watchdog ends it.
    QCOMPARE(server.liveWorkers(), 1); // left for the watchdog
    QVERIFY(log.waitFinished(15000));
    QCOMPARE(server.liveWorkers(), 0);
}

void tst_ctEmailServer::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("550") << 550 << QStringLiteral("MailBox Unavailable");
    QTest::newRow("552") << 552 << QStringLiteral("Mailbox FULL!");
    QTest::newRow("10044") << 10044 << QStringLiteral("Mailbox FULL!");
    QTest::newRow("609") << 609 << QStringLiteral("Dns Server Not Responding");
    QTest::newRow("615") << 615 << QStringLiteral("Email Address Error");
    QTest::newRow("10005") << 10005
                           << QStringLiteral(
                                      "Need a \"Host\" for use in the \"SMTP_Send\" command");
    QTest::newRow("10061") << 10061 << QStringLiteral("Connection attempt was forcefully rejected");
    QTest::newRow("11001") << 11001 << QStringLiteral("Sender address INVALID");
    QTest::newRow("10053") << 10053
                           << QStringLiteral(
                                      "Connection aborted (bad reply or secure connection failed)");
    QTest::newRow("10054") << 10054 << QStringLiteral("Connection closed or reset by the server");
    QTest::newRow("10065") << 10065 << QStringLiteral("Host or network unreachable");
    QTest::newRow("535") << 535 << QStringLiteral("Authentication failed (user name or password)");
    QTest::newRow("538") << 538 << QStringLiteral("Encryption required for authentication");
    // Only codes with a known text overwrite the result: -612 has its own text, while 612, 0 and
    // -110 leave "before" in place, and 552 and 10044 share one text.
    QTest::newRow("-612") << -612 << QStringLiteral("MxRetry Complete");
    QTest::newRow("612 unchanged") << 612 << QStringLiteral("before");
    QTest::newRow("0 unchanged") << 0 << QStringLiteral("before");
    QTest::newRow("-110 unchanged") << -110 << QStringLiteral("before");
}

void tst_ctEmailServer::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    TEmailServer server;
    QString result = QStringLiteral("before");
    server.ErrorText(code, result);
    QCOMPARE(result, text);
}

void tst_ctEmailServer::getDnsServer()
{
    QStringList servers;
    ListDnsServers(&servers);
    TEmailServer server;
    QString result = QStringLiteral("unchanged");
    // Server indexes start at 1, so both 0 and count + 1 are out of range and leave the result
    // unchanged; on a host with no DNS servers only these two checks run.
    server.GetDnsServer(int(servers.size()) + 1, result);
    QCOMPARE(result, QStringLiteral("unchanged"));
    server.GetDnsServer(0, result);
    QCOMPARE(result, QStringLiteral("unchanged"));
    if (!servers.isEmpty()) {
        server.GetDnsServer(1, result);
        QCOMPARE(result, servers.first());
    }
}

void tst_ctEmailServer::destroyingDuringRunEndsWorkers()
{
    bool finished = false;
    {
        TEmailServer server;
        // The handler captures the local flag by reference, so any call made after the server's
        // block ends would still be recorded.
        server.OnFinished = [&finished](QObject *, bool) {
            finished = true;
        };
        startIdleRun(server, 2);
    }
    // Waiting longer than the 100 ms finish interval shows that destroying a busy server reports
    // no OnFinished.
    QTest::qWait(300); // a pending finish or worker deletion would run now
    QVERIFY(!finished);
}

QTEST_GUILESS_MAIN(tst_ctEmailServer)
#include "tst_ctEmailServer.moc"
