#pragma once

#include <QJsonObject>

class RichDocument;

// The loaded document as JSON, for tests and tools: page layout in twips, paragraphs with
// alignment and indents, runs with their character formatting, pictures and fields.
namespace DocumentDump {

QJsonObject toJson(const RichDocument &document);

} // namespace DocumentDump
