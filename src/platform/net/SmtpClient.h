#pragma once

#include "MimeMessage.h"
#include "SmtpReplyReader.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class MxQuery;
class QSslSocket;
class QTcpSocket;

// Asynchronous SMTP client (RFC 5321) on the event loop. Each operation starts one request;
// requestDone reports it with 0, the server's reply code or a socket error number. STARTTLS
// is used whenever the server offers it, and TLS from the start on the implicit-TLS ports
// (465). Under TlsPolicy::Verified a connection that does not become encrypted ends with
// ErrorAborted (ErrorAuthNeedsEncryption when there are credentials to send), unless
// allowPlainTextAuth is set: credentials (and so the message) go over an
// unencrypted connection only when the user allowed it.
class SmtpClient : public QObject
{
    Q_OBJECT
public:
    enum Request { None, Connect, Helo, Ehlo, Auth, MailFrom, RcptTo, Data, Quit };
    Q_ENUM(Request)
    enum class AuthType { None, Plain, Login, CramMD5 };
    // Verified: the certificate must be valid for Host (provider host). Opportunistic:
    // encrypt when offered, accept any certificate (between mail servers). Off: never.
    enum class TlsPolicy { Verified, Opportunistic, Off };
    // The requests the caller will make after MAIL FROM when each succeeds. With a server
    // that offers PIPELINING (RFC 2920) their commands go out together with MAIL FROM; the
    // requests still complete one by one, each when it is made and its reply is in.
    enum class Pipelining { Off, ThroughRcptTo, ThroughData };

    // Socket error numbers reported through requestDone.
    static constexpr int ErrorTimedOut = 10060;
    static constexpr int ErrorRefused = 10061;
    static constexpr int ErrorHostNotFound = 11001;
    static constexpr int ErrorAborted = 10053; // we closed: bad reply, TLS failure
    static constexpr int ErrorReset = 10054;   // the server closed the connection
    static constexpr int ErrorUnreachable = 10065;
    // Reply code for "encryption required for the mechanism" (RFC 4954): given by auth()
    // itself when it will not send credentials over an unencrypted connection.
    static constexpr int ErrorAuthNeedsEncryption = 538;

    explicit SmtpClient(QObject *parent = nullptr);
    ~SmtpClient() override;

    QString Host;
    QString Port = QStringLiteral("smtp"); // number or service name
    QString SignOn;                        // name given in HELO/EHLO; empty: local host name
    QString FromName;                      // envelope sender
    QStringList RcptName;                  // envelope recipients
    QString HdrFrom;
    QString HdrTo;
    QString HdrSubject;
    MimeMessage::Priority HdrPriority = MimeMessage::Priority::Normal;
    MimeMessage::BodyType ContentType = MimeMessage::BodyType::PlainText;
    QString CharSet = QStringLiteral("iso-8859-1");
    QString MultiPartHeader;
    QString XMailer;
    bool RRR = false; // ask for a read receipt
    QString Username;
    QString Password;
    AuthType authType = AuthType::None;
    bool allowPlainTextAuth = false; // credentials also over an unencrypted connection
    TlsPolicy tlsPolicy = TlsPolicy::Verified;
    Pipelining pipelining = Pipelining::Off;
    // DNS server used to resolve Host (address[:port]); empty: the system's resolver.
    QString dnsServer;
    int timeoutMs = 60000; // longest wait for the connection or one reply
    // Ports spoken with TLS from the first byte ("smtps", "submissions").
    QList<int> implicitTlsPorts{465};

    // Trims the paths, skips empty ones; raises "File not found '<path>'" for a missing file.
    void setEmailFiles(const QStringList &paths);
    const QStringList &emailFiles() const { return m_emailFiles; }

    void connectToServer();
    void helo();
    void ehlo();
    void auth();
    void mailFrom();
    void rcptTo();
    void data();
    void quit();
    // Closes the connection at once, without an event; connect can be used again.
    void abort();

    bool isConnected() const;
    bool isEncrypted() const;
    QStringList extensions() const { return m_extensions; }
    static int portNumber(const QString &port); // 0 when unknown

signals:
    void requestDone(SmtpClient::Request request, int error);
    // Asks for body line lineNum (from 1); set more to false after the last line.
    void getData(int lineNum, QString &msgLine, int maxLen, bool &more);
    // One line of a server reply, as received. Never carries our own commands.
    void response(const QString &line);

private:
    enum class Phase {
        Idle,
        Resolving,
        Connecting,
        Greeting,
        Ehlo,
        HeloFallback,
        StartTls,
        Handshake,
        EhloAfterTls,
        Auth,
        AuthLoginUser,
        AuthLoginPassword,
        AuthCram,
        MailFrom,
        RcptTo,
        DataCommand,
        DataBody,
        Quit,
    };

    void startRequest(Request request);
    void finishRequest(int error);
    void sendCommand(const QByteArray &command, Phase phase);
    void flushSocket();
    bool deferWhileFlushing(void (SmtpClient::*handler)());
    void connectTo(const QHostAddress &address);
    void attachSocket(QTcpSocket *socket);
    void startTls();
    void attachTlsSocket(QSslSocket *socket);
    bool usesImplicitTls() const;
    void continueWithoutTls();
    void onHostResolved(int error);
    void onReadyRead();
    void onReply(const SmtpReply &reply);
    void onSocketError();
    void onDisconnected();
    void onEncrypted();
    bool retryWithoutTls();
    void handleEhloReply(const SmtpReply &reply, bool afterTls);
    void handleAuthReply(const SmtpReply &reply);
    void sendNextRecipient();
    bool takeSentAhead(Request request);
    void deliverHeldReplies();
    void sendMessage();
    QList<QByteArray> collectBody();
    QByteArray signOnName() const;
    void closeSocket();

    QPointer<QTcpSocket> m_socket; // a QSslSocket once STARTTLS was accepted
    MxQuery *m_resolver = nullptr;
    SmtpReplyReader m_reader;
    QTimer m_timer;
    Request m_request = None;
    Phase m_phase = Phase::Idle;
    QStringList m_extensions;
    QStringList m_emailFiles;
    int m_nextRecipient = 0;
    QHostAddress m_address;
    bool m_plainOnly = false; // TLS failed once on this conversation: go on unencrypted
    int m_flushing = 0;
    // Pipelined commands: the requests whose replies are still to come, in order; replies
    // (with their lines) that came before their request was made; requests sent ahead.
    struct HeldReply
    {
        Request request;
        SmtpReply reply;
    };
    QList<Request> m_awaiting;
    QList<HeldReply> m_held;
    QList<Request> m_sentAhead;
    bool m_commandsSent = false; // the current request's commands went out with MAIL FROM
};
