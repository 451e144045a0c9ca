#include "RichEdit.h"

#include "EditingLayout.h"
#include "RichDocument.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

RichEdit::RichEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_document(new RichDocument(this))
{
    m_document->setDocumentLayout(new EditingLayout(m_document));
    setDocument(m_document);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setUpView();
}

void RichEdit::clear()
{
    m_document->reset();
    m_lastFileName.clear();
    setCurrentCharFormat(QTextCharFormat());
    setModified(false);
}

bool RichEdit::isModified() const
{
    return m_document->isModified();
}

void RichEdit::setModified(bool modified)
{
    m_document->setModified(modified);
}

PageLayout RichEdit::pageLayout() const
{
    return m_document->pageLayout();
}

void RichEdit::setPageLayout(const PageLayout &layout)
{
    m_document->setPageLayout(layout);
}

void RichEdit::loadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    loadDocument(file.readAll(), fileName);
    m_lastFileName = fileName;
    setModified(false);
}

void RichEdit::loadDocument(const QByteArray &bytes, const QString &fileName)
{
    // A cursor in the document would end up at the end of the text read in, or selecting all of
    // it, and every page would be laid out to show that. It waits in an empty document instead
    // and comes back to the start: the first pages are laid out at once, the rest while the
    // window waits for input.
    QTextDocument waiting;
    setTextCursor(QTextCursor(&waiting));
    const auto toStart = qScopeGuard([this] {
        setTextCursor(QTextCursor(m_document));
        verticalScrollBar()->setValue(0); // the first page from its top
        emit cursorPositionChanged();     // in another document, at the same position
    });
    DocumentIO::load(*m_document, bytes, m_loadFormat, fileName);
}

void RichEdit::saveToFile(const QString &fileName)
{
    const QByteArray bytes = DocumentIO::save(*m_document, m_saveFormat, fileName);
    SafeWrite::writeFile(fileName, bytes);
    m_lastFileName = fileName;
    setModified(false);
}

namespace {

void setPageBreakBefore(QTextCursor &cursor, bool pageBreak)
{
    QTextBlockFormat format = cursor.blockFormat();
    format.setPageBreakPolicy(pageBreak ? QTextFormat::PageBreak_AlwaysBefore
                                        : QTextFormat::PageBreak_Auto);
    cursor.setBlockFormat(format);
}

// Paragraphs split off a paragraph that starts a page inherit its format but must not start
// pages of their own.
void insertLines(QTextCursor &cursor, const QString &text)
{
    QTextBlock split = cursor.block();
    const bool startsPage
            = split.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
    cursor.insertText(text);
    if (!startsPage)
        return;
    for (QTextBlock block = split.next(); block.isValid() && block.position() <= cursor.position();
         block = block.next()) {
        QTextCursor inBlock(block);
        setPageBreakBefore(inBlock, false);
    }
}

} // namespace

void RichEdit::insertText(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    const QStringList pieces = text.split(QChar(12));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            cursor.insertBlock();
            setPageBreakBefore(cursor, true);
        }
        insertLines(cursor, pieces.at(i));
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}
