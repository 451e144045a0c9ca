// Reads arbitrary bytes as RTF, writes the result and reads that again: neither step may
// crash, and what the writer wrote must read back to the same text.
#include "FuzzApplication.h"
#include "RichDocument.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    // Date and time fields would change between the two reads.
    const auto fixedFieldText = [](const QString &) -> std::optional<QString> {
        return QStringLiteral("field");
    };
    RichDocument document;
    document.setOnTextFieldGetText(fixedFieldText);
    RtfReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                    document);
    const QByteArray written = RtfWriter::write(document);
    RichDocument again;
    again.setOnTextFieldGetText(fixedFieldText);
    RtfReader::read(written, again);
    if (again.toPlainText() != document.toPlainText())
        std::abort();
    return 0;
}
