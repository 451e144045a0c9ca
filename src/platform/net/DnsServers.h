#pragma once

#include <QString>
#include <QStringList>

constexpr int MaxDnsServers = 10;

// Fills list with the system's DNS server addresses (the name servers of the resolver
// configuration, at most ten, in order), or with one entry holding the system's error text
// when they cannot be read. A null list is left alone.
void ListDnsServers(QStringList *list,
                    const QString &resolverConfig = QStringLiteral("/etc/resolv.conf"));
