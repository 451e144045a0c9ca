/*
 * Asks for a page number from 1 to the page count. The field accepts only digits, the two spin
 * buttons step the number within that range, and the Go button's caption repeats the typed number.
 */
#include "GotoFrm.h"
#include "ui_GotoFrm.h"

#include "BlueGradient.h"

#include <QKeyEvent>

TGotoForm::TGotoForm(int pageCount, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , PageCount(qMax(pageCount, 1))
    , ui(new Ui::TGotoForm)
{
    ui->setupUi(this);
    ui->Edit1->installEventFilter(this);
    connect(ui->Edit1, &QLineEdit::textChanged, this, &TGotoForm::Edit1Change);
    connect(ui->RxSpinButtonTop, &QToolButton::clicked, this, &TGotoForm::RxSpinButton1TopClick);
    connect(ui->RxSpinButtonBottom,
            &QToolButton::clicked,
            this,
            &TGotoForm::RxSpinButton1BottomClick);
    connect(ui->GotoCMD, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelCMD, &QPushButton::clicked, this, &QDialog::reject);
}

TGotoForm::~TGotoForm()
{
    delete ui;
}

int TGotoForm::Page() const
{
    return ui->Edit1->text().toInt();
}

// Only digits and Backspace reach the page field.
bool TGotoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edit1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Keys that produce no printable text, such as Backspace, pass through; a printable key
        // that is not a digit is swallowed by returning true.
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
        if (printable && !typed.at(0).isDigit())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TGotoForm::Edit1Change()
{
    ui->GotoCMD->setText(QStringLiteral("&Go to Page Number  ") + ui->Edit1->text());
}

void TGotoForm::RxSpinButton1TopClick()
{
    // For example, with PageCount 5 the text 5 stays 5, and empty text reads as 0 and steps to 1.
    ui->Edit1->setText(QString::number(qMin(Page() + 1, PageCount)));
}

void TGotoForm::RxSpinButton1BottomClick()
{
    // Empty text or 0 gives qMax(-1, 1), which is 1.
    ui->Edit1->setText(QString::number(qMax(Page() - 1, 1)));
}

void TGotoForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}
