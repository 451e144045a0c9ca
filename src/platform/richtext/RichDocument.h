#pragma once

#include "PageLayout.h"

#include <QTextDocument>

// The document model: Qt's text document plus what a letter carries beside its text.
class RichDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit RichDocument(QObject *parent = nullptr);

    const PageLayout &pageLayout() const { return m_pageLayout; }
    void setPageLayout(const PageLayout &layout);

    // Empties text and formats and restores the default page layout.
    void reset();

signals:
    void pageLayoutChanged();

private:
    PageLayout m_pageLayout;
};
