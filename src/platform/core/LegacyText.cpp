/*
 * Converts between text and legacy bytes. decode accepts strict UTF-8 and otherwise reads each
 * byte as one Windows-1252 character. encodeWindows1252 writes one byte per UTF-16 unit, searching
 * the same 32-entry table for the 0x80–0x9F range and using the replacement byte for anything it
 * cannot place.
 */
#include "LegacyText.h"

#include <QStringDecoder>
#include <array>

namespace {

// Code points of bytes 0x80 to 0x9F in Windows-1252; 0 marks an unassigned byte, which
// maps to the C1 control of the same value as Windows itself does.
constexpr std::array<char16_t, 32> highControls
        = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
           0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
           0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t windows1252ToUnicode(unsigned char byte)
{
    // Only bytes 0x80 to 0x9F consult the table; any other byte, and an unassigned one in that
    // range, keeps its own value as the code point, so 0x41 gives U+0041.
    if (byte >= 0x80 && byte <= 0x9F && highControls[byte - 0x80] != 0)
        return highControls[byte - 0x80];
    return byte;
}

} // namespace

namespace LegacyText {

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless decoding treats the view as complete, so a multibyte sequence cut off at the end
    // counts as an error rather than waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text.append(QChar(windows1252ToUnicode(static_cast<unsigned char>(byte))));
    return text;
}

QString decode(QByteArrayView bytes)
{
    // Pure ASCII is valid UTF-8 and takes this path; a lone 0xE9 byte is not, and falls through to
    // the byte-per-character reading.
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeWindows1252(bytes);
}

QByteArray encodeWindows1252(QStringView text, char replacement)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t unicode = ch.unicode();
        // These ranges map to the byte of the same value, so U+00E9 becomes 0xE9.
        if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF)) {
            bytes.append(static_cast<char>(unicode));
            continue;
        }
        char encoded = replacement;
        // A character found nowhere in the table keeps the replacement; a character outside the
        // BMP arrives as two surrogate units and so yields two replacement bytes.
        for (int i = 0; i < 32; ++i) {
            if (highControls[i] == unicode)
                encoded = static_cast<char>(0x80 + i);
        }
        bytes.append(encoded);
    }
    return bytes;
}

} // namespace LegacyText
