#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Real network peers for the mail tests, started on 127.0.0.1 and stopped with the object.

// A free port on 127.0.0.1 at the moment of asking.
quint16 freeTcpPort();
quint16 freeUdpPort();

// dnsmasq answering for the zone "test" only (everything else in it does not exist).
class DnsPeer
{
public:
    ~DnsPeer();
    // options: dnsmasq records such as "--mx-host=a.test,mx.a.test,10". port 0: a free one.
    bool start(const QStringList &records, quint16 port = 0);
    QString address() const; // "127.0.0.1:port"

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// A test certificate authority and a server certificate for localhost and 127.0.0.1,
// made with openssl at run time.
class TestCertificates
{
public:
    bool create();
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString certFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }
    // Makes the test CA trusted by every TLS socket created from now on.
    bool trustCa() const;

private:
    QTemporaryDir m_dir;
};

struct ReceivedMail
{
    QString mailFrom;
    QStringList rcptTos;
    bool tls = false;
    bool authenticated = false;
    QString file; // the message as received
};

// The Python SMTP server of tests/email/smtp_server.py.
class SmtpPeer
{
public:
    struct Options
    {
        QStringList rejects; // "address=550" or "address=552"
        QString auth;        // "user:password": AUTH required
        const TestCertificates *tls = nullptr;
        bool pipelining = false; // offer PIPELINING
        quint16 port = 0;        // 0: a free one
        QString address = QStringLiteral("127.0.0.1");
    };

    ~SmtpPeer();
    bool start() { return start(Options()); }
    bool start(const Options &options);
    quint16 port() const { return m_port; }
    QList<ReceivedMail> messages() const;
    int credentialsReceived() const; // AUTH exchanges that carried a user name and password

private:
    QTemporaryDir m_store;
    QProcess m_process;
    quint16 m_port = 0;
};

// What Python's email package reads from a stored message (tests/email/check_message.py).
// With a folder, the attachments are also written there under their names.
QJsonObject parseMessage(const QString &file, const QString &attachmentFolder = QString());
QString python();
