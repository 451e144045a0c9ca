/*
 * Moves the document through QIODevice streams and inserts pictures and fields at the cursor,
 * leaving format work to DocumentIO and RichDocument. Each edit works on a copy of the text cursor
 * and writes it back, so the cursor ends after what was inserted.
 */
#include "RichEdit.h"

#include "RichDocument.h"
#include "ScribletError.h"

#include <QIODevice>
#include <QImage>
#include <QTextCursor>

void RichEdit::loadFromStream(QIODevice &device)
{
    if (!device.isReadable())
        throw ScribletError(QStringLiteral("The document stream cannot be read."));
    const QByteArray bytes = device.readAll();
    // An empty document takes the whole-load path; otherwise the bytes are inserted at the cursor
    // as one edit block.
    if (m_document->isEmpty()) {
        loadDocument(bytes, QString());
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    DocumentIO::insert(*m_document, cursor, bytes, m_loadFormat);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void RichEdit::saveToStream(QIODevice &device)
{
    const QByteArray bytes = DocumentIO::save(*m_document, m_saveFormat);
    // A device that is not writable, or a short write, both throw.
    if (!device.isWritable() || device.write(bytes) != bytes.size())
        throw ScribletError(
                QStringLiteral("The document could not be written: %1").arg(device.errorString()));
}

void RichEdit::insertPicture(const QImage &image, int widthTwips, int heightTwips)
{
    QTextCursor cursor = textCursor();
    m_document->insertPicture(cursor, image, widthTwips, heightTwips);
    setTextCursor(cursor);
}

void RichEdit::insertTextField(const QString &name)
{
    QTextCursor cursor = textCursor();
    m_document->insertTextField(cursor, name);
    setTextCursor(cursor);
}
