#include "RtfReader.h"

#include "RichFormat.h"
#include "RtfParser.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <private/qtextdocument_p.h>

#include <algorithm>

namespace RtfParsing {

// The base of m_outputs is the body. Undo is off during the read and restored to its previous
// setting at the end.
void Parser::run()
{
    m_document.reset();
    const bool undo = m_document.isUndoRedoEnabled();
    m_document.setUndoRedoEnabled(false);
    m_stack.reserve(64);
    // The first '{' pushes nothing, so this base state is the document group and depth() is 0
    // inside it.
    m_stack.emplace_back();
    Output body;
    body.document = &m_document;
    body.cursor = QTextCursor(&m_document);
    // One edit block for the whole read: Qt then lays nothing out while text arrives.
    body.cursor.beginEditBlock();
    m_outputs.push_back(body);
    m_colors.clear();

    // Junk before the first brace is not part of the document.
    const qsizetype start = m_input.indexOf('{');
    bool opened = false;
    if (start > 0)
        m_tokens.readBinary(start);
    // A whole document ends with its group; a fragment without the header is a row of groups.
    const bool wholeDocument = m_input.sliced(qMax<qsizetype>(0, start)).startsWith("{\\rtf");
    // The tokenizer gets the lead bytes of the default code page before the first token.
    updateDecoder();
    for (;;) {
        const RtfTokenizer::Token token = m_tokens.next();
        if (token.kind == RtfTokenizer::Kind::End)
            break;
        // Any token but text or a hex byte decodes the waiting bytes first, before a control word
        // can change the font or the destination. Hex escapes and plain text share one buffer, so
        // a two-byte character split between "\'hh" and a text byte still decodes as one.
        if (token.kind != RtfTokenizer::Kind::Text && token.kind != RtfTokenizer::Kind::HexByte)
            flushBytes();
        switch (token.kind) {
        case RtfTokenizer::Kind::GroupStart:
            if (!opened) {
                opened = true;
                break;
            }
            pushGroup();
            break;
        case RtfTokenizer::Kind::GroupEnd:
            // A '}' at depth 0 closes the outermost group. For a whole document the tokenizer is
            // told to read the rest as binary, so nothing after it is read as RTF. A fragment
            // instead clears opened, so its next '{' again opens at depth 0.
            if (depth() == 0) {
                if (wholeDocument)
                    m_tokens.readBinary(m_input.size());
                else
                    opened = false;
                break;
            }
            popGroup();
            break;
        case RtfTokenizer::Kind::ControlWord:
            handleWord(token.word, token.hasParameter, token.parameter);
            break;
        case RtfTokenizer::Kind::ControlSymbol:
            handleSymbol(token.parameter);
            break;
        case RtfTokenizer::Kind::HexByte:
            if (m_skip > 0) {
                --m_skip;
            } else if (state().dest == Dest::Picture) {
                if (m_picture.data.size() < maxPictureBytes)
                    m_picture.data.append(char(token.parameter));
            } else {
                const char byte = char(token.parameter);
                handleText(QByteArrayView(&byte, 1));
            }
            break;
        case RtfTokenizer::Kind::Text:
            handleText(token.word);
            break;
        case RtfTokenizer::Kind::End:
            break;
        }
        // m_groupStart holds only from a '{' to the next token, which is how \* is recognised only
        // at the start of a group.
        if (token.kind != RtfTokenizer::Kind::GroupStart)
            m_groupStart = false;
        // Only non-text tokens can change font or destination, so the decoder is rechecked after
        // them.
        if (token.kind != RtfTokenizer::Kind::Text && m_decoderDirty)
            updateDecoder();
    }
    flushBytes();
    // Groups left open at the end are closed one by one, so their fonts, fields, pictures and
    // outputs finish as if their braces had been there.
    while (m_stack.size() > 1 || m_overflow > 0)
        popGroup();
    flushText();
    // Nested outputs still open are finished innermost first; the body is finished last and stays
    // in m_outputs.
    while (m_outputs.size() > 1) {
        finishOutput();
        m_outputs.pop_back();
    }
    finishOutput();
    keepListTables();
    applyPageLayout();
    // Fields are refreshed only once all text is in: the body's, then each header's and footer's.
    m_document.refreshFields();
    for (const QString &kind : m_document.headerFooterKinds())
        m_document.headerFooter(kind)->refreshFields();
    m_document.setUndoRedoEnabled(undo);
}

void Parser::pushGroup()
{
    m_skip = 0;
    if (m_stack.size() >= maxGroupDepth) {
        ++m_overflow;
        return;
    }
    m_groupStart = true;
    GroupState copy = state();
    // \* marks only the group it begins, so the copy starts without it.
    copy.ignorable = false;
    m_stack.push_back(std::move(copy));
}

// Runs while the closing group's state is still on top, so each step below sees its destination
// and depth. Text is flushed before the pop and before outputs close, so it lands in the output it
// was written in.
void Parser::popGroup()
{
    m_skip = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return;
    const Dest closing = state().dest;
    const int closingDepth = depth();
    // Example: "{\f0\fswiss Arial}" without a ';' ends its entry here, because the entry began at
    // this depth or deeper.
    if (closing == Dest::FontTable && m_fontEntry >= 0 && closingDepth <= m_fontEntryDepth)
        finishFontEntry();
    if (closing == Dest::StyleSheet && closingDepth <= m_styleDepth)
        finishStyle();
    // A name is taken only from the outermost \bkmkstart group, so inner groups inside it add no
    // partial names.
    if (closing == Dest::BookmarkStart && m_stack[m_stack.size() - 2].dest != Dest::BookmarkStart)
        m_pendingBookmarks << m_collected.trimmed();
    flushText();
    if (closingDepth == m_listTableDepth)
        finishListTable();
    if (closingDepth == m_levelTextDepth)
        m_levelTextDepth = -1;
    if (closingDepth == m_listTextDepth)
        finishListText();
    if (closingDepth == m_legacyNumberDepth)
        finishLegacyNumber();
    // An output that began at this group depth or deeper ends with the group; a footnote whose
    // depth matches is then finished on its mark.
    if (m_outputs.size() > 1 && out().depth >= closingDepth) {
        finishOutput();
        m_outputs.pop_back();
        if (closingDepth == m_footnoteDepth)
            finishFootnote();
    }
    // Compared before pop_back, while state() is still the closing group; a change of font can
    // change the code page.
    const bool decoderChanges = state().chars.font != m_stack[m_stack.size() - 2].chars.font;
    m_stack.pop_back();
    if (decoderChanges)
        m_decoderDirty = true;
    // The picture is finished after the pop, with the parent's state on top.
    if (closingDepth == m_pictureDepth) {
        m_pictureDepth = -1;
        finishPicture();
    }
    // Fields opened at this depth or deeper end innermost first.
    while (!m_fieldStack.empty() && m_fields[size_t(m_fieldStack.back())].depth >= closingDepth) {
        const int index = m_fieldStack.back();
        m_fieldStack.pop_back();
        endField(m_fields[size_t(index)]);
    }
    // A high surrogate still waiting when a group closes never gets its low half and becomes
    // U+FFFD.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendText(u"\uFFFD");
    }
}

// Inside the font table the entry being read chooses the code page, by \cpg or else its \fcharset,
// so font names decode in their own encoding. Elsewhere the group's font, or the \deff font when
// none is set, chooses it. Code page 0 falls back to the document's, 1252 unless \ansicpg or
// similar set another.
const CodePageDecoder &Parser::currentDecoder()
{
    int codePage = 0;
    if (state().dest == Dest::FontTable) {
        codePage = m_pendingFont.codePage
                           ? m_pendingFont.codePage
                           : CodePageDecoder::codePageOfCharset(m_pendingFont.charset);
    } else {
        int font = state().chars.font >= 0 ? state().chars.font : m_defaultFont;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd())
            codePage = it->codePage;
    }
    return CodePageDecoder::forCodePage(codePage ? codePage : m_docCodePage);
}

void Parser::updateDecoder()
{
    m_decoderDirty = false;
    const CodePageDecoder &decoder = currentDecoder();
    // Bytes read under the old decoder are decoded with it before the switch.
    if (&decoder != m_decoder && !m_bytes.isEmpty())
        flushBytes();
    m_decoder = &decoder;
    // The tokenizer learns which bytes begin two-byte characters in this code page.
    m_tokens.setLeadBytes(decoder.leadByteTable());
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString decoded;
    // Set here when bytes arrive before any decoder was chosen.
    if (!m_decoder)
        m_decoder = &currentDecoder();
    m_decoder->decode(m_bytes.constData(), m_bytes.size(), decoded);
    m_bytes.clear();
    appendText(decoded);
}

void Parser::handleText(QByteArrayView bytes)
{
    if (m_skip > 0) {
        const qsizetype skipped = qMin<qsizetype>(m_skip, bytes.size());
        m_skip -= int(skipped);
        bytes = bytes.sliced(skipped);
        if (bytes.isEmpty())
            return;
    }
    switch (state().dest) {
    case Dest::Normal:
    case Dest::FontTable:
    case Dest::FieldInstruction:
    case Dest::BookmarkStart:
    case Dest::ListTable:
    case Dest::LegacyTextBefore:
    case Dest::LegacyTextAfter:
        if (m_highSurrogate)
            flushBytes();
        m_bytes.append(bytes.data(), bytes.size());
        // A ';' ends a font entry, so its bytes are decoded now, while the entry still chooses the
        // code page; appendText then finishes it at the ';'.
        if (state().dest == Dest::FontTable && bytes.contains(';'))
            flushBytes();
        return;
    case Dest::ColorTable:
        // Cached formats hold colours from the table, so they are dropped when it changes.
        m_formats.clear();
        for (const char c : bytes) {
            if (c != ';')
                continue;
            if (m_colors.size() < maxColors)
                m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_colorSet = false;
            m_red = m_green = m_blue = 0;
        }
        return;
    case Dest::Picture:
        // Characters that are not hex digits, such as line breaks, are skipped. Two digits make
        // one byte: "4a" gives 4 * 16 + 10 = 74. An odd last digit stays in nibble.
        for (const char c : bytes) {
            int value;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            else
                continue;
            if (m_picture.nibble < 0) {
                m_picture.nibble = value;
            } else {
                if (m_picture.data.size() < maxPictureBytes)
                    m_picture.data.append(char(m_picture.nibble * 16 + value));
                else
                    m_picture.tooLarge = true;
                m_picture.nibble = -1;
            }
        }
        return;
    case Dest::StyleSheet:
        // Text here is only the style's name; its ';' ends the style.
        if (bytes.contains(';'))
            finishStyle();
        return;
    case Dest::Skip:
    case Dest::BookmarkEnd:
    case Dest::Upr:
    case Dest::ShapeInst:
    case Dest::LegacyList:
        return;
    }
}

void Parser::appendText(QStringView text)
{
    if (text.isEmpty())
        return;
    // A high surrogate with no low half following becomes U+FFFD before this text.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendText(u"\uFFFD");
    }
    switch (state().dest) {
    case Dest::Normal:
        appendNormal(text);
        return;
    case Dest::FontTable:
        // Each ';' finishes one entry; the rest of the text is the font's name.
        for (const QChar c : text) {
            if (c == u';')
                finishFontEntry();
            else
                m_pendingFont.name.append(c);
        }
        return;
    case Dest::FieldInstruction:
        if (!m_fieldStack.empty())
            m_fields[size_t(m_fieldStack.back())].instruction.append(text);
        return;
    case Dest::BookmarkStart:
        m_collected.append(text);
        return;
    case Dest::ListTable:
        // Only text inside \leveltext counts, appended to the last level of the last list; it
        // stops growing once it has 64 characters.
        if (m_levelTextDepth >= 0 && !m_lists.empty() && !m_lists.back().levels.empty()
            && m_lists.back().levels.back().text.size() < 64)
            m_lists.back().levels.back().text.append(text);
        return;
    case Dest::LegacyTextBefore:
        // Both affixes of an old-style number stop growing once they reach 32 characters.
        if (m_legacyNumber.before.size() < 32)
            m_legacyNumber.before.append(text);
        return;
    case Dest::LegacyTextAfter:
        if (m_legacyNumber.after.size() < 32)
            m_legacyNumber.after.append(text);
        return;
    default:
        return;
    }
}

void Parser::appendNormal(QStringView text)
{
    const CharProps &props = state().chars;
    // Hidden text (\v) is dropped.
    if (props.hidden)
        return;
    for (const QChar c : text) {
        // On the first control character other than tab, the whole piece is cleaned once and fed
        // through again.
        if (c.unicode() < 0x20 && c != u'\t') {
            // Control characters (the NUL after a RichEdit file's end) are no text.
            QString cleaned = text.toString();
            cleaned.removeIf([](QChar x) { return x.unicode() < 0x20 && x != u'\t'; });
            if (!cleaned.isEmpty())
                appendNormal(cleaned);
            return;
        }
    }
    // A run keeps one set of properties; different properties flush it and start a new run.
    if (!m_text.isEmpty() && !(m_textProps == props))
        flushText();
    if (m_text.isEmpty())
        m_textProps = props;
    m_text.append(text);
}

void Parser::flushText()
{
    if (m_text.isEmpty())
        return;
    // prepareContent is called before inserting, as endParagraph also does.
    prepareContent();
    if (m_textProps.field >= 0)
        m_fields[size_t(m_textProps.field)].resultHasText = true;
    // Characters that the document keeps for its own structure never come in as text.
    for (QChar &c : m_text) {
        const char16_t unit = c.unicode();
        if (unit == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
        else if (unit == QChar::ObjectReplacementCharacter || unit == 0xFDD0 || unit == 0xFDD1)
            c = QChar::ReplacementCharacter;
    }
    Output &o = out();
    QTextDocumentPrivate *document = QTextDocumentPrivate::get(o.document);
    int formatIndex;
    // Bookmarks waiting go onto this run's format as anchor names, in a one-off format that is not
    // cached and that no later run gets.
    if (!m_pendingBookmarks.isEmpty()) {
        QTextCharFormat format = charFormat(m_textProps);
        format.setAnchor(true);
        format.setAnchorNames(m_pendingBookmarks);
        m_pendingBookmarks.clear();
        formatIndex = document->formatCollection()->indexForFormat(format);
    } else {
        CachedFormat &cached = cachedFormat(m_textProps);
        // A format index belongs to one document's format collection; headers, footers and
        // footnotes have their own documents, so the index is recomputed when the output's
        // document differs.
        if (cached.document != o.document) {
            cached.index = document->formatCollection()->indexForFormat(cached.format);
            cached.document = o.document;
        }
        formatIndex = cached.index;
    }
    // Straight into the document's text: QTextCursor would hash the format for every run.
    document->insert(o.cursor.position(), m_text, formatIndex);
    o.blockHasContent = true;
    m_text.clear();
}

// Works on a copy of the paragraph properties, so what applyLegacyNumber changes does not stay on
// the group's state.
void Parser::applyBlockFormat()
{
    Output &o = out();
    ParaProps para = state().para;
    applyLegacyNumber(para);
    if (para.listOverride > 0)
        addListNumber(para.listOverride, para.listLevel);
    QTextBlockFormat format = blockFormat(para);
    // A \page waiting for this block, or \pagebb, puts a page break before it.
    if (o.blockPageBreak || state().para.pageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // The first listTextLength characters of the block, the \listtext number, are kept on the
    // block format.
    if (o.listTextLength > 0)
        format.setProperty(RichFormat::ListText, o.cursor.block().text().left(o.listTextLength));
    o.cursor.setBlockFormat(format);
    // An empty paragraph takes the group's character format, so it keeps that font and size.
    if (!o.blockHasContent)
        o.cursor.setBlockCharFormat(charFormat(state().chars));
}

// Opens no new block: it marks one pending and records the depth of the \par that ended this one.
// A waiting page break is used up by this block.
void Parser::endParagraph()
{
    flushText();
    prepareContent();
    applyBlockFormat();
    out().pendingParagraph = true;
    out().pendingDepth = depth();
    out().blockPageBreak = false;
}

// Ignored in tables. With a paragraph already ended, the break goes to the next one; with an empty
// block, to this block; otherwise the block is ended and the next one carries the break.
void Parser::pageBreak()
{
    flushText();
    Output &o = out();
    if (o.table || state().para.inTable)
        return; // Word ignores page breaks in cells
    if (o.pendingParagraph)
        o.pendingPageBreak = true;
    else if (!o.blockHasContent)
        o.blockPageBreak = true;
    else {
        endParagraph();
        out().pendingPageBreak = true;
    }
}

// A last paragraph not ended by \par still gets its format here, unless it is empty and carries no
// break. Then the edit block on this output's cursor is closed.
void Parser::finishOutput()
{
    Output &o = out();
    if (o.table)
        removeSpareRows();
    if (!o.pendingParagraph && (o.blockHasContent || o.blockPageBreak)) {
        QTextBlockFormat format = blockFormat(state().para);
        if (o.blockPageBreak || state().para.pageBreakBefore)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        o.cursor.setBlockFormat(format);
    }
    o.cursor.endEditBlock();
}

void Parser::handleSymbol(int symbol)
{
    if (m_skip > 0 && symbol != '*') {
        --m_skip;
        return;
    }
    switch (symbol) {
    // Escaped backslashes and braces are ordinary text bytes.
    case '\\':
    case '{':
    case '}': {
        const char byte = char(symbol);
        handleText(QByteArrayView(&byte, 1));
        return;
    }
    case '*':
        // Only "{\*\word" marks a destination to skip; a stray \* elsewhere means nothing.
        if (m_groupStart)
            state().ignorable = true;
        return;
    // \~ is a no-break space, \- a soft hyphen, \_ a non-breaking hyphen.
    case '~':
        appendText(u"\u00A0");
        return;
    case '-':
        appendText(u"\u00AD");
        return;
    case '_':
        appendText(u"\u2011");
        return;
    // A backslash before a line break ends a paragraph, as \par does, but only in the body.
    case '\n':
        if (state().dest == Dest::Normal)
            endParagraph();
        return;
    case '\t':
        appendText(u"\t");
        return;
    default:
        return;
    }
}

void Parser::handleUnicode(int value)
{
    if (value < 0)
        value += 65536;
    if (value < 0)
        value = 0xFFFD;
    // A code point above 0xFFFF given whole becomes a surrogate pair; one past 0x10FFFF becomes
    // U+FFFD.
    if (value > 0xFFFF && value <= 0x10FFFF) {
        const char32_t code = char32_t(value);
        appendText(QString::fromUcs4(&code, 1));
        return;
    }
    if (value > 0xFFFF)
        value = 0xFFFD;
    const char16_t unit = char16_t(value);
    // A high surrogate waits for its low half; a second one in a row turns the first into U+FFFD.
    if (QChar::isHighSurrogate(unit)) {
        if (m_highSurrogate)
            appendText(u"\uFFFD");
        m_highSurrogate = unit;
        return;
    }
    if (QChar::isLowSurrogate(unit)) {
        if (m_highSurrogate) {
            const char16_t pair[2] = {m_highSurrogate, unit};
            m_highSurrogate = 0;
            appendText(QStringView(pair, 2));
        } else {
            appendText(u"\uFFFD");
        }
        return;
    }
    appendText(QStringView(&unit, 1));
}

void Parser::handleBinary(int count)
{
    const QByteArrayView bytes = m_tokens.readBinary(qMax(0, count));
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (state().dest == Dest::Picture) {
        // Only a picture keeps them; a block that would pass maxPictureBytes is dropped entirely
        // and the picture marked too large.
        if (m_picture.data.size() + bytes.size() <= maxPictureBytes)
            m_picture.data.append(bytes.data(), bytes.size());
        else
            m_picture.tooLarge = true;
    }
}

void Parser::handleWord(QByteArrayView name, bool hasParam, int param)
{
    const Word word = lookup(name);
    if (word == Word::bin) {
        // Raw bytes, also inside skipped groups; a missing count means none.
        handleBinary(hasParam ? param : 0);
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    GroupState &s = state();
    const bool ignorable = s.ignorable;
    s.ignorable = false;
    if (s.dest == Dest::Skip)
        return;
    if (s.dest == Dest::Upr) {
        if (word == Word::ud)
            s.dest = s.uprOuter;
        return;
    }
    if (handleDestination(word, param))
        return;
    if (ignorable) {
        // {\*\unknown ...}: the whole group is ignored.
        s.dest = Dest::Skip;
        return;
    }
    switch (word) {
    case Word::uc:
        s.uc = qBound(0, param, 10);
        return;
    case Word::u:
        if (hasParam)
            handleUnicode(param);
        // Set even without a number: the next uc characters are the fallback for this one.
        m_skip = s.uc;
        return;
    case Word::ansi:
        m_docCodePage = 1252;
        m_decoderDirty = true;
        return;
    case Word::mac:
        m_docCodePage = 10000;
        m_decoderDirty = true;
        return;
    case Word::pc:
        m_docCodePage = 437;
        m_decoderDirty = true;
        return;
    case Word::pca:
        m_docCodePage = 850;
        m_decoderDirty = true;
        return;
    case Word::ansicpg:
        if (hasParam && param > 0)
            m_docCodePage = param;
        m_decoderDirty = true;
        return;
    case Word::deff:
        m_defaultFont = param;
        m_decoderDirty = true;
        return;
    default:
        break;
    }
    switch (s.dest) {
    case Dest::FontTable:
        if (word == Word::f) {
            // A new \f finishes the entry before it if that has a name but no ';'.
            if (m_fontEntry >= 0 && !m_pendingFont.name.isEmpty())
                finishFontEntry();
            m_fontEntry = param;
            m_fontEntryDepth = depth();
            m_pendingFont = FontEntry();
            m_decoderDirty = true;
        } else if (word == Word::fcharset) {
            m_pendingFont.charset = param;
            m_decoderDirty = true;
        } else if (word == Word::cpg) {
            m_pendingFont.codePage = param;
            m_decoderDirty = true;
        } else if (word == Word::pard || word == Word::par || word == Word::plain) {
            // A font table left open: the body follows inside it.
            if (m_fontEntry >= 0)
                finishFontEntry();
            for (GroupState &group : m_stack)
                if (group.dest == Dest::FontTable)
                    group.dest = Dest::Normal;
            handleParaWord(word, hasParam, param);
        }
        return;
    case Dest::ColorTable:
        if (word == Word::red)
            m_red = qBound(0, param, 255), m_colorSet = true;
        else if (word == Word::green)
            m_green = qBound(0, param, 255), m_colorSet = true;
        else if (word == Word::blue)
            m_blue = qBound(0, param, 255), m_colorSet = true;
        return;
    case Dest::Picture:
        switch (word) {
        case Word::pngblip:
            m_picture.type = PictureState::Png;
            break;
        case Word::jpegblip:
            m_picture.type = PictureState::Jpeg;
            break;
        case Word::dibitmap:
            m_picture.type = PictureState::Dib;
            break;
        case Word::wmetafile:
            m_picture.type = PictureState::Wmf;
            break;
        case Word::emfblip:
            m_picture.type = PictureState::Emf;
            break;
        case Word::picw:
            m_picture.picw = param;
            break;
        case Word::pich:
            m_picture.pich = param;
            break;
        case Word::picwgoal:
            m_picture.goalw = param;
            break;
        case Word::pichgoal:
            m_picture.goalh = param;
            break;
        case Word::picscalex:
            // Scales are percentages kept within 1 to 10000.
            m_picture.scalex = qBound(1, param, 10000);
            break;
        case Word::picscaley:
            m_picture.scaley = qBound(1, param, 10000);
            break;
        default:
            break;
        }
        return;
    case Dest::StyleSheet:
        // A style keeps at most 256 words, and only those isFormattingWord allows.
        if (word == Word::sbasedon)
            m_styleBase = param;
        else if (isFormattingWord(word) && m_styleWords.size() < 256)
            m_styleWords.push_back({word, hasParam, param});
        return;
    case Dest::Normal:
        // Both handlers are given every body word.
        handleCharWord(word, hasParam, param);
        handleParaWord(word, hasParam, param);
        return;
    case Dest::ListTable:
        handleListWord(word, hasParam, param);
        return;
    case Dest::LegacyList:
        handleLegacyNumberWord(word, param);
        return;
    default:
        return;
    }
}

// Returns true when the word was used here. false lets handleWord treat it as an ordinary word, as
// \s outside the style sheet or \pict outside the body.
bool Parser::handleDestination(Word word, int param)
{
    Q_UNUSED(param);
    GroupState &s = state();
    switch (word) {
    case Word::fonttbl:
        s.dest = Dest::FontTable;
        m_fontEntry = -1;
        m_pendingFont = FontEntry();
        return true;
    case Word::colortbl:
        s.dest = Dest::ColorTable;
        m_colors.clear();
        m_colorSet = false;
        return true;
    case Word::stylesheet:
        s.dest = Dest::StyleSheet;
        return true;
    case Word::s:
    case Word::cs:
    case Word::ds:
    case Word::ts:
        if (s.dest != Dest::StyleSheet)
            return false;
        finishStyle();
        // Example: \cs0 is stored as -1 and \cs5 as -6, so they never collide with \s numbers.
        m_styleNumber = word == Word::cs ? -1 - param : param; // character styles below 0
        m_styleDepth = depth();
        return true;
    case Word::pn:
        startLegacyNumber();
        return true;
    case Word::pntxta:
    case Word::pntxtb:
        if (s.dest == Dest::LegacyList)
            s.dest = word == Word::pntxta ? Dest::LegacyTextAfter : Dest::LegacyTextBefore;
        else
            s.dest = Dest::Skip;
        return true;
    case Word::info:
    case Word::nonshppict:
    case Word::shprslt:
    case Word::objdata:
    case Word::skipDestination:
        s.dest = Dest::Skip;
        return true;
    case Word::pict:
        // Pictures are read only in the body or in shape properties; the group's text becomes hex
        // data.
        if (s.dest != Dest::Normal && s.dest != Dest::ShapeInst)
            return false;
        flushText();
        s.dest = Dest::Picture;
        m_picture = PictureState();
        m_pictureDepth = depth();
        return true;
    case Word::field:
        if (s.dest != Dest::Normal && s.dest != Dest::FieldInstruction)
            return false;
        startField();
        return true;
    case Word::fldinst:
        // An instruction with no field open is skipped.
        if (m_fieldStack.empty())
            s.dest = Dest::Skip;
        else if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction)
            s.dest = Dest::FieldInstruction;
        return true;
    case Word::fldrslt: {
        if (m_fieldStack.empty()) {
            s.dest = Dest::Skip;
            return true;
        }
        const int index = m_fieldStack.back();
        FieldRecord &field = m_fields[size_t(index)];
        // Example: a field group at depth 3 has its own result at depth 4; a result at depth 5 or
        // deeper belongs to a field inside the instruction.
        if (depth() - field.depth > 1) {
            // A result deeper inside the instruction: a nested field's, part of the instruction.
            if (s.dest != Dest::FieldInstruction)
                s.dest = Dest::Skip;
            return true;
        }
        if (field.inInstruction) {
            s.dest = Dest::Skip;
            return true;
        }
        flushText();
        s.dest = Dest::Normal;
        parseFieldInstruction(field);
        // A kept field inside another's result (a page reference in a link) stays plain text.
        if (!field.href.isEmpty() || field.live || (field.kept && s.chars.field < 0))
            s.chars.field = index;
        return true;
    }
    case Word::header:
    case Word::headerl:
    case Word::headerr:
    case Word::headerf:
    case Word::footer:
    case Word::footerl:
    case Word::footerr:
    case Word::footerf: {
        startHeaderFooter(word);
        return true;
    }
    case Word::shppict:
    case Word::shp:
    case Word::object:
    case Word::result:
        return true; // their content is read as it comes
    case Word::shpinst:
        if (s.dest == Dest::Normal)
            s.dest = Dest::ShapeInst;
        return true;
    case Word::shptxt:
        if (s.dest == Dest::ShapeInst)
            s.dest = Dest::Normal;
        return true;
    case Word::bkmkstart:
        flushText();
        // Bookmark names are collected only in the body.
        s.dest = s.dest == Dest::Normal ? Dest::BookmarkStart : Dest::Skip;
        m_collected.clear();
        return true;
    case Word::bkmkend:
        s.dest = Dest::BookmarkEnd;
        return true;
    case Word::upr:
        s.uprOuter = s.dest;
        s.dest = Dest::Upr;
        return true;
    case Word::ud:
        return true;
    case Word::footnote:
        startFootnote();
        return true;
    case Word::listtable:
    case Word::listoverridetable:
        startListTable(word);
        return true;
    case Word::leveltext:
        if (s.dest != Dest::ListTable)
            return false;
        m_levelTextDepth = depth();
        return true;
    case Word::listtext:
        if (s.dest != Dest::Normal)
            return false;
        startListText();
        return true;
    case Word::fldlock:
        if (!m_fieldStack.empty() && s.dest == Dest::Normal)
            m_fields[size_t(m_fieldStack.back())].locked = true;
        return true;
    default:
        return false;
    }
}

// Bytes still waiting are decoded first, so the name is complete. At most 4096 fonts are kept;
// control characters and outer spaces leave the name, and without \cpg the code page comes from
// \fcharset. Cached formats and the decoder may depend on the font, so both are renewed.
void Parser::finishFontEntry()
{
    if (m_fontEntry < 0)
        return;
    if (!m_bytes.isEmpty())
        flushBytes();
    if (m_fonts.size() < 4096) {
        m_pendingFont.name.removeIf([](QChar c) { return c.unicode() < 0x20; });
        m_pendingFont.name = m_pendingFont.name.trimmed();
        if (!m_pendingFont.codePage)
            m_pendingFont.codePage = CodePageDecoder::codePageOfCharset(m_pendingFont.charset);
        m_fonts.insert(m_fontEntry, m_pendingFont);
    }
    m_fontEntry = -1;
    m_pendingFont = FontEntry();
    m_formats.clear();
    m_decoderDirty = true;
}

void Parser::finishStyle()
{
    // Stored only when \s, \cs, \ds or \ts gave a number; at most 4096 styles.
    if (m_styleNumber != INT_MIN && m_styles.size() < 4096)
        m_styles.insert(m_styleNumber, Style{std::move(m_styleWords), m_styleBase});
    // Flattened styles may include this one, so they are worked out again.
    m_flatStyles.clear();
    m_styleWords.clear();
    m_styleNumber = INT_MIN;
    m_styleBase = INT_MIN;
}

// A style's words with those of the styles it is based on first, at most 64 in all, worked
// out once: a document that names its styles a million times costs no more than that.
const std::vector<Parser::StyleWord> &Parser::styleWords(int number)
{
    auto flat = m_flatStyles.find(number);
    if (flat != m_flatStyles.end())
        return flat->second;
    std::vector<int> chain;
    // Walks at most 8 styles up the \sbasedon chain and stops at a repeat. Character style bases
    // are stored as -1 - base, as their numbers are.
    for (int current = number; chain.size() < 8;) {
        const auto it = m_styles.constFind(current);
        if (it == m_styles.constEnd()
            || std::find(chain.begin(), chain.end(), current) != chain.end())
            break;
        chain.push_back(current);
        if (it->base == INT_MIN)
            break;
        current = number < 0 ? -1 - it->base : it->base;
    }
    std::vector<StyleWord> words;
    // Bases come first, so a style's own words override theirs. Example: s2 based on s1, based on
    // s0, gives the words of s0, s1, s2 in that order.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const StyleWord &word : m_styles.value(*it).words)
            if (words.size() < 64)
                words.push_back(word);
    return m_flatStyles.emplace(number, std::move(words)).first->second;
}

void Parser::applyStyle(int number, bool charactersOnly)
{
    // charactersOnly lets a character style leave paragraph properties alone.
    for (const StyleWord &word : styleWords(number)) {
        handleCharWord(word.word, word.hasParam, word.param);
        if (!charactersOnly)
            handleParaWord(word.word, word.hasParam, word.param);
    }
}

} // namespace RtfParsing

namespace RtfReader {

// Builds a parser for one read and replaces the document's content.
void read(QByteArrayView rtf, RichDocument &document)
{
    RtfParsing::Parser parser(rtf, document);
    parser.run();
}

} // namespace RtfReader
