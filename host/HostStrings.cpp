/*
 * Stores each text as a 32-bit length in host byte order, then its bytes and a 0 byte, and returns
 * a pointer past the length.
 */
#include "HostStrings.h"

#include <cstring>

THostString HostStrings::add(const QByteArray &text)
{
    if (text.isEmpty())
        return nullptr;
    // List nodes never move, so pointers returned earlier stay valid.
    QByteArray &stored = m_storage.emplace_back();
    const qint32 length = qint32(text.size());
    stored.resize(sizeof(length));
    std::memcpy(stored.data(), &length, sizeof(length));
    stored.append(text);
    stored.append('\0');
    return stored.constData() + sizeof(length);
}
