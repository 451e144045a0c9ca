#include "RichDocument.h"

#include "PictureLimits.h"
#include "RichFormat.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

const char *headerFooterPrefix = "scriblet-hf-";

QString pictureResourceName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("scriblet-picture:%1").arg(++counter);
}

} // namespace

RichDocument::RichDocument(QObject *parent)
    : QTextDocument(parent)
{
    setDefaultFont(withoutLatinShaping(defaultFont()));
}

QTextCharFormat RichDocument::typingAttributes(const QTextCharFormat &format)
{
    static const int textProperties[] = {QTextFormat::ForegroundBrush,
                                         QTextFormat::BackgroundBrush,
                                         QTextFormat::TextUnderlineStyle,
                                         QTextFormat::TextUnderlineColor,
                                         QTextFormat::TextVerticalAlignment};
    QTextCharFormat text;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const bool font = it.key() >= QTextFormat::FirstFontProperty
                          && it.key() <= QTextFormat::LastFontProperty;
        if (font
            || std::find(std::begin(textProperties), std::end(textProperties), it.key())
                       != std::end(textProperties))
            text.setProperty(it.key(), it.value());
    }
    return text;
}

// Scripts that need shaping (Arabic, Indic, ...) are still shaped; Latin, Greek and Cyrillic
// text is laid out from the font's glyph advances and kerning table, without OpenType
// ligatures. Relaying out the paragraphs that straddle page boundaries after every keystroke
// costs about half as much this way, which keeps typing in long documents within a frame.
QFont RichDocument::withoutLatinShaping(QFont font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

void RichDocument::setPageLayout(const PageLayout &layout)
{
    if (layout == m_pageLayout)
        return;
    m_pageLayout = layout;
    emit pageLayoutChanged();
}

void RichDocument::reset()
{
    clear();
    clearHeadersFooters();
    setPageLayout(PageLayout());
    setListTables(QByteArray(), QStringList());
}

void RichDocument::setListTables(const QByteArray &rtf, const QStringList &fonts)
{
    m_listTables = rtf;
    m_listFonts = fonts;
}

RichDocument *RichDocument::headerFooter(const QString &kind) const
{
    return findChild<RichDocument *>(QLatin1String(headerFooterPrefix) + kind,
                                     Qt::FindDirectChildrenOnly);
}

RichDocument *RichDocument::createHeaderFooter(const QString &kind)
{
    delete headerFooter(kind);
    auto *document = new RichDocument(this);
    document->setObjectName(QLatin1String(headerFooterPrefix) + kind);
    document->setUndoRedoEnabled(false);
    return document;
}

QStringList RichDocument::headerFooterKinds() const
{
    QStringList kinds;
    for (const RichDocument *child : findChildren<RichDocument *>(Qt::FindDirectChildrenOnly))
        if (child->objectName().startsWith(QLatin1String(headerFooterPrefix)))
            kinds << child->objectName().mid(int(qstrlen(headerFooterPrefix)));
    kinds.sort();
    return kinds;
}

void RichDocument::clearHeadersFooters()
{
    for (const QString &kind : headerFooterKinds())
        delete headerFooter(kind);
}

int RichDocument::newFieldId()
{
    static std::atomic<int> counter{0};
    return ++counter;
}

// The picture of a field's \@ switch ("dddd, MMMM d, yyyy", "HH:mm", "h:mm am/pm") in Qt's
// terms, which use the same letters; empty when the instruction has none.
static QString datePicture(const QString &instruction)
{
    static const QRegularExpression picture(
            QStringLiteral("\\\\@\\s*(?:\"((?:[^\"\\\\]|\\\\.)*)\"|(\\S+))"));
    const QRegularExpressionMatch match = picture.match(instruction);
    if (!match.hasMatch())
        return QString();
    const QString given = match.capturedLength(1) ? match.captured(1) : match.captured(2);
    // A backslash takes the next character literally: quoted if it is a letter, which would
    // otherwise count as part of the picture.
    QString format;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given[i] == u'\\' && i + 1 < given.size()) {
            const QChar literal = given[++i];
            format += literal.isLetter() ? u'\'' + QString(literal) + u'\'' : QString(literal);
        } else {
            format += given[i];
        }
    }
    format.replace(u"am/pm"_qs, u"ap"_qs, Qt::CaseInsensitive);
    return format;
}

QString RichDocument::fieldText(const QString &name, const QString &instruction) const
{
    if (m_fieldHandler)
        if (const std::optional<QString> text = m_fieldHandler(name))
            return *text;
    const QString upper = name.toUpper();
    const QString picture = datePicture(instruction);
    const QDateTime now = QDateTime::currentDateTime();
    if (upper == u"DATE")
        return picture.isEmpty() ? QLocale::system().toString(now.date(), QLocale::LongFormat)
                                 : QLocale::system().toString(now, picture);
    if (upper == u"TIME")
        return picture.isEmpty() ? QLocale::system().toString(now.time(), QLocale::ShortFormat)
                                 : QLocale::system().toString(now, picture);
    return QString();
}

void RichDocument::insertTextField(QTextCursor &cursor,
                                   const QString &name,
                                   const QString &instruction)
{
    QTextCharFormat format = cursor.charFormat();
    if (format.isImageFormat()) {
        // Next to a picture: the text takes the picture's character format, not its image.
        for (const int property : {int(QTextFormat::ObjectType),
                                   int(QTextFormat::ImageName),
                                   int(QTextFormat::ImageWidth),
                                   int(QTextFormat::ImageHeight),
                                   int(RichFormat::PictureWidthTwips),
                                   int(RichFormat::PictureHeightTwips),
                                   int(RichFormat::PictureData),
                                   int(RichFormat::PictureType)})
            format.clearProperty(property);
    }
    format.setProperty(RichFormat::FieldName, name);
    format.setProperty(RichFormat::FieldId, newFieldId());
    format.setProperty(RichFormat::FieldInstruction, instruction.isEmpty() ? name : instruction);
    QString text = fieldText(name, instruction);
    if (text.isEmpty())
        text = name; // an empty run would vanish from the document
    cursor.insertText(text, format);
}

void RichDocument::refreshFields()
{
    struct Field
    {
        int start;
        int end;
        QString name;
        QTextCharFormat format;
    };
    QList<Field> fields;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(RichFormat::FieldName)
                || format.boolProperty(RichFormat::FieldKeepsResult))
                continue;
            const int id = format.intProperty(RichFormat::FieldId);
            if (!fields.isEmpty() && fields.last().format.intProperty(RichFormat::FieldId) == id
                && fields.last().end == fragment.position()) {
                fields.last().end = fragment.position() + fragment.length();
                continue;
            }
            fields.append({fragment.position(),
                           fragment.position() + fragment.length(),
                           format.stringProperty(RichFormat::FieldName),
                           format});
        }
    }
    // Back to front, so earlier positions stay valid.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        const QString text
                = fieldText(it->name, it->format.stringProperty(RichFormat::FieldInstruction));
        if (text.isEmpty())
            continue;
        QTextCursor cursor(this);
        cursor.setPosition(it->start);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        if (cursor.selectedText() != text)
            cursor.insertText(text, it->format);
    }
}

void RichDocument::insertPicture(QTextCursor &cursor,
                                 const QImage &image,
                                 int widthTwips,
                                 int heightTwips)
{
    insertPictureData(cursor, image, widthTwips, heightTwips, QByteArray(), QString());
}

void RichDocument::insertPictureData(QTextCursor &cursor,
                                     const QImage &preview,
                                     int widthTwips,
                                     int heightTwips,
                                     const QByteArray &data,
                                     const QString &type)
{
    const QString name = pictureResourceName();
    addResource(QTextDocument::ImageResource, QUrl(name), preview);
    // The picture carries the typing font: text typed next to it goes on in that font.
    const QTextCharFormat typing = typingAttributes(cursor.charFormat());
    QTextImageFormat format;
    format.merge(typing);
    format.setName(name);
    const bool natural = widthTwips <= 0 || heightTwips <= 0;
    const double width = natural ? preview.width() : RichFormat::twipsToPixels(widthTwips);
    const double height = natural ? preview.height() : RichFormat::twipsToPixels(heightTwips);
    format.setWidth(width);
    format.setHeight(height);
    format.setProperty(RichFormat::PictureWidthTwips, natural ? 0 : widthTwips);
    format.setProperty(RichFormat::PictureHeightTwips, natural ? 0 : heightTwips);
    if (!data.isEmpty()) {
        format.setProperty(RichFormat::PictureData, data);
        format.setProperty(RichFormat::PictureType, type);
    }
    cursor.insertImage(format);
    cursor.setCharFormat(typing);
}

namespace {

QByteArray dataUrlBytes(const QUrl &url)
{
    const QByteArray encoded = url.toEncoded();
    const qsizetype comma = encoded.indexOf(',');
    if (comma <= 0 || !encoded.left(comma).endsWith(";base64")
        || encoded.size() - comma > PictureLimits::maxBytes / 3 * 4)
        return QByteArray();
    return QByteArray::fromBase64(encoded.mid(comma + 1));
}

} // namespace

// The picture the bytes hold; a null image when they hold none, one larger than any page or
// one past the document's budget of decoded pixels.
QImage RichDocument::decodedPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.width() > PictureLimits::maxSide || size.height() > PictureLimits::maxSide)
        return QImage();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > m_pixelsLeft)
        return QImage();
    m_pixelsLeft -= pixels;
    return reader.read();
}

void RichDocument::setPictureFolder(const QString &folder)
{
    m_pictureFolder = folder;
    m_pixelsLeft = PictureLimits::maxDocumentPixels;
}

QImage RichDocument::pictureFromFile(const QString &relativePath)
{
    if (m_pictureFolder.isEmpty() || relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return QImage();
    const QString folder = QFileInfo(m_pictureFolder).canonicalFilePath();
    const QFileInfo file(QDir(m_pictureFolder).filePath(relativePath));
    const QString path = file.canonicalFilePath();
    // Links and ".." may not lead out of the letter's folder, nor to devices or FIFOs.
    if (folder.isEmpty() || !path.startsWith(folder + u'/') || !QFileInfo(path).isFile()
        || QFileInfo(path).size() > PictureLimits::maxBytes)
        return QImage();
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return QImage();
    return decodedPicture(input.read(PictureLimits::maxBytes));
}

// Only pictures load, and only from data: URLs and files under the letter's folder; anything
// else (other files, devices, the network, style sheets) shows as missing. A refusal is kept
// as a null picture, so painting does not ask again.
QVariant RichDocument::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return QVariant();
    QImage image;
    if (name.scheme() == u"data")
        image = decodedPicture(dataUrlBytes(name));
    else if (name.scheme().isEmpty() && !name.hasQuery())
        image = pictureFromFile(name.path());
    addResource(type, name, image);
    return image;
}
