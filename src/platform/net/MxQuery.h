#pragma once

#include "DnsReply.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// Asynchronous DNS look-ups (MX records, host addresses) on c-ares, driven by the Qt event
// loop: its sockets are watched by socket notifiers, its time-outs by a timer. One look-up
// at a time; requestDone follows from the event loop, never from inside the call.
class MxQuery : public QObject
{
    Q_OBJECT
public:
    enum Error {
        NoError = 0,
        NoMxRecord,         // the domain exists but has no MX record
        DomainNotFound,     // the server says the name does not exist
        ServerNotAnswering, // no reply came (time-out or refused connection)
        ServerFailure,      // the server answered with a failure (SERVFAIL, REFUSED)
        BadReply,           // the reply could not be read
        HostNotFound,       // a host look-up found no address
    };

    explicit MxQuery(QObject *parent = nullptr);
    ~MxQuery() override;

    // The server to ask: an address, optionally followed by ":port"; empty asks the
    // system's servers. Raises ScribletError for an address that cannot be used.
    void setAddr(const QString &server);
    QString addr() const { return m_addr; }
    void setTimeoutMs(int milliseconds);

    void lookupMx(const QString &domain);
    void lookupHost(const QString &name);
    void cancel();

    const QList<DnsAnswer> &answers() const { return m_answers; }
    int answerCount() const { return int(m_answers.size()); }
    const QList<QHostAddress> &addresses() const { return m_addresses; }

signals:
    void requestDone(int error);

private:
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static void onSocketState(void *data, int fd, int readable, int writable);
    static void onMxReply(void *arg, int status, int timeouts, unsigned char *abuf, int alen);
    static void onHostReply(void *arg, int status, int timeouts, struct hostent *host);

    void createChannel();
    void destroyChannel();
    void beginRequest();
    void finish(int error);
    void updateWatch(int fd, bool readable, bool writable);
    void process(int readFd, int writeFd);
    void scheduleTimeout();

    void *m_channel = nullptr;
    QString m_addr;
    int m_timeoutMs = 2000;
    QHash<int, Watch> m_watches;
    QTimer m_timer;
    QList<DnsAnswer> m_answers;
    QList<QHostAddress> m_addresses;
    quint64 m_generation = 0;
    bool m_pending = false;
};
