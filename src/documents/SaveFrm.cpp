/*
 * Runs the Save As window for a document window's editor. Radio buttons 0 to 2 choose RTF, TXT or
 * template; each sets the file filter and changes the extension of the typed name. Showing and
 * each later activation rerun FormActivate, which starts from the editor's last file or the save
 * start directory. Save goes through DoSave, which builds the full name, refuses masks, adds a
 * missing extension, offers to create the directory and decides the kind. It then redirects plain
 * text to .txt and templates to TemplateDir, asks about overwriting and ConfirmSaveTo, and saves
 * with the editor's text format restored afterwards.
 */
#include "SaveFrm.h"

#include "BlueGradient.h"
#include "DocumentCommands.h"
#include "DocumentWindow.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "IniUnit.h"
#include "MsgDia.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "ui_SaveFrm.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScopeGuard>

namespace {

// The filter lists for the three save types, indexed like saveTypeExtensions and the button ids.
const QString rtfFirst
        = QStringLiteral("RTF files|*.rtf|HTML files|*.htm|TXT files|*.txt|all files (*.*)|*.*");
const QString txtFirst
        = QStringLiteral("TXT files|*.txt|RTF files|*.rtf|HTML files|*.htm|all files (*.*)|*.*");
const QString tptFirst = QStringLiteral(
        "TPT files|*.tpt|RTF files|*.rtf|HTML files|*.htm|TXT files|*.TXT|all files (*.*)|*.*");

// Indexed by the radio button id: 0 RTF, 1 TXT, 2 template.
const QString saveTypeExtensions[]
        = {QStringLiteral(".rtf"), QStringLiteral(".txt"), QStringLiteral(".tpt")};

} // namespace

QString ChangeFileExt(const QString &name, const QString &ext)
{
    // A dot before the last "/" belongs to a directory: "dir.v2/report" gets ".txt" added, while
    // "a/b.rtf" becomes "a/b.txt" and "name." becomes "name.txt".
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype separator = name.lastIndexOf(u'/');
    if (dot < 0 || dot < separator)
        return name + ext;
    return name.left(dot) + ext;
}

TSaveAsForm::TSaveAsForm(DocumentWindow &window, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TSaveAsForm)
    , MainMenu1(new QMenuBar(this))
    , m_window(window)
    , m_saveTypes(new QButtonGroup(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QAction *help = MainMenu1->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, [] { DocumentHelp::Show(210); });
    layout()->setMenuBar(MainMenu1);

    // These ids are the indexes saveType returns into saveTypeExtensions and the filter lists.
    m_saveTypes->addButton(ui->rgSaveType0, 0);
    m_saveTypes->addButton(ui->rgSaveType1, 1);
    m_saveTypes->addButton(ui->rgSaveType2, 2);
    ui->DriveComboBox1->setDirList(ui->lbDir);
    ui->lbDir->setFileList(ui->flb1);
    ui->FilterComboBox1->setFileList(ui->flb1);
    ui->edFileName->setFocus();
    ui->edFileName->installEventFilter(this);

    connect(m_saveTypes, &QButtonGroup::idClicked, this, guarded([this] { rgSaveTypeClick(); }));
    connect(ui->flb1, &FileListBox::fileChanged, this, [this] { flb1Change(); });
    connect(ui->lbDir, &DirectoryListBox::directoryChanged, this, [this] { lbDirChange(); });
    connect(ui->SaveCMD, &QPushButton::clicked, this, guarded([this] { SaveCMDClick(); }));
    connect(ui->CloseCMD, &QPushButton::clicked, this, &QDialog::reject);
}

TSaveAsForm::~TSaveAsForm()
{
    delete ui;
}

void TSaveAsForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}

// The activation steps also run on showing, so they are done before the first input even
// where the window system activates late.
void TSaveAsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ErrorReport::run([this] { FormActivate(); });
}

bool TSaveAsForm::event(QEvent *event)
{
    if (IsReactivation(*event) && isVisible())
        ErrorReport::run([this] { FormActivate(); });
    return QDialog::event(event);
}

bool TSaveAsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edFileName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ErrorReport::run([this] { SaveCMDClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TSaveAsForm::saveType() const
{
    // checkedId is -1 with no button checked, and that counts as type 0, RTF.
    return qMax(0, m_saveTypes->checkedId());
}

void TSaveAsForm::SetSaveType(const QString &ext)
{
    const QString upper = ext.toUpper();
    const QString *filters[] = {&rtfFirst, &txtFirst, &tptFirst};
    // An extension outside the three, such as ".htm", changes neither the button nor the filter.
    for (int index = 0; index < 3; ++index) {
        if (upper == saveTypeExtensions[index].toUpper()) {
            m_saveTypes->button(index)->setChecked(true);
            ui->FilterComboBox1->setFilter(*filters[index]);
        }
    }
}

void TSaveAsForm::FormActivate()
{
    // Reset to the RTF filter on every activation before SetSaveType may pick another.
    ui->FilterComboBox1->setFilter(rtfFirst);
    const QString name = m_window.documentEditor()->lastFileName();
    const QFileInfo file(name);
    // Only an existing file sets the type, directory and selection from the last name.
    if (!name.isEmpty() && file.isFile()) {
        SetSaveType(u'.' + file.suffix());
        ui->lbDir->setDirectory(file.absolutePath());
        ui->flb1->selectFile(file.fileName());
    } else {
        ui->lbDir->setDirectory(EditGlob::SaveStartDir());
    }
    // Called here as well, so lblPath shows the directory just chosen.
    lbDirChange();
    ui->edFileName->selectAll();
}

void TSaveAsForm::flb1Change()
{
    const QString selected = ui->flb1->selectedFileName();
    if (!selected.isEmpty())
        ui->edFileName->setText(selected);
}

void TSaveAsForm::lbDirChange()
{
    ui->lblPath->setText(EditGlob::AddTrailingBackslash(ui->lbDir->directory()));
}

void TSaveAsForm::rgSaveTypeClick()
{
    const QString ext = saveTypeExtensions[saveType()];
    SetSaveType(ext);
    if (!ui->edFileName->text().isEmpty())
        ui->edFileName->setText(ChangeFileExt(ui->edFileName->text(), ext));
}

void TSaveAsForm::SaveCMDClick()
{
    if (ui->edFileName->text().isEmpty()) {
        ErrorReport::showPlain(QStringLiteral("No file name entered"));
        return;
    }
    if (DoSave()) {
        // Remembered as EditorDir, which the Open window uses as a start directory.
        EditGlob::EditorDir = EditGlob::AddTrailingBackslash(ui->lbDir->directory());
        accept();
    }
}

bool TSaveAsForm::CreateMissingDirectory(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const int answer
            = DiaAsk(QStringLiteral(" The directory requested: ") + dir
                             + QStringLiteral(" does not exist. Do you want to create it?"),
                     QStringLiteral(" &Yes "),
                     QStringLiteral(" &No "),
                     QStringLiteral(" &Cancel "));
    // Answers 2 and 3 leave the window open without saving.
    if (answer == 2 || answer == 3)
        return false;
    if (answer == 1) {
        // mkpath creates missing parent directories too; a failure throws and nothing is saved.
        if (!QDir().mkpath(dir))
            throw ScribletError(QStringLiteral("Cannot create the directory %1").arg(dir));
        ui->lbDir->setDirectory(dir);
    }
    return true;
}

TSaveAsForm::Kind TSaveAsForm::DecideKind(const QString &upperExt) const
{
    // For TXT or template with another extension the user is asked; only answer 3, No, keeps the
    // formatted kind, so saving "letter.rtf" as TXT asks first.
    switch (saveType()) {
    case 1:
        if (upperExt != u".TXT"
            && DiaAsk(QStringLiteral(" Save to Plain Text file, without formatting?"),
                      QStringLiteral(" &Yes "),
                      QString(),
                      QStringLiteral(" &No "))
                       == 3)
            return Kind::Formatted;
        return Kind::Plain;
    case 2:
        if (upperExt != u".TPT"
            && DiaAsk(QStringLiteral(" Save to Template file?"),
                      QStringLiteral(" &Yes "),
                      QString(),
                      QStringLiteral(" &No "))
                       == 3)
            return Kind::Formatted;
        return Kind::Template;
    default:
        return Kind::Formatted;
    }
}

bool TSaveAsForm::ConfirmSave(const QString &name, Kind kind)
{
    return ConfirmSaveTo(m_window, name, kind == Kind::Plain);
}

// A mask such as the name box's start text "*.*" names no file: it is refused before anything
// is asked or written, and the window stays open.
static void RefuseWildcardName(const QString &name)
{
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.contains(u'*') || fileName.contains(u'?'))
        throw ScribletError(fileName
                            + QStringLiteral(" is not a valid file name: a file name cannot "
                                             "contain the wildcard characters * and ?."));
}

bool TSaveAsForm::DoSave()
{
    QString name = ui->edFileName->text();
    // lblPath ends with the separator lbDirChange adds, so a relative name is placed in the shown
    // directory.
    if (!QDir::isAbsolutePath(name))
        name = ui->lblPath->text() + name;
    RefuseWildcardName(name);
    // "memo" with type 2 becomes "memo.tpt", while "memo." keeps its trailing dot; the box then
    // shows the full name.
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.')) {
        name += saveTypeExtensions[saveType()];
        ui->edFileName->setText(name);
    }
    if (!CreateMissingDirectory(QFileInfo(name).absolutePath()))
        return false;
    // The kind is decided on the name as completed, before plain or template redirection.
    const Kind kind = DecideKind(u'.' + QFileInfo(name).suffix().toUpper());

    RichEdit &editor = *m_window.documentEditor();
    const DocumentIO::Format savedFormat = editor.textSaveFormat();
    // The editor's own text format is restored on every exit, including an exception from
    // saveToFile.
    const auto restoreFormat = qScopeGuard([&] { editor.setTextSaveFormat(savedFormat); });
    if (kind == Kind::Plain) {
        editor.setTextSaveFormat(DocumentIO::Format::Ansi);
        // Plain text always gets ".txt": "notes.rtf" becomes "notes.txt".
        name = ChangeFileExt(name, QStringLiteral(".txt"));
    } else if (kind == Kind::Template) {
        // A template keeps only its file name and goes to TemplateDir, whatever directory was
        // chosen.
        name = ChangeFileExt(EditGlob::TemplateDir + u'/' + QFileInfo(name).fileName(),
                             QStringLiteral(".tpt"));
    }
    // Closing the overwrite question without an answer keeps the existing file.
    if (QFileInfo::exists(name)
        && DiaAsk(name + QStringLiteral(" exists. Overwrite?"),
                  QStringLiteral(" &Yes "),
                  QString(),
                  QStringLiteral(" &No "))
                   != 1)
        return false;
    if (!ConfirmSave(name, kind))
        return false;
    editor.saveToFile(name);
    // The title shows the new path with the window's caption prefix.
    m_window.documentWindow()->setWindowTitle(m_window.documentCaptionPrefix() + name);
    return true;
}
