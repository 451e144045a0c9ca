#pragma once

#include <QDialog>

namespace Ui {
class TAuthenticationForm;
}

// Asks for the SMTP user name and password (masked) and whether the password may travel
// unencrypted.
class TAuthenticationForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAuthenticationForm(QWidget *parent = nullptr);
    ~TAuthenticationForm() override;

    Ui::TAuthenticationForm *ui;

    void CMDacceptClick();
    void CMDcancelClick();
};
