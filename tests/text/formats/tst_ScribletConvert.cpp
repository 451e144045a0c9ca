/*
 * Runs the built scriblet-convert program as a child process on an RTF letter that initTestCase
 * writes into a temporary directory. initTestCase must run first, because it sets the program path
 * and writes the input that later tests read. Each conversion row writes an output file and checks
 * its bytes, then converts that file back to RTF and reads the paragraph text from the program's
 * --dump JSON. dumpsTheDocument checks the page geometry and run formatting in the dump. The error
 * rows check exit codes and the messages written to standard error.
 */
#include "JsonPath.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command-line converter, run as a user would run it.
class tst_ScribletConvert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void converts_data();
    void converts();
    void dumpsTheDocument();
    void errors_data();
    void errors();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // One finished run of the converter: its exit code and everything it wrote to standard output
    // and standard error.
    struct Result
    {
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    Result run(const QStringList &arguments);

    QString m_program;
    QTemporaryDir m_dir;
};

// The expected text "Dear Zoë," and "second € line", the centred bold run, the red italic run, the
// indent and the page size and margins checked below all come from this letter.
static const QByteArray letter
        = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}"
          "{\\colortbl;\\red255\\green0\\blue0;}"
          "\\paperw11906\\paperh16838\\margl1134\\margr1000\\margt1417\\margb1133"
          "\\pard\\qc\\f0\\fs28 {\\b Dear} {\\cf1\\i Zo\\'eb},\\par"
          "\\pard\\li720 second \\u8364? line\\par}";

// Output is read only after the wait of up to 60 seconds, so the returned bytes include whatever
// the process wrote before it finished.
tst_ScribletConvert::Result tst_ScribletConvert::run(const QStringList &arguments)
{
    QProcess process;
    process.start(m_program, arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void tst_ScribletConvert::initTestCase()
{
    m_program = TestEnvironment::builtHostDir() + u"scriblet-convert"_qs;
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
    TestEnvironment::writeFile(m_dir.filePath(u"letter.rtf"_qs), letter);
}

void tst_ScribletConvert::converts_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("contains");
    // The output name alone selects the format: the upper-case .TXT still gives UTF-8 text, and
    // .doc gives RTF that keeps the paper size.
    QTest::newRow("html") << u"letter.html"_qs << QByteArray("font-weight:700");
    QTest::newRow("text") << u"letter.TXT"_qs
                          << QByteArray("Dear Zo\xc3\xab,\nsecond \xe2\x82\xac line");
    QTest::newRow("rtf") << u"copy.doc"_qs << QByteArray("\\paperw11906\\paperh16838");
}

void tst_ScribletConvert::converts()
{
    QFETCH(QString, output);
    QFETCH(QByteArray, contains);
    const Result result = run({m_dir.filePath(u"letter.rtf"_qs), m_dir.filePath(output)});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    const QByteArray written = TestEnvironment::readFile(m_dir.filePath(output));
    QVERIFY2(written.contains(contains), written.constData());

    // And back to RTF: the text survives both ways.
    const QString back = m_dir.filePath(output + u".rtf"_qs);
    QCOMPARE(run({m_dir.filePath(output), back}).exitCode, 0);
    const Result dump = run({u"--dump"_qs, back});
    const QJsonObject json = QJsonDocument::fromJson(dump.out).object();
    QCOMPARE(jsonAt(json, u"paragraphs.0.text"_qs), u"Dear Zoë,"_qs);
    QCOMPARE(jsonAt(json, u"paragraphs.1.text"_qs), u"second € line"_qs);
}

void tst_ScribletConvert::dumpsTheDocument()
{
    const Result result = run({u"--dump"_qs, m_dir.filePath(u"letter.rtf"_qs)});
    QCOMPARE(result.exitCode, 0);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(result.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Each pair is path=value, separated by pipes; a size of 14 follows from \fs28, which RTF
    // counts in half-points.
    const QStringList mismatches = jsonMismatches(
            json,
            u"page.width=11906|page.height=16838|page.left=1134|page.right=1000|page.top=1417|"
            u"page.bottom=1133|paragraphs.0.alignment=center|paragraphs.0.runs.0.text=Dear|"
            u"paragraphs.0.runs.0.bold=true|paragraphs.0.runs.0.font=Arial|"
            u"paragraphs.0.runs.0.size=14|paragraphs.0.runs.2.color=#ff0000|"
            u"paragraphs.0.runs.2.italic=true|paragraphs.1.leftIndent=720"_qs);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void tst_ScribletConvert::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no arguments") << QStringList() << 2 << QByteArray("usage:");
    QTest::newRow("missing input") << QStringList{u"/nonexistent/in.rtf"_qs, u"out.txt"_qs} << 1
                                   << QByteArray("cannot read /nonexistent/in.rtf");
    // The empty first argument stands for the letter, whose path is known only once m_dir exists;
    // errors swaps it in.
    QTest::newRow("unwritable output") << QStringList{QString(), u"/nonexistent/dir/out.rtf"_qs}
                                       << 1 << QByteArray("Cannot save /nonexistent/dir/out.rtf");
}

void tst_ScribletConvert::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    // Only two-argument rows with an empty input get the letter's path; "no arguments" runs with
    // none.
    if (arguments.size() == 2 && arguments[0].isEmpty())
        arguments[0] = m_dir.filePath(u"letter.rtf"_qs);
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), result.err.constData());
}

QTEST_MAIN(tst_ScribletConvert)
#include "tst_ScribletConvert.moc"
