#pragma once

#include "TabLeaders.h"

#include <QDialog>
#include <QTextBlockFormat>
#include <QTextOption>

#include <memory>

namespace Ui {
class ParagraphDialog;
}

// Indents, spacing, line spacing, alignment and tab stops of paragraphs; lengths in the
// measurement unit, tab stops from the left margin as the ruler shows them.
class ParagraphDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ParagraphDialog(QWidget *parent = nullptr);
    ~ParagraphDialog() override;

    void setFormat(const QTextBlockFormat &format);
    // The edited properties only, to merge into each selected paragraph: the tab stops and their
    // leaders only when they were changed here.
    QTextBlockFormat format() const;

private:
    struct TabStop
    {
        int twips; // from the left margin
        QTextOption::TabType type;
        TabLeaders::Leader leader;
    };

    void setTabStop();
    void clearTabStop();
    void clearAllTabStops();
    void showTabStop(int row);
    void listTabStops(int current);

    std::unique_ptr<Ui::ParagraphDialog> m_ui;
    QList<TabStop> m_tabStops; // by position
    bool m_tabStopsChanged = false;
    int m_indentLevel = 0;
};
