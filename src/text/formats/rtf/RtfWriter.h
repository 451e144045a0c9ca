#pragma once

#include <QByteArray>

class RichDocument;

// Writes the document model as RTF (Windows-1252 with \uN escapes for everything else) that
// reads back into the same model and opens in other word processors.
namespace RtfWriter {

QByteArray write(const RichDocument &document);

} // namespace RtfWriter
