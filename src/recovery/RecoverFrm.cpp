/*
 * Lists the recovery folders it is handed, one tree row per folder in the same order, so a row's
 * index is also that folder's index in m_copies. Recover and a double-click run the handler under
 * ErrorReport capture. Discard and a successful recovery both go through removeCopy, which deletes
 * the folder on disk, drops the vector entry and the row together, and accepts the dialog once
 * none is left.
 */
#include "RecoverFrm.h"

#include "ErrorReport.h"
#include "RecoveryFolder.h"
#include "ui_RecoverFrm.h"

#include <QFileInfo>
#include <QLocale>

TRecoverForm::TRecoverForm(std::vector<std::unique_ptr<RecoveryFolder>> copies,
                           RecoverHandler recover,
                           QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TRecoverForm)
    , m_copies(std::move(copies))
    , m_recover(std::move(recover))
{
    ui->setupUi(this);
    connect(ui->RecoverCMD, &QPushButton::clicked, this, guarded([this] { RecoverCMDClick(); }));
    connect(ui->DiscardCMD, &QPushButton::clicked, this, guarded([this] { DiscardCMDClick(); }));
    connect(ui->CloseCMD, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lvCopies, &QTreeWidget::itemDoubleClicked, this, guarded([this] {
                RecoverCMDClick();
            }));
    fillList();
}

TRecoverForm::~TRecoverForm()
{
    delete ui;
}

// Each row shows the saved time, the file name and the first line, with the full original path as
// the name column's tooltip. The first row is selected so Recover works without a click.
void TRecoverForm::fillList()
{
    const QLocale locale;
    for (const auto &copy : m_copies) {
        const RecoveryInfo info = copy->info();
        const QString name = info.originalPath.isEmpty() ? QStringLiteral("Un-named File")
                                                         : QFileInfo(info.originalPath).fileName();
        auto *item = new QTreeWidgetItem(
                ui->lvCopies,
                {locale.toString(info.saved, QLocale::ShortFormat), name, info.firstLine});
        item->setToolTip(1, info.originalPath);
    }
    for (int column = 0; column < 2; ++column)
        ui->lvCopies->resizeColumnToContents(column);
    if (ui->lvCopies->topLevelItemCount() > 0)
        ui->lvCopies->setCurrentItem(ui->lvCopies->topLevelItem(0));
    updateButtons();
}

int TRecoverForm::currentIndex() const
{
    return ui->lvCopies->indexOfTopLevelItem(ui->lvCopies->currentItem());
}

void TRecoverForm::updateButtons()
{
    const bool any = ui->lvCopies->topLevelItemCount() > 0;
    ui->RecoverCMD->setEnabled(any);
    ui->DiscardCMD->setEnabled(any);
}

// Deletes on disk first, then the entry and the row at the same index, which keeps the two
// aligned. With two rows left and index 1 removed, next = min(1, 0) = 0 selects the row that is
// now last.
void TRecoverForm::removeCopy(int index)
{
    m_copies.at(index)->remove();
    m_copies.erase(m_copies.begin() + index);
    delete ui->lvCopies->takeTopLevelItem(index);
    updateButtons();
    if (m_copies.empty()) {
        accept();
        return;
    }
    const int next = qMin(index, ui->lvCopies->topLevelItemCount() - 1);
    ui->lvCopies->setCurrentItem(ui->lvCopies->topLevelItem(next));
}

// A copy that cannot be read stays where it is, for the user or a later attempt.
void TRecoverForm::RecoverCMDClick()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    const RecoveryFolder &copy = *m_copies.at(index);
    bool recovered = false;
    QString failure;
    // A throwing handler leaves the copy listed and on disk. A false result, when the user called
    // it off, keeps it too; only true removes it.
    if (!ErrorReport::runCapturing([&] { recovered = m_recover(copy); }, failure)) {
        ErrorReport::showPlain(failure + QStringLiteral("\nThe copy is kept in ") + copy.path());
        return;
    }
    if (recovered)
        removeCopy(index);
}

void TRecoverForm::DiscardCMDClick()
{
    const int index = currentIndex();
    if (index >= 0)
        removeCopy(index);
}
