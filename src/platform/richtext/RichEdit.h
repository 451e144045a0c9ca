#pragma once

#include "DocumentIO.h"
#include "PageLayout.h"

#include <QTextEdit>

class RichDocument;

// The rich-text control: document, file name, modified flag, load and save formats.
class RichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);

    RichDocument *richDocument() const { return m_document; }

    // Empty document, no last file name, not modified, default page layout.
    void clear();

    bool isModified() const;
    void setModified(bool modified);

    QString lastFileName() const { return m_lastFileName; }
    void setLastFileName(const QString &fileName) { m_lastFileName = fileName; }

    DocumentIO::Format textLoadFormat() const { return m_loadFormat; }
    void setTextLoadFormat(DocumentIO::Format format) { m_loadFormat = format; }
    DocumentIO::Format textSaveFormat() const { return m_saveFormat; }
    void setTextSaveFormat(DocumentIO::Format format) { m_saveFormat = format; }

    PageLayout pageLayout() const;
    void setPageLayout(const PageLayout &layout);

    // Reads the file in the load format; the file becomes the last file name and the
    // document is not modified. Throws ScribletError with a readable message.
    void loadFromFile(const QString &fileName);
    // Writes the document in the save format through a temporary file.
    void saveToFile(const QString &fileName);

    void insertText(const QString &text);

signals:
    // The document's content changed (typing, insertion, formatting).
    void changed();

private:
    RichDocument *m_document;
    QString m_lastFileName;
    DocumentIO::Format m_loadFormat = DocumentIO::Format::Auto;
    DocumentIO::Format m_saveFormat = DocumentIO::Format::Auto;
};
