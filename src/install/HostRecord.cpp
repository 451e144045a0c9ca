/*
 * Copies the host's parameter record into a HostRequest of owned strings, so nothing keeps
 * pointing into host memory. Address lines are decoded and cut to maxLineLength, and the start
 * text is decoded only in the modes that use it.
 */
#include "HostRecord.h"

#include "LegacyText.h"

#include <cstring>

namespace HostRecord {

namespace {
// Longest text taken from the host; protects against a corrupt length count.
constexpr qint32 maxHostStringBytes = 1 << 20;
} // namespace

QString decodeHostString(THostString text)
{
    if (!text)
        return QString();
    qint32 length = 0;
    std::memcpy(&length, text - sizeof(qint32), sizeof(qint32));
    // A negative count, or one above 1 MiB, is clamped to 1 MiB. strnlen then stops at the 0 byte
    // or at the limit, so a count of 10 with the 0 byte at offset 6 gives 6 bytes.
    const size_t limit
            = (length < 0 || length > maxHostStringBytes) ? maxHostStringBytes : size_t(length);
    return LegacyText::decode(QByteArrayView(text, qsizetype(strnlen(text, limit))));
}

QString cutToLength(const QString &text, int maximum)
{
    if (text.size() <= maximum)
        return text;
    // Never split a surrogate pair.
    const int cut = text.at(maximum - 1).isHighSurrogate() ? maximum - 1 : maximum;
    return text.left(cut);
}

static TAddressBlock readBlock(const THostString (&lines)[5])
{
    TAddressBlock block;
    for (int i = 0; i < 5; ++i)
        block.Lines[i] = cutToLength(decodeHostString(lines[i]), maxLineLength);
    return block;
}

HostRequest read(const TRunMemoParams &params)
{
    HostRequest request;
    request.ReturnAddress = readBlock(params.ReturnAddress);
    request.Address = readBlock(params.Address);
    request.StartMode = params.StartMode;
    if (request.StartMode == smNewLetter || request.StartMode == smOpenFile)
        request.StartText = decodeHostString(params.StartText);
    return request;
}

} // namespace HostRecord
