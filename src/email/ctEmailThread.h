#pragma once

#include "ctEmailServer.h"

#include "MxQuery.h"
#include "SmtpClient.h"

#include <QObject>
#include <memory>

// One delivery worker of a TEmailServer run: takes the next recipient, finds the host (MX
// query or the provider's host), drives the SMTP conversation step by step and reports
// every outcome through the component's events. Not a thread: it runs on socket and DNS
// notifications of the event loop.
class TEmailThread : public QObject
{
    Q_OBJECT
public:
    enum Step { Connect, Helo, Ehlo, Auth, MailFrom, RcptTo, Data, Quit };
    // Reported for a recipient whose domain publishes a null MX (RFC 7505's reply code).
    static constexpr int NullMxCode = 556;

    TEmailThread(TEmailServer *server, std::shared_ptr<TEmailRun> run, const TEmailEvents &events);
    ~TEmailThread() override;

    // Hands the worker the component's settings; raises for a missing attachment.
    void Configure(const TEmailServer &server);
    void NextMail();
    // Ends the worker: destroyed now, or as soon as none of its callbacks is running.
    void End();

    SmtpClient *smtpClient() const { return m_SmtpClient; }
    MxQuery *dnsQuery() const { return m_DnsQuery; }

    QStringList BodyCopy;
    QStringList MxHosts;
    QString Recipient;
    QString Domain;
    int MaiLindex = 0;
    qint64 RecipientStartTick = 0;
    int MXIndex = 0;
    int RCIndex = 0;
    bool NoMoreWork = false;

private:
    // Counts the worker's callbacks on the stack, so that ending it waits for them.
    class CallbackScope
    {
    public:
        explicit CallbackScope(TEmailThread *worker);
        ~CallbackScope();

    private:
        TEmailThread *m_worker;
    };

    bool TakeRecipient();
    void WrapBody();
    void DnsRequestDone(int error);
    void ConnectToHost();
    void DoStep(Step step);
    void RequestDone(SmtpClient::Request request, int error);
    void GetData(int lineNum, QString &msgLine, int maxLen, bool &more);
    void Report(int code);
    void DisplayMsg(const QString &msg);
    template<typename Handler, typename... Args>
    void raise(const Handler &handler, Args &&...args);

    TEmailServer *m_server;
    std::shared_ptr<TEmailRun> m_run;
    TEmailEvents m_events;
    SmtpClient *m_SmtpClient;
    MxQuery *m_DnsQuery;
    TServerAction m_ServerAction = SendMail;
    TSendStyle m_SendStyle = Progressive;
    THostType m_HostType = htInternal;
    TAuthType m_AuthType = atAuthNone;
    int m_callbackDepth = 0;
    bool m_ended = false;
    bool m_deleteWhenIdle = false;
};
