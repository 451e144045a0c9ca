#pragma once

#include "TRunMemoParams.h"

#include <QString>
#include <array>

// Five lines of at most 40 characters; an empty first line means "no address".
struct TAddressBlock
{
    std::array<QString, 5> Lines;

    bool isEmpty() const { return Lines[0].isEmpty(); }
    void clear() { Lines.fill(QString()); }
};

// What the editor takes from the host's record: copies, no references into host memory.
struct HostRequest
{
    TAddressBlock ReturnAddress;
    TAddressBlock Address;
    quint8 StartMode = smShowOnly;
    QString StartText;
};

namespace HostRecord {

constexpr int maxLineLength = 40;

// Decodes one host string (length in the 4 bytes before the text); null gives "".
QString decodeHostString(THostString text);
QString cutToLength(const QString &text, int maximum);
HostRequest read(const TRunMemoParams &params);

} // namespace HostRecord
