/*
 * Turns bytes in a Windows code page into UTF-16 through iconv, with one decoder per requested
 * number, created once and cached. The constructor opens a converter to UTF-16LE and falls back to
 * 1252 if iconv refuses the page. It then fills one 256-entry table of single-byte results and
 * another of lead bytes. decode either looks bytes up in that table or runs the shared converter
 * under a lock for double-byte pages. codePageOfCharset maps RTF charset numbers onto these code
 * page numbers.
 */
#include "CodePage.h"

#include <QMutex>

#include <cerrno>
#include <iconv.h>
#include <map>

namespace {

// Pages that iconv knows under another name are listed here; any other number becomes CP followed
// by its digits, so 1251 asks iconv for CP1251.
QByteArray iconvName(int codePage)
{
    switch (codePage) {
    case 10000:
        return "MACINTOSH";
    case 10007:
        return "MAC-CYRILLIC";
    case 10029:
        return "MAC-CENTRALEUROPE";
    case 20932:
        return "EUC-JP";
    case 65001:
        return "UTF-8";
    default:
        return "CP" + QByteArray::number(codePage);
    }
}

// These pages are decoded a whole run at a time through iconv and get a lead-byte table. UTF-8 is
// counted among them because its characters span several bytes.
bool isDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950
           || codePage == 1361 || codePage == 20932 || codePage == 65001;
}

iconv_t openIconv(int codePage)
{
    return iconv_open("UTF-16LE", iconvName(codePage).constData());
}

} // namespace

CodePageDecoder::CodePageDecoder(int codePage)
    : m_codePage(codePage)
    , m_doubleByte(isDoubleByteCodePage(codePage))
{
    iconv_t cd = openIconv(codePage);
    // When iconv_open fails, the decoder behaves as 1252, and codePage() then reports 1252 rather
    // than the number asked for.
    if (cd == iconv_t(-1)) {
        m_codePage = 1252;
        m_doubleByte = false;
        cd = openIconv(1252);
    }
    m_iconv = cd;
    // Bytes below 0x80 map to themselves. Each higher byte is converted alone, after a state
    // reset, so an earlier byte cannot leave a partial sequence behind.
    for (int byte = 0; byte < 256; ++byte) {
        if (byte < 0x80) {
            m_single[byte] = char16_t(byte);
            continue;
        }
        char in = char(byte);
        char16_t unit = 0xFFFD;
        char *inPtr = &in;
        size_t inLeft = 1;
        char *outPtr = reinterpret_cast<char *>(&unit);
        size_t outLeft = sizeof unit;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // EINVAL means the single byte is an incomplete sequence, so it starts a multi-byte
        // character.
        if (result == size_t(-1) && errno == EINVAL && m_doubleByte)
            m_lead[byte] = true;
        // A byte keeps its result only if it produced exactly one UTF-16 unit, which leaves
        // outLeft at zero. Anything else, including a lead byte, reads as U+FFFD.
        m_single[byte] = outLeft == 0 ? unit : char16_t(0xFFFD);
    }
    // For UTF-8 the lead bytes are set by range instead: bytes from 0xC0 up start a sequence, and
    // 0x80 to 0xBF continue one.
    if (m_codePage == 65001)
        for (int byte = 0x80; byte < 256; ++byte)
            m_lead[byte] = byte >= 0xC0;
}

CodePageDecoder::~CodePageDecoder()
{
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

const CodePageDecoder &CodePageDecoder::forCodePage(int codePage)
{
    static QMutex mutex;
    // Keyed by the number asked for, so an unknown number and 1252 get separate decoders. Entries
    // live until exit, which keeps the returned references valid.
    static std::map<int, std::unique_ptr<CodePageDecoder>> decoders;
    QMutexLocker lock(&mutex);
    auto &slot = decoders[codePage];
    if (!slot)
        slot.reset(new CodePageDecoder(codePage));
    return *slot;
}

void CodePageDecoder::decode(const char *bytes, qsizetype size, QString &out) const
{
    if (m_doubleByte) {
        decodeDoubleByte(bytes, size, out);
        return;
    }
    // On the single-byte path, each input byte gives exactly one output unit, written straight
    // into the grown string.
    const qsizetype start = out.size();
    out.resize(start + size);
    char16_t *target = reinterpret_cast<char16_t *>(out.data()) + start;
    for (qsizetype i = 0; i < size; ++i)
        target[i] = m_single[static_cast<unsigned char>(bytes[i])];
}

void CodePageDecoder::decodeDoubleByte(const char *bytes, qsizetype size, QString &out) const
{
    // The shared iconv handle is stateful: decoding is serialised.
    static QMutex mutex;
    // The function-static mutex is one for the whole class, so double-byte decoding of different
    // pages is serialised as well.
    QMutexLocker lock(&mutex);
    iconv_t cd = static_cast<iconv_t>(m_iconv);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const qsizetype start = out.size();
    // The buffer has room for size+1 units. Output that would not fit stops the loop with E2BIG
    // and leaves the rest of the input undecoded.
    out.resize(start + size + 1);
    char *inPtr = const_cast<char *>(bytes);
    size_t inLeft = size_t(size);
    char *outBase = reinterpret_cast<char *>(out.data() + start);
    char *outPtr = outBase;
    size_t outLeft = size_t(size + 1) * 2;
    while (inLeft > 0) {
        // A complete conversion returns something other than -1 and ends the loop.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break;
        // An invalid or cut sequence: one replacement character for its first byte.
        if (outLeft < 2)
            break;
        const char16_t replacement = 0xFFFD;
        memcpy(outPtr, &replacement, 2);
        outPtr += 2;
        outLeft -= 2;
        // Only the failing byte is skipped, and the state is reset, so decoding resumes at the
        // next byte. Example: "A" followed by a lead byte at the very end converts "A", hits
        // EINVAL on the last byte, writes one U+FFFD, and inLeft reaches zero.
        ++inPtr;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Shrinks the string to the units actually written, which is the bytes produced divided by
    // two.
    out.resize(start + (outPtr - outBase) / 2);
}

int CodePageDecoder::codePageOfCharset(int charset)
{
    // Charsets not listed here return 0.
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}
