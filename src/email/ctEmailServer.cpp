/*
 * Runs an SMTP delivery to many recipients. The setters copy the delivery settings, Start splits
 * the DNS list and creates up to Connections TEmailThread workers, and two timers watch the run
 * and end it. Most setters call guard, so changing them while Busy throws. Workers share a
 * TEmailRun through a shared_ptr; its Workers list marks ended workers with null slots.
 * WatchdogTick ends workers past TimeOut seconds or once the run is flagged finished, and
 * FinishTick stops both timers and raises OnFinished.
 */
#include "ctEmailServer.h"

#include "DnsServers.h"
#include "SmtpClient.h"
#include "ctEmailThread.h"

#include <QElapsedTimer>
#include <QHash>

namespace {

// Timer periods in milliseconds; a worker whose current recipient started more than IdleSeconds
// ago counts as idle.
constexpr int WatchdogInterval = 200;
constexpr int FinishInterval = 100;
constexpr double IdleSeconds = 1.0;

QStringList copyOf(const QStringList *list)
{
    return list ? *list : QStringList();
}

} // namespace

TEmailServer::TEmailServer(QObject *owner)
    : QObject(owner)
    , m_run(std::make_shared<TEmailRun>())
    , m_FinishTimer(std::make_unique<QTimer>())
    , m_WatchdogTimer(new QTimer(this))
{
    m_FinishTimer->setInterval(FinishInterval);
    connect(m_FinishTimer.get(), &QTimer::timeout, this, &TEmailServer::FinishTick);
    connect(m_WatchdogTimer, &QTimer::timeout, this, &TEmailServer::WatchdogTick);
    // Workers reach the finish timer through the run; the QPointer becomes null if the timer is
    // deleted, and the destructor clears it itself.
    m_run->FinishTimer = m_FinishTimer.get();
}

// Live workers end with the component; one whose callback is still running is only
// detached here and deleted once that callback returns.
TEmailServer::~TEmailServer()
{
    // The timers stop first, so no tick reaches a component being destroyed.
    m_WatchdogTimer->stop();
    m_FinishTimer->stop();
    m_run->FinishTimer = nullptr;
    // The list is swapped out first, so the run, which may outlive the component, keeps no pointer
    // to an ended worker.
    const QList<TEmailThread *> workers = std::exchange(m_run->Workers, {});
    for (TEmailThread *worker : workers) {
        if (worker)
            worker->End();
    }
}

qint64 TEmailServer::tickCount()
{
    // Started on the first call; only differences between tick values mean anything.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

void TEmailServer::guard() const
{
    if (m_run->Busy)
        throw TEmailServerException(QStringLiteral("Component is still busy"));
}

void TEmailServer::setConnections(int value)
{
    guard();
    // Zero or negative falls back to one connection.
    m_Connections = value <= 0 ? 1 : value;
}

void TEmailServer::setTimeOut(int value)
{
    guard();
    // Zero or negative falls back to 60 seconds.
    m_TimeOut = value <= 0 ? 60 : value;
}

void TEmailServer::setSubject(const QString &value)
{
    guard();
    m_Subject = value;
}

void TEmailServer::setRecipients(const QStringList *value)
{
    guard();
    // A null list clears the property.
    m_Recipients = copyOf(value);
}

void TEmailServer::setBody(const QStringList *value)
{
    guard();
    m_Body = copyOf(value);
}

void TEmailServer::setDns(const QString &value)
{
    guard();
    // Trimmed so that Start's split on blanks meets no leading or trailing blank.
    m_Dns = value.trimmed();
}

void TEmailServer::setAttachments(const QStringList *value)
{
    guard();
    m_Attachments = copyOf(value);
}

void TEmailServer::setHtmlGraphicFiles(const QStringList *value)
{
    guard();
    m_HtmlGraphicFiles = copyOf(value);
}

void TEmailServer::setServerAction(TServerAction value)
{
    guard();
    m_ServerAction = value;
}

void TEmailServer::setSendStyle(TSendStyle value)
{
    guard();
    m_SendStyle = value;
}

void TEmailServer::setHostType(THostType value)
{
    guard();
    m_HostType = value;
}

void TEmailServer::setAuthType(TAuthType value)
{
    guard();
    m_AuthType = value;
}

void TEmailServer::SetPriorityType(TPriorityType value)
{
    guard();
    m_Priority = value;
}

void TEmailServer::Start()
{
    if (m_From.isEmpty())
        throw TEmailServerException(QStringLiteral("The email FROM property is empty"));
    TEmailRun &run = *m_run;
    // Busy is set before the try so a throw inside it can reset it; the From check above throws
    // before Busy is touched.
    run.Busy = true;
    m_Aborted = false;
    try {
        m_WatchdogTimer->setInterval(WatchdogInterval);
        m_WatchdogTimer->start();
        run.LiveWorkers = 0;
        run.DnsList.clear();
        if (m_Dns.isEmpty())
            throw TEmailServerException(QStringLiteral("No DNS SERVER Available"));
        // Splits on blanks and trims after each cut, so runs of blanks give no empty names: "ns1
        // ns2" gives "ns1" and "ns2".
        QString rest = m_Dns;
        while (!rest.isEmpty()) {
            const qsizetype blank = rest.indexOf(u' ');
            if (blank < 0) {
                run.DnsList.append(rest);
                break;
            }
            run.DnsList.append(rest.left(blank));
            rest = rest.mid(blank + 1).trimmed();
        }
        createWorkers();
        // Reset from any earlier run; the watchdog cannot tick before control returns to the event
        // loop.
        m_FinishAll = false;
    } catch (...) {
        run.Busy = false;
        throw;
    }
}

bool TEmailServer::Abort()
{
    bool ended = false;
    for (TEmailThread *&worker : m_run->Workers) {
        if (!worker)
            continue;
        // m_Aborted is set only when a live worker was actually ended.
        m_Aborted = true;
        ended = true;
        // The slot is nulled before End, so the watchdog and the destructor skip it.
        std::exchange(worker, nullptr)->End();
    }
    return ended;
}

void TEmailServer::createWorkers()
{
    TEmailRun &run = *m_run;
    run.Workers.clear();
    run.NextRecipient = 0;
    // The run takes its own copies of the message fields the workers read.
    run.Subject = m_Subject;
    run.Body = m_Body;
    run.Recipients = m_Recipients;
    // Handlers are copied now; changing an On... member after Start does not reach the workers of
    // this run.
    const TEmailEvents events{OnEMailProcessed,
                              OnPrepareData,
                              OnDisplayMsg,
                              OnEMailValid,
                              OnEmailMailFrom,
                              OnEmailConnected,
                              OnEmailSent,
                              OnEmailQuit};
    // Connections 5 with 3 recipients gives 3 workers; no recipients gives none.
    const qsizetype count = qMin<qsizetype>(m_Connections, m_Recipients.size());
    if (count == 0) {
        // Nothing to deliver: the run ends at once.
        run.Busy = false;
        // The finish timer still runs, so OnFinished is raised as for any other run.
        m_FinishTimer->start();
        return;
    }
    for (qsizetype i = 0; i < count; ++i) {
        auto *worker = new TEmailThread(this, m_run, events);
        run.Workers.append(worker);
        worker->Configure(*this);
        // Start tick for the timeout and idle checks.
        worker->RecipientStartTick = tickCount();
        worker->NoMoreWork = false;
        worker->NextMail();
    }
}

void TEmailServer::WatchdogTick()
{
    const qint64 now = tickCount();
    const auto age = [now](const TEmailThread *worker) {
        // Age in seconds since the worker's current recipient started.
        return double(now - worker->RecipientStartTick) * 0.001;
    };
    QList<TEmailThread *> &workers = m_run->Workers;
    for (qsizetype i = 0; i < workers.size(); ++i) {
        TEmailThread *worker = workers.at(i);
        // Once m_FinishAll is set, every remaining worker is ended on this tick.
        if (worker && (age(worker) > double(m_TimeOut) || m_FinishAll)) {
            workers[i] = nullptr;
            worker->End();
        }
    }
    bool anyIdle = false;
    bool allDone = true;
    for (const TEmailThread *worker : std::as_const(workers)) {
        // Any ended slot stops the idle check for this tick.
        if (!worker)
            return;
        anyIdle = anyIdle || age(worker) > IdleSeconds;
        allDone = allDone && worker->NoMoreWork;
    }
    // Flagged only when every worker has no more work and at least one has been idle over
    // IdleSeconds; the next tick then ends them all.
    if (anyIdle && allDone)
        m_FinishAll = true;
}

void TEmailServer::FinishTick()
{
    m_WatchdogTimer->stop();
    m_FinishTimer->stop();
    // The sender passed on is the finish timer, not the component.
    if (OnFinished)
        OnFinished(m_FinishTimer.get(), m_Aborted);
}

void TEmailServer::GetDnsServer(int Index, QString &Result)
{
    try {
        QStringList servers;
        ListDnsServers(&servers);
        // Index counts from 1: with three servers, Index 2 gives the second, and 0 or 4 leaves
        // Result as it was.
        if (Index >= 1 && Index <= servers.size())
            Result = servers.at(Index - 1);
    } catch (...) {
        // Result stays as it was.
    }
}

// Beyond the delivery's fixed table, the codes that this SMTP client itself reports
// (authentication replies, a connection aborted or reset, an unreachable host) have a text
// too, so that no error reaches the user with an empty explanation.
void TEmailServer::ErrorText(int Code, QString &Text)
{
    static const QHash<int, const char16_t *> texts{
            {421, u"Too many concurrent SMTP connections from one IP address"},
            {426, u"SMTP Aborted"},
            {500, u"Invalid Email Address"},
            {501, u"Syntax error (or Invalid Address)"},
            {502, u"Command Not Implemented"},
            {503, u"Bad sequence of commands"},
            {504, u"Command parameter not implemented"},
            {530, u"Authentication required"},
            {535, u"Authentication failed (user name or password)"},
            {550, u"MailBox Unavailable"},
            {551, u"User Not Local"},
            {552, u"Mailbox FULL!"},
            {553, u"Account Deactivated"},
            {554, u"Transaction Failed"},
            {TEmailThread::NullMxCode, u"Domain does not accept mail"},
            {SmtpClient::ErrorAuthNeedsEncryption, u"Encryption required for authentication"},
            {602, u"Timeout"},
            {603, u"OPEN Command Failed"},
            {604, u"RCPT Command Failed"},
            {605, u"MAILFROM Command Failed"},
            {606, u"QUIT Command Failed"},
            {607, u"DATA Command Failed"},
            {608, u"User Aborted"},
            {609, u"Dns Server Not Responding"},
            {610, u"CONNECT Command Failed"},
            {611, u"HELO Command Failed"},
            {615, u"Email Address Error"},
            {10004, u"Invalid Reference(SMTP Error)"},
            {10005, u"Need a \"Host\" for use in the \"SMTP_Send\" command"},
            {10006, u"Need a \"From\" for use in the \"SMTP_Send\" command"},
            {10007, u"Need a recipient for use in the \"SMTP_Send\" command"},
            {10008, u"Already logged in"},
            {10040, u"Bad sequence of commands"},
            {10041, u"Command parameter not implemented"},
            {10042, u"Requested action not taken: Mailbox unavailable"},
            {10043, u"User not local"},
            {10044, u"Mailbox FULL!"},
            {10045, u"Mailbox name not allowed"},
            {10046, u"Transaction Failed"},
            {SmtpClient::ErrorAborted,
             u"Connection aborted (bad reply or secure connection failed)"},
            {SmtpClient::ErrorReset, u"Connection closed or reset by the server"},
            {10060, u"Connection attempt timed out"},
            {10061, u"Connection attempt was forcefully rejected"},
            {SmtpClient::ErrorUnreachable, u"Host or network unreachable"},
            {11001, u"Sender address INVALID"},
            {-612, u"MxRetry Complete"},
            {-613, u"RCRetry Complete"},
    };
    // Each text is a UTF-16 literal in the table, converted only when its code is looked up.
    const auto found = texts.constFind(Code);
    if (found != texts.constEnd())
        Text = QString::fromUtf16(found.value());
}
