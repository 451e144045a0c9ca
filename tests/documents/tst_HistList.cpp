/*
 * Exercises THistList, a string list of index lines in which the first ']|[' separates a
 * description from a file name. Tests fill the list either directly with append or from disk with
 * Load. They read fields back with GetDescription, GetFileName and HasDescription, and write with
 * Save or AddEntry, comparing the exact bytes on disk. Load and Save both use IndexFileName, so it
 * is set before either is called. Each test builds its own list.
 */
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
    void oddLinesReadWholeAndWriteClean();
    void separatorInDescriptionIsReplaced_data();
    void separatorInDescriptionIsReplaced();
    // Fails the run if any test left a top-level window showing.
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // Supplies the home folder under which the index files of the load and save tests are placed.
    TestEnvironment m_environment;
};

void tst_HistList::splitsLinesAtFirstSeparator_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("fileName");
    // The description is what precedes the first separator and the file name is everything after
    // it, so a second separator stays inside the file name, as the third row shows; a line with no
    // separator yields empty strings for both.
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
    // Appending the raw line is enough, because the fields are split when read rather than when
    // stored.
    list.append(line);
    QCOMPARE(list.GetDescription(0), description);
    QCOMPARE(list.GetFileName(0), fileName);
}

void tst_HistList::loadAndAddEntry()
{
    THistList list;
    list.IndexFileName = m_environment.home() + "/TMPLATES.IDX";
    // The stale entry shows that Load replaces the list: with no index file yet, the list ends
    // empty rather than keeping old lines.
    list.append("stale");
    list.Load();
    QVERIFY(list.isEmpty());
    // CR, LF and a missing line end all split lines, and the last line's non-UTF-8 byte is read as
    // the accented letter seen in the expected list.
    TestEnvironment::writeFile(list.IndexFileName, "One]|[ONE.TPT\rTwo]|[TWO.TPT\nCaf\xe9]|[C.TPT");
    list.Load();
    QCOMPARE(list,
             (QStringList{"One]|[ONE.TPT", "Two]|[TWO.TPT", QString::fromUtf8("Café]|[C.TPT")}));
    // AddEntry puts the new line first and rewrites the whole file, encoding it as UTF-8 and
    // ending every line, the last included, with CR LF.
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
    // The whole description must match, so a trailing space fails.
    QVERIFY(!list.HasDescription("My Letter "));
    // Only the ASCII letters differ in case here, so this matches.
    QVERIFY(list.HasDescription(QString::fromUtf8("GRößE")));
    // Only a to z are folded.
    QVERIFY(!list.HasDescription(QString::fromUtf8("GRÖSSE")));
    QVERIFY(!list.HasDescription(QString::fromUtf8("GRÖßE")));
}

void tst_HistList::oddLinesReadWholeAndWriteClean()
{
    THistList list;
    list.IndexFileName = m_environment.home() + "/odd/TMPLATES.IDX";
    // A byte-order mark, CR-only, LF-only and CR LF endings, a line without separator, an empty
    // description, a blank line, a UTF-8 line beside a Windows-1252 one, no final line end.
    TestEnvironment::writeFile(list.IndexFileName,
                               "\xEF\xBB\xBFno separator\r]|[EMPTY.TPT\nName]|[lower.tpt\r\n\r\n"
                               "Gr\xc3\xbc\xc3\x9f"
                               "e]|[UTF8.TPT\rCaf\xe9 \x80]|[CP.TPT\r\nlast]|[L.TPT");
    // Load keeps the line without a separator and the blank line as entries, and drops the
    // byte-order mark.
    list.Load();
    const QStringList expected{"no separator",
                               "]|[EMPTY.TPT",
                               "Name]|[lower.tpt",
                               "",
                               QString::fromUtf8("Grüße]|[UTF8.TPT"),
                               QString::fromUtf8("Café €]|[CP.TPT"),
                               "last]|[L.TPT"};
    QCOMPARE(list, expected);
    // The file name is returned as written, lower case intact.
    QCOMPARE(list.GetFileName(2), "lower.tpt");
    // Save rewrites every line as UTF-8 and ends each one, the last too, with CR LF; the blank
    // entry survives as an empty line.
    list.Save();
    QCOMPARE(TestEnvironment::readFile(list.IndexFileName),
             QByteArray("no separator\r\n]|[EMPTY.TPT\r\nName]|[lower.tpt\r\n\r\n"
                        "Gr\xc3\xbc\xc3\x9f"
                        "e]|[UTF8.TPT\r\nCaf\xc3\xa9 \xe2\x82\xac]|[CP.TPT\r\n"
                        "last]|[L.TPT\r\n"));
}

void tst_HistList::separatorInDescriptionIsReplaced_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "My letter"
                           << "My letter";
    QTest::newRow("separator") << "a]|[b"
                               << "a] | [b";
    // MakeEntry replaces each separator in the description with '] | [', scanning left to right
    // without overlap; here matches at 0 and 3 are replaced and the trailing '|[' is left as it
    // is.
    QTest::newRow("separators in a row") << "]|[]|[|["
                                         << "] | [] | [|[";
    QTest::newRow("only the separator") << "]|["
                                        << "] | [";
}

void tst_HistList::separatorInDescriptionIsReplaced()
{
    QFETCH(QString, description);
    QFETCH(QString, stored);
    THistList list;
    // Reading back through GetDescription shows that the first separator in the stored line is the
    // one MakeEntry added before the file name.
    list.append(THistList::MakeEntry(description, "FILE.TPT"));
    QCOMPARE(list.GetDescription(0), stored);
    QCOMPARE(list.GetFileName(0), "FILE.TPT");
}

QTEST_MAIN(tst_HistList)
#include "tst_HistList.moc"
