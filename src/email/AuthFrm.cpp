/*
 * A modal dialog that asks for the SMTP user name and password. It shows a fixed introduction on a
 * white label and uses navy Arial text. The caller fills in the fields, calls exec() and reads
 * them back from ui after an accept. The dialog accepts only when both fields are filled in.
 */
#include "AuthFrm.h"

#include "ErrorReport.h"
#include "ui_AuthFrm.h"

#include <QPushButton>

namespace {

QString introduction()
{
    // The text is joined from pieces, with CR-LF pairs between paragraphs. It is set once, in the
    // constructor.
    return QStringLiteral(" If you are using the Dynamic DNS method, you do not need to provide "
                          "authorization. Even if you are using the Hostname method, you probably "
                          "do not need to provide authentication.")
           + QStringLiteral("\r\n\r\n")
           + QStringLiteral(" Some email hosts require authentication before you can send email "
                            "through their server.")
           + QStringLiteral("\r\n\r\n")
           + QStringLiteral(" If Your host requires authentication to send email, you can enter "
                            "your user id and password here. ")
           + QStringLiteral("\r\n")
           + QStringLiteral(" Corrivo will provide that information to your email host.");
}

} // namespace

TAuthenticationForm::TAuthenticationForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TAuthenticationForm)
{
    ui->setupUi(this);
    QFont navyArial(QStringLiteral("Arial"));
    setFont(navyArial);
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    // The navy colour applies to WindowText on the dialog's palette, which its child widgets
    // inherit.
    setPalette(navy);
    QPalette white = ui->Label1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ui->Label1->setPalette(white);
    ui->Label1->setText(introduction());
    connect(ui->CMDaccept, &QPushButton::clicked, this, guarded([this] { CMDacceptClick(); }));
    connect(ui->CMDcancel, &QPushButton::clicked, this, guarded([this] { CMDcancelClick(); }));
}

TAuthenticationForm::~TAuthenticationForm()
{
    delete ui;
}

void TAuthenticationForm::CMDacceptClick()
{
    // The user name is checked before the password. For example, with a name but no password, the
    // password field gets the focus and the dialog stays open.
    QLineEdit *empty = ui->edUsername->text().isEmpty()   ? ui->edUsername
                       : ui->edPassword->text().isEmpty() ? ui->edPassword
                                                          : nullptr;
    if (empty) {
        ErrorReport::showPlain(QStringLiteral("enter a username"));
        empty->setFocus();
        return;
    }
    // This is reached only when neither field is empty.
    accept();
}

void TAuthenticationForm::CMDcancelClick()
{
    reject();
}
