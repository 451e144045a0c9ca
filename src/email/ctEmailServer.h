#pragma once

#include "ScribletError.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class TEmailThread;

// Errors raised by the mail delivery component; they carry only a message.
class TEmailServerException : public ScribletError
{
public:
    using ScribletError::ScribletError;
};

enum TContentType { ctHTML, ctPlainText, ctMultiPart };
enum TServerAction { Manual, SendMail, ValidateMail };
enum TSendStyle { Progressive, Selective };
enum THostType { htInternal, htExternal };
enum TAuthType { atAuthNone, atAuthPlain, atAuthLogin, atAuthCramMD5 };
enum TPriorityType { ptHigh, ptNormal, ptLow };

using TEmailServerProcessed = std::function<void(QObject *Sender,
                                                 int MaiLindex,
                                                 const QString &Recipient,
                                                 int Err,
                                                 int MXIndex,
                                                 int RCIndex)>;
using TEmaiLServerFinished = std::function<void(QObject *Sender, bool Aborted)>;
using TEmaiLServerPrepareData = std::function<void(
        QObject *Sender, int MaiLindex, QString &HeaderTo, QString &Subject, QStringList &Body)>;
using TEmaiLServerDisplayMsg
        = std::function<void(QObject *Sender, int MaiLindex, const QString &Msg)>;
using TCTMailValid = std::function<void(QObject *Sender, int MaiLindex)>;
using TCTeMailFromOK = TCTMailValid;
using TCTeMailConnected = TCTMailValid;
using TCTeMailSent = TCTMailValid;
using TCTeMailQuit = TCTMailValid;
using TEmaiLServerSendRetry
        = std::function<void(QObject *Sender, int MaiLindex, const QString &ReSendType)>;

// The event handlers a worker copies when it is created.
struct TEmailEvents
{
    TEmailServerProcessed OnEMailProcessed;
    TEmaiLServerPrepareData OnPrepareData;
    TEmaiLServerDisplayMsg OnDisplayMsg;
    TCTMailValid OnEMailValid;
    TCTeMailFromOK OnEmailMailFrom;
    TCTeMailConnected OnEmailConnected;
    TCTeMailSent OnEmailSent;
    TCTeMailQuit OnEmailQuit;
};

// State of one run, shared by the component and its workers. It outlives the component
// while a worker still exists, so ending workers never touches freed memory.
struct TEmailRun
{
    QStringList DnsList;
    QString Subject;
    QStringList Body;
    QStringList Recipients;
    QList<TEmailThread *> Workers; // a slot is set to null when its worker is ended
    int NextRecipient = 0;
    int LiveWorkers = 0;
    bool Busy = false;
    QPointer<QTimer> FinishTimer;
};

// Delivers one message to a list of recipients over SMTP with up to Connections workers
// side by side, reporting through its events. Everything runs on the owner's thread.
class TEmailServer : public QObject
{
    Q_OBJECT
public:
    explicit TEmailServer(QObject *owner = nullptr);
    ~TEmailServer() override;

    int Connections() const { return m_Connections; }
    void setConnections(int value);
    int TimeOut() const { return m_TimeOut; }
    void setTimeOut(int value);
    QString Signon() const { return m_Signon; }
    void setSignon(const QString &value) { m_Signon = value; }
    QString From() const { return m_From; }
    void setFrom(const QString &value) { m_From = value; }
    QString HeaderFrom() const { return m_HeaderFrom; }
    void setHeaderFrom(const QString &value) { m_HeaderFrom = value; }
    QString Username() const { return m_Username; }
    void setUsername(const QString &value) { m_Username = value; }
    QString Password() const { return m_Password; }
    void setPassword(const QString &value) { m_Password = value; }
    // Whether a user name and password may go to a server over an unencrypted connection.
    // Off: such a recipient fails with code 538 and nothing is sent.
    bool AllowPlainTextAuth() const { return m_AllowPlainTextAuth; }
    void setAllowPlainTextAuth(bool value) { m_AllowPlainTextAuth = value; }
    QString MultiPartHeader() const { return m_MultiPartHeader; }
    void setMultiPartHeader(const QString &value) { m_MultiPartHeader = value; }
    bool RequestReadReceipt() const { return m_RequestReadReceipt; }
    void setRequestReadReceipt(bool value) { m_RequestReadReceipt = value; }
    QString Subject() const { return m_Subject; }
    void setSubject(const QString &value);
    QStringList Recipients() const { return m_Recipients; }
    void setRecipients(const QStringList *value);
    void setRecipients(const QStringList &value) { setRecipients(&value); }
    QStringList Body() const { return m_Body; }
    void setBody(const QStringList *value);
    void setBody(const QStringList &value) { setBody(&value); }
    QString CharSet() const { return m_CharSet; }
    void setCharSet(const QString &value) { m_CharSet = value; }
    QString XMailer() const { return m_XMailer; }
    void setXMailer(const QString &value) { m_XMailer = value; }
    QString Dns() const { return m_Dns; }
    void setDns(const QString &value);
    QStringList Attachments() const { return m_Attachments; }
    void setAttachments(const QStringList *value);
    void setAttachments(const QStringList &value) { setAttachments(&value); }
    TContentType ContentType() const { return m_ContentType; }
    void setContentType(TContentType value) { m_ContentType = value; }
    QStringList HtmlGraphicFiles() const { return m_HtmlGraphicFiles; }
    void setHtmlGraphicFiles(const QStringList *value);
    void setHtmlGraphicFiles(const QStringList &value) { setHtmlGraphicFiles(&value); }
    TServerAction ServerAction() const { return m_ServerAction; }
    void setServerAction(TServerAction value);
    TSendStyle SendStyle() const { return m_SendStyle; }
    void setSendStyle(TSendStyle value);
    THostType HostType() const { return m_HostType; }
    void setHostType(THostType value);
    QString Host() const { return m_Host; }
    void setHost(const QString &value) { m_Host = value; }
    QString Port() const { return m_Port; }
    void setPort(const QString &value) { m_Port = value; }
    TAuthType AuthType() const { return m_AuthType; }
    void setAuthType(TAuthType value);
    TPriorityType Priority() const { return m_Priority; }
    void SetPriorityType(TPriorityType value);

    TEmailServerProcessed OnEMailProcessed;
    TEmaiLServerFinished OnFinished;
    TEmaiLServerPrepareData OnPrepareData;
    TEmaiLServerDisplayMsg OnDisplayMsg;
    TCTMailValid OnEMailValid;
    TCTeMailFromOK OnEmailMailFrom;
    TCTeMailConnected OnEmailConnected;
    TCTeMailSent OnEmailSent;
    TCTeMailQuit OnEmailQuit;
    TEmaiLServerSendRetry OnSendRetry; // stored, never raised

    // Begins a run; raises TEmailServerException for an empty From or Dns.
    void Start();
    // Ends every worker of the run now; OnFinished follows with Aborted true. False when no
    // worker was left to end.
    bool Abort();
    // Result = the Index-th (from 1) DNS server of the system; unchanged when there is none.
    void GetDnsServer(int Index, QString &Result);
    // Text = the message of a result code; unchanged for a code without one.
    void ErrorText(int Code, QString &Text);

    bool isBusy() const { return m_run->Busy; }
    const TEmailRun &run() const { return *m_run; }
    int liveWorkers() const { return m_run->LiveWorkers; }
    QTimer *finishTimer() const { return m_FinishTimer.get(); }
    QTimer *watchdogTimer() const { return m_WatchdogTimer; }

    // Milliseconds of a monotonic clock: the tick count of recipient start times.
    static qint64 tickCount();

private:
    void guard() const;
    void createWorkers();
    void WatchdogTick();
    void FinishTick();

    int m_Connections = 1;
    int m_TimeOut = 60;
    QString m_Signon;
    QString m_From;
    QString m_HeaderFrom;
    QString m_Username;
    QString m_Password;
    bool m_AllowPlainTextAuth = false;
    QString m_MultiPartHeader;
    bool m_RequestReadReceipt = false;
    QString m_Subject;
    QStringList m_Recipients;
    QStringList m_Body;
    QString m_CharSet = QStringLiteral("iso-8859-1");
    QString m_XMailer = QStringLiteral("Microsoft Outlook Express 6.00.2600.0000");
    QString m_Dns;
    QStringList m_Attachments;
    TContentType m_ContentType = ctPlainText;
    QStringList m_HtmlGraphicFiles;
    TServerAction m_ServerAction = SendMail;
    TSendStyle m_SendStyle = Progressive;
    THostType m_HostType = htInternal;
    QString m_Host;
    QString m_Port = QStringLiteral("smtp");
    TAuthType m_AuthType = atAuthNone;
    TPriorityType m_Priority = ptNormal;

    bool m_Aborted = false;
    bool m_FinishAll = false;
    std::shared_ptr<TEmailRun> m_run;
    std::unique_ptr<QTimer> m_FinishTimer;
    QTimer *m_WatchdogTimer;

    friend class TEmailThread;
};
