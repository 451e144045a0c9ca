/*
 * Turns an RTF byte buffer into tokens one call at a time, with m_pos as the only cursor. next()
 * drops CR and LF between tokens and returns braces as group tokens. A backslash goes to
 * controlWord(); anything else becomes a text run that stops at the next backslash, brace or line
 * break. Token views point into the caller's buffer. readBinary() takes raw bytes from the current
 * position, so it has to follow the \binN token before next() is called again.
 */
#include "RtfTokenizer.h"

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool endsText(char c)
{
    return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n';
}

// Control word names keep at most 32 letters, and the letters after that are skipped.
constexpr int maxWordLength = 32;
// Ten digits reach at most 9999999999, which fits qint64, so the sum cannot overflow before the
// clamp to int.
constexpr int maxDigits = 10;

} // namespace

RtfTokenizer::Token RtfTokenizer::next()
{
    Token token;
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        if (c == '\r' || c == '\n') {
            ++m_pos;
            continue;
        }
        if (c == '{') {
            ++m_pos;
            token.kind = Kind::GroupStart;
            return token;
        }
        if (c == '}') {
            ++m_pos;
            token.kind = Kind::GroupEnd;
            return token;
        }
        if (c == '\\')
            return controlWord();
        const qsizetype start = m_pos;
        while (m_pos < m_size) {
            const char d = m_data[m_pos];
            // A lead byte and the byte after it are taken as a pair. A lead byte that is the last
            // byte of the input is handled on its own.
            if (m_leadBytes && m_leadBytes[static_cast<unsigned char>(d)] && m_pos + 1 < m_size) {
                m_pos += 2;
                continue;
            }
            if (endsText(d))
                break;
            ++m_pos;
        }
        token.kind = Kind::Text;
        token.word = QByteArrayView(m_data + start, m_pos - start);
        return token;
    }
    return token;
}

RtfTokenizer::Token RtfTokenizer::controlWord()
{
    Token token;
    ++m_pos; // the backslash
    if (m_pos >= m_size)
        return token;
    const char c = m_data[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            // \'e9 gives a HexByte of 14*16+9 = 233. If either digit is missing or not hex, only
            // the quote is consumed, and the bytes after it become text.
            const int high = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
            const int low = m_pos + 1 < m_size ? hexValue(m_data[m_pos + 1]) : -1;
            if (high >= 0 && low >= 0) {
                m_pos += 2;
                token.kind = Kind::HexByte;
                token.parameter = high * 16 + low;
                return token;
            }
            token.kind = Kind::ControlSymbol;
            token.parameter = '\'';
            return token;
        }
        token.kind = Kind::ControlSymbol;
        // Backslash-CR and backslash-LF both give '\n'. The unsigned cast keeps bytes above 0x7F
        // positive.
        token.parameter = c == '\r' ? '\n' : static_cast<unsigned char>(c);
        return token;
    }
    const qsizetype start = m_pos;
    while (m_pos < m_size && isLetter(m_data[m_pos]) && m_pos - start < maxWordLength)
        ++m_pos;
    token.kind = Kind::ControlWord;
    token.word = QByteArrayView(m_data + start, m_pos - start);
    // Over-long words: the rest of the letters belong to no word and are dropped.
    while (m_pos < m_size && isLetter(m_data[m_pos]))
        ++m_pos;
    if (m_pos >= m_size)
        return token;
    bool negative = false;
    // A minus sign counts only when a digit follows it. Otherwise it stays in the input and starts
    // the next text run.
    if (m_data[m_pos] == '-' && m_pos + 1 < m_size && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (isDigit(m_data[m_pos])) {
        qint64 value = 0;
        int digits = 0;
        while (m_pos < m_size && isDigit(m_data[m_pos])) {
            if (digits < maxDigits)
                value = value * 10 + (m_data[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        // For \fs99999999999 the first ten digits give 9999999999, which the clamp turns into
        // 2147483647.
        value = negative ? -value : value;
        token.hasParameter = true;
        token.parameter = int(qBound<qint64>(qint64(INT32_MIN), value, qint64(INT32_MAX)));
    }
    // One space after a control word is its delimiter and belongs to no text run.
    if (m_pos < m_size && m_data[m_pos] == ' ')
        ++m_pos;
    return token;
}

QByteArrayView RtfTokenizer::readBinary(qint64 count)
{
    const qint64 available = m_size - m_pos;
    // A negative count takes nothing. With 10 bytes left, a count of 100 takes 10 and leaves m_pos
    // at the end.
    const qint64 taken = qBound<qint64>(0, count, available);
    const QByteArrayView bytes(m_data + m_pos, taken);
    m_pos += taken;
    return bytes;
}
