/*
 * Finds the PAGE, NUMPAGES and SECTIONPAGES fields of a header or footer and rewrites their text
 * for the page being drawn. update first collects each field's span, joining its adjacent runs. It
 * then replaces the spans back to front, with undo switched off.
 */
#include "PageFields.h"

#include "RichDocument.h"
#include "RichFormat.h"

#include <QTextBlock>
#include <QTextCursor>

#include <vector>

bool PageFields::isPageField(const QString &name)
{
    // The names match exactly and only in upper case.
    return name == u"PAGE" || name == u"NUMPAGES" || name == u"SECTIONPAGES";
}

void PageFields::update(RichDocument &part, int page, int pageCount)
{
    struct Field
    {
        int start;
        int end;
        QString text;
        QTextCharFormat format;
    };
    // A field's runs side by side share its id: the whole field takes the number once.
    std::vector<Field> fields;
    int lastId = -1;
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString name = format.stringProperty(RichFormat::FieldName);
            // Any other run ends the current field, so two runs with one id are joined only when
            // they sit side by side.
            if (!isPageField(name)) {
                lastId = -1;
                continue;
            }
            const int id = format.intProperty(RichFormat::FieldId);
            const int end = fragment.position() + fragment.length();
            if (id == lastId && !fields.empty()) {
                fields.back().end = end;
                fields.back().text += fragment.text();
                continue;
            }
            lastId = id;
            fields.push_back({fragment.position(), end, fragment.text(), format});
        }
        // A field is never joined across blocks: each block's piece becomes its own entry and gets
        // the full number.
        lastId = -1;
    }
    if (fields.empty())
        return;
    // Undo is switched off so these per-page rewrites leave no undo steps, then restored to its
    // previous setting.
    const bool undo = part.isUndoRedoEnabled();
    part.setUndoRedoEnabled(false);
    // From the end, so that earlier positions stay valid.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const QString name = it->format.stringProperty(RichFormat::FieldName);
        // PAGE gets the page number, and NUMPAGES and SECTIONPAGES both get the page count.
        // Example: a field reading "1" on page 3 is replaced by "3".
        const QString value = QString::number(name == u"PAGE" ? page : pageCount);
        if (it->text == value)
            continue;
        QTextCursor cursor(&part);
        cursor.setPosition(it->start);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        // The value is written in the format of the field's first run, so the new text keeps
        // FieldName and FieldId and is found again next time.
        cursor.insertText(value, it->format);
    }
    part.setUndoRedoEnabled(undo);
}
