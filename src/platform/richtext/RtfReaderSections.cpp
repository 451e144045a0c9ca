/*
 * Turns the collected page settings into the document's page layout and opens a separate output
 * for header and footer groups. applyPageLayout lays section values over document values.
 * startHeaderFooter creates a header or footer document, pushes an Output for it onto m_outputs,
 * and refuses any group met while another output is open or after the first section.
 */
#include "RtfParser.h"

namespace RtfParsing {

void Parser::applyPageLayout()
{
    int values[8];
    // A negative section value means unset, so the document value is used. The order is width,
    // height, left, right, top and bottom margins, then header and footer distance.
    for (int i = 0; i < 8; ++i)
        values[i] = m_sectLayout[i] >= 0 ? m_sectLayout[i] : m_docLayout[i];
    PageLayout layout;
    // A zero or unset paper size falls back to 12240 by 15840.
    layout.paperWidth = values[0] > 0 ? values[0] : 12240;
    layout.paperHeight = values[1] > 0 ? values[1] : 15840;
    layout.leftMargin = values[2];
    layout.rightMargin = values[3];
    layout.topMargin = values[4];
    layout.bottomMargin = values[5];
    layout.headerDistance = values[6];
    layout.footerDistance = values[7];
    layout.titlePage = m_titlePage;
    layout.facingPages = m_facingPages;
    m_document.setPageLayout(layout);
}

// Headers and footers of the first section are kept; later sections' are skipped.
void Parser::startHeaderFooter(Word word)
{
    GroupState &s = state();
    if (s.dest != Dest::Normal || m_outputs.size() > 1 || m_pastFirstSection) {
        s.dest = Dest::Skip;
        return;
    }
    flushText();
    static const char *names[] = {
            "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf"};
    // This relies on the eight header and footer words being consecutive in Word, in the same
    // order as names.
    const int index = int(word) - int(Word::header);
    RichDocument *target = m_document.createHeaderFooter(QLatin1String(names[index]));
    Output output;
    output.document = target;
    output.cursor = QTextCursor(target);
    output.cursor.beginEditBlock();
    output.depth = depth();
    m_outputs.push_back(output);
    // Paragraph properties are reset so the body's paragraph formatting does not carry into the
    // header or footer.
    s.para = ParaProps();
}

} // namespace RtfParsing
