/*
 * Builds mail messages with MimeMessage and checks each one by writing it to a file and parsing it
 * back with parseMessage, which returns headers, body, charset, transfer encoding and attachments
 * as JSON. parse numbers every file, and it also checks the line-length, line-end and defect
 * figures reported for each message. The tests cover the choice of body encoding, header encoding,
 * attachment bytes, priority headers, a multipart body supplied by the caller, a missing
 * attachment, and the dot-stuffed form built for transfer.
 */
#include "MailPeers.h"
#include "MimeMessage.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// Every message is read back by Python's email package, an independent MIME parser.
class tst_MimeMessage : public QObject
{
    Q_OBJECT
private slots:
    void bodyTextSurvives_data();
    void bodyTextSurvives();
    void headersAreEncodedAndReadBack();
    void attachmentsArriveByteForByte();
    void priorityAndReadReceipt();
    void multiPartBodyKeepsItsOwnStructure();
    void missingAttachmentIsRefused();
    void dotLinesAreDoubledForTransfer_data();
    void dotLinesAreDoubledForTransfer();
    void transferFormReadsBackAfterUnstuffing();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    QJsonObject parse(const MimeMessage &message);
    QTemporaryDir m_dir;
    int m_count = 0;
};

QJsonObject tst_MimeMessage::parse(const MimeMessage &message)
{
    // ++m_count gives 1.eml, 2.eml and so on, so messages built within one test do not overwrite
    // each other.
    const QString path = m_dir.filePath(QString::number(++m_count) + QStringLiteral(".eml"));
    TestEnvironment::writeFile(path, message.build());
    const QJsonObject parsed = parseMessage(path);
    // An empty result skips these checks and is returned as is.
    if (!parsed.isEmpty()) {
        // On failure, QVERIFY and QCOMPARE end the enclosing function with a plain return, so they
        // sit in a void lambda. A failure still marks the test as failed, and parse then returns
        // the parsed object anyway.
        [&] {
            // 998 octets is the line limit of Internet mail, not counting CR LF.
            QVERIFY2(parsed.value(QStringLiteral("max_line")).toInt() <= 998,
                     "a line over 998 octets");
            // Every line must end in CR LF; the parser counts lines that end in a lone LF.
            QCOMPARE(parsed.value(QStringLiteral("bare_lf")).toInt(), 0);
            QCOMPARE(parsed.value(QStringLiteral("defects")).toArray().size(), 0);
        }();
    }
    return parsed;
}

void tst_MimeMessage::bodyTextSurvives_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("charSet");
    QTest::addColumn<QString>("expectedCharSet");
    QTest::addColumn<QString>("encoding");

    // Named ascii, yet it holds iso-8859-1, the charset most rows ask for; expectedCharSet is the
    // charset the message finally declares.
    const QString ascii = QStringLiteral("iso-8859-1");
    QTest::newRow("plain ASCII") << QStringList{QStringLiteral("Dear Ann,"),
                                                QString(),
                                                QStringLiteral("see you.")}
                                 << ascii << ascii << QStringLiteral("7bit");
    // Text that needs nothing more stays 7bit, even with a line of one dot.
    QTest::newRow("line of one dot")
            << QStringList{QStringLiteral("before"), QStringLiteral("."), QStringLiteral("after")}
            << ascii << ascii << QStringLiteral("7bit");
    // 1021 characters exceed the 998 limit, so even ASCII text is sent quoted-printable, and the
    // lines must still come back whole.
    QTest::newRow("1021-character lines")
            << QStringList{QString(1021, u'a'), QString(1021, u'b'), QString(458, u'c') + u'd'}
            << ascii << ascii << QStringLiteral("quoted-printable");
    // The euro sign has no Latin-1 code, so the charset is raised to utf-8.
    QTest::newRow("Latin-1 text") << QStringList{QStringLiteral("Grüße aus Köln, 5 €?")} << ascii
                                  << QStringLiteral("utf-8") << QStringLiteral("quoted-printable");
    // Every character fits Latin-1, so iso-8859-1 stays, but the non-ASCII letters need
    // quoted-printable.
    QTest::newRow("fits Latin-1") << QStringList{QStringLiteral("Café crème = 3 =")} << ascii
                                  << ascii << QStringLiteral("quoted-printable");
    // CR LF, a lone LF and a lone CR inside a line each become a line break in the body.
    QTest::newRow("breaks inside lines")
            << QStringList{QStringLiteral("one\ntwo"), QStringLiteral("three\r\nfour\rfive")}
            << ascii << ascii << QStringLiteral("7bit");
    // Trailing blanks must survive the encoding, because they are compared exactly below.
    QTest::newRow("trailing blanks") << QStringList{QStringLiteral("x  "), QStringLiteral("é\t")}
                                     << ascii << ascii << QStringLiteral("quoted-printable");
}

void tst_MimeMessage::bodyTextSurvives()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, charSet);
    QFETCH(QString, expectedCharSet);
    QFETCH(QString, encoding);
    MimeMessage message;
    message.from = QStringLiteral("Ann<ann@a.test>");
    message.to = QStringLiteral("bob@b.test");
    message.subject = QStringLiteral("Body");
    message.charSet = charSet;
    message.bodyLines = lines;
    const QJsonObject parsed = parse(message);
    QVERIFY(!parsed.isEmpty());
    QCOMPARE(parsed.value(QStringLiteral("transfer_encoding")).toString(), encoding);
    QCOMPARE(parsed.value(QStringLiteral("body_charset")).toString(), expectedCharSet);
    QString body = parsed.value(QStringLiteral("body")).toString();
    // The parser may give CR LF line ends, so both sides are brought to LF before comparing.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Each line ends with a break, the last one included. Breaks inside lines are normalized the
    // same way, CR LF first so that it counts as one break.
    QString expected = lines.join(u'\n') + u'\n';
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(u'\r', u'\n');
    QCOMPARE(body, expected);
}

void tst_MimeMessage::headersAreEncodedAndReadBack()
{
    MimeMessage message;
    // From has no blank before '<' but comes back with one, so the display name is parsed out and
    // joined again.
    message.from = QStringLiteral("Jürgen Müller<jm@a.test>");
    message.to = QStringLiteral("Ann Smith<ann@b.test>");
    // A non-ASCII subject of well over 120 characters must be encoded and folded, yet still read
    // back unchanged.
    message.subject = QStringLiteral("Grüße — a long subject ") + QString(120, u'ä');
    message.xMailer = QStringLiteral("Scriblet 3.1");
    // QTimeZone(3600) is one hour east of UTC, which the header shows as +0100.
    message.date = QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9), QTimeZone(3600));
    message.messageIdDomain = QStringLiteral("a.test");
    const QJsonObject headers = parse(message).value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("Subject")).toString(), message.subject);
    QCOMPARE(headers.value(QStringLiteral("From")).toString(),
             QStringLiteral("Jürgen Müller <jm@a.test>"));
    QCOMPARE(headers.value(QStringLiteral("To")).toString(),
             QStringLiteral("Ann Smith <ann@b.test>"));
    QCOMPARE(headers.value(QStringLiteral("X-Mailer")).toString(), QStringLiteral("Scriblet 3.1"));
    QCOMPARE(headers.value(QStringLiteral("Date")).toString(),
             QStringLiteral("Thu, 29 Feb 2024 13:05:09 +0100"));
    // The Message-ID ends with the domain set in messageIdDomain.
    QVERIFY(headers.value(QStringLiteral("Message-ID")).toString().endsWith(u"@a.test>"));
    QCOMPARE(headers.value(QStringLiteral("MIME-Version")).toString(), QStringLiteral("1.0"));

    MimeMessage injected;
    // A line break inside the subject must not start a header of its own.
    injected.subject = QStringLiteral("hi\r\nBcc: victim@c.test");
    const QJsonObject second = parse(injected).value(QStringLiteral("headers")).toObject();
    QVERIFY(!second.contains(QStringLiteral("Bcc")));
}

void tst_MimeMessage::attachmentsArriveByteForByte()
{
    // 300 KiB plus 7 is 307207 bytes, which leaves one byte over when split into base64's groups
    // of three. The fixed seed gives the same bytes on every run.
    QByteArray binary(300 * 1024 + 7, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &byte : binary)
        byte = char(generator.bounded(256));
    const QString binaryPath = m_dir.filePath(QStringLiteral("data.bin"));
    const QString textPath = m_dir.filePath(QStringLiteral("Brief für Anna.txt"));
    const QString pngPath = m_dir.filePath(QStringLiteral("logo.png"));
    TestEnvironment::writeFile(binaryPath, binary);
    // Text with a dot-only line and mixed line ends, which must arrive unchanged.
    TestEnvironment::writeFile(textPath, "line one\r\n.\r\nline three\n");
    // The PNG file signature followed by random bytes, so the type must come out as image/png.
    TestEnvironment::writeFile(pngPath, QByteArray("\x89PNG\r\n\x1a\n", 8) + binary.left(100));

    MimeMessage message;
    message.subject = QStringLiteral("Files");
    message.bodyLines = {QStringLiteral("See attached.")};
    message.attachments = {binaryPath, textPath, pngPath};
    const QJsonObject parsed = parse(message);
    // The body ends in CR LF, as sent.
    QCOMPARE(parsed.value(QStringLiteral("body")).toString(), QStringLiteral("See attached.\r\n"));
    const QJsonArray attachments = parsed.value(QStringLiteral("attachments")).toArray();
    QCOMPARE(attachments.size(), 3);
    const QStringList names{QStringLiteral("data.bin"),
                            QStringLiteral("Brief für Anna.txt"),
                            QStringLiteral("logo.png")};
    const QStringList types{QStringLiteral("application/octet-stream"),
                            QStringLiteral("text/plain"),
                            QStringLiteral("image/png")};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject attachment = attachments.at(i).toObject();
        const QByteArray content = TestEnvironment::readFile(message.attachments.at(i));
        QCOMPARE(attachment.value(QStringLiteral("filename")).toString(), names.at(i));
        QCOMPARE(attachment.value(QStringLiteral("content_type")).toString(), types.at(i));
        // Each attachment is checked by comparing the SHA-256 of the file on disk with the hash
        // the parser reports.
        QCOMPARE(attachment.value(QStringLiteral("sha256")).toString().toLatin1(),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    }
}

void tst_MimeMessage::priorityAndReadReceipt()
{
    MimeMessage message;
    message.from = QStringLiteral("Ann<ann@a.test>");
    message.priority = MimeMessage::Priority::High;
    message.readReceipt = true;
    message.bodyType = MimeMessage::BodyType::Html;
    message.bodyLines = {QStringLiteral("<p>Hi</p>")};
    const QJsonObject headers = parse(message).value(QStringLiteral("headers")).toObject();
    // High priority is written as "1 (Highest)", and the receipt address is the From value
    // verbatim.
    QCOMPARE(headers.value(QStringLiteral("X-Priority")).toString(), QStringLiteral("1 (Highest)"));
    QCOMPARE(headers.value(QStringLiteral("Disposition-Notification-To")).toString(),
             QStringLiteral("Ann<ann@a.test>"));
    QVERIFY(headers.value(QStringLiteral("Content-Type")).toString().startsWith(u"text/html"));

    // Normal priority and no receipt leave both headers out.
    message.priority = MimeMessage::Priority::Normal;
    message.readReceipt = false;
    const QJsonObject plain = parse(message).value(QStringLiteral("headers")).toObject();
    QVERIFY(!plain.contains(QStringLiteral("X-Priority")));
    QVERIFY(!plain.contains(QStringLiteral("Disposition-Notification-To")));
}

void tst_MimeMessage::multiPartBodyKeepsItsOwnStructure()
{
    const QString path = m_dir.filePath(QStringLiteral("note.txt"));
    TestEnvironment::writeFile(path, "attached\n");
    MimeMessage message;
    message.bodyType = MimeMessage::BodyType::MultiPart;
    // In MultiPart mode the caller supplies the Content-Type and the part lines, with their own
    // boundary.
    message.multiPartHeader = QStringLiteral("multipart/alternative; boundary=\"alt\"");
    message.bodyLines = {QStringLiteral("--alt"),
                         QStringLiteral("Content-Type: text/plain"),
                         QString(),
                         QStringLiteral("plain version"),
                         QStringLiteral("--alt"),
                         QStringLiteral("Content-Type: text/html"),
                         QString(),
                         QStringLiteral("<b>html version</b>"),
                         QStringLiteral("--alt--")};
    message.attachments = {path};
    const QJsonObject parsed = parse(message);
    // The parser picks the plain part as the body, so the caller's structure survived the added
    // attachment.
    QCOMPARE(parsed.value(QStringLiteral("body")).toString(), QStringLiteral("plain version"));
    QCOMPARE(parsed.value(QStringLiteral("attachments")).toArray().size(), 1);
}

void tst_MimeMessage::missingAttachmentIsRefused()
{
    MimeMessage message;
    message.attachments = {m_dir.filePath(QStringLiteral("gone.pdf"))};
    // build throws when an attachment file does not exist.
    QVERIFY_THROWS_EXCEPTION(ScribletError, message.build());
}

void tst_MimeMessage::dotLinesAreDoubledForTransfer_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QByteArray>("stuffed");
    // A dot at the start of a line gets one more dot; a dot elsewhere in a line is left alone.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no dot line") << QByteArray("a.b\r\nc.\r\n") << QByteArray("a.b\r\nc.\r\n");
    QTest::newRow("first line") << QByteArray(".\r\nx\r\n") << QByteArray("..\r\nx\r\n");
    QTest::newRow("later lines") << QByteArray("a\r\n.b\r\n..\r\n")
                                 << QByteArray("a\r\n..b\r\n...\r\n");
    // A dot after the last CR LF is doubled even though its line has no end yet.
    QTest::newRow("dot at the very end") << QByteArray("a\r\n.") << QByteArray("a\r\n..");
}

void tst_MimeMessage::dotLinesAreDoubledForTransfer()
{
    QFETCH(QByteArray, piece);
    QFETCH(QByteArray, stuffed);
    QCOMPARE(MimeMessage::dotStuffed(piece), stuffed);
}

void tst_MimeMessage::transferFormReadsBackAfterUnstuffing()
{
    const QString path = m_dir.filePath(QStringLiteral("dots.txt"));
    TestEnvironment::writeFile(path, ".\r\n..twice\r\n");
    MimeMessage message;
    message.bodyLines = {QStringLiteral("."), QStringLiteral(".. two dots"), QStringLiteral("x")};
    message.attachments = {path};
    // Twice: the second time the encoded file comes from the cache in both forms.
    for (int round = 0; round < 2; ++round) {
        QByteArray wire;
        // buildParts returns the message in pieces, and joined together they form the stream sent
        // over the wire.
        for (const QByteArray &part : message.buildParts(MimeMessage::Form::DotStuffed))
            wire += part;
        // The body lines "." and ".. two dots" each gain one leading dot.
        QVERIFY(wire.contains("\r\n..\r\n... two dots\r\n"));
        // Removing one dot after each CR LF undoes the stuffing, as a receiving server does, and
        // leaves a plain message to parse.
        wire.replace("\r\n..", "\r\n.");
        const QString file = m_dir.filePath(QStringLiteral("unstuffed.eml"));
        TestEnvironment::writeFile(file, wire);
        const QJsonObject parsed = parseMessage(file);
        // The body comes back with its dots exactly as written.
        QCOMPARE(parsed.value(QStringLiteral("body")).toString(),
                 QStringLiteral(".\r\n.. two dots\r\nx\r\n"));
        const QJsonArray attachments = parsed.value(QStringLiteral("attachments")).toArray();
        QCOMPARE(attachments.size(), 1);
        // The attachment also holds dot-only and dot-started lines, and it must arrive byte for
        // byte in both rounds.
        QCOMPARE(attachments.first().toObject().value(QStringLiteral("sha256")).toString(),
                 QString::fromLatin1(
                         QCryptographicHash::hash(".\r\n..twice\r\n", QCryptographicHash::Sha256)
                                 .toHex()));
    }
}

QTEST_GUILESS_MAIN(tst_MimeMessage)
#include "tst_MimeMessage.moc"
