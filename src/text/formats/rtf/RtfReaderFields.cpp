/*
 * Tracks RTF fields from their start to their end. startField records a FieldRecord with its group
 * depth, a new id and the character properties in force, then pushes its index on m_fieldStack.
 * parseFieldInstruction reads the gathered instruction once, giving a name and then one of three
 * outcomes: the field is live, it is kept, or it becomes a hyperlink target. endField inserts the
 * document's computed text for live fields that came without a result. buildFormat later turns
 * these flags into format properties.
 */
#include "RtfParser.h"

#include "PageFields.h"

#include <QRegularExpression>

namespace RtfParsing {

void Parser::startField()
{
    flushText();
    // Past 100000 fields, further field groups are skipped so the records stay bounded.
    if (m_fields.size() >= 100000) {
        state().dest = Dest::Skip;
        return;
    }
    FieldRecord field;
    field.depth = depth();
    field.id = RichDocument::newFieldId();
    field.props = state().chars;
    // Marks a field that begins inside another field's instruction.
    field.inInstruction = state().dest == Dest::FieldInstruction;
    m_fields.push_back(field);
    m_fieldStack.push_back(int(m_fields.size()) - 1);
}

// Field instructions escape a backslash as two.
static QString unescapeFieldArgument(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        result.append(text[i]);
    }
    return result;
}

void Parser::parseFieldInstruction(FieldRecord &field)
{
    if (field.parsed)
        return;
    field.parsed = true;
    const QString instruction = field.instruction.trimmed();
    const qsizetype space = instruction.indexOf(QRegularExpression(QStringLiteral("\\s")));
    // The first word, uppercased, is the name: " hyperlink x" gives "HYPERLINK".
    field.name = (space < 0 ? instruction : instruction.left(space)).toUpper();
    // Dates and times show the moment they are opened; page numbers the page they are on.
    if (field.name == u"DATE" || field.name == u"TIME" || PageFields::isPageField(field.name)) {
        field.live = true;
        return;
    }
    if (field.name != u"HYPERLINK") {
        // Nothing computes it here: its result shows as it came and its instruction is kept.
        field.kept = !field.name.isEmpty();
        return;
    }
    // The alternatives are: group 1, a switch such as \l; group 2, a quoted argument with
    // backslash escapes; group 3, a bare word.
    static const QRegularExpression argument(
            QStringLiteral("(\\\\[a-zA-Z])|\"((?:[^\"\\\\]|\\\\.)*)\"|(\\S+)"));
    QString target;
    QString anchor;
    bool nextIsAnchor = false;
    auto it = argument.globalMatch(instruction, space < 0 ? instruction.size() : space);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(1)) {
            const QString sw = match.captured(1);
            nextIsAnchor = sw == u"\\l";
            // Unknown switches are skipped without taking an argument. \o and \t consume the token
            // after them. \l makes the next value the anchor.
            if (sw != u"\\l" && sw != u"\\o" && sw != u"\\t")
                continue;
            if (sw != u"\\l") {
                it.hasNext() ? (void)it.next() : (void)0; // the switch's argument
                nextIsAnchor = false;
            }
            continue;
        }
        const QString value = unescapeFieldArgument(match.capturedLength(2) ? match.captured(2)
                                                                            : match.captured(3));
        if (nextIsAnchor)
            anchor = value;
        else if (target.isEmpty())
            target = value;
        nextIsAnchor = false;
    }
    field.href = target;
    if (!anchor.isEmpty())
        field.href += u'#' + anchor;
}

void Parser::endField(FieldRecord &field)
{
    parseFieldInstruction(field);
    if (!field.live || field.resultHasText || state().dest != Dest::Normal)
        return;
    // A date or time field without a result still shows its text.
    flushText();
    CharProps props = field.props;
    // The index is taken from the address, so field must be an element of m_fields.
    props.field = int(&field - m_fields.data());
    // The group's own properties are restored afterwards, so text after the field is not part of
    // it.
    const CharProps saved = state().chars;
    state().chars = props;
    const QString text = m_document.fieldText(field.name, field.instruction.trimmed());
    // An empty computed text falls back to the field name, such as "PAGE".
    appendText(text.isEmpty() ? field.name : text);
    flushText();
    state().chars = saved;
}

} // namespace RtfParsing
