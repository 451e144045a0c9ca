#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Builds an Internet message (RFC 5322, MIME) ready for the DATA phase: CRLF line ends, no
// line over 998 octets, non-ASCII text and long lines quoted-printable with a charset,
// RFC 2047 encoded headers and Base64 attachments.
class MimeMessage
{
public:
    enum class BodyType { PlainText, Html, MultiPart };
    enum class Priority { High, Normal, Low };

    QString from; // From header; "Name<address>" or an address
    QString to;   // To header
    QString subject;
    QString xMailer;
    QString charSet = QStringLiteral("iso-8859-1");
    QString multiPartHeader; // Content-Type of the body when bodyType is MultiPart
    BodyType bodyType = BodyType::PlainText;
    Priority priority = Priority::Normal;
    bool readReceipt = false;
    QDateTime date = QDateTime::currentDateTime();
    QString messageIdDomain = QStringLiteral("localhost");
    QStringList bodyLines;
    QStringList attachments; // paths of existing files

    enum class Form { AsWritten, DotStuffed };

    // Raises ScribletError when an attachment cannot be read.
    QByteArray build() const;
    // The same message in pieces, each starting a line. DotStuffed: ready for the DATA
    // phase of SMTP (a line that starts with a dot gets a second one), without the end mark.
    QList<QByteArray> buildParts(Form form = Form::AsWritten) const;

    // Building blocks, public for tests.
    static QByteArray encodeHeaderText(const QString &text, int nameLength);
    static QByteArray encodeAddressHeader(const QString &text, int nameLength);
    static QByteArray quotedPrintable(const QByteArray &text);
    static QByteArray rfc2822Date(const QDateTime &date);
    static QByteArray dotStuffed(const QByteArray &piece);
};
