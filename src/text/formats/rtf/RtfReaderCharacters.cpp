/*
 * Applies RTF character control words to the current group's CharProps and turns those properties
 * into text formats. handleCharWord either changes the group's CharProps or appends a special
 * character through appendText. Font changes and \plain also set m_decoderDirty. charFormat turns
 * CharProps into a QTextCharFormat through a cache of at most 64 entries. Each entry is built once
 * by buildFormat from the font table, the colour table and the field records.
 */
#include "RtfParser.h"

#include "RichFormat.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace RtfParsing {

const QTextCharFormat &Parser::charFormat(const CharProps &props)
{
    return cachedFormat(props).format;
}

Parser::CachedFormat &Parser::cachedFormat(const CharProps &props)
{
    // The last entry that matched is tried first, so runs of text with unchanged properties skip
    // the linear search.
    if (m_lastFormat < m_formats.size() && m_formats[m_lastFormat].props == props)
        return m_formats[m_lastFormat];
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (m_formats[i].props == props) {
            m_lastFormat = i;
            return m_formats[i];
        }
    }
    // At 64 entries the whole cache is dropped, not a single entry, which keeps it bounded. Both
    // clear and push_back can invalidate references that cachedFormat returned earlier.
    if (m_formats.size() >= 64)
        m_formats.clear();
    m_formats.push_back({props, buildFormat(props)});
    m_lastFormat = m_formats.size() - 1;
    return m_formats.back();
}

QTextCharFormat Parser::buildFormat(const CharProps &props) const
{
    QTextCharFormat format;
    // A negative font number (none chosen) falls back to m_defaultFont. A number missing from the
    // table, or a font without a name, takes the document's default family.
    const auto font = m_fonts.constFind(props.font >= 0 ? props.font : m_defaultFont);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        format.setFontFamilies(QStringList{font->name});
    else
        format.setFontFamilies(QStringList{m_document.defaultFont().family()});
    // RTF sizes are in half-points: \fs24 gives 12 pt.
    format.setFontPointSize(props.size / 2.0);
    // Index 0 is RTF's automatic colour. It, out-of-range indexes and invalid table entries all
    // leave the colour unset.
    if (props.color > 0 && props.color < m_colors.size() && m_colors[props.color].isValid())
        format.setForeground(m_colors[props.color]);
    if (props.background > 0 && props.background < m_colors.size()
        && m_colors[props.background].isValid())
        format.setBackground(m_colors[props.background]);
    if (props.bold)
        format.setFontWeight(QFont::Bold);
    if (props.italic)
        format.setFontItalic(true);
    if (props.underline)
        format.setFontUnderline(true);
    if (props.strike)
        format.setFontStrikeOut(true);
    // Caps wins when both caps and small caps are on.
    if (props.caps)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (props.smallCaps)
        format.setFontCapitalization(QFont::SmallCaps);
    if (props.vertical > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // A hyperlink target makes the run an anchor. Live or kept fields carry their name, id and
    // trimmed instruction. A locked field also keeps its result.
    if (props.field >= 0) {
        const FieldRecord &field = m_fields[size_t(props.field)];
        if (!field.href.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(field.href);
        }
        if (field.live || field.kept) {
            format.setProperty(RichFormat::FieldName, field.name);
            format.setProperty(RichFormat::FieldId, field.id);
            format.setProperty(RichFormat::FieldInstruction, field.instruction.trimmed());
        }
        if (field.kept || field.locked)
            format.setProperty(RichFormat::FieldKeepsResult, true);
        if (field.locked)
            format.setProperty(RichFormat::FieldLocked, true);
    }
    return format;
}

void Parser::handleCharWord(Word word, bool hasParam, int param)
{
    CharProps &c = state().chars;
    // A word with no parameter, or a non-zero one, turns the property on: \b sets bold, \b0 clears
    // it.
    const bool on = !hasParam || param != 0;
    switch (word) {
    // Resets everything to defaults except field membership, so text after \plain still belongs to
    // the field it is in.
    case Word::plain: {
        const int field = c.field;
        c = CharProps();
        c.field = field;
        m_decoderDirty = true;
        return;
    }
    case Word::cs:
        // Character style numbers are passed as -1 - param: \cs0 becomes -1 and \cs3 becomes -4.
        applyStyle(-1 - param, true);
        return;
    case Word::b:
        c.bold = on;
        return;
    case Word::i:
        c.italic = on;
        return;
    case Word::ul:
        c.underline = on;
        return;
    case Word::ulnone:
        c.underline = false;
        return;
    case Word::strike:
        c.strike = on;
        return;
    case Word::v:
        c.hidden = on;
        return;
    case Word::caps:
        c.caps = on;
        return;
    case Word::scaps:
        c.smallCaps = on;
        return;
    case Word::super:
        c.vertical = 1;
        return;
    case Word::sub:
        c.vertical = -1;
        return;
    case Word::nosupersub:
        c.vertical = 0;
        return;
    case Word::up:
        c.vertical = hasParam && param == 0 ? 0 : 1;
        return;
    case Word::dn:
        c.vertical = hasParam && param == 0 ? 0 : -1;
        return;
    case Word::f:
        c.font = param;
        m_decoderDirty = true;
        return;
    case Word::fs:
        // A missing or non-positive size resets to 24 half-points (12 pt). Larger values are
        // capped at 3276 half-points (1638 pt).
        c.size = hasParam && param > 0 ? qMin(param, 3276) : 24;
        return;
    case Word::cf:
        // Negative indexes become 0, which buildFormat treats as no colour.
        c.color = qMax(0, param);
        return;
    case Word::cb:
    case Word::highlight:
        c.background = qMax(0, param);
        return;
    case Word::tab:
        appendText(u"\t");
        return;
    case Word::chftn:
        footnoteMark();
        return;
    case Word::line:
        // U+2028 is a line separator, a break within the paragraph.
        appendText(u"\u2028");
        return;
    case Word::emdash:
        appendText(u"\u2014");
        return;
    case Word::endash:
        appendText(u"\u2013");
        return;
    case Word::emspace:
        appendText(u"\u2003");
        return;
    case Word::enspace:
        appendText(u"\u2002");
        return;
    case Word::qmspace:
        appendText(u"\u2005");
        return;
    case Word::bullet:
        appendText(u"\u2022");
        return;
    case Word::lquote:
        appendText(u"\u2018");
        return;
    case Word::rquote:
        appendText(u"\u2019");
        return;
    case Word::ldblquote:
        appendText(u"\u201C");
        return;
    case Word::rdblquote:
        appendText(u"\u201D");
        return;
    case Word::zwj:
        appendText(u"\u200D");
        return;
    case Word::zwnj:
        appendText(u"\u200C");
        return;
    case Word::chdate:
        // The date and time are taken when the file is read, in the system locale's short format.
        appendText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        return;
    case Word::chtime:
        appendText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
        return;
    // Other words are ignored here.
    default:
        return;
    }
}

} // namespace RtfParsing
