#pragma once

#include <QByteArrayView>

class RichDocument;

// Reads RTF into the document model. Malformed, cut or hostile input gives what could be
// read: the reader never throws, and its memory stays in proportion to its input.
namespace RtfReader {

// Replaces the document's content, page layout, headers and footers.
void read(QByteArrayView rtf, RichDocument &document);

} // namespace RtfReader
