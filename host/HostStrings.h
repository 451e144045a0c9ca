#pragma once

#include "TRunMemoParams.h"

#include <QByteArray>
#include <QString>
#include <list>

// Keeps texts in the host's string layout (length count, characters, 0 byte) alive for a call.
class HostStrings
{
public:
    // Returns a pointer to the first character of the stored text; "" gives a null pointer.
    THostString add(const QByteArray &text);
    THostString add(const QString &text) { return add(text.toUtf8()); }

private:
    std::list<QByteArray> m_storage;
};
