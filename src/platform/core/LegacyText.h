#pragma once

#include <QByteArray>
#include <QString>

// Texts of the program's own files and of the host are UTF-8; bytes that are not valid
// UTF-8 are read as Windows-1252, the code page older files were written in.
namespace LegacyText {

QString decode(QByteArrayView bytes);
QString decodeWindows1252(QByteArrayView bytes);
QByteArray encodeWindows1252(QStringView text, char replacement = '?');
bool isValidUtf8(QByteArrayView bytes);

} // namespace LegacyText
