/*
 * Turns format names and file names into a Format, and loads or saves a RichDocument in that
 * format. Auto is resolved on load by the file suffix first and then by sniffing the bytes,
 * falling back to Ansi; on save it is resolved by the suffix alone, falling back to Rtf. HTML and
 * plain text are decoded with LegacyText::decode on load and written as UTF-8 on save. RTF throws
 * ScribletError in both directions.
 */
#include "DocumentIO.h"

#include "LegacyText.h"
#include "RichDocument.h"
#include "ScribletError.h"

#include <QFileInfo>

namespace DocumentIO {

Format formatFromName(const QString &name)
{
    // Matching ignores case and surrounding blanks: " html " gives Html, and any unknown name
    // gives Auto.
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
    // Leading whitespace before the RTF signature is ignored.
    return bytes.trimmed().startsWith("{\\rtf");
}

static bool looksLikeHtml(QByteArrayView bytes)
{
    // Only the first 1024 bytes are lowercased and searched, so a marker further in is not found.
    const QByteArray head
            = bytes.first(qMin<qsizetype>(bytes.size(), 1024)).toByteArray().toLower();
    return head.contains("<html") || head.contains("<!doctype html") || head.contains("<body");
}

Format detectLoadFormat(const QString &fileName, QByteArrayView bytes)
{
    const QString suffix = upperSuffix(fileName);
    // The suffix wins over the content: a .txt file beginning with "{\rtf" loads as Ansi.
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
    const QString suffix = upperSuffix(fileName);
    if (suffix == u"HTM" || suffix == u"HTML")
        return Format::Html;
    if (suffix == u"TXT")
        return Format::Ansi;
    // Any other suffix, and no suffix at all, gives Rtf, which save() then rejects.
    return Format::Rtf;
}

void load(RichDocument &document, QByteArrayView bytes, Format format, const QString &fileName)
{
    if (format == Format::Auto)
        format = detectLoadFormat(fileName, bytes);
    switch (format) {
    case Format::Html:
        document.setHtml(LegacyText::decode(bytes));
        return;
    case Format::Ansi:
        document.setPlainText(LegacyText::decode(bytes));
        return;
    case Format::Rtf:
    // Auto cannot remain after detection; it is listed so that the switch names every enumerator.
    case Format::Auto:
        break;
    }
    throw ScribletError(QStringLiteral("RTF documents cannot be read yet: %1").arg(fileName));
}

QByteArray save(const RichDocument &document, Format format, const QString &fileName)
{
    if (format == Format::Auto)
        format = detectSaveFormat(fileName);
    switch (format) {
    case Format::Html:
        return document.toHtml().toUtf8();
    case Format::Ansi:
        return document.toPlainText().toUtf8();
    case Format::Rtf:
    case Format::Auto:
        break;
    }
    throw ScribletError(QStringLiteral("RTF documents cannot be written yet: %1").arg(fileName));
}

} // namespace DocumentIO
