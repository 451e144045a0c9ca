/*
 * Parses a DNS reply with a cursor that checks bounds: parseDnsReply reads the header, skips the
 * questions, then reads each answer's fixed fields and, for MX records, the preference and
 * exchange name. A read that would pass the end returns the reply built so far, with valid still
 * false.
 */
#include "DnsReply.h"

namespace {

constexpr int HeaderSize = 12;
constexpr int MaxNameLength = 255;
// Caps the number of compression pointers followed within one name, so a pointer loop ends in
// failure.
constexpr int MaxPointerJumps = 64;

class Reader
{
public:
    explicit Reader(const QByteArray &message)
        : m_data(reinterpret_cast<const quint8 *>(message.constData()))
        , m_size(message.size())
    {}

    bool has(qsizetype count) const { return m_pos + count <= m_size; }
    qsizetype pos() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }

    quint16 u16()
    {
        const quint16 value = quint16(m_data[m_pos] << 8 | m_data[m_pos + 1]);
        m_pos += 2;
        return value;
    }

    // Reads a possibly compressed domain name; false when it is malformed.
    bool name(QString *out)
    {
        QByteArray text;
        qsizetype pos = m_pos;
        qsizetype resume = -1;
        int jumps = 0;
        while (true) {
            if (pos >= m_size)
                return false;
            const quint8 length = m_data[pos];
            // When the top two bits are set the byte starts a pointer: 0xC0 0x0C jumps to offset
            // 12, the first byte after the header.
            if ((length & 0xC0) == 0xC0) {
                if (pos + 1 >= m_size || ++jumps > MaxPointerJumps)
                    return false;
                if (resume < 0)
                    resume = pos + 2;
                pos = qsizetype((length & 0x3F) << 8 | m_data[pos + 1]);
                continue;
            }
            if (length & 0xC0)
                return false;
            ++pos;
            if (length == 0)
                break;
            // The +1 counts the dot, keeping the text within 255 characters.
            if (pos + length > m_size || text.size() + length + 1 > MaxNameLength)
                return false;
            if (!text.isEmpty())
                text += '.';
            text.append(reinterpret_cast<const char *>(m_data + pos), length);
            pos += length;
        }
        m_pos = resume >= 0 ? resume : pos;
        if (out)
            *out = QString::fromLatin1(text);
        return true;
    }

private:
    const quint8 *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace

DnsReply parseDnsReply(const QByteArray &message, int maxAnswers)
{
    DnsReply reply;
    Reader reader(message);
    if (!reader.has(HeaderSize))
        return reply;
    reader.u16(); // id
    const quint16 flags = reader.u16();
    const quint16 questions = reader.u16();
    const quint16 answers = reader.u16();
    reader.u16(); // authority
    reader.u16(); // additional
    if (!(flags & 0x8000))
        return reply;
    reply.rcode = flags & 0x000F;
    for (int i = 0; i < questions; ++i) {
        if (!reader.name(nullptr) || !reader.has(4))
            return reply;
        reader.seek(reader.pos() + 4);
    }
    // Answers beyond maxAnswers are not read at all, and the reply is still marked valid.
    for (int i = 0; i < answers && reply.answers.size() < maxAnswers; ++i) {
        if (!reader.name(nullptr) || !reader.has(10))
            return reply;
        DnsAnswer answer;
        answer.type = reader.u16();
        reader.u16(); // class
        reader.u16();
        reader.u16(); // ttl
        const quint16 length = reader.u16();
        const qsizetype end = reader.pos() + length;
        if (!reader.has(length))
            return reply;
        if (answer.type == DnsTypeMx) {
            // Two bytes of preference plus at least one byte of name.
            if (length < 3)
                return reply;
            answer.preference = reader.u16();
            // The name may point outside the record, but the cursor must not end past the record's
            // data.
            if (!reader.name(&answer.exchange) || reader.pos() > end)
                return reply;
        }
        // Seeking to end skips the data of records that are not MX, and any bytes an MX record
        // holds after its name.
        reader.seek(end);
        reply.answers.append(answer);
    }
    reply.valid = true;
    return reply;
}
