#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One answer record of a DNS reply; for MX records the preference and exchange name.
struct DnsAnswer
{
    quint16 type = 0;
    quint16 preference = 0;
    QString exchange;
};

// The parts of a DNS reply a mail sender needs, read without trusting a single byte of it.
struct DnsReply
{
    bool valid = false;
    int rcode = 0;
    QList<DnsAnswer> answers; // in reply order
};

constexpr quint16 DnsTypeMx = 15;
constexpr int DnsMaxAnswers = 50;

// Parses a DNS reply message (RFC 1035); keeps at most maxAnswers answers in reply order.
DnsReply parseDnsReply(const QByteArray &message, int maxAnswers = DnsMaxAnswers);
