// Sends one message with an attachment to many recipients through a provider host and prints
// messages per second. Usage: mail_bench PORT CONNECTIONS RECIPIENTS ATTACHMENT
//   or: mail_bench --message-file ATTACHMENT OUT   (writes the same message with LF line ends,
//       as smtp-source -F expects it, and prints its size on the wire)
#include "MimeMessage.h"
#include "ctEmailServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

// The same five lines, with blank ones between, serve as the body in both modes, so the file
// written by --message-file carries the text the benchmark sends.
QStringList body()
{
    return {QStringLiteral("Dear customer,"),
            QString(),
            QStringLiteral("please find the document attached."),
            QString(),
            QStringLiteral("Regards")};
}

int writeMessageFile(const QString &attachment, const QString &out)
{
    // Filled with the sender, first recipient and subject a benchmark run uses, so the file
    // matches one message of a run.
    MimeMessage message;
    message.from = QStringLiteral("Bench<bench@sender.test>");
    message.to = QStringLiteral("r0000@sink.test");
    message.subject = QStringLiteral("Benchmark");
    message.xMailer = TEmailServer().XMailer();
    message.messageIdDomain = QStringLiteral("sender.test");
    message.bodyLines = body();
    message.attachments = {attachment};
    QByteArray bytes = message.build();
    // The size is taken before CRLF becomes LF, so the printed figure is what goes on the wire: a
    // 1000-byte message with 40 line ends prints 1000 but writes a 960-byte file.
    const qsizetype onWire = bytes.size();
    bytes.replace("\r\n", "\n");
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    std::printf("%lld\n", static_cast<long long>(onWire));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() includes the program name, so the flag and its two values make four.
    if (args.size() == 4 && args.at(1) == u"--message-file")
        return writeMessageFile(args.at(2), args.at(3));
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: mail_bench PORT CONNECTIONS RECIPIENTS ATTACHMENT\n");
        return 2;
    }
    const int connections = args.at(2).toInt();
    const int count = args.at(3).toInt();
    QStringList recipients;
    for (int i = 0; i < count; ++i)
        recipients.append(QStringLiteral("r%1@sink.test").arg(i, 4, 10, QChar(u'0')));

    TEmailServer server;
    server.setFrom(QStringLiteral("bench@sender.test"));
    server.setHeaderFrom(QStringLiteral("Bench<bench@sender.test>"));
    server.setSignon(QStringLiteral("bench.test"));
    server.setHostType(htExternal);
    server.setHost(QStringLiteral("127.0.0.1"));
    server.setPort(args.at(1));
    server.setDns(QStringLiteral("127.0.0.1"));
    server.setConnections(connections);
    server.setAllowPlainTextAuth(true); // the sink on loopback offers no encryption
    server.setSubject(QStringLiteral("Benchmark"));
    server.setBody(body());
    server.setAttachments(QStringList{args.at(4)});
    server.setRecipients(recipients);

    int sent = 0;
    int errors = 0;
    int quits = 0;
    qint64 lastQuit = 0;
    QElapsedTimer clock;
    // Runs during app.exec(): err -140 counts as sent, -150 counts a quit and stamps its time,
    // positive values count as errors with only the first printed; other values are ignored.
    server.OnEMailProcessed = [&](QObject *, int, const QString &, int err, int, int) {
        if (err == -140)
            ++sent;
        else if (err == -150) {
            ++quits;
            lastQuit = clock.nsecsElapsed();
        } else if (err > 0) {
            if (errors++ == 0)
                std::fprintf(stderr, "first error: %d\n", err);
        }
    };
    server.OnFinished = [&](QObject *, bool) {
        app.quit();
    };
    clock.start();
    server.Start();
    app.exec();
    // The rate spans from Start() to the last quit seen; with no quit, seconds is 0 and the rate
    // prints as 0.0.
    const double seconds = double(lastQuit) / 1e9;
    std::printf("scriblet connections=%d messages=%d errors=%d seconds=%.3f msg/s=%.1f\n",
                connections,
                sent,
                errors,
                seconds,
                seconds > 0 ? sent / seconds : 0.0);
    // Success needs one sent message and one quit per recipient, and no errors.
    return sent == count && errors == 0 && quits == count ? 0 : 1;
}
