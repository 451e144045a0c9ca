/*
 * Runs one mail worker that sends to, or checks, one recipient at a time. NextMail claims the next
 * recipient from the run shared by all workers, then finds a host: it connects to the configured
 * host directly or asks DNS for MX records first. After that, each completed SMTP request arrives
 * at RequestDone, which picks the next step through DoStep until Quit. Every outcome goes through
 * Report to the user's event handlers; with the Progressive style a finished or failed recipient
 * starts the next one. Callbacks hold a CallbackScope so that End, even when a handler calls it,
 * deletes the worker only once no callback is on the stack.
 */
#include "ctEmailThread.h"

#include <QDebug>

namespace {

// The cut point WrapBody uses for body lines.
constexpr int WrapLength = 1021;

// Any auth type not listed here, including atAuthNone, gives the client no authentication.
SmtpClient::AuthType clientAuthType(TAuthType type)
{
    switch (type) {
    case atAuthPlain:
        return SmtpClient::AuthType::Plain;
    case atAuthLogin:
        return SmtpClient::AuthType::Login;
    case atAuthCramMD5:
        return SmtpClient::AuthType::CramMD5;
    default:
        return SmtpClient::AuthType::None;
    }
}

// Anything other than HTML or multipart is sent as plain text.
MimeMessage::BodyType clientContentType(TContentType type)
{
    switch (type) {
    case ctHTML:
        return MimeMessage::BodyType::Html;
    case ctMultiPart:
        return MimeMessage::BodyType::MultiPart;
    default:
        return MimeMessage::BodyType::PlainText;
    }
}

// Any priority other than high or low is sent as normal.
MimeMessage::Priority clientPriority(TPriorityType type)
{
    switch (type) {
    case ptHigh:
        return MimeMessage::Priority::High;
    case ptLow:
        return MimeMessage::Priority::Low;
    default:
        return MimeMessage::Priority::Normal;
    }
}

} // namespace

TEmailThread::CallbackScope::CallbackScope(TEmailThread *worker)
    : m_worker(worker)
{
    ++m_worker->m_callbackDepth;
}

TEmailThread::CallbackScope::~CallbackScope()
{
    // Only the outermost scope acts, and only after End has asked for deletion. The flag is
    // cleared before queuing, so a callback that runs before the queued delete cannot queue a
    // second one.
    if (--m_worker->m_callbackDepth == 0 && m_worker->m_deleteWhenIdle) {
        m_worker->m_deleteWhenIdle = false;
        // Still inside a signal of the client or the DNS query: delete from the event loop.
        TEmailThread *worker = m_worker;
        QMetaObject::invokeMethod(
                worker, [worker] { delete worker; }, Qt::QueuedConnection);
    }
}

// Counts itself into the run's LiveWorkers, which the destructor takes back. The client and the
// DNS query are children of this worker, so their signals stop when it dies.
TEmailThread::TEmailThread(TEmailServer *server,
                           std::shared_ptr<TEmailRun> run,
                           const TEmailEvents &events)
    : m_server(server)
    , m_run(std::move(run))
    , m_events(events)
    , m_SmtpClient(new SmtpClient(this))
    , m_DnsQuery(new MxQuery(this))
{
    ++m_run->LiveWorkers;
    RecipientStartTick = TEmailServer::tickCount();
    m_SmtpClient->ContentType = clientContentType(server->ContentType());
    m_SmtpClient->authType = clientAuthType(server->AuthType());
    m_SmtpClient->HdrPriority = clientPriority(server->Priority());
    connect(m_SmtpClient, &SmtpClient::requestDone, this, &TEmailThread::RequestDone);
    connect(m_SmtpClient, &SmtpClient::getData, this, &TEmailThread::GetData);
    // The response handler runs user code that may call End, so it holds a scope like the other
    // callbacks.
    connect(m_SmtpClient, &SmtpClient::response, this, [this](const QString &line) {
        CallbackScope scope(this);
        DisplayMsg(line);
    });
    connect(m_DnsQuery, &MxQuery::requestDone, this, &TEmailThread::DnsRequestDone);
}

TEmailThread::~TEmailThread()
{
    // The last worker to go marks the run idle and starts its finish timer if there is one.
    if (--m_run->LiveWorkers == 0) {
        m_run->Busy = false;
        if (m_run->FinishTimer)
            m_run->FinishTimer->start();
    }
    // The client and the DNS query are children: their connections close with them.
}

// Copies the run's settings into the worker and its client; NextMail, DoStep and RequestDone
// choose their steps from the copied action, style, host type and auth type. For the timeout,
// TimeOut 30 gives 40000 ms, and 0 or less gives 11000 ms.
void TEmailThread::Configure(const TEmailServer &server)
{
    m_ServerAction = server.ServerAction();
    m_SendStyle = server.SendStyle();
    m_HostType = server.HostType();
    m_AuthType = server.AuthType();
    SmtpClient &client = *m_SmtpClient;
    client.Host = server.Host();
    client.Port = server.Port();
    client.SignOn = server.Signon();
    client.FromName = server.From();
    client.HdrFrom = server.HeaderFrom();
    client.MultiPartHeader = server.MultiPartHeader();
    client.CharSet = server.CharSet();
    client.XMailer = server.XMailer();
    client.RRR = server.RequestReadReceipt();
    client.Username = server.Username();
    client.Password = server.Password();
    client.allowPlainTextAuth = server.AllowPlainTextAuth();
    // The steps after MAIL FROM are known in advance: a server that allows it gets them at once.
    client.pipelining = m_ServerAction == SendMail       ? SmtpClient::Pipelining::ThroughData
                        : m_ServerAction == ValidateMail ? SmtpClient::Pipelining::ThroughRcptTo
                                                         : SmtpClient::Pipelining::Off;
    // The provider's certificate must be valid; to a mail exchanger TLS is opportunistic.
    client.tlsPolicy = m_HostType == htExternal ? SmtpClient::TlsPolicy::Verified
                                                : SmtpClient::TlsPolicy::Opportunistic;
    // The watchdog ends a silent conversation; the client's own limit is only a backstop.
    client.timeoutMs = (qMax(1, server.TimeOut()) + 10) * 1000;
    client.setEmailFiles(server.Attachments());
}

void TEmailThread::End()
{
    // A second End does nothing, so deletion is queued at most once.
    if (m_ended)
        return;
    m_ended = true; // from now on no event is raised (a handler may be running right now)
    m_SmtpClient->abort();
    m_DnsQuery->cancel();
    // With a callback still on the stack, deleting now would leave its CallbackScope writing to
    // freed memory; the last scope to close deletes instead.
    if (m_callbackDepth == 0)
        delete this;
    else
        m_deleteWhenIdle = true;
}

template<typename Handler, typename... Args>
void TEmailThread::raise(const Handler &handler, Args &&...args)
{
    // Nothing is raised after End or for an unset handler. The server is always passed first, and
    // a std::exception from a handler is logged rather than breaking the SMTP step chain.
    if (m_ended || !handler)
        return;
    try {
        handler(m_server, std::forward<Args>(args)...);
    } catch (const std::exception &error) {
        qWarning() << "mail event handler failed:" << error.what();
    }
}

void TEmailThread::DisplayMsg(const QString &msg)
{
    raise(m_events.OnDisplayMsg, MaiLindex, msg);
}

// Every code reaches OnEMailProcessed with the recipient and the MX and RC indexes. The negative
// codes -110 to -150 are progress milestones that also raise their own event; other codes, such as
// the 6xx step failures, raise only OnEMailProcessed.
void TEmailThread::Report(int code)
{
    raise(m_events.OnEMailProcessed, MaiLindex, Recipient, code, MXIndex, RCIndex);
    switch (code) {
    case -110:
        raise(m_events.OnEmailConnected, MaiLindex);
        break;
    case -120:
        raise(m_events.OnEmailMailFrom, MaiLindex);
        break;
    case -130:
        raise(m_events.OnEMailValid, MaiLindex);
        break;
    case -140:
        raise(m_events.OnEmailSent, MaiLindex);
        break;
    case -150:
        raise(m_events.OnEmailQuit, MaiLindex);
        break;
    default:
        break;
    }
}

void TEmailThread::NextMail()
{
    CallbackScope scope(this);
    if (m_ended)
        return;
    // When no recipient is left, the Progressive style only marks the worker idle; otherwise 609
    // is reported.
    if (!TakeRecipient()) {
        if (m_SendStyle == Progressive)
            NoMoreWork = true;
        else
            Report(609);
        return;
    }
    // TakeRecipient may have run OnPrepareData, and that handler can call End.
    if (m_ended)
        return;
    RecipientStartTick = TEmailServer::tickCount();
    const qsizetype at = Recipient.indexOf(u'@');
    // An address without '@' is reported as 615 and, for the Progressive style, skipped.
    if (at < 0) {
        Report(615);
        if (!m_ended && m_SendStyle == Progressive)
            NextMail();
        return;
    }
    Domain = Recipient.mid(at + 1);
    if (Domain.isEmpty())
        return; // waits for the watchdog
    MXIndex = 0;
    try {
        // With an external host the worker connects at once. Otherwise it queries MX records at
        // the run's first DNS server, and DnsRequestDone carries on from there.
        if (m_HostType == htExternal) {
            if (m_SmtpClient->Host.isEmpty()) {
                throw TEmailServerException(
                        QStringLiteral("The HOST is empty! External HostType need a HOST name."));
            }
            ConnectToHost();
        } else {
            m_DnsQuery->setAddr(m_run->DnsList.value(0));
            m_SmtpClient->dnsServer = m_DnsQuery->addr();
            m_DnsQuery->lookupMx(Domain);
        }
    } catch (const ScribletError &) {
        // Dropped: the worker waits for the watchdog.
    }
}

// Claims a recipient by advancing the shared NextRecipient even when none is left. For example,
// with 3 recipients and NextRecipient at 3 it returns false and leaves 4. The body is copied per
// recipient, so the handler's edits and the wrapping never touch the run's body.
bool TEmailThread::TakeRecipient()
{
    TEmailRun &run = *m_run;
    const bool available = run.Recipients.size() > run.NextRecipient;
    if (available) {
        MaiLindex = run.NextRecipient;
        Recipient = run.Recipients.at(MaiLindex);
        BodyCopy = run.Body;
        m_SmtpClient->HdrSubject = run.Subject;
        m_SmtpClient->HdrTo = Recipient;
    }
    ++run.NextRecipient;
    if (!available)
        return false;
    // The handler gets copies of the To header and the subject, and whatever it leaves in them is
    // written back; it edits BodyCopy in place.
    if (m_events.OnPrepareData) {
        QString headerTo = m_SmtpClient->HdrTo;
        QString subject = m_SmtpClient->HdrSubject;
        raise(m_events.OnPrepareData, MaiLindex, headerTo, subject, BodyCopy);
        m_SmtpClient->HdrTo = headerTo;
        m_SmtpClient->HdrSubject = subject;
    }
    WrapBody();
    return true;
}

// Lines of 1022 characters or more are cut after 1021; the rest starts the next line.
void TEmailThread::WrapBody()
{
    // The overflow becomes the start of the next line, which the loop reaches in turn. A
    // 2500-character line becomes 1021 characters, then the next line starts with the remaining
    // 1479, which is cut again to 1021 with 458 carried on.
    for (qsizetype i = 0; i < BodyCopy.size(); ++i) {
        if (BodyCopy.at(i).size() < WrapLength + 1)
            continue;
        const QString rest = BodyCopy.at(i).mid(WrapLength);
        BodyCopy[i].truncate(WrapLength);
        // A last line that is too long gets a new empty line to carry its overflow.
        if (i + 1 == BodyCopy.size())
            BodyCopy.append(QString());
        BodyCopy[i + 1].prepend(rest);
    }
}

// Chooses the host for the recipient's domain from the MX answer, then connects.
void TEmailThread::DnsRequestDone(int error)
{
    CallbackScope scope(this);
    if (m_ended)
        return;
    m_SmtpClient->Host.clear();
    // A DNS server that does not answer is reported as 609 and the recipient is given up.
    if (error == MxQuery::ServerNotAnswering) {
        Report(609);
        if (!m_ended && m_SendStyle == Progressive)
            NextMail();
        return;
    }
    // Any other DNS error falls back to the domain itself as the host; an MXIndex of -1 marks that
    // no MX record is in use.
    if (error != MxQuery::NoError) {
        m_SmtpClient->Host = Domain;
        MXIndex = -1;
    } else {
        MxHosts.clear();
        // MX exchanges are kept in answer order, and the first one is used.
        for (const DnsAnswer &answer : m_DnsQuery->answers()) {
            if (answer.type == DnsTypeMx)
                MxHosts.append(answer.exchange);
        }
        // A null MX ("MX 0 .", RFC 7505): the domain accepts no mail at all.
        if (MxHosts == QStringList{QString()}) {
            Report(NullMxCode);
            if (!m_ended && m_SendStyle == Progressive)
                NextMail();
            return;
        }
        m_SmtpClient->Host = MxHosts.value(0).trimmed();
    }
    // No usable exchange, whether there are no MX records or the first name is blank, also falls
    // back to the domain.
    if (m_SmtpClient->Host.isEmpty()) {
        MxHosts = QStringList{Domain};
        m_SmtpClient->Host = Domain;
        MXIndex = -1;
    }
    ConnectToHost();
}

void TEmailThread::ConnectToHost()
{
    // An empty host is reported as 609.
    if (m_SmtpClient->Host.isEmpty()) {
        Report(609);
        if (!m_ended && m_SendStyle == Progressive)
            NextMail();
        return;
    }
    m_SmtpClient->RcptName = QStringList{Recipient};
    DoStep(Connect);
}

// failureCode is set before the client call, so a ScribletError from that call reports the failing
// step's code; Ehlo and Auth share 612. The message shown before a call may trigger End, so the
// call checks m_ended. The prefix reads "[3] " for mail index 3.
void TEmailThread::DoStep(Step step)
{
    const QString prefix = u'[' + QString::number(MaiLindex) + QStringLiteral("] ");
    SmtpClient &client = *m_SmtpClient;
    int failureCode = 0;
    try {
        switch (step) {
        case Connect:
            failureCode = 610;
            DisplayMsg(prefix + QStringLiteral("Action Connecting"));
            if (!m_ended)
                client.connectToServer();
            break;
        case Helo:
            failureCode = 611;
            client.helo();
            break;
        case Ehlo:
            failureCode = 612;
            client.ehlo();
            break;
        case Auth:
            failureCode = 612;
            client.auth();
            break;
        case MailFrom:
            failureCode = 605;
            DisplayMsg(prefix + QStringLiteral("Action MailFrom : ") + client.HdrFrom);
            if (!m_ended)
                client.mailFrom();
            break;
        case RcptTo:
            failureCode = 604;
            DisplayMsg(prefix + QStringLiteral("Action RCPT : ") + client.HdrTo);
            if (!m_ended)
                client.rcptTo();
            break;
        case Data:
            failureCode = 607;
            DisplayMsg(prefix + QStringLiteral("Action Sending Mail ......."));
            if (!m_ended)
                client.data();
            break;
        case Quit:
            failureCode = 606;
            DisplayMsg(prefix + QStringLiteral("Action Quit"));
            if (!m_ended)
                client.quit();
            break;
        }
    } catch (const ScribletError &) {
        Report(failureCode);
    }
}

void TEmailThread::RequestDone(SmtpClient::Request request, int error)
{
    CallbackScope scope(this);
    if (m_ended)
        return;
    // A nonzero error from the client is reported as its code. The Progressive style then drops
    // the connection and moves to the next recipient.
    if (error != 0) {
        Report(error);
        if (!m_ended && m_SendStyle == Progressive) {
            m_SmtpClient->abort();
            NextMail();
        }
        return;
    }
    switch (request) {
    case SmtpClient::Connect:
        DoStep(Helo);
        break;
    case SmtpClient::Helo:
        Report(-110);
        // Authentication goes through EHLO and Auth; without it the worker goes straight from HELO
        // to MAIL FROM.
        if (!m_ended)
            DoStep(m_AuthType != atAuthNone ? Ehlo : MailFrom);
        break;
    case SmtpClient::Ehlo:
        DoStep(Auth);
        break;
    case SmtpClient::Auth:
        DoStep(MailFrom);
        break;
    case SmtpClient::MailFrom:
        Report(-120);
        // Any other server action stops after MAIL FROM.
        if (!m_ended && (m_ServerAction == SendMail || m_ServerAction == ValidateMail))
            DoStep(RcptTo);
        break;
    case SmtpClient::RcptTo:
        Report(-130);
        // SendMail goes on to DATA, while ValidateMail quits after RCPT TO has been accepted.
        if (!m_ended && m_ServerAction == SendMail)
            DoStep(Data);
        else if (!m_ended && m_ServerAction == ValidateMail)
            DoStep(Quit);
        break;
    case SmtpClient::Data:
        Report(-140);
        if (!m_ended && m_ServerAction == SendMail) {
            DoStep(Quit);
            MXIndex = 0;
            RCIndex = 0;
        }
        break;
    case SmtpClient::Quit:
        Report(-150);
        if (!m_ended && m_SendStyle == Progressive)
            NextMail();
        break;
    default:
        break;
    }
}

// lineNum counts from 1, and each line is cut to maxLen. With two body lines, calls 1 and 2 return
// them and call 3 sets more to false.
void TEmailThread::GetData(int lineNum, QString &msgLine, int maxLen, bool &more)
{
    CallbackScope scope(this);
    if (lineNum > BodyCopy.size()) {
        more = false;
        return;
    }
    msgLine = BodyCopy.at(lineNum - 1).left(maxLen);
}
