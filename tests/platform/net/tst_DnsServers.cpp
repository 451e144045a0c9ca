/*
 * Checks ListDnsServers, which fills a string list with the nameserver entries of a resolver
 * configuration file, either at a given path or at a default one. The list is replaced rather than
 * appended to. It holds at most MaxDnsServers entries, in file order, and when the file cannot be
 * read it holds a single error text instead.
 */
#include "DnsServers.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <QTest>

class tst_DnsServers : public QObject
{
    Q_OBJECT
private slots:
    void readsNameServersInOrder();
    void keepsAtMostTen();
    void unreadableConfigurationGivesErrorText();
    void nullListIsLeftAlone();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    QTemporaryDir m_dir;
};

void tst_DnsServers::readsNameServersInOrder()
{
    const QString path = m_dir.filePath(QStringLiteral("resolv.conf"));
    // Only "nameserver" lines count. Blanks and tabs around the keyword and the address are
    // ignored, and IPv6 addresses pass through as written.
    TestEnvironment::writeFile(path,
                               "# generated\nsearch example.org\n"
                               "nameserver 192.0.2.1\n  nameserver\t2001:db8::1  \n"
                               "options ndots:2\nnameserver 198.51.100.7\n");
    // The stale entry must be gone afterwards.
    QStringList list{QStringLiteral("stale")};
    ListDnsServers(&list, path);
    QCOMPARE(list,
             QStringList({QStringLiteral("192.0.2.1"),
                          QStringLiteral("2001:db8::1"),
                          QStringLiteral("198.51.100.7")}));
}

void tst_DnsServers::keepsAtMostTen()
{
    QByteArray text;
    for (int i = 1; i <= 12; ++i)
        text += "nameserver 10.0.0." + QByteArray::number(i) + '\n';
    const QString path = m_dir.filePath(QStringLiteral("twelve.conf"));
    TestEnvironment::writeFile(path, text);
    QStringList list;
    ListDnsServers(&list, path);
    // Twelve entries go in, and only the first ten are kept, in file order.
    QCOMPARE(list.size(), 10);
    QCOMPARE(list.first(), QStringLiteral("10.0.0.1"));
    QCOMPARE(list.last(), QStringLiteral("10.0.0.10"));
}

void tst_DnsServers::unreadableConfigurationGivesErrorText()
{
    QStringList list{QStringLiteral("stale"), QStringLiteral("entries")};
    ListDnsServers(&list, m_dir.filePath(QStringLiteral("missing.conf")));
    QCOMPARE(list.size(), 1);
    // The system error text for a missing file replaces the old contents.
    QCOMPARE(list.first(), QStringLiteral("No such file or directory"));
}

void tst_DnsServers::nullListIsLeftAlone()
{
    // With no path, the default configuration is read; a null list pointer is accepted.
    ListDnsServers(nullptr); // must not crash
    QStringList list;
    ListDnsServers(&list);
    QVERIFY(list.size() <= MaxDnsServers);
}

QTEST_GUILESS_MAIN(tst_DnsServers)
#include "tst_DnsServers.moc"
