/*
 * Checks SmtpReplyReader, which takes raw bytes through feed() and hands out whole replies through
 * next(), each call returning a status: ReplyReady with the reply's code and lines, NeedMore while
 * a reply is unfinished, or Malformed, LineTooLong or ReplyTooLong. One data-driven test parses
 * complete inputs fed in a single call. Another feeds a stream one byte at a time, so replies must
 * survive any split, and collects takeNewLines() after each byte. The last keeps feeding the same
 * chunk and expects the reader to refuse oversized input soon after a size limit is passed.
 */
#include "SmtpReplyReader.h"
#include "TestEnvironment.h"

#include <QTest>

class tst_SmtpReplyReader : public QObject
{
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void repliesArriveInPieces();
    void hugeInputIsRefusedEarly_data();
    void hugeInputIsRefusedEarly();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }
};

void tst_SmtpReplyReader::replies_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lines");

    // The status column is an int, so the enum is stored as int and compared as int in replies().
    const int ready = SmtpReplyReader::ReplyReady;
    QTest::newRow("single") << QByteArray("220 mail.test ready\r\n") << ready << 220 << 1;
    QTest::newRow("bare LF") << QByteArray("250 ok\n") << ready << 250 << 1;
    QTest::newRow("code only") << QByteArray("354\r\n") << ready << 354 << 1;
    // "250-" marks a continuation line and "250 " the last one, so this is one reply with code 250
    // and three lines.
    QTest::newRow("multi-line") << QByteArray("250-mail.test\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n")
                                << ready << 250 << 3;
    // With no final space-separated line the reader must keep waiting; code and lines are only
    // checked for ReplyReady, so 0 is a placeholder.
    QTest::newRow("unfinished multi-line") << QByteArray("250-mail.test\r\n250-STARTTLS\r\n")
                                           << int(SmtpReplyReader::NeedMore) << 0 << 0;
    QTest::newRow("letters for a code")
            << QByteArray("abc hello\r\n") << int(SmtpReplyReader::Malformed) << 0 << 0;
    QTest::newRow("code out of range")
            << QByteArray("999 what\r\n") << int(SmtpReplyReader::Malformed) << 0 << 0;
    QTest::newRow("two digits") << QByteArray("25 ok\r\n") << int(SmtpReplyReader::Malformed) << 0
                                << 0;
    QTest::newRow("no separator") << QByteArray("250ok\r\n") << int(SmtpReplyReader::Malformed) << 0
                                  << 0;
    // The continuation line says 250 but the final line says 550; a mismatch inside one reply
    // makes it Malformed.
    QTest::newRow("codes change inside a reply")
            << QByteArray("250-one\r\n550 two\r\n") << int(SmtpReplyReader::Malformed) << 0 << 0;
    QTest::newRow("empty line") << QByteArray("\r\n") << int(SmtpReplyReader::Malformed) << 0 << 0;
}

void tst_SmtpReplyReader::replies()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(int, lines);
    SmtpReplyReader reader;
    reader.feed(input);
    SmtpReply reply;
    QCOMPARE(int(reader.next(&reply)), status);
    if (status == SmtpReplyReader::ReplyReady) {
        QCOMPARE(reply.code, code);
        QCOMPARE(reply.lines.size(), lines);
        // One reply used up the whole input, so a second next() must report NeedMore rather than a
        // repeat or leftover reply.
        QCOMPARE(reader.next(&reply), SmtpReplyReader::NeedMore);
    }
}

void tst_SmtpReplyReader::repliesArriveInPieces()
{
    SmtpReplyReader reader;
    const QByteArray stream = "250-first\r\n250 second\r\n221 bye\r\n";
    QList<int> codes;
    QStringList shown;
    // One byte per feed splits every line, and every CRLF, across calls.
    for (char byte : stream) {
        reader.feed(QByteArray(1, byte));
        SmtpReply reply;
        while (reader.next(&reply) == SmtpReplyReader::ReplyReady)
            codes.append(reply.code);
        // Lines are gathered after every byte, complete reply or not; each line must appear
        // exactly once across all calls, without its line ending.
        shown += reader.takeNewLines();
    }
    QCOMPARE(codes, QList<int>({250, 221}));
    QCOMPARE(shown,
             QStringList({QStringLiteral("250-first"),
                          QStringLiteral("250 second"),
                          QStringLiteral("221 bye")}));
}

// A peer sending without end is stopped once a limit is passed, not after it is done.
void tst_SmtpReplyReader::hugeInputIsRefusedEarly_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("status");
    // 8192 bytes with no line ending: repeated feeds grow one line without end until the line
    // limit trips.
    QTest::newRow("endless line") << QByteArray(8192, 'x') << int(SmtpReplyReader::LineTooLong);
    // Each line is "250-" plus 500 'y' plus CRLF (506 bytes), sixteen per chunk; every line is
    // short but the reply never ends, so the reply limit must trip instead.
    QTest::newRow("endless reply")
            << QByteArray("250-").append(QByteArray(500, 'y')).append("\r\n").repeated(16)
            << int(SmtpReplyReader::ReplyTooLong);
}

void tst_SmtpReplyReader::hugeInputIsRefusedEarly()
{
    QFETCH(QByteArray, chunk);
    QFETCH(int, status);
    SmtpReplyReader reader;
    qint64 fed = 0;
    SmtpReplyReader::Status result = SmtpReplyReader::NeedMore;
    // Stops on any status but NeedMore, or after 10 MiB so that a reader which never refuses ends
    // the loop and then fails the comparison.
    while (result == SmtpReplyReader::NeedMore && fed < 10 * 1024 * 1024) {
        reader.feed(chunk);
        fed += chunk.size();
        SmtpReply reply;
        result = reader.next(&reply);
    }
    QCOMPARE(int(result), status);
    // Refusal must come within twice MaxReplyBytes of input; the message shows how much was fed.
    QVERIFY2(fed <= 2 * SmtpReplyReader::MaxReplyBytes, qPrintable(QString::number(fed)));
}

QTEST_GUILESS_MAIN(tst_SmtpReplyReader)
#include "tst_SmtpReplyReader.moc"
