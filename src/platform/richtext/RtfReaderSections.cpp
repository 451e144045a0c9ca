#include "RtfParser.h"

namespace RtfParsing {

void Parser::applyPageLayout()
{
    int values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = m_sectLayout[i] >= 0 ? m_sectLayout[i] : m_docLayout[i];
    PageLayout layout;
    layout.paperWidth = values[0] > 0 ? values[0] : 12240;
    layout.paperHeight = values[1] > 0 ? values[1] : 15840;
    layout.leftMargin = values[2];
    layout.rightMargin = values[3];
    layout.topMargin = values[4];
    layout.bottomMargin = values[5];
    layout.headerDistance = values[6];
    layout.footerDistance = values[7];
    m_document.setPageLayout(layout);
}

} // namespace RtfParsing
