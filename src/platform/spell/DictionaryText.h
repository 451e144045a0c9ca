#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Text in a dictionary's own encoding (its name as the dictionary gives it, e.g. "UTF-8",
// "ISO8859-1"); nullopt when the encoding is unknown or a character has no form in it.
namespace DictionaryText {

bool isUtf8(const QString &encoding);
std::optional<QByteArray> encode(const QString &text, const QString &encoding);
QString decode(const QByteArray &bytes, const QString &encoding);

} // namespace DictionaryText
