/*
 * Reads the resolver configuration line by line and keeps the second word of each line whose first
 * word is "nameserver", stopping after MaxDnsServers addresses.
 */
#include "DnsServers.h"

#include <QFile>
#include <QRegularExpression>

void ListDnsServers(QStringList *list, const QString &resolverConfig)
{
    if (!list)
        return;
    list->clear();
    QFile file(resolverConfig);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The error text becomes the only entry.
        list->append(file.errorString());
        return;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    while (!file.atEnd() && list->size() < MaxDnsServers) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.size() >= 2 && words.first() == QLatin1String("nameserver"))
            list->append(words.at(1));
    }
}
