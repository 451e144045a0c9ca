#pragma once

#include <QByteArray>
#include <QStringList>

// One complete SMTP reply: its code and every line as the server sent it (without CRLF).
struct SmtpReply
{
    int code = 0;
    QStringList lines;
    QString text() const; // the text of all lines after their codes, joined by blanks
};

// Splits the bytes a server sends into replies (RFC 5321 4.2), multi-line replies included.
// Every limit is enforced while reading, so a hostile peer cannot make it hold more than
// MaxLineLength bytes of an unfinished line and MaxReplyBytes of one reply.
class SmtpReplyReader
{
public:
    enum Status { NeedMore, ReplyReady, Malformed, LineTooLong, ReplyTooLong };

    static constexpr int MaxLineLength = 4096;
    static constexpr int MaxReplyLines = 200;
    static constexpr int MaxReplyBytes = 64 * 1024;

    void feed(const QByteArray &bytes);
    // Takes the next complete reply from what was fed. Once an error is returned the
    // reader stays in that state until reset.
    Status next(SmtpReply *reply);
    // Each line of the reply being read, as it is completed.
    QStringList takeNewLines();
    void reset();

private:
    Status fail(Status status);

    QByteArray m_buffer;
    SmtpReply m_partial;
    int m_partialBytes = 0;
    QStringList m_newLines;
    Status m_error = NeedMore;
};
