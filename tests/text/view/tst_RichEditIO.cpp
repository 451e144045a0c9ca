/*
 * Tests how the editor picks and applies file formats: automatic load and save detection, round
 * trips through files by extension, FormatScope overriding a format for a span of calls, loading
 * streams into empty and non-empty documents, saving to streams, partial RTF, pictures and text
 * fields, and converting picture files to bitmaps. Loaded content is checked through plain text,
 * page layout, char formats or the JSON dump read with jsonMismatches. One TestEnvironment and one
 * temporary folder last for the whole test case, and the tests write their files under that
 * folder.
 */
#include "DocumentDump.h"
#include "DocumentIO.h"
#include "FormatScope.h"
#include "JsonPath.h"
#include "PictureConverter.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "ScribletError.h"
#include "TestEnvironment.h"
#include "WmfSample.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

// The control's files and streams: the "AUTO" rules, the format switch, insertion.
class tst_RichEditIO : public QObject
{
    Q_OBJECT

private slots:
    void autoLoadFormat_data();
    void autoLoadFormat();
    void autoSaveFormat_data();
    void autoSaveFormat();
    void filesByExtension_data();
    void filesByExtension();
    void formatScopeRestoresAfterFailure();
    void streamIntoEmptyDocumentReplacesIt();
    void streamIntoLetterIsInsertedAtCursor();
    void saveToStreamUsesSaveFormat();
    void cutRtfShowsWhatCouldBeRead();
    void picturesAndFields();
    void convertToBitmap_data();
    void convertToBitmap();
    void convertToBitmapFailures_data();
    void convertToBitmapFailures();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    TestEnvironment m_environment;
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

using DocumentIO::Format;
// Lets Format be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(DocumentIO::Format)

static const QByteArray sampleRtf = "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134\\margr1134"
                                    "{\\b Bold} letter\\par}";

void tst_RichEditIO::autoLoadFormat_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Format>("format");
    const QByteArray html = "<!DOCTYPE html><html><body>x</body></html>";
    // The rows show the order of the rules: a known extension decides alone, case ignored, even
    // against the content (RTF bytes in .htm give Html and in .txt Ansi, "plain" in .DOC gives
    // Rtf); any other name, or none, falls back to the bytes, which find RTF past leading blanks
    // and HTML by a doctype or a BODY tag; all else, empty input included, is Ansi.
    QTest::newRow(".rtf") << u"a.rtf"_qs << QByteArray("plain") << Format::Rtf;
    QTest::newRow(".DOC") << u"A.DOC"_qs << QByteArray("plain") << Format::Rtf;
    QTest::newRow(".htm") << u"a.htm"_qs << sampleRtf << Format::Html;
    QTest::newRow(".Html") << u"a.Html"_qs << QByteArray("x") << Format::Html;
    QTest::newRow(".txt with rtf inside") << u"a.txt"_qs << sampleRtf << Format::Ansi;
    QTest::newRow("other, rtf content") << u"a.tpt"_qs << sampleRtf << Format::Rtf;
    QTest::newRow("other, rtf after blanks") << u"a.lhd"_qs << "\r\n " + sampleRtf << Format::Rtf;
    QTest::newRow("other, html content") << u"a.xyz"_qs << html << Format::Html;
    QTest::newRow("no name, html body")
            << QString() << QByteArray("<BODY>hi</BODY>") << Format::Html;
    QTest::newRow("other, text") << u"a.log"_qs << QByteArray("Dear Sir,") << Format::Ansi;
    QTest::newRow("empty") << QString() << QByteArray() << Format::Ansi;
}

void tst_RichEditIO::autoLoadFormat()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(Format, format);
    QCOMPARE(DocumentIO::detectLoadFormat(fileName, bytes), format);
}

void tst_RichEditIO::autoSaveFormat_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Format>("format");
    // Saving goes by the name alone; .tpt and a name without an extension both give Rtf.
    QTest::newRow(".rtf") << u"a.rtf"_qs << Format::Rtf;
    QTest::newRow(".doc") << u"a.doc"_qs << Format::Rtf;
    QTest::newRow(".HTM") << u"a.HTM"_qs << Format::Html;
    QTest::newRow(".html") << u"a.html"_qs << Format::Html;
    QTest::newRow(".TXT") << u"a.TXT"_qs << Format::Ansi;
    QTest::newRow(".tpt is rtf") << u"a.tpt"_qs << Format::Rtf;
    QTest::newRow("no extension") << u"letter"_qs << Format::Rtf;
}

void tst_RichEditIO::autoSaveFormat()
{
    QFETCH(QString, fileName);
    QFETCH(Format, format);
    QCOMPARE(DocumentIO::detectSaveFormat(fileName), format);
}

void tst_RichEditIO::filesByExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("rtf") << u"letter.rtf"_qs << QByteArray("{\\rtf1");
    QTest::newRow("template") << u"letter.tpt"_qs << QByteArray("{\\rtf1");
    QTest::newRow("html") << u"letter.html"_qs << QByteArray("<!DOCTYPE HTML");
    QTest::newRow("text") << u"letter.txt"_qs << QByteArray("Bold letter");
}

void tst_RichEditIO::filesByExtension()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, start);
    // The document is saved under each extension and read back by a second editor; both must
    // record the file name and end up unmodified.
    RichEdit edit;
    DocumentIO::load(*edit.richDocument(), sampleRtf, Format::Rtf);
    edit.saveToFile(path(fileName));
    QVERIFY(TestEnvironment::readFile(path(fileName)).startsWith(start));
    QCOMPARE(edit.lastFileName(), path(fileName));
    QVERIFY(!edit.isModified());

    RichEdit other;
    other.loadFromFile(path(fileName));
    QCOMPARE(other.richDocument()->toPlainText(), u"Bold letter"_qs);
    QCOMPARE(other.lastFileName(), path(fileName));
    QVERIFY(!other.isModified());
    // Page layout and bold are checked only for the RTF files, since plain text keeps neither.
    if (fileName.endsWith(u"rtf") || fileName.endsWith(u"tpt")) {
        QCOMPARE(other.pageLayout().paperWidth, 11906);
        QCOMPARE(other.richDocument()->begin().begin().fragment().charFormat().fontWeight(),
                 int(QFont::Bold));
    }
}

void tst_RichEditIO::formatScopeRestoresAfterFailure()
{
    RichEdit edit;
    DocumentIO::load(*edit.richDocument(), sampleRtf, Format::Rtf);
    {
        // The scope forces Ansi for this save even though the name ends in .rtf, so the file holds
        // only the plain text, and the save format is Auto again once the scope ends.
        FormatScope ansi(edit, FormatScope::Save, Format::Ansi);
        edit.saveToFile(path(u"plain.rtf"_qs));
    }
    QCOMPARE(TestEnvironment::readFile(path(u"plain.rtf"_qs)), QByteArray("Bold letter"));
    QCOMPARE(edit.textSaveFormat(), Format::Auto);

    TestEnvironment::writeFile(path(u"template.txt"_qs), sampleRtf);
    {
        // Here the scope makes a .txt file be read as RTF, which detection by extension would read
        // as Ansi.
        FormatScope rtf(edit, FormatScope::Load, Format::Rtf);
        edit.loadFromFile(path(u"template.txt"_qs));
    }
    QCOMPARE(edit.richDocument()->toPlainText(), u"Bold letter"_qs);
    try {
        // The load throws, and the check after the catch shows the scope still restores Auto while
        // the exception unwinds through it.
        FormatScope rtf(edit, FormatScope::Load, Format::Rtf);
        edit.loadFromFile(path(u"missing.tpt"_qs));
        QFAIL("loading a missing file succeeded");
    } catch (const ScribletError &error) {
        QVERIFY(error.message().contains(u"missing.tpt"));
    }
    QCOMPARE(edit.textLoadFormat(), Format::Auto);
}

void tst_RichEditIO::streamIntoEmptyDocumentReplacesIt()
{
    RichEdit edit;
    QByteArray bytes = sampleRtf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // An empty editor takes the stream's whole document, page layout included, from the \paperw
    // and \margl words of sampleRtf.
    edit.loadFromStream(buffer);
    QCOMPARE(edit.richDocument()->toPlainText(), u"Bold letter"_qs);
    QCOMPARE(edit.pageLayout().paperWidth, 11906);
    QCOMPARE(edit.pageLayout().leftMargin, 1134);
}

void tst_RichEditIO::streamIntoLetterIsInsertedAtCursor()
{
    RichEdit edit;
    PageLayout letterLayout;
    letterLayout.leftMargin = 2000;
    edit.setPageLayout(letterLayout);
    edit.insertText(u"Dear Sir, yours"_qs);
    QTextCursor cursor = edit.textCursor();
    // Position 10 is just after "Dear Sir, ".
    cursor.setPosition(10);
    edit.setTextCursor(cursor);

    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    RichDocument head;
    QTextCursor headCursor(&head);
    headCursor.insertText(u"[Logo "_qs);
    head.insertPicture(headCursor, picture, 720, 360);
    headCursor.insertText(u"]"_qs);
    // A layout unlike the letter's, so the comparison below shows that inserting did not take the
    // stream's layout.
    head.setPageLayout(PageLayout{9999, 9999, 1, 1, 1, 1, 1, 1});
    QByteArray bytes = DocumentIO::save(head, Format::Rtf);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    edit.loadFromStream(buffer);

    QCOMPARE(edit.richDocument()->toPlainText(), u"Dear Sir, [Logo \uFFFC]yours"_qs);
    // The insert is "[Logo ", the picture's object character and "]": 8 characters, so the cursor
    // moves from 10 to 18, just before "yours".
    QCOMPARE(edit.textCursor().position(), 18);
    QCOMPARE(edit.pageLayout(), letterLayout);
    // The picture keeps its given width of 720 and its 8-pixel width through the RTF round trip;
    // on a mismatch the whole dump is printed as well.
    const QStringList mismatches = jsonMismatches(DocumentDump::toJson(*edit.richDocument()),
                                                  u"paragraphs.0.runs.2.picture.width=720|"
                                                  u"paragraphs.0.runs.2.picture.pixelWidth=8"_qs);
    QVERIFY2(mismatches.isEmpty(),
             qPrintable(
                     mismatches.join(u'\n')
                     + QString::fromUtf8(
                             QJsonDocument(DocumentDump::toJson(*edit.richDocument())).toJson())));
}

void tst_RichEditIO::saveToStreamUsesSaveFormat()
{
    RichEdit edit;
    edit.insertText(u"Hello"_qs);
    QByteArray rtf;
    QBuffer rtfBuffer(&rtf);
    rtfBuffer.open(QIODevice::WriteOnly);
    edit.saveToStream(rtfBuffer);
    // With no scope, saving to a stream writes RTF, whose header here names code page 1252.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));

    QByteArray text;
    QBuffer textBuffer(&text);
    textBuffer.open(QIODevice::WriteOnly);
    // The scope lives to the end of the test and so covers this save.
    FormatScope ansi(edit, FormatScope::Save, Format::Ansi);
    edit.saveToStream(textBuffer);
    QCOMPARE(text, QByteArray("Hello"));
}

void tst_RichEditIO::cutRtfShowsWhatCouldBeRead()
{
    const QByteArray whole = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First paragraph\\par "
                             "Second paragraph that goes on\\par}";
    RichEdit edit;
    // Cut before "goes", the RTF has no closing braces and no last \par; the loader keeps what it
    // read, trailing space included, with the first \par as the one paragraph break.
    QByteArray cut = whole.left(whole.indexOf("goes"));
    QBuffer buffer(&cut);
    buffer.open(QIODevice::ReadOnly);
    edit.loadFromStream(buffer);
    QCOMPARE(edit.richDocument()->toPlainText(), u"First paragraph\nSecond paragraph that "_qs);
}

void tst_RichEditIO::picturesAndFields()
{
    RichEdit edit;
    // Fields ask this callback for their text; TIME gets nullopt, yet the last check shows it
    // still has text of its own.
    edit.richDocument()->setOnTextFieldGetText([](const QString &name) -> std::optional<QString> {
        if (name == u"DATE")
            return u"Monday"_qs;
        return std::nullopt;
    });
    QImage picture(10, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // A size of 0 by 0 is kept as given: the dump shows width 0 while the pixel width stays 10.
    edit.insertPicture(picture, 0, 0);
    edit.insertPicture(picture, 8640, 4320);
    edit.insertTextField(u"DATE"_qs);
    edit.insertTextField(u"TIME"_qs);
    const QStringList mismatches = jsonMismatches(
            DocumentDump::toJson(*edit.richDocument()),
            u"paragraphs.0.runs.0.picture.width=0|paragraphs.0.runs.0.picture.pixelWidth=10|"
            u"paragraphs.0.runs.1.picture.width=8640|paragraphs.0.runs.1.picture.height=4320|"
            u"paragraphs.0.runs.2.field=DATE|paragraphs.0.runs.2.text=Monday|"
            u"paragraphs.0.runs.3.field=TIME"_qs);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
    QVERIFY(!edit.richDocument()->fieldText(u"TIME"_qs).isEmpty());
}

// Encodes the image in the named Qt image format into memory, for the rows that need file bytes.
static QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void tst_RichEditIO::convertToBitmap_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QImage image(12, 7, QImage::Format_ARGB32);
    image.fill(Qt::green);
    // The smallest GIF: one white pixel.
    const QByteArray gif
            = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000"
                                  "002c00000000010001000002024401003b");
    QTest::newRow("BMP") << u"a.BMP"_qs << encoded(image, "BMP") << QSize(12, 7);
    QTest::newRow("jpg") << u"a.jpg"_qs << encoded(image, "JPEG") << QSize(12, 7);
    QTest::newRow("jpeg") << u"a.jpeg"_qs << encoded(image, "JPEG") << QSize(12, 7);
    QTest::newRow("gif") << u"a.gif"_qs << gif << QSize(1, 1);
    QTest::newRow("ico") << u"a.ico"_qs << encoded(image, "ICO") << QSize(12, 7);
    // The sample metafile is one inch by half an inch, so the expected 96 by 48 pixels means it
    // renders at 96 pixels per inch.
    QTest::newRow("wmf") << u"a.WMF"_qs << sampleWmf() << QSize(96, 48);
    QTest::newRow("png") << u"a.png"_qs << encoded(image, "PNG") << QSize(12, 7);
}

void tst_RichEditIO::convertToBitmap()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    TestEnvironment::writeFile(path(fileName), bytes);
    const QImage bitmap = PictureConverter::convertToBitmap(path(fileName));
    QCOMPARE(bitmap.size(), size.isValid() ? size : QSize(0, 0));
    // Only the .jpg row checks depth: the green ARGB image must come back at 24 bits per pixel.
    if (fileName.endsWith(u"jpg"))
        QCOMPARE(bitmap.depth(), 24);
    // Pixel 48,24 is the middle of the 96 by 48 bitmap, inside the red rectangle that covers the
    // whole box.
    if (fileName.endsWith(u"WMF"))
        QCOMPARE(bitmap.pixelColor(48, 24), QColor(Qt::red));
}

void tst_RichEditIO::convertToBitmapFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    // Every row must make convertToBitmap throw ScribletError: damaged bytes, a kind it does not
    // convert, or a missing file.
    QTest::newRow("broken bmp") << u"b.bmp"_qs << QByteArray("BMnonsense");
    QTest::newRow("cut wmf") << u"b.wmf"_qs << QByteArray::fromHex("d7cdc69a0000");
    QTest::newRow("emf") << u"b.emf"_qs << QByteArray::fromHex("0100000084000000");
    QTest::newRow("missing jpg") << u"none.jpg"_qs << QByteArray();
    QTest::newRow("unknown type") << u"b.tiff"_qs << QByteArray("II*\0");
}

void tst_RichEditIO::convertToBitmapFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    // The missing-file row has no bytes, so no file is written and the path does not exist.
    if (!bytes.isEmpty())
        TestEnvironment::writeFile(path(fileName), bytes);
    QVERIFY_THROWS_EXCEPTION(ScribletError, PictureConverter::convertToBitmap(path(fileName)));
}

QTEST_MAIN(tst_RichEditIO)
#include "tst_RichEditIO.moc"
