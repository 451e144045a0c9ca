// Loads arbitrary bytes the way a file of unknown type is opened (format by content) and
// saves the document in every format.
#include "DocumentIO.h"
#include "FuzzApplication.h"
#include "RichDocument.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RichDocument document;
    DocumentIO::load(document, bytes, DocumentIO::Format::Auto, QStringLiteral("unknown.dat"));
    for (const auto format :
         {DocumentIO::Format::Rtf, DocumentIO::Format::Html, DocumentIO::Format::Ansi})
        DocumentIO::save(document, format);
    return 0;
}
