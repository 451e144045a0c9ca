/*
 * Turns RTF paragraph control words into the current group's ParaProps, and page-setup words into
 * the document or first-section layout arrays. blockFormat then turns a finished ParaProps into a
 * QTextBlockFormat in pixels. handleParaWord first offers each word to handleTableWord, so row,
 * cell and cell-border words are consumed there before any paragraph case runs. Tab stops are
 * built one \tx at a time: the type and leader words that come before a \tx wait in pending fields
 * and are reset once it arrives. Paragraph border words pick a current side, and the width, colour
 * and spacing words that follow apply only after such a side word.
 */
#include "RtfParser.h"

#include "RichFormat.h"
#include "TabLeaders.h"

#include <algorithm>

namespace RtfParsing {

// RTF measures tab stops from the margin; the layout measures them from where the first line
// starts. A stop left of that start comes out negative, so the layout passes over it. A hanging
// first line also tabs to the left indent, as word processors do: that stop is made explicit.
static QList<QTextOption::Tab> tabsFromLineStart(const ParaProps &p)
{
    QList<QTextOption::Tab> tabs = p.tabs;
    // Matches the first stop at or right of the left indent, so an insertion there keeps the stops
    // in order as long as the list is already ascending.
    const auto indentStop = [&](const QTextOption::Tab &tab) {
        return tab.position >= RichFormat::twipsToPixels(p.leftIndent);
    };
    if (p.firstIndent < 0) {
        const auto at = std::find_if(tabs.begin(), tabs.end(), indentStop);
        // The stop is added only when no stop already sits exactly at the left indent. Example:
        // \li720 \fi-360 with one stop at 1440 twips puts a new left stop at 720 twips before it.
        if (at == tabs.end() || at->position != RichFormat::twipsToPixels(p.leftIndent))
            tabs.insert(at,
                        QTextOption::Tab(RichFormat::twipsToPixels(p.leftIndent),
                                         QTextOption::LeftTab));
    }
    // With \li720 \fi-360 the first line starts at 360 twips, so the stop at the left indent ends
    // up 360 twips from the line start, and the 1440 stop ends up 1080 twips from it.
    const double lineStart = RichFormat::twipsToPixels(p.leftIndent + p.firstIndent);
    for (QTextOption::Tab &tab : tabs)
        tab.position -= lineStart;
    return tabs;
}

QTextBlockFormat Parser::blockFormat(const ParaProps &p) const
{
    using namespace RichFormat;
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    // Only nonzero values are set, so a zero leaves that property unset on the format rather than
    // writing an explicit 0.
    if (p.leftIndent)
        format.setLeftMargin(twipsToPixels(p.leftIndent));
    if (p.rightIndent)
        format.setRightMargin(twipsToPixels(p.rightIndent));
    if (p.firstIndent)
        format.setTextIndent(twipsToPixels(p.firstIndent));
    if (p.spaceBefore)
        format.setTopMargin(twipsToPixels(p.spaceBefore));
    if (p.spaceAfter)
        format.setBottomMargin(twipsToPixels(p.spaceAfter));
    // With \slmult the value is in 240ths of a line, turned into a percentage: \sl360\slmult1
    // gives 150 proportional. Without it, a positive value is a minimum height and a negative one
    // an exact height of its absolute value.
    if (p.lineSpacing > 0 && p.lineMultiple)
        format.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        format.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        format.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    // A hanging first line needs tab positions even without \tx words, because tabsFromLineStart
    // adds the stop at the left indent.
    if (!p.tabs.isEmpty() || p.firstIndent < 0)
        format.setTabPositions(tabsFromLineStart(p));
    // The leader string is built by the \tx case as "position:letter;" entries.
    if (!p.leaders.isEmpty())
        format.setProperty(RichFormat::TabLeaders, p.leaders);
    if (p.listOverride > 0) {
        format.setProperty(RichFormat::ListOverride, p.listOverride);
        format.setProperty(RichFormat::ListLevel, p.listLevel);
    }
    if (p.borderSides) {
        format.setProperty(BorderSides, p.borderSides);
        format.setProperty(BorderWidthTwips, p.borderWidth);
        // A colour index of 0, an index past the colour table or an invalid colour leaves
        // BorderColor unset; the sides and width are still stored.
        if (p.borderColor > 0 && p.borderColor < m_colors.size()
            && m_colors[p.borderColor].isValid())
            format.setProperty(BorderColor, m_colors[p.borderColor]);
        if (p.borderSpacing)
            format.setProperty(BorderSpacingTwips, p.borderSpacing);
    }
    return format;
}

void Parser::handleParaWord(Word word, bool hasParam, int param)
{
    ParaProps &p = state().para;
    // Section-level layout words are recorded only until the first \sect, so only the first
    // section's values reach m_sectLayout.
    const auto sectionValue = [&](int index) {
        if (!m_pastFirstSection)
            m_sectLayout[index] = param;
    };
    // Table and cell words end here; the paragraph cases below never see them.
    if (handleTableWord(word, param))
        return;
    switch (word) {
    case Word::pard:
        // Pending text is flushed first so it is still written with the properties in force before
        // \pard resets them.
        flushText();
        p = ParaProps();
        return;
    case Word::s:
        applyStyle(param, false);
        return;
    case Word::par:
        endParagraph();
        return;
    case Word::sect:
        endParagraph();
        m_pastFirstSection = true;
        // A new section starts on a new page unless its \sbknone or \sbkcol says otherwise.
        if (!out().table)
            out().pendingPageBreak = true;
        return;
    // Indexes 6 and 7 of m_docLayout hold the header and footer distances, as the \headery and
    // \footery cases show.
    case Word::sectd:
        // Header and footer distances are the section's: back to their defaults.
        if (!m_pastFirstSection)
            m_docLayout[6] = m_docLayout[7] = 720;
        return;
    case Word::titlepg:
        if (!m_pastFirstSection)
            m_titlePage = !hasParam || param != 0;
        return;
    case Word::facingp:
        m_facingPages = !hasParam || param != 0;
        return;
    case Word::sbknone:
    case Word::sbkcol:
        // The section break is cancelled only while its paragraph break is still pending.
        if (out().pendingParagraph)
            out().pendingPageBreak = false;
        return;
    case Word::page:
        pageBreak();
        return;
    case Word::ql:
        p.alignment = Qt::AlignLeft;
        return;
    case Word::qc:
        p.alignment = Qt::AlignHCenter;
        return;
    case Word::qr:
        p.alignment = Qt::AlignRight;
        return;
    case Word::qj:
        p.alignment = Qt::AlignJustify;
        return;
    case Word::li:
        p.leftIndent = param;
        return;
    case Word::ri:
        p.rightIndent = param;
        return;
    case Word::fi:
        p.firstIndent = param;
        return;
    case Word::sb:
        // Negative spacing is clamped to zero, here and for \sa.
        p.spaceBefore = qMax(0, param);
        return;
    case Word::sa:
        p.spaceAfter = qMax(0, param);
        return;
    case Word::sl:
        p.lineSpacing = param;
        return;
    case Word::slmult:
        p.lineMultiple = param != 0;
        return;
    case Word::tqr:
        p.pendingTabType = QTextOption::RightTab;
        return;
    case Word::tqc:
        p.pendingTabType = QTextOption::CenterTab;
        return;
    case Word::tqdec:
        p.pendingTabType = QTextOption::DelimiterTab;
        return;
    case Word::tldot:
    case Word::tlmdot:
    case Word::tlhyph:
    case Word::tlul:
    case Word::tlth:
    case Word::tleq:
        // The leader words stand in the order of the leaders.
        p.pendingLeader = ::TabLeaders::letter(::TabLeaders::Leader(
                int(::TabLeaders::Leader::Dots) + int(word) - int(Word::tldot)));
        return;
    case Word::tx:
        // At most 64 stops are kept; a leader is recorded only for a stop that is kept, keyed by
        // its position in twips, e.g. "\tldot\tx2880" adds an entry for 2880.
        if (p.tabs.size() < 64 && !p.pendingLeader.isNull())
            p.leaders += QStringLiteral("%1:%2;").arg(param).arg(p.pendingLeader);
        // The type and leader apply only to the next \tx, so both go back to their defaults even
        // when the stop was dropped.
        p.pendingLeader = QChar();
        if (p.tabs.size() < 64) {
            QTextOption::Tab tab(RichFormat::twipsToPixels(param),
                                 p.pendingTabType,
                                 p.pendingTabType == QTextOption::DelimiterTab ? u'.' : QChar());
            p.tabs.append(tab);
        }
        p.pendingTabType = QTextOption::LeftTab;
        return;
    case Word::intbl:
        p.inTable = true;
        return;
    case Word::ls:
        p.listOverride = qMax(0, param);
        return;
    case Word::ilvl:
        // List levels are clamped to 0 through 8.
        p.listLevel = qBound(0, param, 8);
        return;
    case Word::itap:
        p.inTable = param > 0;
        return;
    case Word::pagebb:
        p.pageBreakBefore = !hasParam || param != 0;
        return;
    case Word::brdrt:
        p.currentBorderSide = RichFormat::BorderTop;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::brdrb:
        p.currentBorderSide = RichFormat::BorderBottom;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::brdrl:
        p.currentBorderSide = RichFormat::BorderLeft;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::brdrr:
        p.currentBorderSide = RichFormat::BorderRight;
        p.borderSides |= p.currentBorderSide;
        return;
    case Word::box:
        // \box makes the whole mask the current side as well, so a following \brdrnone clears
        // every side at once.
        p.currentBorderSide = 15;
        p.borderSides = 15;
        return;
    case Word::brdrnone:
        p.borderSides &= ~p.currentBorderSide;
        return;
    case Word::brdrw:
        // Width, colour and spacing count only after a side word has chosen a current side; values
        // are clamped.
        if (p.currentBorderSide)
            p.borderWidth = qBound(0, param, 1000);
        return;
    case Word::brdrcf:
        if (p.currentBorderSide)
            p.borderColor = qMax(0, param);
        return;
    case Word::brsp:
        if (p.currentBorderSide)
            p.borderSpacing = qBound(0, param, 10000);
        return;
    case Word::cell:
        endCell();
        return;
    case Word::row:
        endRow();
        return;
    case Word::nestcell:
    // Nested cells and rows only end the paragraph; no nested table is built.
    case Word::nestrow:
        endParagraph();
        return;
    case Word::paperw:
        // m_docLayout holds, in order, paper width and height, then left, right, top and bottom
        // margins, then header and footer distances, all in twips.
        m_docLayout[0] = param;
        return;
    case Word::paperh:
        m_docLayout[1] = param;
        return;
    case Word::margl:
        m_docLayout[2] = param;
        return;
    case Word::margr:
        m_docLayout[3] = param;
        return;
    case Word::margt:
        m_docLayout[4] = param;
        return;
    case Word::margb:
        m_docLayout[5] = param;
        return;
    case Word::headery:
        // Header and footer distances after the first section are ignored, as are the
        // section-level values.
        if (m_pastFirstSection)
            return;
        m_docLayout[6] = param;
        return;
    case Word::footery:
        if (m_pastFirstSection)
            return;
        m_docLayout[7] = param;
        return;
    case Word::pgwsxn:
        sectionValue(0);
        return;
    case Word::pghsxn:
        sectionValue(1);
        return;
    case Word::marglsxn:
        sectionValue(2);
        return;
    case Word::margrsxn:
        sectionValue(3);
        return;
    case Word::margtsxn:
        sectionValue(4);
        return;
    case Word::margbsxn:
        sectionValue(5);
        return;
    default:
        return;
    }
}

} // namespace RtfParsing
