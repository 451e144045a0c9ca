#include "HistList.h"
#include "TestEnvironment.h"

#include <QTest>

class tst_HistList : public QObject
{
    Q_OBJECT
private slots:
    void splitsLinesAtFirstSeparator_data();
    void splitsLinesAtFirstSeparator();
    void loadAndAddEntry();
    void hasDescriptionIgnoresAsciiCase();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    TestEnvironment m_environment;
};

void tst_HistList::splitsLinesAtFirstSeparator_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "My letter]|[MYLETT.TPT"
                           << "My letter"
                           << "MYLETT.TPT";
    QTest::newRow("empty description") << "]|[A.TPT"
                                       << ""
                                       << "A.TPT";
    QTest::newRow("separator twice") << "a]|[b]|[C.TPT"
                                     << "a"
                                     << "b]|[C.TPT";
    QTest::newRow("no separator") << "just text"
                                  << ""
                                  << "";
}

void tst_HistList::splitsLinesAtFirstSeparator()
{
    QFETCH(QString, line);
    QFETCH(QString, description);
    QFETCH(QString, fileName);
    THistList list;
    list.append(line);
    QCOMPARE(list.GetDescription(0), description);
    QCOMPARE(list.GetFileName(0), fileName);
}

void tst_HistList::loadAndAddEntry()
{
    THistList list;
    list.IndexFileName = m_environment.home() + "/TMPLATES.IDX";
    list.append("stale");
    list.Load();
    QVERIFY(list.isEmpty());
    TestEnvironment::writeFile(list.IndexFileName, "One]|[ONE.TPT\rTwo]|[TWO.TPT\nCaf\xe9]|[C.TPT");
    list.Load();
    QCOMPARE(list,
             (QStringList{"One]|[ONE.TPT", "Two]|[TWO.TPT", QString::fromUtf8("Café]|[C.TPT")}));
    list.AddEntry("New]|[NEW.TPT");
    QCOMPARE(TestEnvironment::readFile(list.IndexFileName),
             QByteArray(
                     "New]|[NEW.TPT\r\nOne]|[ONE.TPT\r\nTwo]|[TWO.TPT\r\nCaf\xc3\xa9]|[C.TPT\r\n"));
}

void tst_HistList::hasDescriptionIgnoresAsciiCase()
{
    THistList list;
    list.append("My Letter]|[A.TPT");
    list.append(QString::fromUtf8("Größe]|[B.TPT"));
    QVERIFY(list.HasDescription("MY LETTER"));
    QVERIFY(list.HasDescription("my letter"));
    QVERIFY(!list.HasDescription("My Letter "));
    QVERIFY(list.HasDescription(QString::fromUtf8("GRößE")));
    // Only a to z are folded.
    QVERIFY(!list.HasDescription(QString::fromUtf8("GRÖSSE")));
    QVERIFY(!list.HasDescription(QString::fromUtf8("GRÖßE")));
}

QTEST_MAIN(tst_HistList)
#include "tst_HistList.moc"
