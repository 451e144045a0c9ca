#pragma once

#include <QDialog>

namespace Ui {
class TDiaForm;
}

// The program's three-button question window.
class TDiaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDiaForm(QWidget *parent = nullptr);
    ~TDiaForm() override;

    quint8 ResultCode = 0;
    Ui::TDiaForm *ui;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Btn1Click();
    void Btn2Click();
    void btn3Click();
};

// 1, 2, 3: the left, middle or right button; 0: closed without a button.
// An empty caption hides its button.
int DiaAsk(const QString &message,
           const QString &caption1,
           const QString &caption2,
           const QString &caption3);
// As DiaAsk, with the "Always confirm" check box; its final state goes to alwaysConfirm.
int DiaAskConfirm(const QString &message,
                  const QString &caption1,
                  const QString &caption2,
                  const QString &caption3,
                  bool &alwaysConfirm);
