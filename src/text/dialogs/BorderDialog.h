#pragma once

#include <QDialog>
#include <QTextBlockFormat>

#include <memory>

namespace Ui {
class BorderDialog;
}

// Borders around paragraphs: sides, line width, distance from the text and colour.
class BorderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BorderDialog(QWidget *parent = nullptr);
    ~BorderDialog() override;

    void setFormat(const QTextBlockFormat &format);
    // The border properties only, to merge into each selected paragraph.
    QTextBlockFormat format() const;

private:
    std::unique_ptr<Ui::BorderDialog> m_ui;
};
