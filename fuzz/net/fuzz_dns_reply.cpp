// DNS reply parser: any bytes a server (or anyone spoofing it) sends.
#include "DnsReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const DnsReply reply = parseDnsReply(message);
    if (reply.answers.size() > DnsMaxAnswers)
        __builtin_trap();
    for (const DnsAnswer &answer : reply.answers) {
        if (answer.exchange.size() > 255)
            __builtin_trap();
    }
    return 0;
}
