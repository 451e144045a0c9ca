/*
 * Builds a JSON view of a RichDocument: its page layout, every block in document order with its
 * paragraph format, table cell and runs, and the same paragraph list for each header and footer.
 * toJson is the entry point, and each helper turns one piece (page, paragraph, run, cell, border)
 * into JSON. They are called top-down, with paragraphs calling runs and cells. Lengths stored in
 * pixels are converted to twips through RichFormat::pixelsToTwips, while values already kept in
 * twips are written unchanged. Most unset or default properties write no key at all.
 */
#include "DocumentDump.h"

#include "RichDocument.h"
#include "RichFormat.h"

#include <QJsonArray>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

namespace {

using RichFormat::pixelsToTwips;

// The flags are tested in this order, so a value carrying several horizontal flags reports the
// first match. Anything else, including AlignLeft alone or no flag at all, gives "left".
QString alignmentName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

QJsonObject pageJson(const PageLayout &layout)
{
    // PageLayout already holds twips, so its values are written as they are.
    return QJsonObject{{u"width"_qs, layout.paperWidth},
                       {u"height"_qs, layout.paperHeight},
                       {u"left"_qs, layout.leftMargin},
                       {u"right"_qs, layout.rightMargin},
                       {u"top"_qs, layout.topMargin},
                       {u"bottom"_qs, layout.bottomMargin},
                       {u"header"_qs, layout.headerDistance},
                       {u"footer"_qs, layout.footerDistance},
                       {u"titlePage"_qs, layout.titlePage},
                       {u"facingPages"_qs, layout.facingPages}};
}

QJsonObject runJson(const QTextFragment &fragment, const RichDocument &document)
{
    const QTextCharFormat format = fragment.charFormat();
    QJsonObject run;
    // A picture run holds only a picture object. Its twip size comes from the format, where it is
    // 0 for a picture inserted at natural size. Its pixel size comes from the image resource,
    // which is a null image with zero sides if the resource is missing.
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        const QImage picture = document.resource(QTextDocument::ImageResource, QUrl(image.name()))
                                       .value<QImage>();
        QJsonObject json{{u"width"_qs, image.intProperty(RichFormat::PictureWidthTwips)},
                         {u"height"_qs, image.intProperty(RichFormat::PictureHeightTwips)},
                         {u"pixelWidth"_qs, picture.width()},
                         {u"pixelHeight"_qs, picture.height()}};
        if (image.hasProperty(RichFormat::PictureType))
            json.insert(u"type"_qs, image.stringProperty(RichFormat::PictureType));
        run.insert(u"picture"_qs, json);
        return run;
    }
    // Soft line breaks (U+2028) are written as \n. replace works on the QString that text()
    // returns by value.
    run.insert(u"text"_qs, fragment.text().replace(QChar::LineSeparator, u'\n'));
    const QStringList families = format.fontFamilies().toStringList();
    // Only the first font family is written.
    if (!families.isEmpty())
        run.insert(u"font"_qs, families.first());
    // Size, colour and background are written only when set on the run itself.
    if (format.hasProperty(QTextFormat::FontPointSize))
        run.insert(u"size"_qs, format.fontPointSize());
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        run.insert(u"color"_qs, format.foreground().color().name());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        run.insert(u"background"_qs, format.background().color().name());
    // Weights from QFont::Bold upwards count as bold; DemiBold and lighter do not.
    if (format.fontWeight() >= QFont::Bold)
        run.insert(u"bold"_qs, true);
    if (format.fontItalic())
        run.insert(u"italic"_qs, true);
    if (format.fontUnderline())
        run.insert(u"underline"_qs, true);
    if (format.fontStrikeOut())
        run.insert(u"strike"_qs, true);
    if (format.fontCapitalization() == QFont::AllUppercase)
        run.insert(u"caps"_qs, u"all"_qs);
    else if (format.fontCapitalization() == QFont::SmallCaps)
        run.insert(u"caps"_qs, u"small"_qs);
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        run.insert(u"vertical"_qs, u"super"_qs);
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        run.insert(u"vertical"_qs, u"sub"_qs);
    // A link is written only when the run is an anchor with a non-empty target. Bookmark names are
    // written whether or not the run is a link.
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        run.insert(u"href"_qs, format.anchorHref());
    if (!format.anchorNames().isEmpty())
        run.insert(u"bookmarks"_qs, QJsonArray::fromStringList(format.anchorNames()));
    if (format.hasProperty(RichFormat::FieldName))
        run.insert(u"field"_qs, format.stringProperty(RichFormat::FieldName));
    if (format.hasProperty(RichFormat::FootnoteText))
        run.insert(u"footnote"_qs, format.stringProperty(RichFormat::FootnoteText));
    if (format.boolProperty(RichFormat::FieldLocked))
        run.insert(u"locked"_qs, true);
    return run;
}

// Formats a border as its style name, width in twips and #rrggbb colour. It gives "none" when the
// width is not positive or the style is None, whatever the brush.
QString borderJson(double width, QTextFrameFormat::BorderStyle style, const QBrush &brush)
{
    if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
        return QStringLiteral("none");
    // The names follow QTextFrameFormat::BorderStyle from None to Outset. qBound keeps any other
    // enum value inside the array.
    static const char *const names[] = {"none",
                                        "dotted",
                                        "dashed",
                                        "solid",
                                        "double",
                                        "dotdash",
                                        "dotdotdash",
                                        "groove",
                                        "ridge",
                                        "inset",
                                        "outset"};
    return QStringLiteral("%1 %2 %3")
            .arg(QLatin1String(names[qBound(0, int(style), 10)]))
            .arg(pixelsToTwips(width))
            .arg(brush.color().name());
}

// The frame, padding (twips), alignment and fill of a table cell and its table.
QJsonObject cellJson(const QTextTable &table, const QTextTableCell &cell)
{
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    // Padding lists top, left, bottom and right, in twips. Top and bottom come from
    // RichFormat::ownTopPadding and ownBottomPadding, while left and right come from the format's
    // getters.
    QJsonObject json{
            {u"top"_qs,
             borderJson(format.topBorder(), format.topBorderStyle(), format.topBorderBrush())},
            {u"left"_qs,
             borderJson(format.leftBorder(), format.leftBorderStyle(), format.leftBorderBrush())},
            {u"bottom"_qs,
             borderJson(format.bottomBorder(),
                        format.bottomBorderStyle(),
                        format.bottomBorderBrush())},
            {u"right"_qs,
             borderJson(
                     format.rightBorder(), format.rightBorderStyle(), format.rightBorderBrush())},
            {u"padding"_qs,
             QJsonArray{pixelsToTwips(RichFormat::ownTopPadding(format)),
                        pixelsToTwips(format.leftPadding()),
                        pixelsToTwips(RichFormat::ownBottomPadding(format)),
                        pixelsToTwips(format.rightPadding())}}};
    // Top alignment is the default and writes no key.
    if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
        json.insert(u"valign"_qs, u"middle"_qs);
    else if (format.verticalAlignment() == QTextCharFormat::AlignBottom)
        json.insert(u"valign"_qs, u"bottom"_qs);
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        json.insert(u"background"_qs, format.background().color().name());
    // The row height is stored in twips and copied as it is, sign included.
    if (format.hasProperty(RichFormat::RowHeightTwips))
        json.insert(u"rowHeight"_qs, format.intProperty(RichFormat::RowHeightTwips));
    // The table's alignment and left offset are repeated in every cell's object.
    const QTextTableFormat tableFormat = table.format();
    json.insert(u"tableAlignment"_qs, alignmentName(tableFormat.alignment()));
    if (tableFormat.hasProperty(RichFormat::TableLeftTwips))
        json.insert(u"tableLeft"_qs, tableFormat.intProperty(RichFormat::TableLeftTwips));
    return json;
}

QJsonObject paragraphJson(const QTextBlock &block, const RichDocument &document)
{
    const QTextBlockFormat format = block.blockFormat();
    // Alignment is always written; the lengths below are written only when not zero.
    QJsonObject paragraph{{u"alignment"_qs, alignmentName(format.alignment())}};
    // Converts a pixel length to twips and skips zero, so an unset length and an explicit zero
    // look the same in the output.
    const auto addLength = [&](const char16_t *name, double pixels) {
        if (pixels != 0)
            paragraph.insert(QString::fromUtf16(name), pixelsToTwips(pixels));
    };
    addLength(u"leftIndent", format.leftMargin());
    addLength(u"rightIndent", format.rightMargin());
    addLength(u"firstIndent", format.textIndent());
    addLength(u"spaceBefore", format.topMargin());
    addLength(u"spaceAfter", format.bottomMargin());
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        paragraph.insert(u"pageBreakBefore"_qs, true);
    if (format.boolProperty(RichFormat::BlockBeforeTable))
        paragraph.insert(u"beforeTable"_qs, true);
    // currentTable at the block's start finds the table holding the block, the innermost one when
    // tables are nested. cellAt at the same position gives its row and column.
    if (const QTextTable *table = QTextCursor(block).currentTable()) {
        const QTextTableCell cell = table->cellAt(block.position());
        paragraph.insert(u"cell"_qs, QJsonArray{cell.row(), cell.column()});
        paragraph.insert(u"cellFormat"_qs, cellJson(*table, cell));
    }
    QJsonArray runs;
    // One run is written per fragment, and adjacent text with the same format forms one fragment.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        runs.append(runJson(it.fragment(), document));
    paragraph.insert(u"runs"_qs, runs);
    // Repeats the whole block's text, with soft line breaks turned into \n as in the runs.
    paragraph.insert(u"text"_qs, block.text().replace(QChar::LineSeparator, u'\n'));
    return paragraph;
}

QJsonArray paragraphsJson(const RichDocument &document)
{
    QJsonArray paragraphs;
    // Blocks inside table cells are part of the document's block chain, so they appear here in
    // order, each with its cell coordinates.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        paragraphs.append(paragraphJson(block, document));
    return paragraphs;
}

} // namespace

namespace DocumentDump {

QJsonObject toJson(const RichDocument &document)
{
    QJsonObject json{{u"page"_qs, pageJson(document.pageLayout())},
                     {u"paragraphs"_qs, paragraphsJson(document)}};
    QJsonObject headers;
    // headerFooterKinds is sorted and built from the same child names that headerFooter looks up,
    // so each listed kind has a part. The keys are the kind names.
    for (const QString &kind : document.headerFooterKinds())
        headers.insert(kind, paragraphsJson(*document.headerFooter(kind)));
    // The key is left out when the document has no headers or footers.
    if (!headers.isEmpty())
        json.insert(u"headersFooters"_qs, headers);
    return json;
}

} // namespace DocumentDump
