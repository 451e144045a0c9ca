/*
 * Adds a page layout to Qt's text document and emits pageLayoutChanged only when a new layout
 * differs.
 */
#include "RichDocument.h"

RichDocument::RichDocument(QObject *parent)
    : QTextDocument(parent)
{}

void RichDocument::setPageLayout(const PageLayout &layout)
{
    if (layout == m_pageLayout)
        return;
    m_pageLayout = layout;
    emit pageLayoutChanged();
}

void RichDocument::reset()
{
    clear();
    setPageLayout(PageLayout());
}
