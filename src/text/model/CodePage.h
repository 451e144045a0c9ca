#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Decodes 8-bit text in a Windows code page (single- or double-byte) through iconv.
class CodePageDecoder
{
public:
    // Code page number as RTF names it (1252, 932, 10000, ...); unknown numbers give 1252.
    static const CodePageDecoder &forCodePage(int codePage);

    int codePage() const { return m_codePage; }
    bool isDoubleByte() const { return m_doubleByte; }
    // True for a byte that starts a two-byte character in this code page.
    bool isLeadByte(unsigned char byte) const { return m_doubleByte && m_lead[byte]; }
    const bool *leadByteTable() const { return m_doubleByte ? m_lead : nullptr; }

    // Appends the decoded bytes to out; undecodable bytes become U+FFFD.
    void decode(const char *bytes, qsizetype size, QString &out) const;

    // RTF \fcharsetN to a code page; 0 when the charset follows the document's code page.
    // Charset 0 is Western (1252) whatever the document says, as Word and Cocoa mean it.
    static int codePageOfCharset(int charset);

    ~CodePageDecoder();

private:
    explicit CodePageDecoder(int codePage);
    void decodeDoubleByte(const char *bytes, qsizetype size, QString &out) const;

    int m_codePage;
    bool m_doubleByte = false;
    char16_t m_single[256] = {};
    bool m_lead[256] = {};
    void *m_iconv = nullptr;
};
