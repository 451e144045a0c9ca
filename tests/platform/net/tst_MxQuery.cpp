/*
 * Tests MxQuery's MX and host look-ups against a DNS peer started once in initTestCase, and tests
 * the reply parser parseDnsReply against replies built byte by byte. The network tests choose the
 * server with setAddr, start a look-up, then block in waitForDone until requestDone gives an error
 * code. The parser tests build a reply from header, question and mxAnswer, so every offset a
 * compression pointer uses is known exactly. Timeouts are checked with a UDP socket that never
 * answers and with a port where nothing is expected to listen.
 */
#include "DnsReply.h"
#include "MailPeers.h"
#include "MxQuery.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

namespace {

// Runs one look-up and gives its error code, or -1 when no answer came.
int waitForDone(MxQuery &query, int timeoutMs = 10000)
{
    // Each call makes a new spy, so a query that is reused only counts the requestDone after this
    // call; that signal's first argument is the error code.
    QSignalSpy done(&query, &MxQuery::requestDone);
    if (!done.wait(timeoutMs))
        return -1;
    return done.first().first().toInt();
}

// Writes the 12-byte header as six big-endian 16-bit words: id 0x1234, the flags, one question,
// the given answer count and two zero counts. The "query, not reply" row passes other flags,
// giving a header the parser must refuse.
QByteArray header(quint16 answers, quint16 flags = 0x8180)
{
    QByteArray bytes;
    for (quint16 value : {quint16(0x1234), flags, quint16(1), answers, quint16(0), quint16(0)})
        bytes += char(value >> 8), bytes += char(value & 0xFF);
    return bytes;
}

// Question "a.test MX IN" at offset 12, so answers can point to it with 0xC00C.
QByteArray question()
{
    // Fills offsets 12 to 23: length 1, "a", then length 4 and "test" at offset 14, the root byte,
    // and four bytes of type and class. The explicit length 12 keeps the embedded zero bytes.
    return QByteArray("\x01"
                      "a"
                      "\x04"
                      "test"
                      "\x00"
                      "\x00\x0f\x00\x01",
                      12);
}

// Builds one answer: the name pointer 0xC00C, fixed fields up to a two-byte length at bytes 10 and
// 11, then rdata holding a big-endian preference and the exchange name as given. For preference 5
// and a 5-byte exchange, the length is 7.
QByteArray mxAnswer(quint16 preference, const QByteArray &exchange)
{
    QByteArray rdata;
    rdata += char(preference >> 8), rdata += char(preference & 0xFF);
    rdata += exchange;
    QByteArray answer("\xC0\x0C\x00\x0f\x00\x01\x00\x00\x0e\x10", 10);
    answer += char(rdata.size() >> 8), answer += char(rdata.size() & 0xFF);
    return answer + rdata;
}

} // namespace

class tst_MxQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mxRecordsComeInReplyOrder();
    void errorsTellNoMxFromNoAnswer_data();
    void errorsTellNoMxFromNoAnswer();
    void silentServerTimesOut();
    void refusedPortIsNotAnswering();
    void unusableServerAddressRaises();
    void hostLookupUsesTheSameServer();
    void parserReadsCompressedNames();
    void parserRefusesBrokenReplies_data();
    void parserRefusesBrokenReplies();
    void parserKeepsAtMostFiftyAnswers();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    DnsPeer m_dns;
};

// plain.test has an address but no MX record, nowhere.test has nothing, and six.test has only an
// IPv6 address; the error and host look-up tests use these names.
void tst_MxQuery::initTestCase()
{
    // dnsmasq answers a domain's MX records in the reverse of their configured order.
    QVERIFY(m_dns.start({QStringLiteral("--mx-host=order.test,mx10.order.test,10"),
                         QStringLiteral("--mx-host=order.test,mx20.order.test,20"),
                         QStringLiteral("--host-record=mx20.order.test,127.0.0.1"),
                         QStringLiteral("--host-record=plain.test,127.0.0.1"),
                         QStringLiteral("--host-record=six.test,::1")}));
}

void tst_MxQuery::mxRecordsComeInReplyOrder()
{
    MxQuery query;
    query.setAddr(m_dns.address());
    query.lookupMx(QStringLiteral("order.test"));
    QCOMPARE(waitForDone(query), int(MxQuery::NoError));
    // The answers keep the server's order, 20 before 10, and are not sorted by preference.
    QCOMPARE(query.answerCount(), 2);
    QCOMPARE(query.answers().at(0).type, DnsTypeMx);
    QCOMPARE(query.answers().at(0).preference, 20);
    QCOMPARE(query.answers().at(0).exchange, QStringLiteral("mx20.order.test"));
    QCOMPARE(query.answers().at(1).preference, 10);
    QCOMPARE(query.answers().at(1).exchange, QStringLiteral("mx10.order.test"));
}

void tst_MxQuery::errorsTellNoMxFromNoAnswer_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("error");
    // A name that exists without MX records must give NoMxRecord, apart from DomainNotFound for a
    // name the server does not know.
    QTest::newRow("host without MX") << QStringLiteral("plain.test") << int(MxQuery::NoMxRecord);
    QTest::newRow("unknown domain")
            << QStringLiteral("nowhere.test") << int(MxQuery::DomainNotFound);
}

void tst_MxQuery::errorsTellNoMxFromNoAnswer()
{
    QFETCH(QString, domain);
    QFETCH(int, error);
    MxQuery query;
    query.setAddr(m_dns.address());
    query.lookupMx(domain);
    QCOMPARE(waitForDone(query), error);
    QCOMPARE(query.answerCount(), 0);
}

void tst_MxQuery::silentServerTimesOut()
{
    QUdpSocket silent;
    // Port 0 lets the system pick a free port. The socket is never read, so the query gets no
    // reply.
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    MxQuery query;
    query.setAddr(QStringLiteral("127.0.0.1:") + QString::number(silent.localPort()));
    query.setTimeoutMs(200);
    QElapsedTimer clock;
    clock.start();
    query.lookupMx(QStringLiteral("order.test"));
    QCOMPARE(waitForDone(query), int(MxQuery::ServerNotAnswering));
    // Limits the whole wait, so reaching ServerNotAnswering only through a far longer timeout
    // would still fail.
    QVERIFY(clock.elapsed() < 15000);
}

void tst_MxQuery::refusedPortIsNotAnswering()
{
    MxQuery query;
    // Nothing is expected to listen on this port; that case must also be reported as
    // ServerNotAnswering, not as a separate error.
    query.setAddr(QStringLiteral("127.0.0.1:") + QString::number(freeUdpPort()));
    query.setTimeoutMs(300);
    query.lookupMx(QStringLiteral("order.test"));
    QCOMPARE(waitForDone(query), int(MxQuery::ServerNotAnswering));
}

void tst_MxQuery::unusableServerAddressRaises()
{
    MxQuery query;
    // A string that is not a server address makes setAddr throw.
    QVERIFY_THROWS_EXCEPTION(ScribletError, query.setAddr(QStringLiteral("No such file")));
}

void tst_MxQuery::hostLookupUsesTheSameServer()
{
    MxQuery query;
    query.setAddr(m_dns.address());
    query.lookupHost(QStringLiteral("mx20.order.test"));
    QCOMPARE(waitForDone(query), int(MxQuery::NoError));
    // value(0) gives a null address when the list is empty, so a missing answer fails the
    // comparison instead of reading out of range.
    QCOMPARE(query.addresses().value(0), QHostAddress(QHostAddress::LocalHost));
    query.lookupHost(QStringLiteral("six.test")); // IPv6 only
    QCOMPARE(waitForDone(query), int(MxQuery::NoError));
    QCOMPARE(query.addresses().value(0), QHostAddress(QHostAddress::LocalHostIPv6));
    query.lookupHost(QStringLiteral("missing.order.test"));
    QCOMPARE(waitForDone(query), int(MxQuery::HostNotFound));
}

void tst_MxQuery::parserReadsCompressedNames()
{
    // The second exchange ends with a pointer to "test" inside the question.
    const QByteArray reply = header(2) + question() + mxAnswer(5, QByteArray("\x02mx\xC0\x0C", 5))
                             + mxAnswer(7, QByteArray("\x03mx2\x01z\xC0\x0E", 8));
    // The question name starts at offset 12 and its "test" label at 14. So 0xC00C expands to
    // "a.test" and 0xC00E to "test", giving mx.a.test and mx2.z.test.
    const DnsReply parsed = parseDnsReply(reply);
    QVERIFY(parsed.valid);
    QCOMPARE(parsed.answers.size(), 2);
    QCOMPARE(parsed.answers.at(0).exchange, QStringLiteral("mx.a.test"));
    QCOMPARE(parsed.answers.at(1).exchange, QStringLiteral("mx2.z.test"));
    QCOMPARE(parsed.answers.at(1).preference, 7);
}

void tst_MxQuery::parserRefusesBrokenReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    // good is a valid one-answer reply. Each row below breaks it in one way, and
    // parserRefusesBrokenReplies requires valid to be false for every row.
    const QByteArray good = header(1) + question() + mxAnswer(5, QByteArray("\x02mx\xC0\x0C", 5));
    QTest::newRow("empty") << QByteArray();
    // 11 bytes, one short of the header.
    QTest::newRow("short header") << good.left(11);
    // Drops the last 3 bytes, so the exchange ends before the rdata length says it should.
    QTest::newRow("cut answer") << good.chopped(3);
    QTest::newRow("query, not reply") << header(1, 0x0100) + good.mid(12);
    // The answer starts at offset 24, after the header and question, its rdata at 36 and the
    // exchange at 38 (0x26), so the pointer 0xC026 points at itself.
    QTest::newRow("pointer loop") << header(1) + question()
                                             + mxAnswer(5, QByteArray("\x02mx\xC0\x26", 5));
    // The header claims three answers, but only one follows.
    QTest::newRow("answer count too high") << header(3) + good.mid(12);
    // A label length of 63 (0x3F) with only two bytes after it.
    QTest::newRow("label past end")
            << header(1) + question() + mxAnswer(5, QByteArray("\x3Fmx", 3));
}

void tst_MxQuery::parserRefusesBrokenReplies()
{
    QFETCH(QByteArray, reply);
    QVERIFY(!parseDnsReply(reply).valid);
}

void tst_MxQuery::parserKeepsAtMostFiftyAnswers()
{
    // Sixty answers with preferences 0 to 59. The parser keeps DnsMaxAnswers of them, and the last
    // kept has preference 49, so the first fifty are kept in order and the rest are dropped.
    QByteArray reply = header(60) + question();
    for (int i = 0; i < 60; ++i)
        reply += mxAnswer(quint16(i), QByteArray("\x02mx\xC0\x0C", 5));
    const DnsReply parsed = parseDnsReply(reply);
    QVERIFY(parsed.valid);
    QCOMPARE(parsed.answers.size(), DnsMaxAnswers);
    QCOMPARE(parsed.answers.last().preference, 49);
}

QTEST_GUILESS_MAIN(tst_MxQuery)
#include "tst_MxQuery.moc"
