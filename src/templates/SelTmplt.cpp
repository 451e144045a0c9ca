/*
 * Shows the template index as a list of descriptions with their file names beside them, and lets
 * the user pick, re-describe or delete a template. The constructor wires the controls and then has
 * FormCreate open the index and call FillLists. FillLists drops index lines whose file is gone,
 * lists the rest, adds template files that have no line yet, and saves the index. Each description
 * item stores its index line, which selectedLine reads back for the edit, delete and choose
 * actions. Edit and delete then rebuild the lists and reselect a position; choosing sets
 * SelectedTemplate and UseAsNew and accepts the dialog.
 */
#include "SelTmplt.h"

#include "BlueGradient.h"
#include "DocumentWindow.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "InputBox.h"
#include "MsgDia.h"
#include "TemplateNames.h"
#include "ui_SelTmplt.h"

#include <QMenuBar>

namespace {

// Passed unchanged to DocumentHelp::Show by Help1Click.
constexpr int HelpContext = 480;
// Starting width in pixels of the splitter's first pane; the second pane gets the rest of the
// splitter's width.
constexpr int DescriptionWidth = 159;

// The other list shows the same position, selected when this one's is.
void followEachOther(QListWidget *leader, QListWidget *follower)
{
    // Mirrors the leader. A selected current item selects the same row in the follower and
    // replaces its selection. Otherwise the follower's selection is cleared and only its current
    // row moves, since NoUpdate leaves the selection as it is.
    const auto follow = [leader, follower] {
        const QListWidgetItem *current = leader->currentItem();
        if (current && current->isSelected()) {
            follower->setCurrentRow(leader->currentRow(), QItemSelectionModel::ClearAndSelect);
        } else {
            follower->clearSelection();
            follower->setCurrentRow(leader->currentRow(), QItemSelectionModel::NoUpdate);
        }
    };
    // The current row and the selection can change separately, so either signal re-runs the
    // mirroring; using the follower as context ties both connections to its lifetime.
    QObject::connect(leader, &QListWidget::currentRowChanged, follower, follow);
    QObject::connect(leader, &QListWidget::itemSelectionChanged, follower, follow);
}

} // namespace

TSelectTemplateForm::TSelectTemplateForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TSelectTemplateForm)
    , MainMenu1(new QMenuBar(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QAction *help = MainMenu1->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, [this] { Help1Click(); });
    layout()->setMenuBar(MainMenu1);
    // Stretch factors 0 and 1 make only the second pane grow or shrink when the dialog is resized.
    ui->RxSplitter1->setStretchFactor(0, 0);
    ui->RxSplitter1->setStretchFactor(1, 1);
    // Activating the layout first gives the splitter its laid-out width, which the split below
    // subtracts from.
    ui->Panel1->layout()->activate();
    // Example: a 600-pixel splitter with a 5-pixel handle is split into 159 and 436.
    ui->RxSplitter1->setSizes(
            {DescriptionWidth,
             ui->RxSplitter1->width() - DescriptionWidth - ui->RxSplitter1->handleWidth()});

    connect(ui->CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // Linked both ways, so a click in either list moves the other to the same row.
    followEachOther(ui->lbDescription, ui->lbFileName);
    followEachOther(ui->lbFileName, ui->lbDescription);
    // A double-clicked description does what the Use button does: it starts a new letter from that
    // template.
    connect(ui->lbDescription, &QListWidget::itemDoubleClicked, this, guarded([this] {
                UseCMDClick();
            }));
    connect(ui->EditDescriptionCMD, &QPushButton::clicked, this, guarded([this] {
                EditDescriptionCMDClick();
            }));
    connect(ui->EditTemplateCMD, &QPushButton::clicked, this, guarded([this] {
                EditTemplateCMDClick();
            }));
    connect(ui->DeleteCMD, &QPushButton::clicked, this, guarded([this] { DeleteCMDClick(); }));
    connect(ui->UseCMD, &QPushButton::clicked, this, guarded([this] { UseCMDClick(); }));
    connect(ui->CloseCMD, &QPushButton::clicked, this, [this] { CloseCMDClick(); });
    ErrorReport::run([this] { FormCreate(); });
    // Room for the caption in any style; the specified width holds where it suffices.
    ui->CheckBox1->ensurePolished();
    ui->CheckBox1->resize(qMax(ui->CheckBox1->width(), ui->CheckBox1->sizeHint().width()),
                          ui->CheckBox1->height());
    ui->lbDescription->setFocus();
}

TSelectTemplateForm::~TSelectTemplateForm()
{
    delete ui;
}

void TSelectTemplateForm::FormCreate()
{
    // Stays empty unless ChooseTemplate finds the file, so a dialog closed any other way reports
    // no choice.
    SelectedTemplate.clear();
    TemplateIndex = TemplateNames::OpenTemplateIndex();
    FillLists();
}

void TSelectTemplateForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}

void TSelectTemplateForm::addListLine(qsizetype line)
{
    // The item's UserRole holds its index line; selectedLine reads it back.
    auto *description = new QListWidgetItem(TemplateIndex->GetDescription(line));
    description->setData(Qt::UserRole, QVariant::fromValue(line));
    ui->lbDescription->addItem(description);
    // File name rows are added in the same order, so row n of both lists shows index line n.
    ui->lbFileName->addItem(TemplateIndex->GetFileName(line));
}

void TSelectTemplateForm::FillLists()
{
    ui->lbDescription->clear();
    ui->lbFileName->clear();
    // Stale lines are removed before any item is made, so the lines stored in the items match the
    // index as rebuilt.
    DropMissingEntries();
    for (qsizetype line = 0; line < TemplateIndex->size(); ++line)
        addListLine(line);
    // Templates put into the folder by other means are listed under their file names, in
    // name order so the list reads the same each time.
    QStringList unindexed;
    const QStringList found
            = EditGlob::ListFiles(EditGlob::TemplateDir, u'*' + TemplateNames::Extension);
    for (const QString &name : found) {
        // Exists also rejects names with a directory part. IsIndexed ignores case, so a file
        // FOO.TPT matches an index line for foo.tpt and is not added twice.
        if (TemplateNames::Exists(name) && !IsIndexed(name))
            unindexed.append(name);
    }
    unindexed.sort(Qt::CaseInsensitive);
    for (const QString &name : std::as_const(unindexed)) {
        // The file name serves as the description of these new lines.
        TemplateIndex->append(THistList::MakeEntry(name, name));
        addListLine(TemplateIndex->size() - 1);
    }
    // Saved on every fill, so dropped and added lines reach the index file even if the dialog is
    // then closed.
    TemplateIndex->Save();
}

void TSelectTemplateForm::DropMissingEntries()
{
    // Runs backwards so that removeAt does not shift the lines still to be checked.
    for (qsizetype line = TemplateIndex->size() - 1; line >= 0; --line) {
        if (!TemplateNames::Exists(TemplateIndex->GetFileName(line)))
            TemplateIndex->removeAt(line);
    }
}

bool TSelectTemplateForm::IsIndexed(const QString &fileName) const
{
    // Both sides are uppercased, making the comparison case-insensitive; this is a linear scan of
    // the index for each file found.
    const QString wanted = fileName.toUpper();
    for (qsizetype line = 0; line < TemplateIndex->size(); ++line) {
        if (TemplateIndex->GetFileName(line).toUpper() == wanted)
            return true;
    }
    return false;
}

qsizetype TSelectTemplateForm::selectedLine() const
{
    const QList<QListWidgetItem *> selected = ui->lbDescription->selectedItems();
    if (selected.isEmpty()) {
        ErrorReport::showPlain(QStringLiteral("Select a description first"));
        return -1;
    }
    return selected.first()->data(Qt::UserRole).value<qsizetype>();
}

void TSelectTemplateForm::selectPosition(qsizetype position)
{
    const int last = ui->lbDescription->count() - 1;
    const int row = int(qMin<qsizetype>(position, last));
    ui->lbDescription->setCurrentRow(row);
    ui->lbFileName->setCurrentRow(row);
}

void TSelectTemplateForm::EditDescription()
{
    const qsizetype line = selectedLine();
    if (line < 0)
        return;
    // The file name is read before the prompt so that the rewritten line keeps it.
    const QString fileName = TemplateIndex->GetFileName(line);
    const QString description = InputBox(QStringLiteral("Edit Letterhead description"),
                                         QStringLiteral("Edit Letterhead description"),
                                         TemplateIndex->GetDescription(line));
    (*TemplateIndex)[line] = THistList::MakeEntry(description, fileName);
    // FillLists rebuilds the items afterwards, so their stored lines follow the index as it now
    // stands.
    TemplateIndex->Save();
    FillLists();
    // Reselects the same position, clamped because FillLists may have dropped lines whose files
    // went missing.
    selectPosition(line);
}

void TSelectTemplateForm::DeleteTemplate()
{
    const qsizetype line = selectedLine();
    if (line < 0)
        return;
    // The path is resolved before the prompt, while the line still refers to this template.
    const QString path = TemplateNames::PathOf(TemplateIndex->GetFileName(line));
    const int answer = DiaAsk(QStringLiteral("Delete ") + TemplateIndex->GetDescription(line)
                                      + QStringLiteral("?\r\nThe template file goes to the Trash."),
                              QStringLiteral(" &Yes "),
                              QString(),
                              QStringLiteral(" &Cancel "));
    // An answer of 3 leaves the file and the index as they were.
    if (answer == 3)
        return;
    // The index line is not removed here. FillLists drops it because its file is gone, and if the
    // move fails the file and its line both stay.
    if (!EditGlob::MoveToTrash(path))
        ErrorReport::showPlain(QStringLiteral("Problem deleting ") + path);
    FillLists();
    // The next template moves into the deleted one's place, or the new last one is selected when
    // the deleted line was last.
    selectPosition(line);
}

void TSelectTemplateForm::ChooseTemplate()
{
    const qsizetype line = selectedLine();
    if (line < 0)
        return;
    const QString fileName = TemplateIndex->GetFileName(line);
    const QString path = TemplateNames::PathOf(fileName);
    // The file may have gone since the lists were filled.
    if (!TemplateNames::Exists(fileName)) {
        ErrorReport::showPlain(QStringLiteral("Can't find ") + path);
        return;
    }
    // The caller reads SelectedTemplate after exec returns.
    SelectedTemplate = path;
    accept();
}

void TSelectTemplateForm::CheckBox1Click()
{
    // The description list keeps its width when the file names are hidden.
    const bool showFileNames = ui->CheckBox1->isChecked();
    // Fixing the maximum at the current width stops the description list from stretching into the
    // space the hidden list frees; showing the file names again lifts the limit.
    ui->lbDescription->setMaximumWidth(showFileNames ? QWIDGETSIZE_MAX
                                                     : ui->lbDescription->width());
    ui->lbFileName->setVisible(showFileNames);
}

void TSelectTemplateForm::EditDescriptionCMDClick()
{
    EditDescription();
}

void TSelectTemplateForm::EditTemplateCMDClick()
{
    // Set before ChooseTemplate so the caller can read after exec whether the template is opened
    // for editing (false) or starts a new letter.
    UseAsNew = false;
    ChooseTemplate();
}

void TSelectTemplateForm::DeleteCMDClick()
{
    DeleteTemplate();
}

void TSelectTemplateForm::UseCMDClick()
{
    UseAsNew = true;
    ChooseTemplate();
}

void TSelectTemplateForm::CloseCMDClick()
{
    // Rejecting leaves SelectedTemplate empty, which OpenFromTemplate treats as no choice.
    reject();
}

void TSelectTemplateForm::Help1Click()
{
    DocumentHelp::Show(HelpContext);
}
