/*
 * Builds the rename prompt, a fixed-size dialog painted with the blue gradient whose only button
 * accepts; the caller reads Edit1 once it closes.
 */
#include "RenFrm.h"

#include "BlueGradient.h"
#include "ui_RenFrm.h"

TGetRenameForm::TGetRenameForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TGetRenameForm)
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->Edit1->setFocus();
    connect(ui->CloseCMD, &QPushButton::clicked, this, &TGetRenameForm::CloseCMDClick);
}

TGetRenameForm::~TGetRenameForm()
{
    delete ui;
}

void TGetRenameForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}

void TGetRenameForm::CloseCMDClick()
{
    accept();
}
