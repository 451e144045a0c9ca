/*
 * Converts dictionary text between QString and a named byte encoding using iconv, and handles
 * UTF-8 through Qt directly. Encoding converts the UTF-8 form of the text to the target encoding.
 * Decoding falls back to Latin-1 when the conversion fails.
 */
#include "DictionaryText.h"

#include <iconv.h>

namespace DictionaryText {

namespace {

std::optional<QByteArray> convert(QByteArray input, const QByteArray &to, const QByteArray &from)
{
    iconv_t handle = iconv_open(to.constData(), from.constData());
    if (handle == iconv_t(-1))
        return std::nullopt;
    // The buffer holds four bytes per input byte plus 16; a conversion needing more fails as a
    // whole rather than growing the buffer.
    QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
    char *in = input.data();
    char *out = output.data();
    size_t inLeft = input.size();
    size_t outLeft = output.size();
    // One call converts everything. An unconvertible character or a full buffer makes it return
    // -1, and the whole result is then discarded.
    const size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
    iconv_close(handle);
    if (result == size_t(-1))
        return std::nullopt;
    output.truncate(output.size() - int(outLeft));
    return output;
}

} // namespace

bool isUtf8(const QString &encoding)
{
    return encoding.compare(u"UTF-8", Qt::CaseInsensitive) == 0
           || encoding.compare(u"UTF8", Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> encode(const QString &text, const QString &encoding)
{
    if (isUtf8(encoding))
        return text.toUtf8();
    return convert(text.toUtf8(), encoding.toLatin1(), "UTF-8");
}

QString decode(const QByteArray &bytes, const QString &encoding)
{
    if (isUtf8(encoding))
        return QString::fromUtf8(bytes);
    const auto utf8 = convert(bytes, "UTF-8", encoding.toLatin1());
    // Decoding never fails: bytes that cannot be converted are read as Latin-1 instead.
    return utf8 ? QString::fromUtf8(*utf8) : QString::fromLatin1(bytes);
}

} // namespace DictionaryText
