/*
 * Reads RTF list tables and old-style \pn numbering, and gives list items their number text. List
 * table groups are parsed word by word into m_lists, and their raw text is also kept with font
 * numbers remapped. keepListTables passes both, plus generated lists, to the document. listNumber
 * counts items per override and level and fills in the level's template; addListNumber inserts the
 * result unless the item had its own \listtext. A \pn group fills m_legacyNumber and attaches it
 * to the enclosing paragraph. applyLegacyNumber then makes runs of alike paragraphs into items of
 * a generated list.
 */
#include "RtfParser.h"

#include "RichFormat.h"

#include <QRegularExpression>
#include <QTextBlock>

namespace RtfParsing {

namespace {

QString roman(int number, bool upper)
{
    // Greedy from the largest value: 1994 gives m, cm, xc, iv, that is "mcmxciv". Numbers are
    // clamped to 1..3999.
    static const std::pair<int, const char *> digits[] = {{1000, "m"},
                                                          {900, "cm"},
                                                          {500, "d"},
                                                          {400, "cd"},
                                                          {100, "c"},
                                                          {90, "xc"},
                                                          {50, "l"},
                                                          {40, "xl"},
                                                          {10, "x"},
                                                          {9, "ix"},
                                                          {5, "v"},
                                                          {4, "iv"},
                                                          {1, "i"}};
    QString text;
    number = qBound(1, number, 3999);
    for (const auto &[value, digit] : digits)
        for (; number >= value; number -= value)
            text += QLatin1String(digit);
    return upper ? text.toUpper() : text;
}

QString letters(int number, bool upper)
{
    // a ... z, then aa ... zz, as word processors count on.
    number = qMax(1, number);
    // The letter comes from (number - 1) % 26 and the count from (number - 1) / 26 + 1. So 28
    // gives "bb". The count is capped at 10 letters.
    const QChar letter(char16_t((upper ? u'A' : u'a') + (number - 1) % 26));
    return QString(qMin(1 + (number - 1) / 26, 10), letter);
}

// A list level as \listlevel, its number text with \'hh for ASCII and \u for the rest.
QByteArray levelRtf(const ListLevel &level)
{
    QByteArray rtf = "{\\listlevel\\levelnfc" + QByteArray::number(level.format)
                     + "\\leveljc0\\levelfollow" + QByteArray::number(level.follow)
                     + "\\levelstartat" + QByteArray::number(level.start) + "{\\leveltext";
    QByteArray numbers;
    const auto hexByte = [](int value) {
        return "\\'" + QByteArray::number(value, 16).rightJustified(2, '0');
    };
    for (qsizetype i = 0; i < level.text.size(); ++i) {
        const char16_t c = level.text[i].unicode();
        if (c < 0x80)
            rtf += hexByte(c);
        else
            rtf += "\\u" + QByteArray::number(qint16(c)) + " ?";
        // Characters below 9 after the leading length character are level placeholders, and their
        // positions go into \levelnumbers. For the text "\x02\x00." that gives \'01.
        if (i > 0 && c < 9)
            numbers += hexByte(int(i));
    }
    return rtf + ";}{\\levelnumbers" + numbers + ";}}";
}

QString formatNumber(int number, int format)
{
    // Codes: 1 and 2 are upper and lower roman, 3 and 4 upper and lower letters, 22 is decimal
    // with a leading zero (7 gives "07", 12 gives "12"), and anything else is plain decimal.
    switch (format) {
    case 1:
        return roman(number, true);
    case 2:
        return roman(number, false);
    case 3:
        return letters(number, true);
    case 4:
        return letters(number, false);
    case 22:
        return number < 10 ? u'0' + QString::number(number) : QString::number(number);
    default:
        return QString::number(number);
    }
}

} // namespace

// The list tables are kept as they came, their font numbers turned into places in a list of
// font names (the writer numbers its fonts anew), and read for the numbers of items without
// their own number text. Lists made for old-style numbers join them at the end.
void Parser::startListTable(Word word)
{
    GroupState &s = state();
    // A table is skipped when one is already open, when the destination is not normal, or while
    // more than one output is open.
    if (s.dest != Dest::Normal || m_listTableDepth >= 0 || m_outputs.size() > 1) {
        s.dest = Dest::Skip;
        return;
    }
    s.dest = Dest::ListTable;
    m_listTableDepth = depth();
    // The start position lets finishListTable slice the raw text later.
    m_listTableStart = m_tokens.position();
    m_listTableWord = word == Word::listtable ? "listtable" : "listoverridetable";
}

void Parser::finishListTable()
{
    m_listTableDepth = -1;
    // Clamped so that cut input still gives a valid slice.
    const qsizetype end = qMin(m_tokens.position(), m_input.size());
    // Nothing more is kept once the two kept tables together exceed 1 MiB.
    if (end <= m_listTableStart || m_keptLists.size() + m_keptOverrides.size() > (1 << 20))
        return;
    QString body = QString::fromLatin1(m_input.sliced(m_listTableStart, end - m_listTableStart));
    // The lookahead makes the match take the whole number, so \f12 is never read as \f1.
    static const QRegularExpression fontWord(QStringLiteral("\\\\f(\\d+)(?![0-9])"));
    QString mapped;
    qsizetype last = 0;
    auto it = fontWord.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // An unknown font number gives an empty name, which still takes a slot. The first new name
        // "Arial" seen as \f3 is written as \f0.
        const QString name = m_fonts.value(match.captured(1).toInt()).name;
        qsizetype index = m_listFonts.indexOf(name);
        // At most 64 names are kept; a name that finds no slot is written as \f0.
        if (index < 0 && m_listFonts.size() < 64) {
            m_listFonts << name;
            index = m_listFonts.size() - 1;
        }
        mapped += body.mid(last, match.capturedStart() - last);
        mapped += QStringLiteral("\\f%1").arg(qMax<qsizetype>(0, index));
        last = match.capturedEnd();
    }
    mapped += body.mid(last);
    // The slice ends with the table's closing brace, which is dropped so keepListTables can wrap
    // the body anew.
    if (mapped.endsWith(u'}'))
        mapped.chop(1); // the table's own closing brace
    (m_listTableWord == "listtable" ? m_keptLists : m_keptOverrides) += mapped.toLatin1();
}

void Parser::keepListTables()
{
    QByteArray lists = m_keptLists;
    QByteArray overrides = m_keptOverrides;
    // Each generated list gets a \list with its levels and an empty name, plus an override with no
    // changes that links its \ls number to the list id.
    for (const ListDefinition &list : m_lists) {
        if (!list.generatedOverride)
            continue;
        lists += "{\\list\\listid" + QByteArray::number(list.id);
        for (const ListLevel &level : list.levels)
            lists += levelRtf(level);
        lists += "{\\listname ;}}";
        overrides += "{\\listoverride\\listid" + QByteArray::number(list.id)
                     + "\\listoverridecount0\\ls" + QByteArray::number(list.generatedOverride)
                     + '}';
    }
    QByteArray tables;
    // The \* marks the groups so readers that don't know them skip them.
    if (!lists.isEmpty())
        tables += "{\\*\\listtable " + lists + "}\n";
    if (!overrides.isEmpty())
        tables += "{\\*\\listoverridetable " + overrides + "}\n";
    m_document.setListTables(tables, m_listFonts);
}

void Parser::handleListWord(Word word, bool hasParam, int param)
{
    // Yields null before any \list or \listlevel, so level words out of place are ignored.
    const auto level = [&]() -> ListLevel * {
        if (m_lists.empty() || m_lists.back().levels.empty())
            return nullptr;
        return &m_lists.back().levels.back();
    };
    switch (word) {
    case Word::list:
        // At most 1000 lists; \listlevel below adds at most 9 levels each.
        if (m_lists.size() < 1000)
            m_lists.emplace_back();
        return;
    case Word::listid:
        // Inside the list table \listid names the current list. Inside the override table it is
        // remembered for the \ls that follows.
        if (m_listTableWord == "listtable") {
            if (!m_lists.empty())
                m_lists.back().id = param;
        } else {
            m_overrideId = param;
        }
        return;
    case Word::listlevel:
        if (!m_lists.empty() && m_lists.back().levels.size() < 9)
            m_lists.back().levels.emplace_back();
        return;
    case Word::levelnfc:
        if (ListLevel *l = level())
            l->format = param;
        return;
    case Word::levelstartat:
        if (ListLevel *l = level())
            l->start = param;
        return;
    case Word::levelfollow:
        if (ListLevel *l = level())
            l->follow = param;
        return;
    case Word::ls:
        if (m_listOverrides.size() < 1000)
            m_listOverrides.insert(param, m_overrideId);
        return;
    default:
        Q_UNUSED(hasParam);
        return;
    }
}

// Records where in the block the \listtext group's text begins.
void Parser::startListText()
{
    flushText();
    prepareContent();
    m_listTextDepth = depth();
    out().listTextStart = out().cursor.positionInBlock();
}

void Parser::finishListText()
{
    m_listTextDepth = -1;
    Output &o = out();
    // A length is kept only when the list text starts at the block's start and added something.
    // addListNumber then knows the item already has its number.
    if (o.listTextStart >= 0 && o.cursor.positionInBlock() > o.listTextStart
        && o.listTextStart == 0)
        o.listTextLength = o.cursor.positionInBlock() - o.listTextStart;
}

// The item's number text from its level's template: "%1." with each placeholder the count of
// that level.
QString Parser::listNumber(int override, int level)
{
    // An unknown override looks for list id -1.
    const int id = m_listOverrides.value(override, -1);
    // Items of one list come in runs: the list of the last item is looked at first.
    if (m_lastList >= m_lists.size() || m_lists[m_lastList].id != id) {
        const auto found = std::find_if(m_lists.begin(),
                                        m_lists.end(),
                                        [&](const ListDefinition &l) { return l.id == id; });
        if (found == m_lists.end())
            return QString();
        m_lastList = size_t(found - m_lists.begin());
    }
    const auto list = m_lists.begin() + qsizetype(m_lastList);
    if (size_t(level) >= list->levels.size())
        return QString();
    // Counters are kept per override. When a level counts, every deeper level resets, so items 1,
    // 1.1, 1.2, 2 then restart the second level.
    std::vector<int> &counters = m_listCounters[override];
    counters.resize(list->levels.size(), 0);
    for (size_t deeper = size_t(level) + 1; deeper < counters.size(); ++deeper)
        counters[deeper] = 0;
    const ListLevel &definition = list->levels[size_t(level)];
    // The first item of a level takes the level's start; each later one adds 1, so a start of 1
    // gives 1, 2, 3.
    counters[size_t(level)]
            = counters[size_t(level)] ? counters[size_t(level)] + 1 : definition.start;
    QString text;
    // The leading length character is skipped. Characters below 9 are replaced by that level's
    // count in its format, ";" is dropped, and anything else is copied. "\x03\x00.\x01" with
    // counts 2 and 3 in decimal gives "2.3".
    for (const QChar c : definition.text.mid(1)) {
        const int placeholder = c.unicode();
        if (placeholder < 9) {
            if (size_t(placeholder) < list->levels.size()) {
                // A level not yet counted shows its start value.
                const int count = qMax(counters[size_t(placeholder)],
                                       list->levels[size_t(placeholder)].start);
                text += formatNumber(count, list->levels[size_t(placeholder)].format);
            }
        } else if (placeholder != u';') {
            text += c;
        }
    }
    // Follow 0 adds a tab, 1 a space, and any other value nothing.
    if (definition.follow == 0)
        text += u'\t';
    else if (definition.follow == 1)
        text += u' ';
    return text;
}

// Counts the item; one without its own number text gets it from its list.
void Parser::addListNumber(int override, int level)
{
    const QString number = listNumber(override, level);
    Output &o = out();
    // The count is taken before these checks, so items with their own text, and hidden items,
    // still advance the counters.
    if (o.listTextLength >= 0 || number.isEmpty() || state().chars.hidden)
        return;
    QTextCursor start = o.cursor;
    start.movePosition(QTextCursor::StartOfBlock);
    // Inserted at the block's start in the current format. Recording its length stops a second
    // insertion.
    start.insertText(number, charFormat(state().chars));
    o.listTextLength = int(number.size());
    o.blockHasContent = true;
}

void Parser::startLegacyNumber()
{
    GroupState &s = state();
    if (s.dest != Dest::Normal) {
        s.dest = Dest::Skip;
        return;
    }
    s.dest = Dest::LegacyList;
    // Reset so that values from an earlier \pn group don't carry over.
    m_legacyNumber = LegacyNumbering();
    m_legacyNumberDepth = depth();
}

// The definition belongs to the paragraph the group is in.
void Parser::finishLegacyNumber()
{
    m_legacyNumberDepth = -1;
    // The top of m_stack is the \pn group itself; the entry below it is the enclosing group, whose
    // paragraph gets the definition.
    if (m_stack.size() > 1)
        m_stack[m_stack.size() - 2].para.legacyNumber = m_legacyNumber;
}

void Parser::handleLegacyNumberWord(Word word, int param)
{
    LegacyNumbering &n = m_legacyNumber;
    switch (word) {
    case Word::pnlvlblt:
        n.kind = LegacyNumbering::Bullet;
        return;
    case Word::pnlvlbody:
        n.kind = LegacyNumbering::Body;
        return;
    case Word::pnlvlcont:
        n.kind = LegacyNumbering::Continued;
        return;
    case Word::pnlvl:
        n.kind = LegacyNumbering::Outline;
        // \pnlvl1..9 become levels 0..8.
        n.level = qBound(1, param, 9) - 1;
        return;
    case Word::pndec:
    case Word::pnucrm:
    case Word::pnlcrm:
    case Word::pnucltr:
    case Word::pnlcltr:
        // The format is the word's distance from pndec. It matches formatNumber's codes 0 to 4
        // only while these five words are declared together in this order in Word.
        n.format = int(word) - int(Word::pndec);
        return;
    case Word::pnstart:
        n.start = qBound(0, param, 32767);
        return;
    case Word::pnf:
        n.font = param;
        return;
    case Word::pnindent:
        n.indent = qBound(0, param, 14400);
        return;
    default:
        return;
    }
}

// A level of a list made for old-style numbers: the paragraph's number between its texts, or
// its bullet; a bullet in a symbol font is shown as the bullet character.
void Parser::defineLegacyLevel(ListDefinition &list, const LegacyNumbering &number)
{
    // Levels other than outline ones always use level 0.
    const size_t index = number.kind == LegacyNumbering::Outline ? size_t(number.level) : 0;
    if (list.levels.size() <= index)
        list.levels.resize(index + 1);
    ListLevel &level = list.levels[index];
    // Marks levels that came from a \pn definition, so applyLegacyNumber defines each outline
    // level once.
    list.definedLevels |= 1u << index;
    level.start = number.start;
    if (number.kind == LegacyNumbering::Bullet) {
        const FontEntry font = m_fonts.value(number.font);
        // Charset 2 is RTF's symbol character set.
        const bool symbolFont = font.charset == 2 || font.name.startsWith(u"Symbol")
                                || font.name.startsWith(u"Wingdings");
        // The bullet is up to 8 characters of the text before the number, or "•" when there is
        // none or the font is a symbol font.
        const QString bullet = number.before.isEmpty() || symbolFont ? QStringLiteral("\u2022")
                                                                     : number.before.left(8);
        level.format = 23;
        // The template is a length character and then the bullet, with no placeholder.
        level.text = QChar(char16_t(bullet.size())) + bullet;
    } else {
        level.format = number.format;
        const QString before = number.before.left(8);
        const QString after = number.after.left(8);
        // The length counts before, the placeholder and after: "(" and ")" at level 0 give
        // "\x03(\x00)".
        level.text = QChar(char16_t(before.size() + 1 + after.size())) + before
                     + QChar(char16_t(index)) + after;
    }
    // Lower levels without text get "n." templates, so a list first defined at level 2 shows
    // levels 0 and 1 as numbers followed by dots.
    for (size_t missing = 0; missing < index; ++missing)
        if (list.levels[missing].text.isEmpty())
            list.levels[missing].text = QString(QChar(2)) + QChar(char16_t(missing)) + u'.';
}

int Parser::newLegacyList(const LegacyNumbering &number)
{
    ListDefinition list;
    // Numbers above those the file uses; \ls counts to 2000 at most in word processors.
    list.id = 1;
    // The id is one above the highest id already used, capped at INT_MAX.
    for (const ListDefinition &other : m_lists)
        list.id = qMax<qint64>(list.id, qMin<qint64>(qint64(other.id) + 1, INT_MAX));
    list.generatedOverride = 1;
    // The \ls number is one above the highest one used, with keys capped at 30000, so it is at
    // most 30001.
    for (auto it = m_listOverrides.cbegin(); it != m_listOverrides.cend(); ++it)
        list.generatedOverride = qMax(list.generatedOverride, qMin(it.key(), 30000) + 1);
    defineLegacyLevel(list, number);
    m_listOverrides.insert(list.generatedOverride, list.id);
    m_lists.push_back(std::move(list));
    return m_lists.back().generatedOverride;
}

// An old-style numbered paragraph becomes an item of a list made for it: of the list the
// paragraphs just before it make when they are numbered alike (an outline's levels all count
// in one list), else of a new one that starts at its \pnstart. A \pnlvlcont paragraph is
// no item but keeps the list going; a number from the list tables wins.
void Parser::applyLegacyNumber(ParaProps &para)
{
    Output &o = out();
    const LegacyNumbering &number = para.legacyNumber;
    // With no numbering, or with a \ls the list tables define, any open old-style run ends.
    if (number.kind == LegacyNumbering::None
        || (para.listOverride > 0 && m_listOverrides.contains(para.listOverride))) {
        o.legacyListOpen = false;
        return;
    }
    // The paragraph only takes the indent from the \pn group when it has no indent of its own.
    if (!para.leftIndent && !para.firstIndent && number.indent > 0) {
        // The number hangs in the indent it gives.
        para.leftIndent = number.indent;
        para.firstIndent = -number.indent;
    }
    para.listOverride = 0;
    // A \pnlvlcont paragraph gets no list, but legacyListOpen stays as it is, so the run goes on
    // after it.
    if (number.kind == LegacyNumbering::Continued)
        return;
    const bool outline = number.kind == LegacyNumbering::Outline;
    // An outline paragraph joins any open outline list. Other paragraphs need a numbering
    // definition equal to the open one.
    const bool continues = o.legacyListOpen
                           && (outline ? o.legacyNumber.kind == LegacyNumbering::Outline
                                       : o.legacyNumber == number);
    if (!continues) {
        // Once there are 1000 lists, no new list is made and the paragraph stays unnumbered.
        if (m_lists.size() >= 1000)
            return;
        o.legacyOverride = newLegacyList(number);
        o.legacyList = m_lists.size() - 1;
        o.legacyNumber = number;
        o.legacyListOpen = true;
    } else if (outline && !(m_lists[o.legacyList].definedLevels & (1u << number.level))) {
        defineLegacyLevel(m_lists[o.legacyList], number);
    }
    para.listOverride = o.legacyOverride;
    para.listLevel = outline ? number.level : 0;
}

} // namespace RtfParsing
