/*
 * Lists the installed printers and lets the user confirm the one used for faxes. The constructor
 * sets up the form, a menu bar with Help, and the click handler. FormCreate then sizes, centres
 * and fills the list. A click, or Enter caught by the event filter, leads to ListBox1Click, which
 * asks for confirmation. A confirmed name goes to ChosenDriverName and the dialog is accepted.
 */
#include "FaxPrin.h"
#include "ui_FaxPrin.h"

#include "BlueGradient.h"
#include "CentreOnScreen.h"
#include "ErrorReport.h"
#include "HelpViewer.h"
#include "MsgDia.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QPrinterInfo>

namespace {
// The fixed row height for each printer entry. The width of 0 in the size hint leaves the width to
// the list.
constexpr int itemHeight = 14;
}

TFaxPrinterForm::TFaxPrinterForm(const QString &currentDriverName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , CurrentDriverName(currentDriverName)
    , ui(new Ui::TFaxPrinterForm)
    , MainMenu1(new QMenuBar(this))
{
    ui->setupUi(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu bar goes into the layout's menu-bar slot, above the designed widgets.
    layout()->setMenuBar(MainMenu1);
    QAction *help = MainMenu1->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, guarded([this] { Help1Click(); }));
    connect(ui->CloseCMD, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->ListBox1, &QListWidget::itemClicked, this, guarded([this](QListWidgetItem *item) {
                ListBox1Click(item);
            }));
    // Installed so Enter on the list can be caught in eventFilter.
    ui->ListBox1->installEventFilter(this);
    FormCreate();
}

TFaxPrinterForm::~TFaxPrinterForm()
{
    delete ui;
}

void TFaxPrinterForm::FormCreate()
{
    // The size is settled before centring, so CentreOnScreen works from the final size.
    adjustSize();
    CentreOnScreen(*this);
    for (const QString &name : QPrinterInfo::availablePrinterNames()) {
        auto *item = new QListWidgetItem(name, ui->ListBox1);
        item->setSizeHint(QSize(0, itemHeight));
    }
    ui->lblCurrentPrinter->setText(CurrentDriverName);
}

void TFaxPrinterForm::ListBox1Click(const QListWidgetItem *item)
{
    if (!item)
        return;
    const QString name = item->text();
    // Only an answer of 1 confirms. Any other answer leaves the dialog open with ChosenDriverName
    // unchanged.
    if (DiaAsk(QStringLiteral("Send faxes to:  ") + name + u'?',
               QStringLiteral(" &Yes "),
               QString(),
               QStringLiteral("&Cancel "))
        != 1)
        return;
    ChosenDriverName = name;
    accept();
}

// The keyboard chooses the current entry with Enter, as a click does.
bool TFaxPrinterForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // This runs under ErrorReport like the guarded click handler. The key is consumed even
            // when no row is current, and ListBox1Click ignores the null item in that case.
            ErrorReport::run([this] { ListBox1Click(ui->ListBox1->currentItem()); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFaxPrinterForm::Help1Click()
{
    HelpViewer::showContext(HelpContext::FaxHelp);
}

void TFaxPrinterForm::paintEvent(QPaintEvent *)
{
    // The whole background is painted with the gradient, and the event's region is not used.
    PaintBlueGradient(this);
}
