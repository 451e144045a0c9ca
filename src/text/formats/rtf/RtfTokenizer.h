#pragma once

#include <QByteArrayView>

#include <cstdint>

// Splits RTF bytes into groups, control words, control symbols, hex bytes and text runs.
// Works on the caller's buffer without copying; never reads past its end.
class RtfTokenizer
{
public:
    enum class Kind { End, GroupStart, GroupEnd, ControlWord, ControlSymbol, HexByte, Text };

    struct Token
    {
        Kind kind = Kind::End;
        QByteArrayView word; // control word name, or the text run
        bool hasParameter = false;
        int parameter = 0; // control word parameter, control symbol, or hex byte value
    };

    explicit RtfTokenizer(QByteArrayView bytes)
        : m_data(bytes.data())
        , m_size(bytes.size())
    {}

    Token next();

    // Raw bytes after \binN: up to count bytes, fewer at the end of the input.
    QByteArrayView readBinary(qint64 count);

    // With a table of lead bytes, a text run keeps each lead byte together with the byte
    // after it, even when that byte is a backslash or a brace.
    void setLeadBytes(const bool *leadBytes) { m_leadBytes = leadBytes; }

    qsizetype position() const { return m_pos; }

private:
    Token controlWord();

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    const bool *m_leadBytes = nullptr;
};
