/*
 * Splits bytes from an SMTP server into replies: feed appends to a buffer, and next scans whole
 * lines, checks each line's code and gathers the lines of a multi-line reply until a line without
 * a hyphen ends it. Each line is also queued for takeNewLines as soon as it is read, even before
 * its reply is complete. Any error is latched by fail, which drops the buffer and the unfinished
 * reply; feed and next then do nothing but report it until reset.
 */
#include "SmtpReplyReader.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A reply line starts with three digits, the first 2 to 5, then a blank, a hyphen or the
// end of the line.
int replyCode(const QByteArray &line, bool *continued)
{
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
        return -1;
    if (line[0] < '2' || line[0] > '5')
        return -1;
    // "250" alone is a final line, "250-x" a continued one, and "2500" is rejected.
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-')
        return -1;
    *continued = line.size() > 3 && line[3] == '-';
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

} // namespace

QString SmtpReply::text() const
{
    QStringList parts;
    // mid(4) drops the code and its separator, so a bare "250" line adds an empty part.
    for (const QString &line : lines)
        parts.append(line.mid(4));
    return parts.join(u' ');
}

void SmtpReplyReader::feed(const QByteArray &bytes)
{
    // Once an error is latched, bytes are dropped so the buffer cannot grow.
    if (m_error != NeedMore)
        return;
    m_buffer.append(bytes);
}

SmtpReplyReader::Status SmtpReplyReader::fail(Status status)
{
    m_error = status;
    m_buffer.clear();
    m_partial = {};
    return status;
}

SmtpReplyReader::Status SmtpReplyReader::next(SmtpReply *reply)
{
    if (m_error != NeedMore)
        return m_error;
    qsizetype start = 0;
    Status status = NeedMore;
    // The loop stops at the first complete reply, so each call hands out at most one and leaves
    // the remaining bytes for the next call.
    while (status == NeedMore) {
        const qsizetype end = m_buffer.indexOf('\n', start);
        if (end < 0) {
            // An unfinished line that is already too long fails without waiting for its newline.
            if (m_buffer.size() - start > MaxLineLength)
                return fail(LineTooLong);
            break;
        }
        if (end - start > MaxLineLength)
            return fail(LineTooLong);
        QByteArray line = m_buffer.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        bool continued = false;
        const int code = replyCode(line, &continued);
        // Every line of one reply must carry the same code: "250-a" followed by "251 b" is
        // Malformed.
        if (code < 0 || (!m_partial.lines.isEmpty() && code != m_partial.code))
            return fail(Malformed);
        m_partialBytes += int(line.size());
        if (m_partial.lines.size() >= MaxReplyLines || m_partialBytes > MaxReplyBytes)
            return fail(ReplyTooLong);
        const QString text = QString::fromUtf8(line);
        m_partial.code = code;
        m_partial.lines.append(text);
        m_newLines.append(text);
        if (!continued) {
            *reply = m_partial;
            m_partial = {};
            m_partialBytes = 0;
            status = ReplyReady;
        }
    }
    // The consumed lines are removed once, after the loop, rather than line by line.
    m_buffer.remove(0, start);
    return status;
}

QStringList SmtpReplyReader::takeNewLines()
{
    return std::exchange(m_newLines, {});
}

void SmtpReplyReader::reset()
{
    m_buffer.clear();
    m_partial = {};
    m_partialBytes = 0;
    m_newLines.clear();
    m_error = NeedMore;
}
