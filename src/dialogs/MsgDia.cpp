/*
 * Builds and runs the program's modal three-button question window. createQuestion fills a
 * TDiaForm with the message and the three captions. DiaAsk and DiaAskConfirm then exec the form
 * and return its ResultCode. Each button's click handler sets ResultCode to 1, 2 or 3 before
 * closing the dialog with its own modal result. ResultCode stays 0 when the window ends any other
 * way. Escape and Enter are swallowed, so only a button or the close box can end the question.
 */
#include "MsgDia.h"

#include "BlueGradient.h"
#include "ui_MsgDia.h"

#include <QKeyEvent>
#include <memory>

namespace {
// Modal results of the three buttons: OK, Ignore and Abort.
constexpr int okResult = 1;
constexpr int ignoreResult = 5;
constexpr int abortResult = 3;

// A button is hidden when its caption is empty, and the first visible button gets the focus.
// Example: captions "Yes", "", "Cancel" hide Btn2 and focus Btn1. With all three captions empty,
// no button is visible and none is focused, so only the close box ends the window, with ResultCode
// 0.
std::unique_ptr<TDiaForm> createQuestion(const QString &message,
                                         const QString &caption1,
                                         const QString &caption2,
                                         const QString &caption3)
{
    auto form = std::make_unique<TDiaForm>();
    form->ui->Label1->setText(message);
    QPushButton *buttons[] = {form->ui->Btn1, form->ui->Btn2, form->ui->btn3};
    const QString captions[] = {caption1, caption2, caption3};
    QPushButton *focusButton = nullptr;
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setText(captions[i]);
        buttons[i]->setVisible(!captions[i].isEmpty());
        if (!focusButton && !captions[i].isEmpty())
            focusButton = buttons[i];
    }
    if (focusButton)
        focusButton->setFocus();
    return form;
}
} // namespace

TDiaForm::TDiaForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TDiaForm)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Pins the window to the size the designer form gave it after setupUi, so it cannot be
    // resized.
    setFixedSize(size());
    connect(ui->Btn1, &QPushButton::clicked, this, &TDiaForm::Btn1Click);
    connect(ui->Btn2, &QPushButton::clicked, this, &TDiaForm::Btn2Click);
    connect(ui->btn3, &QPushButton::clicked, this, &TDiaForm::btn3Click);
}

TDiaForm::~TDiaForm()
{
    delete ui;
}

void TDiaForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}

void TDiaForm::keyPressEvent(QKeyEvent *event)
{
    // Only a button or the close box end the question: Escape does nothing, and with no
    // default button Enter does something only on a focused button (which handles it itself).
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDiaForm::Btn1Click()
{
    // ResultCode is what the callers return. The value passed to done() only becomes exec()'s
    // return, which DiaAsk and DiaAskConfirm ignore.
    ResultCode = 1;
    done(okResult);
}

void TDiaForm::Btn2Click()
{
    ResultCode = 2;
    done(ignoreResult);
}

void TDiaForm::btn3Click()
{
    ResultCode = 3;
    done(abortResult);
}

int DiaAsk(const QString &message,
           const QString &caption1,
           const QString &caption2,
           const QString &caption3)
{
    const auto form = createQuestion(message, caption1, caption2, caption3);
    form->exec();
    return form->ResultCode;
}

int DiaAskConfirm(const QString &message,
                  const QString &caption1,
                  const QString &caption2,
                  const QString &caption3,
                  bool &alwaysConfirm)
{
    const auto form = createQuestion(message, caption1, caption2, caption3);
    form->ui->cbAlwaysShow->setVisible(true);
    form->exec();
    // The check box state is copied out whichever button, or the close box, ended the window.
    alwaysConfirm = form->ui->cbAlwaysShow->isChecked();
    return form->ResultCode;
}
