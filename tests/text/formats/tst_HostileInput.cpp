#include "DocumentIO.h"
#include "RichDocument.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QtTest>

// Letters made to harm the reader: pictures that reach outside the letter, and content that
// takes unbounded time or memory.
class tst_HostileInput : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void htmlPicturesOnlyFromLetterFolder_data();
    void htmlPicturesOnlyFromLetterFolder();
    void crowdedMetafileOpensQuickly();
    void picturesPastPixelBudgetKeptAsTheyCame();
    void htmlPicturesWithinPixelBudget();
    void tableRowsTakeLinearTime();
    void deepHtmlNestingIsCut();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

QByteArray pngOfSize(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The pictures of the document as its painting sees them: the loaded size, or an empty size
// for a missing one.
QList<QSize> pictureSizes(RichDocument &document)
{
    QList<QSize> sizes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                sizes.append(document.resource(QTextDocument::ImageResource,
                                               QUrl(format.toImageFormat().name()))
                                     .value<QImage>()
                                     .size());
        }
    }
    return sizes;
}

// A placeable metafile, four inches square, with one polygon of the given points at random
// across it, outlined with a wide pen.
QByteArray crowdedWmf(int points)
{
    QByteArray wmf;
    const auto u16 = [&](int value) {
        wmf.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
    };
    const auto u32 = [&](quint32 value) {
        u16(int(value & 0xFFFF));
        u16(int(value >> 16));
    };
    u32(0x9AC6CDD7); // placeable header: key, handle, box, units per inch, reserved, checksum
    for (int value : {0, 0, 0, 5760, 5760, 1440})
        u16(value);
    u32(0);
    u16(0);
    u16(1); // header: type, size in words, version, file size, objects, largest record, unused
    u16(9);
    u16(0x300);
    u32(0);
    u16(1);
    u32(0);
    u16(0);
    u32(8); // CreatePenIndirect: solid, 200 units wide, blue
    u16(0x02FA);
    u16(0);
    u16(200);
    u16(0);
    u32(0xFF0000);
    u32(4); // SelectObject 0
    u16(0x012D);
    u16(0);
    u32(quint32(4 + 2 * points)); // Polygon
    u16(0x0324);
    u16(points);
    QRandomGenerator random(7);
    for (int i = 0; i < 2 * points; ++i)
        u16(random.bounded(5760));
    u32(3); // end
    u16(0);
    return wmf;
}

} // namespace

void tst_HostileInput::htmlPicturesOnlyFromLetterFolder_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("loads");
    QTest::newRow("beside the letter") << "beside.png" << true;
    QTest::newRow("in a subfolder") << "pictures/sub.png" << true;
    QTest::newRow("data URL") << "data:image/png;base64,"
                                         + QString::fromLatin1(pngOfSize(3, 2).toBase64())
                              << true;
    QTest::newRow("absolute path outside") << "HOME/secret.png" << false;
    QTest::newRow("file URL of a picture beside the letter")
            << "file://LETTERS/beside.png" << false;
    QTest::newRow("up and out") << "../secret.png" << false;
    QTest::newRow("link leading out") << "link.png" << false;
    QTest::newRow("endless device") << "/dev/zero" << false;
    QTest::newRow("device through a relative path") << "../../../../../../../../dev/zero" << false;
    QTest::newRow("not a picture") << "notes.png" << false;
    QTest::newRow("network") << "http://127.0.0.1:9/beside.png" << false;
}

void tst_HostileInput::htmlPicturesOnlyFromLetterFolder()
{
    QFETCH(QString, source);
    QFETCH(bool, loads);
    const QString letters = m_env->home() + "/letters";
    QVERIFY(QDir().mkpath(letters + "/pictures"));
    TestEnvironment::writeFile(m_env->home() + "/secret.png", pngOfSize(7, 7));
    TestEnvironment::writeFile(letters + "/beside.png", pngOfSize(5, 4));
    TestEnvironment::writeFile(letters + "/pictures/sub.png", pngOfSize(5, 4));
    TestEnvironment::writeFile(letters + "/notes.png", "a private note, not a picture");
    QVERIFY(QFile::link(m_env->home() + "/secret.png", letters + "/link.png"));
    source.replace("HOME", m_env->home()).replace("LETTERS", letters);

    const QString html = "<html><body><p>Dear Sir,<img src=\"" + source + "\"></p></body></html>";
    RichDocument document;
    QElapsedTimer timer;
    timer.start();
    DocumentIO::load(document, html.toUtf8(), DocumentIO::Format::Auto, letters + "/letter.htm");
    const QList<QSize> sizes = pictureSizes(document);
    QCOMPARE(sizes.size(), 1);
    QVERIFY2(timer.elapsed() < 5000, "the picture was read without a bound");
    QCOMPARE(!sizes[0].isEmpty(), loads);

    // Saved as RTF (and so e-mailed), a refused picture carries none of the file's bytes.
    const QByteArray rtf = DocumentIO::save(document, DocumentIO::Format::Rtf);
    QCOMPARE(rtf.contains("\\pngblip"), loads);
}

// Raster filling of a long self-crossing outline costs far more than linear time; an 8 KB
// letter used to take minutes to open.
void tst_HostileInput::crowdedMetafileOpensQuickly()
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\pict\\wmetafile8\\picw10160\\pich10160\\picwgoal5760"
                           "\\pichgoal5760\n"
                           + crowdedWmf(1000).toHex() + "}}";
    QElapsedTimer timer;
    timer.start();
    RichDocument document;
    DocumentIO::load(document, rtf, DocumentIO::Format::Rtf);
    const QList<QSize> sizes = pictureSizes(document);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed()) + " ms"));
    qInfo("opened in %lld ms", timer.elapsed());
    QCOMPARE(sizes.size(), 1);
    QVERIFY(!sizes[0].isEmpty());
    // Saved, the metafile goes back as it came.
    const QByteArray saved = DocumentIO::save(document, DocumentIO::Format::Rtf)
                                     .replace('\n', "")
                                     .replace('\r', "")
                                     .toLower();
    QVERIFY(saved.contains(crowdedWmf(1000).toHex()));
}

// Six 5000 x 5000 pictures would take 600 MB decoded: two fit the document's budget, the
// others show as frames of their size and are saved byte for byte.
void tst_HostileInput::picturesPastPixelBudgetKeptAsTheyCame()
{
    const QByteArray png = pngOfSize(5000, 5000);
    const QByteArray picture = "{\\pict\\pngblip\\picw5000\\pich5000\\picwgoal7500\\pichgoal7500\n"
                               + png.toHex() + "}";
    const QByteArray rtf = "{\\rtf1\\ansi " + picture.repeated(6) + "}";
    RichDocument document;
    DocumentIO::load(document, rtf, DocumentIO::Format::Rtf);
    const QList<QSize> sizes = pictureSizes(document);
    QCOMPARE(sizes.size(), 6);
    QCOMPARE(sizes.count(QSize(5000, 5000)), 2);
    QCOMPARE(sizes.count(QSize(1, 1)), 4);

    const QByteArray saved = DocumentIO::save(document, DocumentIO::Format::Rtf);
    const QByteArray hex = QByteArray(saved).replace('\n', "").replace('\r', "").toLower();
    // The frames cannot have made these bytes: they are the pictures as they came.
    QVERIFY(hex.count(png.toHex()) >= 4);
    RichDocument reread;
    DocumentIO::load(reread, saved, DocumentIO::Format::Rtf);
    QCOMPARE(pictureSizes(reread).size(), 6);
}

// The same budget for an HTML letter's pictures; the letter keeps their data URLs.
void tst_HostileInput::htmlPicturesWithinPixelBudget()
{
    QStringList sources;
    QString html = "<html><body><p>";
    for (const QColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) {
        sources.append("data:image/png;base64,"
                       + QString::fromLatin1(pngOfSize(5000, 5000, colour).toBase64()));
        html += "<img src=\"" + sources.constLast() + "\">";
    }
    html += "</p></body></html>";
    RichDocument document;
    DocumentIO::load(document, html.toUtf8(), DocumentIO::Format::Html);
    const QList<QSize> sizes = pictureSizes(document);
    QCOMPARE(sizes.size(), 4);
    QCOMPARE(sizes.count(QSize(5000, 5000)), 2);
    QCOMPARE(sizes.count(QSize(0, 0)), 2);
    const QByteArray saved = DocumentIO::save(document, DocumentIO::Format::Html);
    for (const QString &source : sources)
        QVERIFY(saved.contains(source.toLatin1()));
}

namespace {
QByteArray tableOfRows(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int row = 0; row < rows; ++row)
        rtf += "\\trowd\\cellx2000\\cellx4000\\intbl r" + QByteArray::number(row)
               + "\\cell x\\cell\\row\n";
    return rtf + "\\pard after\\par}";
}

qint64 millisecondsToRead(const QByteArray &rtf, RichDocument &document)
{
    QElapsedTimer timer;
    timer.start();
    DocumentIO::load(document, rtf, DocumentIO::Format::Rtf);
    return timer.elapsed();
}
} // namespace

// Four times the rows take about four times as long (it was more than ten times).
void tst_HostileInput::tableRowsTakeLinearTime()
{
    RichDocument small;
    RichDocument large;
    const qint64 smallTime = qMax<qint64>(20, millisecondsToRead(tableOfRows(2500), small));
    const qint64 largeTime = millisecondsToRead(tableOfRows(10000), large);
    qInfo("2,500 rows: %lld ms, 10,000 rows: %lld ms", smallTime, largeTime);
    QVERIFY2(largeTime < 8 * smallTime, qPrintable(QString::number(largeTime)));
    QVERIFY(!large.rootFrame()->childFrames().isEmpty());
    auto *table = qobject_cast<QTextTable *>(large.rootFrame()->childFrames().constFirst());
    QVERIFY(table);
    QCOMPARE(table->rows(), 10000);
    QCOMPARE(table->columns(), 2);
    QTextCursor last = table->cellAt(9999, 0).firstCursorPosition();
    last.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QCOMPARE(last.selectedText(), "r9999");
    QVERIFY(large.toPlainText().endsWith("after"));
}

// Qt's HTML parser takes minutes for 100,000 nested elements.
void tst_HostileInput::deepHtmlNestingIsCut()
{
    const QByteArray html = "<html><body>" + QByteArray("<div>").repeated(100000) + "deep text"
                            + QByteArray("</div>").repeated(100000) + "<p>after</p></body></html>";
    RichDocument document;
    QElapsedTimer timer;
    timer.start();
    DocumentIO::load(document, html, DocumentIO::Format::Html);
    qInfo("100,000 nested elements read in %lld ms", timer.elapsed());
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(document.toPlainText().contains("deep text"));
    QVERIFY(document.toPlainText().contains("after"));
}

QTEST_MAIN(tst_HostileInput)
#include "tst_HostileInput.moc"
