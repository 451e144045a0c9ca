/*
 * Builds a mail message from the MimeMessage fields. buildParts puts together the headers and a
 * text part whose charset and transfer encoding follow from its content; when there are
 * attachments it adds a multipart/mixed body with one base64 part per file. It returns the message
 * as a list of byte pieces, and build joins them. With Form::DotStuffed each piece is dot-stuffed
 * for the SMTP DATA phase. Encoded attachment parts are kept in a process-wide cache guarded by a
 * mutex, so repeated builds read and encode each unchanged file only once.
 */
#include "MimeMessage.h"

#include "ScribletError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QRandomGenerator>
#include <QTimeZone>
#include <cstring>

namespace {

constexpr int Base64LineLength = 76;
constexpr int QuotedPrintableLineLength = 76;
// The line length limit of RFC 5322, CR LF not counted.
constexpr int MaxLineOctets = 998;

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        // Tab is the only control character accepted; any other control character, or anything
        // above "~", makes the text not ASCII here.
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != u'\t'))
            return false;
    }
    return true;
}

// Header values never carry line breaks of their own: a CR or LF would start a new header.
QString singleLine(const QString &text)
{
    QString result = text;
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    return result;
}

// Text in the named charset when it can hold every character, otherwise in UTF-8.
QByteArray encodeText(const QString &text, const QString &charSet, QString *usedCharSet)
{
    const QString name = charSet.trimmed().toLower();
    // Only the Latin-1 and US-ASCII names are used as given: with "ISO-8859-1" and a "€" in the
    // text, the text falls to UTF-8 and usedCharSet reports "utf-8".
    const bool latin1 = name == u"iso-8859-1" || name == u"latin1" || name == u"iso8859-1";
    const bool ascii = name == u"us-ascii" || name == u"ascii";
    if (latin1 || ascii) {
        const ushort limit = latin1 ? 0xFF : 0x7F;
        bool fits = true;
        for (QChar c : text)
            fits = fits && c.unicode() <= limit;
        if (fits) {
            *usedCharSet = charSet.trimmed();
            return text.toLatin1();
        }
    }
    *usedCharSet
            = (name == u"utf-8" || name == u"utf8") ? charSet.trimmed() : QStringLiteral("utf-8");
    return text.toUtf8();
}

bool needsTransferEncoding(const QByteArray &body)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const uchar c = uchar(body[i]);
        // A NUL, any byte of 0x80 or above, or a CR that no LF follows cannot be sent as 7bit.
        if (c >= 0x80 || c == 0 || (c == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n')))
            return true;
        if (c == '\n') {
            // i - lineStart counts the bytes before the LF, the CR included, so a line of 998
            // octets plus its CR (999) still passes.
            if (i - lineStart > MaxLineOctets + 1)
                return true;
            lineStart = i + 1;
        }
    }
    // The last line has no LF after it and is held to 998 octets directly.
    return body.size() - lineStart > MaxLineOctets;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray result;
    result.reserve(encoded.size() + encoded.size() / Base64LineLength * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += Base64LineLength) {
        result.append(encoded.constData() + i,
                      qMin<qsizetype>(Base64LineLength, encoded.size() - i));
        result.append("\r\n");
    }
    return result;
}

QByteArray randomToken()
{
    // Base 36 of a random 64-bit number, so each token has at most 13 letters and digits.
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// A file name parameter: plain when it is simple ASCII, else RFC 2231 for filename and
// RFC 2047 for name (the form most readers understand).
QByteArray fileNameParameters(const QString &fileName, bool *simple)
{
    *simple = isAscii(fileName) && !fileName.contains(u'"') && !fileName.contains(u'\\');
    // Quotes and backslashes would need escaping inside a quoted string, so they send the name
    // down the encoded path.
    if (*simple)
        return '"' + fileName.toLatin1() + '"';
    // This is the value of filename*=utf-8''; the name parameter is built separately with
    // encodeHeaderText.
    return fileName.toUtf8().toPercentEncoding();
}

QByteArray encodeAttachmentPart(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("File not found '") + path + u'\'');
    const QByteArray content = file.readAll();
    const QString fileName = QFileInfo(path).fileName();
    const QMimeDatabase database;
    const QByteArray type = database.mimeTypeForFile(path).name().toLatin1();
    bool simple = true;
    const QByteArray parameter = fileNameParameters(fileName, &simple);
    QByteArray part;
    if (simple) {
        part += "Content-Type: " + type + ";\r\n\tname=" + parameter + "\r\n";
        part += "Content-Disposition: attachment;\r\n\tfilename=" + parameter + "\r\n";
    } else {
        part += "Content-Type: " + type + ";\r\n\tname=\""
                + MimeMessage::encodeHeaderText(fileName, 8) + "\"\r\n";
        part += "Content-Disposition: attachment;\r\n\tfilename*=utf-8''" + parameter + "\r\n";
    }
    part += "Content-Transfer-Encoding: base64\r\n\r\n";
    part += base64Lines(content);
    return part;
}

// Position of the next line (from a line start at 0) that starts with a dot, or -1. Encoded
// files hold no dot at all, so one scan for the dot settles them.
qsizetype findDotLine(const QByteArray &text, qsizetype from)
{
    const char *begin = text.constData();
    const char *end = begin + text.size();
    for (const char *p = begin + from; p < end; ++p) {
        // memchr jumps straight to the next dot; a dot that is not at a line start is passed over
        // by the loop's increment.
        p = static_cast<const char *>(std::memchr(p, '.', size_t(end - p)));
        if (!p)
            return -1;
        if (p == begin || p[-1] == '\n')
            return p - begin;
    }
    return -1;
}

// One message often goes to many recipients: the encoded parts of the files are kept, in
// both forms, while the files stay unchanged (same size and time), up to a bounded total.
// The dot-stuffed form shares the bytes of the other when no line starts with a dot.
QByteArray attachmentPart(const QString &path, MimeMessage::Form form)
{
    struct Entry
    {
        qint64 size;
        QDateTime modified;
        QByteArray part;
        QByteArray stuffed;
    };
    constexpr qsizetype MaxCachedBytes = 64 * 1024 * 1024;
    static QMutex mutex;
    static QHash<QString, Entry> cache;
    const QFileInfo info(path);
    const QMutexLocker lock(&mutex);
    auto found = cache.constFind(path);
    // A file that no longer exists is encoded again, which throws in encodeAttachmentPart instead
    // of returning old bytes.
    if (found == cache.constEnd() || !info.exists() || found->size != info.size()
        || found->modified != info.lastModified()) {
        Entry entry{info.size(), info.lastModified(), encodeAttachmentPart(path), {}};
        // Stuffed once per encoding; when no line starts with a dot, dotStuffed returns the same
        // array, so both forms share its data.
        entry.stuffed = MimeMessage::dotStuffed(entry.part);
        qsizetype total = entry.part.size();
        for (const Entry &cached : std::as_const(cache))
            total += cached.part.size();
        // Past the cap the whole cache is dropped, not single entries, and the new entry then goes
        // in alone.
        if (total > MaxCachedBytes)
            cache.clear();
        // A single part larger than the cap is returned without being cached.
        if (entry.part.size() > MaxCachedBytes)
            return form == MimeMessage::Form::DotStuffed ? entry.stuffed : entry.part;
        found = cache.insert(path, entry);
    }
    return form == MimeMessage::Form::DotStuffed ? found->stuffed : found->part;
}

} // namespace

QByteArray MimeMessage::rfc2822Date(const QDateTime &date)
{
    const QLocale c = QLocale::c();
    const int offset = date.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    // The offset is in seconds east of UTC: -19800 gives 330 minutes and the zone "-0530".
    QByteArray zone = offset < 0 ? "-" : "+";
    zone += QByteArray::number(minutes / 60).rightJustified(2, '0')
            + QByteArray::number(minutes % 60).rightJustified(2, '0');
    // The C locale keeps day and month names in English whatever the system language is.
    return c.toString(date, u"ddd, d MMM yyyy HH:mm:ss ").toLatin1() + zone;
}

// RFC 2047 encoded words (UTF-8, Base64), each within 75 characters, folded onto
// continuation lines; ASCII text is kept as it is.
QByteArray MimeMessage::encodeHeaderText(const QString &text, int nameLength)
{
    const QString value = singleLine(text);
    // nameLength is the length of "Name: " before the value ("Subject: " passes 9), so the whole
    // header line stays under 998 octets.
    if (isAscii(value) && value.size() + nameLength < MaxLineOctets - 2)
        return value.toLatin1();
    // 45 is a multiple of 3, so only the last word can end in Base64 padding.
    constexpr int MaxBytesPerWord = 45; // 60 Base64 characters + 12 of the frame = 72
    QByteArray result;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!result.isEmpty())
            result += "\r\n ";
        result += "=?utf-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A surrogate pair is taken as one character, so the UTF-8 bytes of a character never
        // split across two encoded words.
        qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QByteArray bytes = value.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > MaxBytesPerWord)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return result;
}

// "Name<address>" or "Name <address>": an ASCII display name stays as written, any other is
// encoded; the address itself is kept as it is.
QByteArray MimeMessage::encodeAddressHeader(const QString &text, int nameLength)
{
    const QString value = singleLine(text);
    const qsizetype open = value.lastIndexOf(u'<');
    // With no "<", or with an ASCII name, the whole value goes to encodeHeaderText, which encodes
    // it only when it is not ASCII or is too long.
    if (open < 0 || isAscii(value.left(open)))
        return encodeHeaderText(value, nameLength);
    const QString name = value.left(open).trimmed();
    return encodeHeaderText(name, nameLength) + " " + value.mid(open).toUtf8();
}

QByteArray MimeMessage::quotedPrintable(const QByteArray &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(text.size() * 3 / 2);
    int column = 0;
    const auto put = [&](const QByteArray &token) {
        // Lines hold at most 75 characters, so the "=" of a soft break still fits within 76.
        if (column + token.size() > QuotedPrintableLineLength - 1) {
            result += "=\r\n";
            column = 0;
        }
        result += token;
        column += int(token.size());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        // CR LF passes through as a hard line break and resets the column.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            result += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        // A space or tab just before a line end, or at the end of the text, is encoded, because
        // blanks at line ends can be stripped in transit: "a " gives "a=20".
        const bool lineEnd = i + 1 >= text.size() || text[i + 1] == '\r';
        const bool literal
                = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        if (literal)
            put(QByteArray(1, char(c)));
        else
            put(QByteArray("=") + hex[c >> 4] + hex[c & 0x0F]);
    }
    return result;
}

QByteArray MimeMessage::dotStuffed(const QByteArray &piece)
{
    qsizetype found = findDotLine(piece, 0);
    if (found < 0)
        return piece;
    QByteArray result;
    result.reserve(piece.size() + piece.size() / 64 + 8);
    qsizetype pos = 0;
    while (found >= 0) {
        // Copies up to the dot and adds one more; pos stays on the dot, so the original dot is
        // copied in the next round and ".x" becomes "..x".
        result.append(piece.constData() + pos, found - pos);
        result += '.';
        pos = found;
        found = findDotLine(piece, found + 1);
    }
    result.append(piece.constData() + pos, piece.size() - pos);
    return result;
}

QList<QByteArray> MimeMessage::buildParts(Form form) const
{
    QString usedCharSet;
    // Every line break on the wire is CR LF, also for breaks inside a given line.
    QString text = bodyLines.join(u'\n');
    // CR LF and lone CR are first turned into LF, so each break becomes exactly one CR LF:
    // "a\r\nb\rc" ends up as "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    QByteArray body = encodeText(text, charSet, &usedCharSet);
    // A non-empty body ends in CR LF, so the next boundary starts on a new line.
    if (!body.isEmpty())
        body += "\r\n";

    QByteArray headers;
    headers += "Date: " + rfc2822Date(date) + "\r\n";
    headers += "From: " + encodeAddressHeader(from, 6) + "\r\n";
    headers += "To: " + encodeAddressHeader(to, 4) + "\r\n";
    headers += "Subject: " + encodeHeaderText(subject, 9) + "\r\n";
    headers += "Message-ID: <" + randomToken() + '.' + randomToken() + '@'
               + singleLine(messageIdDomain).toUtf8() + ">\r\n";
    headers += "MIME-Version: 1.0\r\n";
    if (!xMailer.isEmpty())
        headers += "X-Mailer: " + encodeHeaderText(xMailer, 10) + "\r\n";
    if (priority != Priority::Normal) {
        const bool high = priority == Priority::High;
        headers += high ? "X-Priority: 1 (Highest)\r\nImportance: High\r\n"
                        : "X-Priority: 5 (Lowest)\r\nImportance: Low\r\n";
    }
    if (readReceipt)
        headers += "Disposition-Notification-To: " + encodeAddressHeader(from, 29) + "\r\n";

    QByteArray textHeaders;
    QByteArray textBody = body;
    if (bodyType == BodyType::MultiPart) {
        // A multipart body is sent as given, under the caller's Content-Type, with no charset or
        // transfer encoding header added here.
        textHeaders += "Content-Type: " + singleLine(multiPartHeader).toUtf8() + "\r\n";
    } else {
        const QByteArray subtype = bodyType == BodyType::Html ? "html" : "plain";
        textHeaders += "Content-Type: text/" + subtype + "; charset=\""
                       + singleLine(usedCharSet).toLatin1() + "\"\r\n";
        if (needsTransferEncoding(body)) {
            textHeaders += "Content-Transfer-Encoding: quoted-printable\r\n";
            textBody = quotedPrintable(body);
            // A soft break ends the encoded text at a line end without adding anything to the
            // decoded content.
            if (!textBody.isEmpty() && !textBody.endsWith("\r\n"))
                textBody += "=\r\n";
        } else {
            textHeaders += "Content-Transfer-Encoding: 7bit\r\n";
        }
    }

    // Each piece is stuffed on its own; this equals stuffing the whole message only because every
    // piece starts a line, since findDotLine treats offset 0 as a line start.
    const auto ready = [form](const QByteArray &piece) {
        return form == Form::DotStuffed ? dotStuffed(piece) : piece;
    };
    if (attachments.isEmpty())
        return {ready(headers + textHeaders + "\r\n" + textBody)};

    // Each piece starts at the beginning of a line; the encoded files are shared, not copied.
    const QByteArray boundary = "----=_Part_" + randomToken() + randomToken();
    QList<QByteArray> parts;
    parts.append(ready(headers + "Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary
                       + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n--"
                       + boundary + "\r\n" + textHeaders + "\r\n" + textBody));
    for (const QString &path : attachments) {
        // Boundary pieces begin with CR LF and hold no dot at a line start, so they need no
        // stuffing.
        parts.append("\r\n--" + boundary + "\r\n");
        parts.append(attachmentPart(path, form));
    }
    parts.append("\r\n--" + boundary + "--\r\n");
    return parts;
}

QByteArray MimeMessage::build() const
{
    // Uses buildParts' default form; the sizes are summed first so the message is allocated only
    // once.
    const QList<QByteArray> parts = buildParts();
    qsizetype size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    QByteArray message;
    message.reserve(size);
    for (const QByteArray &part : parts)
        message += part;
    return message;
}
