#pragma once

#include <QDialog>
#include <QTextBlockFormat>

#include <memory>

namespace Ui {
class ParagraphDialog;
}

// Indents, spacing, line spacing and alignment of paragraphs; lengths in the measurement unit.
class ParagraphDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ParagraphDialog(QWidget *parent = nullptr);
    ~ParagraphDialog() override;

    void setFormat(const QTextBlockFormat &format);
    // The edited properties only, to merge into each selected paragraph.
    QTextBlockFormat format() const;

private:
    std::unique_ptr<Ui::ParagraphDialog> m_ui;
};
