/*
 * Chooses a document format by name, by file extension or by content, and converts between a
 * RichDocument and bytes. RTF goes through RtfReader and RtfWriter, HTML through Qt's HTML import
 * and export, and text through LegacyText when loading and UTF-8 when saving. load settles the
 * format first, sets the picture folder and then fills the document. insert loads into a scratch
 * document with the same default font, copies its pictures and pastes it as a fragment. Form feeds
 * in text map to page-break-before blocks and back, and HTML nesting is limited before it is
 * parsed.
 */
#include "DocumentIO.h"

#include "LegacyText.h"
#include "RichDocument.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "ScribletError.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

namespace DocumentIO {

Format formatFromName(const QString &name)
{
    // Trimmed and upper-cased, so " rtf " gives Rtf.
    const QString upper = name.trimmed().toUpper();
    if (upper == u"RTF")
        return Format::Rtf;
    if (upper == u"ANSI")
        return Format::Ansi;
    if (upper == u"HTML")
        return Format::Html;
    return Format::Auto;
}

QString formatName(Format format)
{
    switch (format) {
    case Format::Rtf:
        return QStringLiteral("RTF");
    case Format::Ansi:
        return QStringLiteral("ANSI");
    case Format::Html:
        return QStringLiteral("HTML");
    case Format::Auto:
        break;
    }
    return QStringLiteral("AUTO");
}

static QString upperSuffix(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toUpper();
}

static bool looksLikeRtf(QByteArrayView bytes)
{
    // Whitespace before the RTF group start is allowed.
    return bytes.trimmed().startsWith("{\\rtf");
}

static bool looksLikeHtml(QByteArrayView bytes)
{
    // Only the first 1024 bytes are searched, in lower case, which bounds the cost; markers
    // further on are not seen.
    const QByteArray head
            = bytes.first(qMin<qsizetype>(bytes.size(), 1024)).toByteArray().toLower();
    return head.contains("<html") || head.contains("<!doctype html") || head.contains("<body")
           || head.contains("<head") || head.contains("<meta ");
}

Format detectLoadFormat(const QString &fileName, QByteArrayView bytes)
{
    const QString suffix = upperSuffix(fileName);
    // The extension beats the content, so a .txt file holding RTF loads as text, and DOC counts as
    // RTF; content is sniffed only for other extensions or none, with ANSI as the fallback.
    if (suffix == u"RTF" || suffix == u"DOC")
        return Format::Rtf;
    if (suffix == u"HTM" || suffix == u"HTML")
        return Format::Html;
    if (suffix == u"TXT")
        return Format::Ansi;
    if (looksLikeRtf(bytes))
        return Format::Rtf;
    if (looksLikeHtml(bytes))
        return Format::Html;
    return Format::Ansi;
}

Format detectSaveFormat(const QString &fileName)
{
    // Saving never looks at content; an unknown extension, or none, gives RTF.
    const QString suffix = upperSuffix(fileName);
    if (suffix == u"HTM" || suffix == u"HTML")
        return Format::Html;
    if (suffix == u"TXT")
        return Format::Ansi;
    return Format::Rtf;
}

static void loadPlainText(RichDocument &document, const QString &text)
{
    if (!text.contains(u'\f')) {
        document.setPlainText(text);
        return;
    }
    // A form feed starts a new page.
    document.clear();
    QString joined = text;
    // A newline right before a form feed is dropped so that the break does not also leave an empty
    // paragraph: "a\n\fb" splits into the pages "a" and "b".
    joined.replace(u"\n\f"_qs, u"\f"_qs);
    const QStringList pages = joined.split(u'\f');
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat());
        // Noted before the insert, because newlines in the page's text add blocks and the break
        // belongs to the page's first block.
        const int firstBlock = cursor.blockNumber();
        cursor.insertText(pages[i]);
        if (i > 0) {
            QTextCursor first(document.findBlockByNumber(firstBlock));
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            // setBlockFormat replaces that block's format with a default one that carries only the
            // page break.
            first.setBlockFormat(format);
        }
    }
}

static QString plainText(const RichDocument &document)
{
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            // Blocks are joined with a newline, plus a form feed when a block starts a new page,
            // which is the reverse of loadPlainText.
            const bool pageBreak
                    = block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
            text += u'\n';
            if (pageBreak)
                text += u'\f';
        }
        text += block.text();
    }
    // Line separators inside a block become newlines, and object placeholder characters are
    // dropped.
    text.replace(QChar::LineSeparator, u'\n');
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

// Pictures travel inside the HTML as data URLs, so the file stands on its own.
static QString htmlWithPictures(const RichDocument &document)
{
    QString html = document.toHtml();
    // Matches image sources that use the document's own scriblet-picture names.
    static const QRegularExpression source(QStringLiteral("src=\"(scriblet-picture:\\d+)\""));
    QHash<QString, QString> replaced;
    for (auto it = source.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Each picture is encoded only once, however often it appears.
        if (replaced.contains(name))
            continue;
        const QImage image
                = document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        replaced.insert(name, u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64()));
    }
    // The replacements are made after matching is finished, so the positions that globalMatch
    // scans do not shift.
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
        html.replace(u"src=\""_qs + it.key() + u'"', u"src=\""_qs + it.value() + u'"');
    return html;
}

// Qt's HTML parser takes time growing with the square of the nesting depth; no letter nests
// deeper than this. Elements whose end tag may be left out (p, li, td, ...) do not nest.
constexpr int maxHtmlNesting = 256;

static bool nestsInHtml(const QString &name)
{
    // Void elements and elements whose end tag may be left out, plus html, head and body.
    static const QSet<QString> flat{
            u"area"_qs,  u"base"_qs,  u"br"_qs,     u"col"_qs,  u"colgroup"_qs, u"dd"_qs,
            u"dt"_qs,    u"embed"_qs, u"hr"_qs,     u"img"_qs,  u"input"_qs,    u"li"_qs,
            u"link"_qs,  u"meta"_qs,  u"option"_qs, u"p"_qs,    u"param"_qs,    u"source"_qs,
            u"tbody"_qs, u"td"_qs,    u"tfoot"_qs,  u"th"_qs,   u"thead"_qs,    u"tr"_qs,
            u"wbr"_qs,   u"html"_qs,  u"head"_qs,   u"body"_qs, u"optgroup"_qs};
    return !flat.contains(name);
}

// Drops the start and end tags nested deeper than maxHtmlNesting; their text stays.
static QString withLimitedNesting(const QString &html)
{
    // Captures the slash of an end tag, the element name, and the slash of a self-closing tag.
    static const QRegularExpression tag(u"<(/?)([A-Za-z][A-Za-z0-9]*)\\b[^>]*?(/?)>"_qs);
    QString result;
    qsizetype copied = 0;
    int depth = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Flat elements and self-closing tags do not change the depth.
        if (!nestsInHtml(match.captured(2).toLower()) || !match.captured(3).isEmpty())
            continue;
        const bool closing = !match.captured(1).isEmpty();
        // An opening tag counts itself before the test, and an end tag is tested at the depth it
        // closes: at depth 256 the next opening tag makes 257 and is dropped, and its end tag, met
        // at 257, is dropped too.
        const bool tooDeep = closing ? depth > maxHtmlNesting : ++depth > maxHtmlNesting;
        if (closing)
            depth = qMax(0, depth - 1);
        if (!tooDeep)
            continue;
        // Copies the text before the dropped tag, then skips over the tag.
        result += QStringView(html).mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
    }
    // When no tag was dropped, the input is returned as it is.
    if (copied == 0)
        return html;
    result += QStringView(html).mid(copied);
    return result;
}

void load(RichDocument &document, QByteArrayView bytes, Format format, const QString &fileName)
{
    if (format == Format::Auto)
        format = detectLoadFormat(fileName, bytes);
    // Only HTML loaded from a named file gets a picture folder, the file's directory; every other
    // load clears the folder.
    document.setPictureFolder(format == Format::Html && !fileName.isEmpty()
                                      ? QFileInfo(fileName).absolutePath()
                                      : QString());
    switch (format) {
    case Format::Html:
        // HTML and text clear the headers and footers but keep the page layout; RTF brings its own
        // layout, headers and footers.
        document.clearHeadersFooters();
        document.setHtml(withLimitedNesting(LegacyText::decode(bytes)));
        return;
    case Format::Ansi:
        document.clearHeadersFooters();
        loadPlainText(document, LegacyText::decode(bytes));
        return;
    case Format::Rtf:
    // Auto is resolved above, so it only shares the RTF case to keep the switch complete.
    case Format::Auto:
        break;
    }
    RtfReader::read(bytes, document);
}

void insert(RichDocument &document,
            QTextCursor &cursor,
            QByteArrayView bytes,
            Format format,
            const QString &fileName)
{
    // A scratch document keeps the target's headers, footers and page layout, which load would
    // otherwise replace.
    RichDocument part;
    part.setDefaultFont(document.defaultFont());
    load(part, bytes, format, fileName);
    // Pictures are resources of their document: the target needs its own copies.
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat charFormat = it.fragment().charFormat();
            if (!charFormat.isImageFormat())
                continue;
            // The image format's name is the resource URL in both documents, so copying each
            // picture under the same name lets the pasted fragment find it.
            const QUrl name(charFormat.toImageFormat().name());
            document.addResource(QTextDocument::ImageResource,
                                 name,
                                 part.resource(QTextDocument::ImageResource, name));
        }
    }
    cursor.insertFragment(QTextDocumentFragment(&part));
}

QByteArray save(const RichDocument &document, Format format, const QString &fileName)
{
    if (format == Format::Auto)
        format = detectSaveFormat(fileName);
    switch (format) {
    case Format::Html:
        // HTML and text are written as UTF-8; anything else goes to RtfWriter.
        return htmlWithPictures(document).toUtf8();
    case Format::Ansi:
        return plainText(document).toUtf8();
    case Format::Rtf:
    case Format::Auto:
        break;
    }
    return RtfWriter::write(document);
}

} // namespace DocumentIO
