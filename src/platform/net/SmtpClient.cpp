/*
 * Runs an SMTP client conversation as a series of requests (Connect, Helo or Ehlo, Auth, MailFrom,
 * RcptTo, Data, Quit). Each request is started by a public method and ended by finishRequest,
 * which emits requestDone with 0, a reply code or a client error number. startRequest allows one
 * request at a time. m_phase names the reply expected next, and onReply dispatches on it. Host
 * names are resolved through MxQuery, after which a plain or implicit-TLS socket connects, and
 * STARTTLS moves the descriptor to a QSslSocket. With pipelining, MAIL FROM also sends RCPT TO and
 * DATA ahead. Their replies wait in m_awaiting and m_held until the matching request is made. The
 * message body is pulled line by line through getData and built by MimeMessage.
 */
#include "SmtpClient.h"

#include "MxQuery.h"
#include "ScribletError.h"

#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSslSocket>
#include <QSysInfo>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

namespace {

// The longest body line asked of getData; longer lines are cut to this many characters.
constexpr int MaxLineLength = 1024;
// A cap of 4194304 body lines per message.
constexpr int MaxBodyLines = 1 << 22;
// Caps how many unread bytes the socket buffers.
constexpr qint64 ReadBufferSize = 64 * 1024;

// Envelope addresses: the text between angle brackets when there are any, never a control
// character (which could smuggle a command onto the wire).
QByteArray envelopeAddress(const QString &text)
{
    QString address = text.trimmed();
    const qsizetype open = address.lastIndexOf(u'<');
    const qsizetype close = address.indexOf(u'>', open + 1);
    if (open >= 0 && close > open)
        address = address.mid(open + 1, close - open - 1).trimmed();
    QString clean;
    for (QChar c : std::as_const(address)) {
        // Drops characters below 0x20, such as CR, LF and tab, and stray angle brackets.
        if (c.unicode() >= 0x20 && c != u'<' && c != u'>')
            clean += c;
    }
    return clean.toUtf8();
}

int socketErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return SmtpClient::ErrorRefused;
    case QAbstractSocket::HostNotFoundError:
        return SmtpClient::ErrorHostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return SmtpClient::ErrorTimedOut;
    case QAbstractSocket::RemoteHostClosedError:
        return SmtpClient::ErrorReset;
    case QAbstractSocket::NetworkError:
        return SmtpClient::ErrorUnreachable;
    default:
        // Any other socket error is reported as ErrorAborted.
        return SmtpClient::ErrorAborted;
    }
}

QStringList ehloKeywords(const SmtpReply &reply)
{
    QStringList keywords;
    for (qsizetype i = 1; i < reply.lines.size(); ++i) {
        const QString word = reply.lines.at(i).mid(4).section(u' ', 0, 0).toUpper();
        if (!word.isEmpty())
            keywords.append(word);
    }
    return keywords;
}

} // namespace

SmtpClient::SmtpClient(QObject *parent)
    : QObject(parent)
    , m_resolver(new MxQuery(this))
{
    m_timer.setSingleShot(true);
    // No reply or write progress within timeoutMs: the connection is dropped and the current
    // request ends with ErrorTimedOut.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        closeSocket();
        finishRequest(ErrorTimedOut);
    });
    connect(m_resolver, &MxQuery::requestDone, this, &SmtpClient::onHostResolved);
}

SmtpClient::~SmtpClient()
{
    // closeSocket disconnects the socket's signals first, so no handler runs while this object is
    // being destroyed.
    closeSocket();
}

void SmtpClient::setEmailFiles(const QStringList &paths)
{
    QStringList files;
    for (const QString &entry : paths) {
        const QString path = entry.trimmed();
        if (path.isEmpty())
            continue;
        // Throws on the first missing file; the stored list is replaced only after every entry
        // passed.
        if (!QFileInfo(path).isFile())
            throw ScribletError(QStringLiteral("File not found '") + path + u'\'');
        files.append(path);
    }
    m_emailFiles = files;
}

int SmtpClient::portNumber(const QString &port)
{
    bool numeric = false;
    const int number = port.trimmed().toInt(&numeric);
    // A number outside 1..65535, including "0", gives 0, which callers treat as unknown.
    if (numeric)
        return number > 0 && number <= 65535 ? number : 0;
    const QString name = port.trimmed().toLower();
    if (name == u"smtp")
        return 25;
    if (name == u"submission")
        return 587;
    if (name == u"smtps" || name == u"submissions")
        return 465;
    if (const servent *entry = getservbyname(name.toLatin1().constData(), "tcp"))
        return ntohs(quint16(entry->s_port));
    return 0;
}

bool SmtpClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool SmtpClient::isEncrypted() const
{
    // Only a QSslSocket can be encrypted; a plain QTcpSocket gives false.
    const auto *socket = qobject_cast<const QSslSocket *>(m_socket.data());
    return socket && socket->isEncrypted();
}

void SmtpClient::startRequest(Request request)
{
    if (m_request != None)
        throw ScribletError(QStringLiteral("SMTP component not ready"));
    // Only Connect may run without a connection.
    if (request != Connect && !isConnected())
        throw ScribletError(QStringLiteral("SMTP component not connected"));
    // Any other command now could be taken by the server as part of the message.
    if (!m_sentAhead.isEmpty() && request != m_sentAhead.first() && request != Connect)
        throw ScribletError(QStringLiteral("SMTP commands were sent ahead for another request"));
    // Set last, so a throw above leaves the client idle.
    m_request = request;
}

void SmtpClient::finishRequest(int error)
{
    const Request request = m_request;
    if (request == None)
        return;
    // Reset before the signal, so a requestDone handler can start the next request at once.
    m_request = None;
    m_phase = Phase::Idle;
    m_timer.stop();
    // Values of 10000 or more close the connection; three-digit SMTP reply codes such as 550 leave
    // it open.
    if (error != 0 && error >= 10000)
        closeSocket();
    emit requestDone(request, error);
}

void SmtpClient::sendCommand(const QByteArray &command, Phase phase)
{
    m_phase = phase;
    // Each command restarts the request timer.
    m_timer.start(timeoutMs);
    m_socket->write(command + "\r\n");
    flushSocket();
}

// Hands what was written to the system now rather than on the next turn of the event loop.
// A failure found while doing so is handled from the event loop, like any other, so that
// no operation reports its own request as done before it has returned.
void SmtpClient::flushSocket()
{
    // A counter rather than a flag, so nested flushes stay marked.
    ++m_flushing;
    m_socket->flush();
    --m_flushing;
}

bool SmtpClient::deferWhileFlushing(void (SmtpClient::*handler)())
{
    if (m_flushing == 0)
        return false;
    const QPointer<QTcpSocket> socket = m_socket;
    QMetaObject::invokeMethod(
            this,
            [this, socket, handler] {
                // Runs only if the same socket is still in use; an error from a replaced or closed
                // socket is ignored.
                if (socket && socket == m_socket)
                    (this->*handler)();
            },
            Qt::QueuedConnection);
    return true;
}

void SmtpClient::connectToServer()
{
    // Checked before startRequest, so a bad Host or Port throws with no request started.
    if (Host.trimmed().isEmpty())
        throw ScribletError(QStringLiteral("Need a \"Host\" to connect to"));
    const int port = portNumber(Port);
    if (port == 0)
        throw ScribletError(QStringLiteral("Unknown port '") + Port + u'\'');
    startRequest(Connect);
    // Each connection starts without old bytes or extensions. m_plainOnly is cleared so STARTTLS
    // is tried again.
    closeSocket();
    m_reader.reset();
    m_extensions.clear();
    m_plainOnly = false;
    QHostAddress literal;
    // An address literal skips DNS.
    if (literal.setAddress(Host.trimmed())) {
        connectTo(literal);
        return;
    }
    try {
        m_resolver->setAddr(dnsServer);
        m_resolver->lookupHost(Host.trimmed());
    } catch (...) {
        // setAddr throws on an unusable DNS server; the request is dropped so the client stays
        // usable.
        m_request = None;
        throw;
    }
    // onHostResolved acts only in this phase, and the timer also bounds the look-up.
    m_phase = Phase::Resolving;
    m_timer.start(timeoutMs);
}

void SmtpClient::onHostResolved(int error)
{
    if (m_phase != Phase::Resolving)
        return;
    // Only the first resolved address is tried.
    if (error != MxQuery::NoError || m_resolver->addresses().isEmpty()) {
        finishRequest(ErrorHostNotFound);
        return;
    }
    connectTo(m_resolver->addresses().first());
}

// Unencrypted until STARTTLS, unless the port speaks TLS from the start (RFC 8314). A plain
// socket keeps a shared reference to the message's bytes instead of copying them.
void SmtpClient::connectTo(const QHostAddress &address)
{
    // Kept so retryWithoutTls can connect to the same address.
    m_address = address;
    const quint16 port = quint16(portNumber(Port));
    if (usesImplicitTls()) {
        auto *socket = new QSslSocket(this);
        attachTlsSocket(socket);
        // The greeting comes over the encrypted channel, so replies are expected only after the
        // handshake.
        connect(socket, &QSslSocket::encrypted, this, [this] { m_phase = Phase::Greeting; });
        m_phase = Phase::Connecting;
        m_timer.start(timeoutMs);
        // Host is passed as the peer name used to check the certificate.
        socket->connectToHostEncrypted(address.toString(), port, Host.trimmed());
        return;
    }
    auto *socket = new QTcpSocket(this);
    attachSocket(socket);
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        // Commands are small writes that each wait for a reply: do not hold them back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_phase = Phase::Greeting;
    });
    m_phase = Phase::Connecting;
    m_timer.start(timeoutMs);
    socket->connectToHost(address, port);
}

bool SmtpClient::usesImplicitTls() const
{
    return tlsPolicy != TlsPolicy::Off && implicitTlsPorts.contains(portNumber(Port));
}

// The connection's socket from now on, checking the certificate against Host when verifying.
void SmtpClient::attachTlsSocket(QSslSocket *socket)
{
    socket->setPeerVerifyName(Host.trimmed());
    socket->setPeerVerifyMode(tlsPolicy == TlsPolicy::Verified ? QSslSocket::VerifyPeer
                                                               : QSslSocket::VerifyNone);
    attachSocket(socket);
    // Under Verified the errors are left standing, so the handshake fails and the failure reaches
    // onSocketError.
    connect(socket, &QSslSocket::sslErrors, this, [this, socket](const QList<QSslError> &errors) {
        if (tlsPolicy != TlsPolicy::Verified)
            socket->ignoreSslErrors(errors);
    });
}

void SmtpClient::attachSocket(QTcpSocket *socket)
{
    m_socket = socket;
    socket->setReadBufferSize(ReadBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &SmtpClient::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &SmtpClient::onSocketError);
    connect(socket, &QTcpSocket::disconnected, this, &SmtpClient::onDisconnected);
    // A long upload does not time out while data keeps leaving; the timer restarts with each
    // written chunk.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_request != None)
            m_timer.start(timeoutMs);
    });
}

// The connection goes on inside TLS: its descriptor moves to a TLS socket. Whatever the
// server sent after its go-ahead came before encryption and is dropped.
void SmtpClient::startTls()
{
    // The descriptor is duplicated before closeSocket aborts the original. Close-on-exec keeps it
    // from leaking into child processes.
    const int descriptor = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    closeSocket(); // the duplicate keeps the connection open
    m_reader.reset();
    auto *socket = new QSslSocket(this);
    // On failure the duplicate is closed and the request ends with ErrorAborted.
    if (descriptor < 0 || !socket->setSocketDescriptor(descriptor)) {
        if (descriptor >= 0)
            ::close(descriptor);
        delete socket;
        finishRequest(ErrorAborted);
        return;
    }
    attachTlsSocket(socket);
    connect(socket, &QSslSocket::encrypted, this, &SmtpClient::onEncrypted);
    // onEncrypted sends EHLO in this phase, and socket errors here can lead to retryWithoutTls.
    m_phase = Phase::Handshake;
    m_timer.start(timeoutMs);
    socket->startClientEncryption();
}

void SmtpClient::onReadyRead()
{
    // Signal handlers may delete this client or replace its socket, so both are checked after each
    // emit.
    const QPointer<SmtpClient> self(this);
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    m_reader.feed(socket->readAll());
    while (true) {
        // Replies to pipelined commands show their lines when they are handled.
        const bool pipelined = !m_awaiting.isEmpty();
        SmtpReply reply;
        const SmtpReplyReader::Status status = m_reader.next(&reply);
        // Raw lines are shown at once only when nothing is pipelined; pipelined replies are shown
        // by deliverHeldReplies.
        const QStringList lines = m_reader.takeNewLines();
        for (qsizetype i = 0; i < lines.size() && !pipelined; ++i) {
            emit response(lines.at(i));
            if (!self || m_socket != socket)
                return;
        }
        if (status == SmtpReplyReader::NeedMore)
            return;
        // Anything other than NeedMore or ReplyReady is a reply that cannot be read, and it aborts
        // the connection.
        if (status != SmtpReplyReader::ReplyReady) {
            closeSocket();
            finishRequest(ErrorAborted);
            return;
        }
        if (pipelined) {
            // In order, and each only once its request has been made.
            m_held.append({m_awaiting.takeFirst(), reply});
            deliverHeldReplies();
        } else {
            onReply(reply);
        }
        if (!self || m_socket != socket)
            return;
    }
}

// Replies that came in before their request was made, handled now that it is.
void SmtpClient::deliverHeldReplies()
{
    const QPointer<SmtpClient> self(this);
    QTcpSocket *socket = m_socket;
    // The head of m_held must belong to the current request. With two recipients and DATA sent
    // ahead, m_awaiting is MailFrom, RcptTo, RcptTo, Data, and both RcptTo replies wait until
    // rcptTo() runs.
    while (!m_held.isEmpty() && m_request != None && m_held.first().request == m_request) {
        const SmtpReply reply = m_held.takeFirst().reply;
        for (const QString &line : reply.lines) {
            emit response(line);
            if (!self || m_socket != socket)
                return;
        }
        onReply(reply);
        if (!self || m_socket != socket)
            return;
    }
}

bool SmtpClient::takeSentAhead(Request request)
{
    // m_sentAhead lists RcptTo once for all recipients, so a single removal covers them.
    // m_commandsSent tells sendNextRecipient not to write again.
    m_commandsSent = m_sentAhead.removeOne(request);
    if (m_commandsSent) {
        m_timer.start(timeoutMs);
        if (!m_held.isEmpty())
            QMetaObject::invokeMethod(this, &SmtpClient::deliverHeldReplies, Qt::QueuedConnection);
    }
    return m_commandsSent;
}

void SmtpClient::onReply(const SmtpReply &reply)
{
    const int code = reply.code;
    switch (m_phase) {
    case Phase::Greeting:
        if (m_request == Helo && code == 220)
            sendCommand("EHLO " + signOnName(), Phase::Ehlo); // reconnected without TLS
        else
            finishRequest(code == 220 ? 0 : code);
        break;
    case Phase::Ehlo:
        if (code == 250)
            handleEhloReply(reply, false);
        else if (m_request == Helo && code >= 500)
            sendCommand("HELO " + signOnName(), Phase::HeloFallback);
        else
            finishRequest(code);
        break;
    case Phase::HeloFallback:
        if (code == 250)
            continueWithoutTls();
        else
            finishRequest(code);
        break;
    case Phase::MailFrom:
    case Phase::DataBody:
        // Whether the reply came straight or from m_held, 250 means done.
        finishRequest(code == 250 ? 0 : code);
        break;
    case Phase::StartTls:
        if (code == 220)
            startTls();
        else
            continueWithoutTls();
        break;
    case Phase::EhloAfterTls:
        if (code == 250)
            handleEhloReply(reply, true);
        else
            finishRequest(code);
        break;
    case Phase::Auth:
    case Phase::AuthLoginUser:
    case Phase::AuthLoginPassword:
    case Phase::AuthCram:
        handleAuthReply(reply);
        break;
    case Phase::RcptTo:
        // 251 also counts as acceptance, so the next recipient follows.
        if (code == 250 || code == 251)
            sendNextRecipient();
        else
            finishRequest(code);
        break;
    case Phase::DataCommand:
        // Only 354 lets the message body be sent.
        if (code == 354)
            sendMessage();
        else
            finishRequest(code);
        break;
    case Phase::Quit:
        // Closed before reporting: the handler may connect again at once.
        closeSocket();
        finishRequest(code == 221 ? 0 : code);
        break;
    default:
        break; // a reply nobody asked for
    }
}

void SmtpClient::handleEhloReply(const SmtpReply &reply, bool afterTls)
{
    m_extensions = ehloKeywords(reply);
    // The extension list is replaced by each EHLO, so after TLS it holds the server's encrypted
    // answer.
    const bool offered = m_extensions.contains(QLatin1String("STARTTLS"));
    // STARTTLS is tried once per connection: only before encryption, when offered, with a policy
    // other than Off, not after a failed handshake (m_plainOnly) and only with a TLS backend.
    if (!afterTls && offered && !isEncrypted() && tlsPolicy != TlsPolicy::Off && !m_plainOnly
        && QSslSocket::supportsSsl()) {
        sendCommand("STARTTLS", Phase::StartTls);
        return;
    }
    // Reached after the post-TLS EHLO, or on a socket that was encrypted from the start.
    if (isEncrypted())
        finishRequest(0);
    else
        continueWithoutTls();
}

// A server that does not offer STARTTLS, refuses it or only knows HELO: the conversation goes
// on unencrypted, except to a host whose certificate is to be verified (an attacker could
// have removed the offer) unless the user allowed that host plain text.
void SmtpClient::continueWithoutTls()
{
    if (tlsPolicy == TlsPolicy::Verified && !allowPlainTextAuth) {
        closeSocket();
        // With credentials to send, say that they need encryption: that is what stops the run.
        finishRequest(authType == AuthType::None ? ErrorAborted : ErrorAuthNeedsEncryption);
        return;
    }
    finishRequest(0);
}

void SmtpClient::onEncrypted()
{
    // The phase check drops an encrypted signal that arrives outside the STARTTLS handshake.
    if (m_phase == Phase::Handshake)
        sendCommand("EHLO " + signOnName(), Phase::EhloAfterTls);
}

QByteArray SmtpClient::signOnName() const
{
    QString name = SignOn.trimmed();
    if (name.isEmpty())
        name = QSysInfo::machineHostName();
    if (name.isEmpty())
        name = QStringLiteral("localhost");
    // Passed through envelopeAddress so control characters and brackets cannot reach the command
    // line.
    return envelopeAddress(name);
}

void SmtpClient::helo()
{
    startRequest(Helo);
    // Helo also begins with EHLO; onReply falls back to HELO on a 5xx reply.
    sendCommand("EHLO " + signOnName(), Phase::Ehlo);
}

void SmtpClient::ehlo()
{
    startRequest(Ehlo);
    sendCommand("EHLO " + signOnName(), Phase::Ehlo);
}

void SmtpClient::auth()
{
    startRequest(Auth);
    if (authType == AuthType::None || (!isEncrypted() && !allowPlainTextAuth)) {
        // Done without a word to the server: nothing to send, or nothing we may send.
        const int result = authType == AuthType::None ? 0 : ErrorAuthNeedsEncryption;
        m_phase = Phase::Auth;
        QMetaObject::invokeMethod(
                this,
                [this, result] {
                    // Dropped if abort or another change ended the request in the meantime.
                    if (m_request == Auth)
                        finishRequest(result);
                },
                Qt::QueuedConnection);
        return;
    }
    switch (authType) {
    case AuthType::None:
        break;
    case AuthType::Plain:
        sendCommand("AUTH PLAIN "
                            + ('\0' + Username.toUtf8() + '\0' + Password.toUtf8()).toBase64(),
                    Phase::Auth);
        break;
    case AuthType::Login:
        sendCommand("AUTH LOGIN", Phase::AuthLoginUser);
        break;
    case AuthType::CramMD5:
        sendCommand("AUTH CRAM-MD5", Phase::AuthCram);
        break;
    }
}

void SmtpClient::handleAuthReply(const SmtpReply &reply)
{
    const int code = reply.code;
    // In the final Auth phase any reply ends the request, as does anything but 334 in the prompt
    // phases; 235 means success.
    if (m_phase == Phase::Auth || code != 334) {
        finishRequest(code == 235 ? 0 : code);
        return;
    }
    switch (m_phase) {
    case Phase::AuthLoginUser:
        sendCommand(Username.toUtf8().toBase64(), Phase::AuthLoginPassword);
        break;
    case Phase::AuthLoginPassword:
        sendCommand(Password.toUtf8().toBase64(), Phase::Auth);
        break;
    case Phase::AuthCram: {
        // The challenge is the Base64 text after "334 " on the last line.
        const QByteArray challenge = QByteArray::fromBase64(reply.lines.last().mid(4).toLatin1());
        const QByteArray digest = QMessageAuthenticationCode::hash(
                challenge, Password.toUtf8(), QCryptographicHash::Md5);
        // The answer is the user name, a space and the HMAC-MD5 of the challenge keyed with the
        // password, in hex, all Base64-encoded.
        sendCommand((Username.toUtf8() + ' ' + digest.toHex()).toBase64(), Phase::Auth);
        break;
    }
    default:
        break;
    }
}

void SmtpClient::mailFrom()
{
    startRequest(MailFrom);
    QByteArray commands = "MAIL FROM:<" + envelopeAddress(FromName) + '>';
    // Pipelining needs the option, at least one recipient and PIPELINING in the server's EHLO
    // list.
    if (pipelining != Pipelining::Off && !RcptName.isEmpty()
        && m_extensions.contains(QLatin1String("PIPELINING"))) {
        m_awaiting = {MailFrom};
        for (const QString &recipient : std::as_const(RcptName)) {
            commands += "\r\nRCPT TO:<" + envelopeAddress(recipient) + '>';
            m_awaiting.append(RcptTo);
        }
        // While these remain, startRequest refuses any request but the head, since the server
        // already holds those commands.
        m_sentAhead = {RcptTo};
        if (pipelining == Pipelining::ThroughData) {
            commands += "\r\nDATA";
            m_awaiting.append(Data);
            m_sentAhead.append(Data);
        }
    }
    // All commands go in one write; sendCommand appends the final CRLF.
    sendCommand(commands, Phase::MailFrom);
}

void SmtpClient::rcptTo()
{
    // Checked before startRequest, so a throw leaves no request open.
    if (RcptName.isEmpty())
        throw ScribletError(QStringLiteral("Need a recipient for RCPT TO"));
    startRequest(RcptTo);
    m_nextRecipient = 0;
    takeSentAhead(RcptTo);
    sendNextRecipient();
}

void SmtpClient::sendNextRecipient()
{
    // Every recipient accepted ends the request: with two recipients the index goes 0, 1, and the
    // call at 2 reports 0.
    if (m_nextRecipient >= RcptName.size()) {
        finishRequest(0);
        return;
    }
    const QString &recipient = RcptName.at(m_nextRecipient++);
    // In pipelined mode the command is already on the wire; only the phase is set, to await its
    // held reply.
    if (m_commandsSent)
        m_phase = Phase::RcptTo; // on its way already
    else
        sendCommand("RCPT TO:<" + envelopeAddress(recipient) + '>', Phase::RcptTo);
}

void SmtpClient::data()
{
    startRequest(Data);
    if (takeSentAhead(Data))
        m_phase = Phase::DataCommand;
    else
        sendCommand("DATA", Phase::DataCommand);
}

QList<QByteArray> SmtpClient::collectBody()
{
    MimeMessage message;
    // The From header falls back to the envelope sender.
    message.from = HdrFrom.isEmpty() ? FromName : HdrFrom;
    message.to = HdrTo;
    message.subject = HdrSubject;
    message.xMailer = XMailer;
    message.charSet = CharSet;
    message.multiPartHeader = MultiPartHeader;
    message.bodyType = ContentType;
    message.priority = HdrPriority;
    message.readReceipt = RRR;
    message.attachments = m_emailFiles;
    const QByteArray sender = envelopeAddress(FromName);
    const qsizetype at = sender.lastIndexOf('@');
    if (at >= 0 && at + 1 < sender.size())
        message.messageIdDomain = QString::fromUtf8(sender.mid(at + 1));
    const QPointer<SmtpClient> self(this);
    for (int lineNum = 1; lineNum <= MaxBodyLines; ++lineNum) {
        QString line;
        bool more = true;
        // Lines are numbered from 1; the handler sets more to false to end the body.
        emit getData(lineNum, line, MaxLineLength, more);
        // The getData handler may have deleted the client.
        if (!self)
            return {};
        if (!more)
            break;
        message.bodyLines.append(line.left(MaxLineLength));
    }
    // Dot-stuffed without the end mark, which sendMessage adds.
    return message.buildParts(MimeMessage::Form::DotStuffed);
}

void SmtpClient::sendMessage()
{
    const QPointer<SmtpClient> self(this);
    QTcpSocket *socket = m_socket;
    QList<QByteArray> parts;
    try {
        // MimeMessage throws ScribletError when an attachment cannot be read.
        parts = collectBody();
    } catch (const ScribletError &) {
        if (self) {
            closeSocket();
            finishRequest(ErrorAborted);
        }
        return;
    }
    // The handlers run during collectBody may have aborted, reconnected or started something else.
    if (!self || m_socket != socket || m_request != Data)
        return;
    m_phase = Phase::DataBody;
    m_timer.start(timeoutMs);
    // Large parts (encoded files) go to the socket as they are; small ones are joined, so
    // that the message leaves in few system calls.
    constexpr qsizetype SmallPart = 64 * 1024;
    QByteArray small;
    for (const QByteArray &part : std::as_const(parts)) {
        if (part.size() < SmallPart) {
            small += part;
            continue;
        }
        if (!small.isEmpty())
            socket->write(std::exchange(small, {}));
        socket->write(part);
    }
    // The end mark must begin a line: ".\r\n" after a CRLF, otherwise "\r\n.\r\n". With no parts
    // only ".\r\n" is sent.
    const bool endsWithLineBreak = parts.isEmpty() || parts.last().endsWith("\r\n");
    small += endsWithLineBreak ? ".\r\n" : "\r\n.\r\n";
    socket->write(small);
    // The server's 250 in DataBody finishes the request.
    flushSocket();
}

void SmtpClient::quit()
{
    startRequest(Quit);
    sendCommand("QUIT", Phase::Quit);
}

void SmtpClient::abort()
{
    // Unlike finishRequest, no requestDone is emitted.
    m_request = None;
    m_phase = Phase::Idle;
    m_timer.stop();
    m_resolver->cancel();
    closeSocket();
    m_reader.reset();
    m_extensions.clear();
}

void SmtpClient::closeSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    // Pipelined state belongs to one connection and ends with it.
    m_awaiting.clear();
    m_held.clear();
    m_sentAhead.clear();
    // Signals are cut before abort, so the error and disconnected signals that abort may raise do
    // not come back here.
    socket->disconnect(this);
    socket->abort();
    // Deleted later, since this may run inside one of the socket's own signals.
    socket->deleteLater();
}

void SmtpClient::onSocketError()
{
    QTcpSocket *socket = m_socket;
    // Ignored with no request open, and rescheduled when raised during a flush.
    if (!socket || m_request == None || deferWhileFlushing(&SmtpClient::onSocketError))
        return;
    const QAbstractSocket::SocketError error = socket->error();
    if (retryWithoutTls())
        return;
    // The server closing the connection after QUIT counts as success.
    if (m_phase == Phase::Quit && error == QAbstractSocket::RemoteHostClosedError) {
        finishRequest(0);
        return;
    }
    closeSocket();
    finishRequest(socketErrorNumber(error));
}

// As between mail servers: when encryption fails, the conversation starts again unencrypted.
bool SmtpClient::retryWithoutTls()
{
    // Only a failed STARTTLS handshake under Opportunistic is retried; an implicit-TLS connection
    // fails in the Connecting phase and is not.
    if (m_phase != Phase::Handshake || tlsPolicy != TlsPolicy::Opportunistic)
        return false;
    closeSocket();
    m_reader.reset();
    m_plainOnly = true;
    // The current request stays open and continues on the new connection; m_plainOnly keeps
    // STARTTLS from being tried again.
    connectTo(m_address);
    return true;
}

void SmtpClient::onDisconnected()
{
    if (m_request == None || deferWhileFlushing(&SmtpClient::onDisconnected) || retryWithoutTls())
        return;
    closeSocket();
    // A disconnect during QUIT is success; at any other time it ends the request with ErrorReset.
    finishRequest(m_phase == Phase::Quit ? 0 : ErrorReset);
}
