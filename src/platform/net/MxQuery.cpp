/*
 * Runs asynchronous DNS look-ups for MX records and host addresses through a c-ares channel that
 * the Qt event loop drives. c-ares reports which sockets it wants watched through onSocketState,
 * and each socket gets read and write notifiers that feed process(). A single-shot timer, re-armed
 * from ares_timeout after every step, drives the retries and time-outs. Each look-up hands c-ares
 * a heap Request stamped with m_generation. Cancelling or rebuilding the channel bumps the
 * generation, so late callbacks are dropped. Host look-ups try IPv4 first and then IPv6, and
 * finish() reports the result later through a queued requestDone.
 */
#include "MxQuery.h"

#include "ScribletError.h"

#include <QSocketNotifier>
#include <ares.h>
#include <arpa/inet.h>
#include <netdb.h>

namespace {

// The DNS class IN, passed to ares_query together with the MX record type.
constexpr int ClassIn = 1;

// The header keeps the channel as void *, and this casts it back for c-ares calls.
ares_channel channelOf(void *channel)
{
    return static_cast<ares_channel>(channel);
}

void initLibraryOnce()
{
    // The function-local static runs ares_library_init once per process and keeps its status, so
    // every later constructor throws the same error if it failed.
    static const int status = ares_library_init(ARES_LIB_INIT_ALL);
    if (status != ARES_SUCCESS)
        throw ScribletError(QString::fromLatin1(ares_strerror(status)));
}

// c-ares wants "[v6]:port"; a bare IPv6 address has no port.
QByteArray serversCsv(const QString &server)
{
    QString text = server.trimmed();
    if (text.count(u':') > 1 && !text.startsWith(u'['))
        text = u'[' + text + u']';
    return text.toLatin1();
}

// Each callback carries the query's generation, so a reply to an abandoned request is
// recognised and dropped.
struct Request
{
    // The Request is owned by c-ares until its callback, where a unique_ptr deletes it on every
    // path.
    MxQuery *query;
    quint64 generation;
    // The address family asked for in a host look-up; onHostReply checks that the reply matches it
    // and starts the IPv6 retry only from AF_INET.
    int family = AF_INET;
    // Kept here so that the buffer passed to ares_gethostbyname lives as long as the request, and
    // the IPv6 retry can reuse it.
    QByteArray name;
};

} // namespace

MxQuery::MxQuery(QObject *parent)
    : QObject(parent)
{
    initLibraryOnce();
    m_timer.setSingleShot(true);
    // With both sockets set to ARES_SOCKET_BAD, ares_process_fd only handles queries whose time
    // has run out.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        process(ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    });
    createChannel();
}

MxQuery::~MxQuery()
{
    destroyChannel();
}

void MxQuery::createChannel()
{
    // Zero-initialised, so fields outside the mask stay unset.
    ares_options options{};
    options.sock_state_cb = &MxQuery::onSocketState;
    options.sock_state_cb_data = this;
    // The time allowed for each try, in milliseconds; with two tries a dead server takes at least
    // twice this.
    options.timeout = m_timeoutMs;
    options.tries = 2;
    // No search domains, so names are asked exactly as given, without local suffixes.
    options.ndomains = 0;
    options.domains = nullptr;
    // The hosts file ("f") is consulted first, then DNS ("b").
    char lookups[] = "fb";
    options.lookups = lookups;
    const int mask = ARES_OPT_SOCK_STATE_CB | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_DOMAINS
                     | ARES_OPT_LOOKUPS;
    ares_channel channel = nullptr;
    const int status = ares_init_options(&channel, &options, mask);
    if (status != ARES_SUCCESS)
        throw ScribletError(QString::fromLatin1(ares_strerror(status)));
    // Stored only once initialisation succeeded.
    m_channel = channel;
}

void MxQuery::destroyChannel()
{
    if (!m_channel)
        return;
    // Replies raised by ares_destroy, and any queued finish, carry the old generation and are
    // ignored.
    ++m_generation;
    ares_channel channel = channelOf(m_channel);
    // Cleared before ares_destroy, so socket-state callbacks made during destruction return early
    // in updateWatch. That is why the notifiers are deleted here directly.
    m_channel = nullptr;
    ares_destroy(channel);
    for (const Watch &watch : std::as_const(m_watches)) {
        delete watch.read;
        delete watch.write;
    }
    m_watches.clear();
    m_timer.stop();
}

void MxQuery::setAddr(const QString &server)
{
    const QString wanted = server.trimmed();
    // Drops the pending look-up first, and the channel is then rebuilt, which also applies
    // m_timeoutMs; setTimeoutMs depends on this.
    cancel();
    destroyChannel();
    createChannel();
    // An empty address keeps the servers the channel picked up from the system at creation.
    if (!wanted.isEmpty()) {
        const int status
                = ares_set_servers_ports_csv(channelOf(m_channel), serversCsv(wanted).constData());
        if (status != ARES_SUCCESS)
            throw ScribletError(QStringLiteral("Invalid DNS server address '") + wanted + u'\'');
    }
    // Recorded only after the servers were accepted.
    m_addr = wanted;
}

void MxQuery::setTimeoutMs(int milliseconds)
{
    // A floor of 100 ms: for example, 50 becomes 100. Rebuilding through setAddr cancels any
    // pending look-up.
    m_timeoutMs = qMax(100, milliseconds);
    setAddr(m_addr);
}

void MxQuery::beginRequest()
{
    // Only one look-up runs at a time; a pending one is cancelled, which bumps the generation
    // before the new Request takes it.
    if (m_pending)
        cancel();
    m_answers.clear();
    m_addresses.clear();
    m_pending = true;
}

void MxQuery::lookupMx(const QString &domain)
{
    beginRequest();
    // The Request captures the generation current after beginRequest, so only replies to this
    // look-up are accepted.
    auto *request = new Request{this, m_generation, AF_INET, {}};
    ares_query(channelOf(m_channel),
               domain.toUtf8().constData(),
               ClassIn,
               DnsTypeMx,
               &MxQuery::onMxReply,
               request);
    // Arms the timer from c-ares' next deadline so that a silent server still ends in
    // ARES_ETIMEOUT.
    scheduleTimeout();
}

void MxQuery::lookupHost(const QString &name)
{
    beginRequest();
    auto *request = new Request{this, m_generation, AF_INET, name.toUtf8()};
    ares_gethostbyname(channelOf(m_channel),
                       request->name.constData(),
                       AF_INET,
                       &MxQuery::onHostReply,
                       request);
    scheduleTimeout();
}

void MxQuery::cancel()
{
    if (!m_pending)
        return;
    m_pending = false;
    ++m_generation;
    // ares_cancel calls back with ARES_ECANCELLED, and onMxReply and onHostReply drop those
    // replies.
    ares_cancel(channelOf(m_channel));
}

void MxQuery::onMxReply(void *arg, int status, int, unsigned char *abuf, int alen)
{
    const std::unique_ptr<Request> request(static_cast<Request *>(arg));
    MxQuery *self = request->query;
    // Callbacks from ares_destroy, from cancellation, or for a superseded generation only free the
    // Request.
    if (status == ARES_EDESTRUCTION || status == ARES_ECANCELLED
        || request->generation != self->m_generation)
        return;
    int error = NoError;
    switch (status) {
    case ARES_SUCCESS: {
        const DnsReply reply
                = parseDnsReply(QByteArray(reinterpret_cast<const char *>(abuf), alen));
        if (!reply.valid)
            error = BadReply;
        // The parsed answers are kept even when the reply is marked invalid; BadReply is reported
        // in that case.
        self->m_answers = reply.answers;
        break;
    }
    // The name exists but has no records of the asked type.
    case ARES_ENODATA:
        error = NoMxRecord;
        break;
    case ARES_ENOTFOUND:
        error = DomainNotFound;
        break;
    case ARES_ETIMEOUT:
    case ARES_ECONNREFUSED:
        error = ServerNotAnswering;
        break;
    case ARES_ESERVFAIL:
    case ARES_EREFUSED:
    case ARES_ENOTIMP:
        error = ServerFailure;
        break;
    default:
        error = BadReply;
        break;
    }
    self->finish(error);
}

void MxQuery::onHostReply(void *arg, int status, int, struct hostent *host)
{
    const std::unique_ptr<Request> request(static_cast<Request *>(arg));
    MxQuery *self = request->query;
    if (status == ARES_EDESTRUCTION || status == ARES_ECANCELLED
        || request->generation != self->m_generation)
        return;
    // Addresses are read only when the reply's family matches the one requested.
    if (status == ARES_SUCCESS && host && host->h_addrtype == request->family) {
        for (char **entry = host->h_addr_list; *entry; ++entry) {
            if (request->family == AF_INET) {
                in_addr address;
                // Copied out because the list entry may not be aligned. ntohl turns the
                // network-order bytes into the host-order number that QHostAddress(quint32)
                // expects.
                memcpy(&address, *entry, sizeof address);
                self->m_addresses.append(QHostAddress(ntohl(address.s_addr)));
            } else {
                // The 16 bytes of an IPv6 address, in network order.
                self->m_addresses.append(QHostAddress(reinterpret_cast<quint8 *>(*entry)));
            }
        }
    }
    const bool notAnswering = status == ARES_ETIMEOUT || status == ARES_ECONNREFUSED;
    // The retry runs only from the IPv4 request, so there is at most one retry. A server that did
    // not answer is not asked again.
    if (self->m_addresses.isEmpty() && !notAnswering && request->family == AF_INET) {
        // No IPv4 address: an IPv6 one will do.
        auto *next = new Request{self, self->m_generation, AF_INET6, request->name};
        ares_gethostbyname(channelOf(self->m_channel),
                           next->name.constData(),
                           AF_INET6,
                           &MxQuery::onHostReply,
                           next);
        // The IPv6 reply finishes the look-up.
        return;
    }
    int error = NoError;
    if (self->m_addresses.isEmpty())
        error = notAnswering ? ServerNotAnswering : HostNotFound;
    self->finish(error);
}

// Results are delivered from the event loop, outside c-ares, so a handler may start the
// next look-up or delete this object.
void MxQuery::finish(int error)
{
    // Cleared at once so a new look-up can start. The captured generation lets a later cancel or
    // look-up suppress this report.
    m_pending = false;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
            this,
            [this, error, generation] {
                // Qt drops the queued call if this object is deleted first, and the check also
                // drops it when a newer look-up or a cancel happened in between.
                if (generation == m_generation && !m_pending)
                    emit requestDone(error);
            },
            Qt::QueuedConnection);
}

void MxQuery::onSocketState(void *data, int fd, int readable, int writable)
{
    // data is the MxQuery registered as sock_state_cb_data in createChannel.
    static_cast<MxQuery *>(data)->updateWatch(fd, readable, writable);
}

void MxQuery::updateWatch(int fd, bool readable, bool writable)
{
    if (!m_channel)
        return;
    // operator[] inserts an empty Watch for a socket seen for the first time.
    Watch &watch = m_watches[fd];
    if (!readable && !writable) {
        // The socket is being closed: the notifiers may be on the stack right now.
        for (QSocketNotifier *notifier : {watch.read, watch.write}) {
            if (notifier) {
                // Disabled at once and deleted later, because this may run inside the notifier's
                // own activated signal.
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        m_watches.remove(fd);
        return;
    }
    // Notifiers are made once per socket; later calls only switch them on or off.
    if (!watch.read) {
        watch.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(watch.read, &QSocketNotifier::activated, this, [this, fd] {
            process(fd, ARES_SOCKET_BAD);
        });
    }
    if (!watch.write) {
        watch.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(watch.write, &QSocketNotifier::activated, this, [this, fd] {
            process(ARES_SOCKET_BAD, fd);
        });
    }
    watch.read->setEnabled(readable);
    watch.write->setEnabled(writable);
}

void MxQuery::process(int readFd, int writeFd)
{
    if (!m_channel)
        return;
    // Handles one ready direction, then re-arms the timer, since processing can finish queries or
    // move deadlines.
    ares_process_fd(channelOf(m_channel), readFd, writeFd);
    scheduleTimeout();
}

void MxQuery::scheduleTimeout()
{
    if (!m_channel)
        return;
    timeval storage{};
    // A null result means no query is waiting, so there is no deadline.
    const timeval *wait = ares_timeout(channelOf(m_channel), nullptr, &storage);
    if (!wait) {
        m_timer.stop();
        return;
    }
    // Microseconds are rounded up so the timer does not fire just before the deadline: 1 s and 500
    // µs gives 1000 + 1 = 1001 ms.
    m_timer.start(int(wait->tv_sec * 1000 + (wait->tv_usec + 999) / 1000));
}
