/*
 * Reads the list parts of RTF. The list table and the override table are copied as raw text with
 * their font numbers remapped, while the list, level and override words build definitions used to
 * number paragraphs. startListTable records where a table begins in the input, and finishListTable
 * slices it out and stores it. Meanwhile handleListWord fills m_lists and m_listOverrides.
 * startListText and finishListText measure the number text a paragraph brings itself, and
 * addListNumber inserts a number from listNumber only when none was measured. listNumber advances
 * one counter vector per override on each call, so the numbers depend on the order of the calls.
 */
#include "RtfParser.h"

#include "RichFormat.h"

#include <QRegularExpression>
#include <QTextBlock>

namespace RtfParsing {

namespace {

QString roman(int number, bool upper)
{
    // Pairs run from largest to smallest and include the subtractive pairs, so greedy subtraction
    // gives standard numerals: 1994 takes m, cm, xc and iv to give mcmxciv.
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
    // Zero or a negative number would give an empty string, so it becomes i; anything above 3999
    // is cut to 3999, mmmcmxcix.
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
    // The letter cycles every 26 and the number of repeats grows every 26. For example, 28 gives
    // (28 - 1) % 26 = 1, which is b, repeated 1 + 27 / 26 = 2 times, giving bb.
    const QChar letter(char16_t((upper ? u'A' : u'a') + (number - 1) % 26));
    // Repeats are capped at ten, so numbers above 260 keep ten letters and only the letter keeps
    // cycling.
    return QString(qMin(1 + (number - 1) / 26, 10), letter);
}

QString formatNumber(int number, int format)
{
    // The format is the level's levelnfc value: 1 and 2 give upper and lower roman, 3 and 4 give
    // upper and lower letters, 22 pads single digits with a zero, and any other value gives plain
    // decimal.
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
        // 7 gives 07, while 12 stays 12.
        return number < 10 ? u'0' + QString::number(number) : QString::number(number);
    default:
        return QString::number(number);
    }
}

} // namespace

// The list tables are kept as they came, their font numbers turned into places in a list of
// font names (the writer numbers its fonts anew), and read for the numbers of items without
// their own number text.
void Parser::startListTable(Word word)
{
    GroupState &s = state();
    // A table inside another destination, a second table while one is still being read, or a table
    // met while a header or footer output is open is skipped whole.
    if (s.dest != Dest::Normal || m_listTableDepth >= 0 || m_outputs.size() > 1) {
        s.dest = Dest::Skip;
        return;
    }
    s.dest = Dest::ListTable;
    // The depth marks the group that owns the table, and the token position is where
    // finishListTable starts its slice of the input.
    m_listTableDepth = depth();
    m_listTableStart = m_tokens.position();
    // handleListWord reads this to tell whether a listid names a list or the list an override
    // points to.
    m_listTableWord = word == Word::listtable ? "listtable" : "listoverridetable";
}

void Parser::finishListTable()
{
    // This is reset first so that every return below still ends the table.
    m_listTableDepth = -1;
    const qsizetype end = qMin(m_tokens.position(), m_input.size());
    // An empty slice is not kept, and once the kept tables pass 1 << 20 bytes, further tables are
    // dropped.
    if (end <= m_listTableStart || m_keptListTables.size() > (1 << 20))
        return;
    QString body = QString::fromLatin1(m_input.sliced(m_listTableStart, end - m_listTableStart));
    // The regex matches a backslash-f word with its complete number; each match is rewritten as
    // the font name's place in m_listFonts.
    static const QRegularExpression fontWord(QStringLiteral("\\\\f(\\d+)(?![0-9])"));
    QString mapped;
    qsizetype last = 0;
    auto it = fontWord.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // A number missing from m_fonts yields the default entry's name, which is then placed like
        // any other name.
        const QString name = m_fonts.value(match.captured(1).toInt()).name;
        qsizetype index = m_listFonts.indexOf(name);
        // New names are appended up to 64 entries; a name that does not fit leaves index at -1,
        // which is written as 0.
        if (index < 0 && m_listFonts.size() < 64) {
            m_listFonts << name;
            index = m_listFonts.size() - 1;
        }
        // Text between the matches is copied unchanged, so only the font numbers differ from the
        // input.
        mapped += body.mid(last, match.capturedStart() - last);
        mapped += QStringLiteral("\\f%1").arg(qMax<qsizetype>(0, index));
        last = match.capturedEnd();
    }
    mapped += body.mid(last);
    // Each table is appended as its own ignorable group, and the whole set, with the font names,
    // is handed to the document again after every table.
    m_keptListTables += "{\\*\\" + m_listTableWord + ' ' + mapped.toLatin1() + '\n';
    m_document.setListTables(m_keptListTables, m_listFonts);
}

void Parser::handleListWord(Word word, bool hasParam, int param)
{
    // Each level word applies to the last level of the last list; words arriving before any list
    // or level exist are ignored.
    const auto level = [&]() -> ListLevel * {
        if (m_lists.empty() || m_lists.back().levels.empty())
            return nullptr;
        return &m_lists.back().levels.back();
    };
    switch (word) {
    case Word::list:
        // At most 1000 lists with 9 levels each are created; level words past those limits change
        // the last level that was kept.
        if (m_lists.size() < 1000)
            m_lists.emplace_back();
        return;
    case Word::listid:
        // Inside the list table a listid names the current list; in the override table it is held
        // in m_overrideId until the next ls pairs it with an override number.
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

void Parser::startListText()
{
    // Pending text is flushed first so the position recorded below is where the paragraph's own
    // number text begins.
    flushText();
    prepareContent();
    m_listTextDepth = depth();
    out().listTextStart = out().cursor.positionInBlock();
}

void Parser::finishListText()
{
    m_listTextDepth = -1;
    Output &o = out();
    // A length is recorded only when number text was added and it starts at the block's beginning;
    // otherwise listTextLength keeps its earlier value.
    if (o.listTextStart >= 0 && o.cursor.positionInBlock() > o.listTextStart
        && o.listTextStart == 0)
        o.listTextLength = o.cursor.positionInBlock() - o.listTextStart;
}

// The item's number text from its level's template: "%1." with each placeholder the count of
// that level.
QString Parser::listNumber(int override, int level)
{
    // This resolves the override to a list id and then to a definition. An unknown override, list
    // or level gives an empty string, which addListNumber treats as no number.
    const int id = m_listOverrides.value(override, -1);
    const auto list = std::find_if(
            m_lists.begin(), m_lists.end(), [&](const ListDefinition &l) { return l.id == id; });
    if (list == m_lists.end() || size_t(level) >= list->levels.size())
        return QString();
    // The counters for an override are created on first use and sized to the list's levels, all
    // starting at zero.
    std::vector<int> &counters = m_listCounters[override];
    counters.resize(list->levels.size(), 0);
    // Counting at one level restarts every deeper level, so a sublist after the next outer item
    // starts again.
    for (size_t deeper = size_t(level) + 1; deeper < counters.size(); ++deeper)
        counters[deeper] = 0;
    const ListLevel &definition = list->levels[size_t(level)];
    // A zero counter means not yet counted, so the first item takes the level's start and later
    // items add one: with start 3, the items get 3, 4 and 5.
    counters[size_t(level)]
            = counters[size_t(level)] ? counters[size_t(level)] + 1 : definition.start;
    QString text;
    // The template's first character is skipped. Characters below 9 name a level whose count is
    // printed in that level's format, and semicolons are dropped. For example, characters level 0,
    // '.', level 1 give 1.2 when those levels count 1 and 2.
    for (const QChar c : definition.text.mid(1)) {
        const int placeholder = c.unicode();
        if (placeholder < 9) {
            if (size_t(placeholder) < list->levels.size()) {
                // A level not yet counted shows its start value rather than zero.
                const int count = qMax(counters[size_t(placeholder)],
                                       list->levels[size_t(placeholder)].start);
                text += formatNumber(count, list->levels[size_t(placeholder)].format);
            }
        } else if (placeholder != u';') {
            text += c;
        }
    }
    // A follow value of 0 adds a tab after the number and 1 adds a space; any other value adds
    // nothing.
    if (definition.follow == 0)
        text += u'\t';
    else if (definition.follow == 1)
        text += u' ';
    return text;
}

// Counts the item; one without its own number text gets it from its list.
void Parser::addListNumber()
{
    // listNumber runs before the early return, so the item is counted even when its own number
    // text, or hidden formatting, means nothing is inserted.
    const ParaProps &p = state().para;
    const QString number = listNumber(p.listOverride, p.listLevel);
    Output &o = out();
    if (o.listTextLength >= 0 || number.isEmpty() || state().chars.hidden)
        return;
    QTextCursor start = o.cursor;
    // The number goes at the block's start in the current character format, and its length is
    // recorded just as measured number text would be.
    start.movePosition(QTextCursor::StartOfBlock);
    start.insertText(number, charFormat(state().chars));
    o.listTextLength = int(number.size());
    o.blockHasContent = true;
}

} // namespace RtfParsing
