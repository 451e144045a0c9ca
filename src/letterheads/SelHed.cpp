/*
 * Letterhead list dialog: the buttons act on the selected name through LetterheadFolder, and
 * FillList reloads the names after each new, renamed or deleted letterhead. The default letterhead
 * is the caller's string, held by reference and rewritten and saved by the default buttons.
 * Handlers are connected through guarded. After the dialog closes, the caller reads the chosen
 * name from the selection, which reject clears.
 */
#include "SelHed.h"
#include "ui_SelHed.h"

#include "BlueGradient.h"
#include "CentreOnScreen.h"
#include "DocumentWindow.h"
#include "ErrorReport.h"
#include "IniUnit.h"
#include "InpDlg.h"
#include "LetterheadFolder.h"
#include "MsgDia.h"

#include <QMenuBar>
#include <QMessageBox>

namespace {
constexpr int itemHeight = 14;
constexpr int scrollExtent = 1000; // pixels the list scrolls sideways
constexpr int helpContext = 690;

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}
} // namespace

TSelectLetterHeadForm::TSelectLetterHeadForm(QString &defaultLetterhead,
                                             std::function<void(QWidget *)> openDesigner,
                                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(new Ui::TSelectLetterHeadForm)
    , MainMenu1(new QMenuBar(this))
    , InputDlg1(new TInputDlg(this))
    , m_defaultLetterhead(defaultLetterhead)
    , m_openDesigner(std::move(openDesigner))
{
    ui->setupUi(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout()->setMenuBar(MainMenu1);
    QAction *help = MainMenu1->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, guarded([this] { Help1Click(); }));
    InputDlg1->setObjectName(QStringLiteral("InputDlg1"));
    InputDlg1->ValidInput = inAll;
    // These are only the starting settings; the description editor sets ValidInput to
    // inAlphaNumber before each use.
    InputDlg1->MaxChars = 0;

    const std::initializer_list<std::pair<QPushButton *, void (TSelectLetterHeadForm::*)()>>
            handlers = {{ui->EditDescriptionCMD, &TSelectLetterHeadForm::EditDescriptionCMDClick},
                        {ui->DeleteCMD, &TSelectLetterHeadForm::DeleteCMDClick},
                        {ui->NewCMD, &TSelectLetterHeadForm::NewCMDClick},
                        {ui->MakeDefaultCMD, &TSelectLetterHeadForm::MakeDefaultCMDClick},
                        {ui->ClearDefaultCMD, &TSelectLetterHeadForm::ClearDefaultCMDClick},
                        {ui->UseCMD, &TSelectLetterHeadForm::UseCMDClick},
                        {ui->CloseCMD, &TSelectLetterHeadForm::CloseCMDClick}};
    // The init-capture copies the member pointer into each lambda, since the structured binding
    // lasts only one loop pass.
    for (const auto &[button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, guarded([this, handler = handler] {
                    (this->*handler)();
                }));
    // A double click takes the same path as Use, including its selection check.
    connect(ui->lbDescription, &QListWidget::itemDoubleClicked, this, guarded([this] {
                UseCMDClick();
            }));
    ErrorReport::run([this] { FormCreate(); });
}

TSelectLetterHeadForm::~TSelectLetterHeadForm()
{
    delete ui;
}

void TSelectLetterHeadForm::FormCreate()
{
    // The size is settled before centring, so the centre is worked out from the final size.
    adjustSize();
    CentreOnScreen(*this);
    FillList();
}

void TSelectLetterHeadForm::FillList()
{
    ui->lbDescription->clear();
    for (const QString &name : LetterheadFolder::names()) {
        auto *item = new QListWidgetItem(name, ui->lbDescription);
        // Each row is 1000 pixels wide and 14 high, so the list can scroll sideways up to that
        // width.
        item->setSizeHint(QSize(scrollExtent, itemHeight));
    }
}

QString TSelectLetterHeadForm::SelectedName() const
{
    const QList<QListWidgetItem *> selected = ui->lbDescription->selectedItems();
    // Only the first selected item counts.
    return selected.isEmpty() ? QString() : selected.constFirst()->text();
}

QString TSelectLetterHeadForm::requireSelection()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        ErrorReport::showPlain(QStringLiteral("Please select a letterhead"));
    return name;
}

void TSelectLetterHeadForm::UseCMDClick()
{
    if (requireSelection().isEmpty())
        return;
    accept();
}

void TSelectLetterHeadForm::CloseCMDClick()
{
    reject();
}

// Escape and the close box end here too: closing without Use chooses nothing.
void TSelectLetterHeadForm::reject()
{
    // With the selection cleared, SelectedName gives "" after the window closes, which the caller
    // takes as no choice.
    ui->lbDescription->clearSelection();
    QDialog::reject();
}

void TSelectLetterHeadForm::NewCMDClick()
{
    // Without a designer callback the button only reloads the list. With one, the list is reloaded
    // after the designer returns, so a letterhead saved there appears.
    if (m_openDesigner)
        m_openDesigner(this);
    FillList();
}

void TSelectLetterHeadForm::EditDescriptionCMDClick()
{
    const QString oldName = requireSelection();
    if (oldName.isEmpty())
        return;
    InputDlg1->ValidInput = inAlphaNumber;
    InputDlg1->LabelCaption = QStringLiteral("Edit the Description");
    InputDlg1->InputString = oldName;
    if (!InputDlg1->Execute())
        return;
    const QString newName = InputDlg1->InputString;
    // The input dialog and isValidName use the same allowed set; this check also refuses a name
    // made only of blanks.
    if (!LetterheadFolder::isValidName(newName)) {
        ErrorReport::showPlain(
                QStringLiteral("A letterhead name holds letters, digits, blanks and hyphens."));
        return;
    }
    if (LetterheadFolder::exists(newName)) {
        const auto answer = QMessageBox::critical(
                this,
                quoted(newName) + QStringLiteral(" Exists"),
                quoted(newName)
                        + QStringLiteral(" already exists.\nDo you want to overwrite the "
                                         "current copy?\n\n"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Any answer but Yes, Cancel or a closed box included, leaves the files as they are.
        if (answer != QMessageBox::Yes)
            return;
    }
    // A ScribletError from the rename leaves this handler before FillList, so the list keeps its
    // old lines.
    LetterheadFolder::rename(oldName, newName);
    FillList();
}

void TSelectLetterHeadForm::DeleteCMDClick()
{
    const QString oldName = requireSelection();
    if (oldName.isEmpty())
        return;
    const auto answer = QMessageBox::critical(
            this,
            QStringLiteral("Delete ") + quoted(oldName) + u'?',
            QStringLiteral("Delete ") + quoted(oldName)
                    + QStringLiteral("?\nThe letterhead file goes to the Trash."),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    LetterheadFolder::moveToTrash(oldName);
    FillList();
}

void TSelectLetterHeadForm::MakeDefaultCMDClick()
{
    const QString name = requireSelection();
    if (name.isEmpty())
        return;
    if (DiaAsk(QStringLiteral("This will make ") + quoted(name)
                       + QStringLiteral(" the default letterhead"),
               QStringLiteral(" &Ok "),
               QString(),
               QStringLiteral(" &Cancel "))
        != 1)
        return;
    // The caller's string changes at once, before it is written to the settings.
    m_defaultLetterhead = name;
    SaveDefaultLetterhead(m_defaultLetterhead);
    // Yes goes on to Use, which accepts the dialog because the name is still selected.
    if (DiaAsk(quoted(name)
                       + QStringLiteral(" has been made the default. Do you want to use it now?"),
               QStringLiteral(" &Yes "),
               QStringLiteral(" &No "),
               QString())
        == 1)
        UseCMDClick();
}

void TSelectLetterHeadForm::ClearDefaultCMDClick()
{
    if (DiaAsk(QStringLiteral("Clear the default letterhead Selection?"),
               QStringLiteral(" &Ok "),
               QString(),
               QStringLiteral(" &Cancel "))
        != 1)
        return;
    // The saved default becomes the empty name.
    m_defaultLetterhead.clear();
    SaveDefaultLetterhead(m_defaultLetterhead);
}

void TSelectLetterHeadForm::Help1Click()
{
    DocumentHelp::Show(helpContext);
}

void TSelectLetterHeadForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}
