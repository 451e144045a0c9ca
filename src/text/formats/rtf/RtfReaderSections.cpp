#include "RtfParser.h"

#include "RichFormat.h"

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
    const int index = int(word) - int(Word::header);
    RichDocument *target = m_document.createHeaderFooter(QLatin1String(names[index]));
    Output output;
    output.document = target;
    output.cursor = QTextCursor(target);
    output.cursor.beginEditBlock();
    output.depth = depth();
    m_outputs.push_back(output);
    s.para = ParaProps();
}

} // namespace RtfParsing

namespace RtfParsing {

// The footnote's text goes to a document of its own; the body keeps its mark.
void Parser::startFootnote()
{
    GroupState &s = state();
    if (s.dest != Dest::Normal || m_outputs.size() > 1 || m_footnoteCount >= 10000) {
        s.dest = Dest::Skip;
        return;
    }
    flushText();
    m_noteDocument = std::make_unique<RichDocument>();
    Output output;
    output.document = m_noteDocument.get();
    output.cursor = QTextCursor(output.document);
    output.cursor.beginEditBlock();
    output.depth = depth();
    m_outputs.push_back(output);
    m_footnoteDepth = depth();
    s.para = ParaProps();
}

// An automatic footnote number: in the body a mark numbered in order; in the note, nothing
// (the note is drawn after its number).
void Parser::footnoteMark()
{
    if (m_footnoteDepth >= 0 || state().chars.hidden)
        return;
    flushText();
    prepareContent();
    m_markStart = out().cursor.position();
    appendText(QString::number(m_footnoteCount + 1));
    flushText();
    m_markEnd = out().cursor.position();
}

void Parser::finishFootnote()
{
    m_footnoteDepth = -1;
    const QString text = m_noteDocument ? m_noteDocument->toPlainText().trimmed() : QString();
    m_noteDocument.reset();
    ++m_footnoteCount;
    if (m_markStart < 0) {
        // A note without an automatic mark: it gets one where it stands.
        CharProps props = state().chars;
        props.vertical = 1;
        const CharProps saved = state().chars;
        state().chars = props;
        prepareContent();
        m_markStart = out().cursor.position();
        appendText(QString::number(m_footnoteCount));
        flushText();
        m_markEnd = out().cursor.position();
        state().chars = saved;
    }
    QTextCursor mark(out().document);
    mark.setPosition(m_markStart);
    mark.setPosition(m_markEnd, QTextCursor::KeepAnchor);
    QTextCharFormat note;
    note.setProperty(RichFormat::FootnoteText, text);
    mark.mergeCharFormat(note);
    m_markStart = m_markEnd = -1;
    // Cached format indexes stay right: the mark's merged format is a new one.
}

} // namespace RtfParsing
