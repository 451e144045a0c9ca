/*
 * Runs every .rtf file in the shared corpus through the reader, one data row per file. Each file
 * is read and dumped to JSON, written back with the writer, read again, and both dumps must
 * serialize to the same bytes. When the tool that supplied the file keeps an expected output
 * beside it, that text and ours are reduced to case-folded non-space characters. They are then
 * compared for equality or as an ordered subsequence, as the known-difference table chooses per
 * file. initTestCase must run first to set m_corpus, and a missing corpus skips the whole test
 * case.
 */
#include "DocumentDump.h"
#include "RichDocument.h"
#include "RichFormat.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Every public RTF test file: it loads, writes back and reloads unchanged, and where the
// source project keeps an expected output beside it, the text agrees with it.
// The next run after `from` that is a footnote's mark, selected; a null cursor when none.
static QTextCursor nextFootnoteMark(QTextDocument &document, const QTextCursor &from)
{
    // The scan starts at the beginning of the block holding `from`, not at `from` itself. The
    // caller deletes each mark before asking again, so restarting at the block start still reaches
    // the next remaining mark.
    for (QTextBlock block = document.findBlock(from.position()); block.isValid();
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(RichFormat::FootnoteText)) {
                // The cursor is anchored at the fragment start and moved to its end with
                // KeepAnchor, so removeSelectedText deletes exactly the marked run and nothing
                // around it.
                QTextCursor mark(&document);
                mark.setPosition(it.fragment().position());
                mark.setPosition(it.fragment().position() + it.fragment().length(),
                                 QTextCursor::KeepAnchor);
                return mark;
            }
    return QTextCursor();
}

// Data-driven test: files_data yields one row per corpus file, keyed by its path relative to the
// corpus, and files checks that row.
class tst_RtfCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void files_data();
    void files();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // Root of the RTF corpus, with "rtf" appended directly to the environment's corpus path; set
    // only in initTestCase.
    QString m_corpus;
};

namespace {

// Chooses how the oracle text is held against ours once both are reduced by comparable().
enum class Compare {
    Equal,            // same text
    OursWithinOracle, // the oracle has more (document info, footnotes, headers)
    OracleWithinOurs, // we have more (list labels kept as text)
    // No text comparison; the write-and-reread check still runs for the file.
    Skip,
};

// One corpus file whose text is known to differ from its oracle, and the comparison used for it
// instead.
struct KnownDifference
{
    // Path relative to the corpus with '/' separators, compared for equality with the data row
    // name.
    const char16_t *file;
    Compare compare;
    const char *reason;
};

// Looked up by a full scan without break, so a later entry for the same file would override an
// earlier one. Files not listed keep the default chosen from the oracle's suffix.
const KnownDifference knownDifferences[] = {
        {u"pandoc/image.rtf", Compare::Skip, "pandoc gives the picture an alt text"},
        {u"pandoc/footnote.rtf", Compare::OursWithinOracle, "footnotes are not kept"},
        {u"pandoc/formatting.rtf", Compare::OursWithinOracle, "pandoc shows the author"},
        {u"pandoc/list_complex.rtf",
         Compare::Skip,
         "list labels are text here, and pandoc shows the author"},
        {u"rtfjs/rtf-test-files/sample/source.rtf",
         Compare::OursWithinOracle,
         "hidden text is not shown"},
        {u"striprtf/rtf/encoding.rtf", Compare::OursWithinOracle, "the oracle holds a second text"},
        {u"striprtf/rtf/minimal_table.rtf", Compare::Skip, "the oracle is empty"},
        {u"pandoc/list_simple.rtf", Compare::OracleWithinOurs, "list labels are text here"},
        {u"pandoc/list_multiparagraph.rtf", Compare::OracleWithinOurs, "list labels are text"},
        {u"pandoc/list_legacy.rtf", Compare::OracleWithinOurs, "list labels are text here"},
        {u"pandoc/command/8783.rtf", Compare::OracleWithinOurs, "list labels are text here"},
        {u"rtfpipe/Issue53.rtf", Compare::OracleWithinOurs, "list labels are text here"},
        {u"pandoc/writer-output/tables.rtf", Compare::Skip, "pandoc moves captions"},
        {u"rtfpipe/rtf2xml/headers_footers.rtf",
         Compare::OursWithinOracle,
         "headers and footers are kept apart from the body"},
        {u"rtfpipe/phprtflite/paragraphs_fonts.rtf",
         Compare::Skip,
         "\\chdate shows the date of reading"},
        {u"rtfpipe/phprtflite/images.rtf", Compare::Skip, "the oracle is of another document"},
};

// Finds the expected-output file for a corpus entry, or an empty string when there is none.
// striprtf keeps its texts in a sibling "text" directory. rtfjs keeps one expected.html per
// directory. Any other file looks beside itself for the same base name with .native, .html or
// .xml, tried in that order.
QString oracleFor(const QString &corpus, const QString &relative)
{
    // chopped(4) drops the ".rtf" suffix, so "pandoc/footnote.rtf" becomes
    // "<corpus>/pandoc/footnote" before the suffixes are appended.
    const QString base = corpus + u'/' + relative.chopped(4);
    if (relative.startsWith(u"striprtf/rtf/"))
        return corpus + u"/striprtf/text/"_qs + QFileInfo(relative).completeBaseName() + u".txt"_qs;
    if (relative.startsWith(u"rtfjs/rtf-test-files/"))
        return QFileInfo(corpus + u'/' + relative).path() + u"/expected.html"_qs;
    for (const QString &suffix : {u".native"_qs, u".html"_qs, u".xml"_qs})
        if (QFileInfo::exists(base + suffix))
            return base + suffix;
    return QString();
}

// Numeric references are replaced one at a time, and each search restarts from the start of the
// already shortened text. An "x" after "&#" selects base 16, so "&#x41;" and "&#65;" both yield
// "A".
QString decodeXmlEntities(QString text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QRegularExpressionMatch match;
    while ((match = numeric.match(text)).hasMatch()) {
        const char32_t code = match.captured(2).toUInt(nullptr, match.capturedLength(1) ? 16 : 10);
        text.replace(match.capturedStart(), match.capturedLength(), QString::fromUcs4(&code, 1));
    }
    // "&amp;" is replaced last so that an escaped reference such as "&amp;lt;" becomes the text
    // "&lt;" and is not decoded a second time into "<".
    return text.replace(u"&lt;"_qs, u"<"_qs)
            .replace(u"&gt;"_qs, u">"_qs)
            .replace(u"&quot;"_qs, u"\""_qs)
            .replace(u"&apos;"_qs, u"'"_qs)
            .replace(u"&amp;"_qs, u"&"_qs);
}

// pandoc's native AST: the strings of its Str elements, with Haskell escapes.
QString nativeText(const QString &native)
{
    // Captures the body of each quoted Str literal, allowing escaped quotes and backslashes inside
    // it.
    static const QRegularExpression str(QStringLiteral("Str \"((?:[^\"\\\\]|\\\\.)*)\""));
    // Haskell string escapes handled here: a decimal code point, the empty separator \&, an
    // escaped quote, and an escaped backslash.
    static const QRegularExpression escape(QStringLiteral("\\\\(\\d+|&|\"|\\\\)"));
    QString text;
    for (auto it = str.globalMatch(native); it.hasNext();) {
        QString value = it.next().captured(1);
        QRegularExpressionMatch match;
        qsizetype from = 0;
        while ((match = escape.match(value, from)).hasMatch()) {
            const QString code = match.captured(1);
            QString replacement;
            // \& only separates a numeric escape from a following digit and stands for no
            // character, so it is removed.
            if (code == u"&")
                replacement = QString();
            else if (code == u"\"" || code == u"\\")
                replacement = code;
            else {
                const char32_t value32 = code.toUInt();
                replacement = QString::fromUcs4(&value32, 1);
            }
            value.replace(match.capturedStart(), match.capturedLength(), replacement);
            // Searching resumes after the inserted text, so an unescaped backslash is not read as
            // the start of a new escape. For example, "\\\\65" yields "\\65", not "A".
            from = match.capturedStart() + replacement.size();
        }
        // Each string is followed by a space so that adjacent words stay apart, although
        // comparable() later drops all whitespace anyway.
        text += value + u' ';
    }
    return text;
}

// Reduces an oracle file to plain text, choosing the parser by suffix. Files with none of the
// known suffixes are treated as striprtf's plain-text output.
QString oracleText(const QString &path)
{
    const QString content = QString::fromUtf8(TestEnvironment::readFile(path));
    if (path.endsWith(u".native"))
        return nativeText(content);
    if (path.endsWith(u".html")) {
        QTextDocument html;
        html.setHtml(content);
        return html.toPlainText();
    }
    if (path.endsWith(u".xml")) {
        // Non-greedy and dot-matches-all, so each <chars> element is taken on its own even when it
        // spans lines.
        static const QRegularExpression chars(QStringLiteral("<chars>(.*?)</chars>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        QString text;
        for (auto it = chars.globalMatch(content); it.hasNext();)
            text += decodeXmlEntities(it.next().captured(1)) + u' ';
        return text;
    }
    // striprtf: cells end with '|', links print as text("url").
    QString text = content;
    text.remove(QRegularExpression(QStringLiteral("\\(\"[^\"]*\"\\)")));
    text.remove(u'|');
    return text;
}

// Letters only: whitespace and the picture placeholder say nothing about the text.
QString comparable(const QString &text)
{
    // Reserving the input length is enough, because characters are only dropped and case folding
    // here maps one QChar to one QChar.
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace() && c != QChar::ObjectReplacementCharacter)
            result.append(c.toCaseFolded());
    return result;
}

// Greedy in-order search: each character of inner must appear in outer after the previous match.
// An empty inner always passes, and "ac" passes within "abc".
bool isSubsequence(const QString &inner, const QString &outer)
{
    qsizetype at = 0;
    for (const QChar c : inner) {
        at = outer.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

void tst_RtfCorpus::initTestCase()
{
    m_corpus = TestEnvironment::corpusDir();
    // QSKIP in initTestCase skips every row, so machines without the corpus pass without running
    // any file.
    if (m_corpus.isEmpty() || !QFileInfo::exists(m_corpus + u"rtf"_qs))
        QSKIP("The shared RTF corpus is absent.");
    m_corpus += u"rtf"_qs;
}

void tst_RtfCorpus::files_data()
{
    QTest::addColumn<QString>("relative");
    // Rows are built from the environment's path directly, because data functions run separately
    // from initTestCase.
    const QString corpus = TestEnvironment::corpusDir() + u"rtf"_qs;
    QStringList files;
    for (QDirIterator it(corpus, {u"*.rtf"_qs}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << QDir(corpus).relativeFilePath(it.next());
    // Sorting gives a stable row order, since QDirIterator's order depends on the file system.
    files.sort();
    for (const QString &file : std::as_const(files))
        QTest::newRow(qPrintable(file)) << file;
}

void tst_RtfCorpus::files()
{
    QFETCH(QString, relative);
    // The row value is relative, and the same string is used below to find the oracle and the
    // known difference.
    const QByteArray rtf = TestEnvironment::readFile(m_corpus + u'/' + relative);

    RichDocument document;
    RtfReader::read(rtf, document);
    const QJsonObject first = DocumentDump::toJson(document);

    RichDocument again;
    // Round trip: writing the read document and reading it again must give an identical dump.
    // Comparing serialized JSON shows a readable difference when it fails.
    RtfReader::read(RtfWriter::write(document), again);
    QCOMPARE(QJsonDocument(DocumentDump::toJson(again)).toJson(), QJsonDocument(first).toJson());

    const QString oracle = oracleFor(m_corpus, relative);
    if (oracle.isEmpty())
        return;
    // XML oracles default to a subsequence check, because those files hold text that this reader
    // does not place in the body.
    Compare compare = oracle.endsWith(u".xml") ? Compare::OursWithinOracle : Compare::Equal;
    for (const KnownDifference &known : knownDifferences)
        if (relative == QStringView(known.file))
            compare = known.compare;
    if (compare == Compare::Skip)
        return;
    // Footnote marks are numbers this reader adds; the other tools' texts have none.
    QTextCursor mark(&document);
    // The mark starts at position 0. Each found mark is removed, and the collapsed cursor becomes
    // the starting point of the next search, until a null cursor ends the loop.
    while (!(mark = nextFootnoteMark(document, mark)).isNull())
        mark.removeSelectedText();
    QString ours = document.toPlainText();
    if (relative.startsWith(u"striprtf/"))
        ours.remove(u'|'); // striprtf's cell separator: a '|' of the text is lost in its output
    // Both sides pass through comparable(), so differences in case, whitespace and picture
    // placeholders never fail a row.
    const QString expected = comparable(oracleText(oracle));
    ours = comparable(ours);
    switch (compare) {
    case Compare::Equal:
        QCOMPARE(ours, expected);
        break;
    case Compare::OursWithinOracle:
        QVERIFY2(isSubsequence(ours, expected), qPrintable(ours + u"\n---\n"_qs + expected));
        break;
    case Compare::OracleWithinOurs:
        QVERIFY2(isSubsequence(expected, ours), qPrintable(ours + u"\n---\n"_qs + expected));
        break;
    case Compare::Skip:
        break;
    }
}

QTEST_MAIN(tst_RtfCorpus)
#include "tst_RtfCorpus.moc"
