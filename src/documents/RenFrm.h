#pragma once

#include <QDialog>

namespace Ui {
class TGetRenameForm;
}

// The prompt for a file's new name; it has only an OK button.
class TGetRenameForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGetRenameForm(QWidget *parent = nullptr);
    ~TGetRenameForm() override;

    Ui::TGetRenameForm *ui;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void CloseCMDClick();
};
