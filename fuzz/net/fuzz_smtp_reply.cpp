// SMTP reply reader: any bytes a server sends, cut into pieces the way the network may.
#include "SmtpReplyReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the size of the pieces fed to the reader.
    const size_t piece = size_t(data[0]) + 1;
    SmtpReplyReader reader;
    for (size_t pos = 1; pos < size; pos += piece) {
        const size_t length = pos + piece <= size ? piece : size - pos;
        reader.feed(QByteArray(reinterpret_cast<const char *>(data + pos), qsizetype(length)));
        SmtpReply reply;
        SmtpReplyReader::Status status;
        while ((status = reader.next(&reply)) == SmtpReplyReader::ReplyReady) {
            if (reply.code < 200 || reply.code > 599 || reply.lines.isEmpty())
                __builtin_trap();
        }
        reader.takeNewLines();
        if (status != SmtpReplyReader::NeedMore)
            return 0;
    }
    return 0;
}
