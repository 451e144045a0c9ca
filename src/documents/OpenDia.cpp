/*
 * Runs the Open File window. The constructor builds the File menu, chains the drive, directory,
 * filter and file lists, sends every child's keys through eventFilter, and FormCreate picks the
 * start directory. On showing and on each later activation FormActivate sets the file type from
 * the current file's extension and previews the first file. The second page searches with
 * FindAll::FindAllFiles, guarded by m_searching, and Stop or closing sets FindAll::StopSearch.
 * Each way of picking a file leaves its path in SelectedFile before the window is accepted.
 */
#include "OpenDia.h"

#include "BlueGradient.h"
#include "DocumentIO.h"
#include "DocumentWindow.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "FindAll.h"
#include "RenFrm.h"
#include "RichDocument.h"
#include "ScribletError.h"
#include "ui_OpenDia.h"
#include "ui_RenFrm.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>

namespace {

const QString fileOperationsTitle = QStringLiteral("Corrivo File Operations");
// LoadPreview reads at most this many bytes, so a long file's preview shows only its beginning.
constexpr qint64 previewBytes = 10000;
// Set on all four page margins of the preview editor.
constexpr int previewMargin = 120; // twips

// SetFileType matches ext against the upper-cased extension, then puts mask into edFileMask and
// filter into FilterComboBox1.
struct FileType
{
    const char16_t *ext;
    const char16_t *mask;
    const char16_t *filter;
};

// Filter lists exactly as the window has always shown them.
const FileType fileTypes[] = {
        {u".TXT",
         u"*.txt",
         u"Text Files    *.[txt]|*.txt|Corrivo Rich Edit   [*.rtf]|*.rtf|Letter head files  "
         u"[*.hed]|*.hed|Template Files   [*.tpt]|*.tpt|All files [*.*]|*.*"},
        {u".RTF",
         u"*.rtf",
         u"Corrivo Rich Edit   [*.rtf]|*.rtf|Text Files    *.[txt]|*.txt|Letter head files  "
         u"[*.hed]|*.hed|Template Files   [*.tpt]|*.tpt|All files [*.*]|*.*"},
        {u".TPT",
         u"*.tpt",
         u"Template Files   [*.tpt]|*.tpt|Corrivo Rich Edit   [*.rtf]|*.rtf|Text Files    "
         u"*.[txt]|*.txt|Letter head files  [*.hed]|*.hed|All files [*.*]|*.*"},
        {u".HED",
         u"*.hed",
         u"letterhead Files   [*.hed]|*.hed|Corrivo Rich Edit   [*.rtf]|*.rtf|Text Files    "
         u"*.[txt]|*.txt|Template Files   [*.tpt]|*.tpt|All files [*.*]|*.*"},
        {u".*",
         u"*.*",
         u"All files [*.*]|*.*|Corrivo Rich Edit   [*.rtf]|*.rtf|Text Files    *.[txt]|*.txt|"
         u"Letter head files  [*.hed]|*.hed|Template Files   [*.tpt]|*.tpt|"},
};

// Upper-case with the dot, as upperExtension returns them; ".BMP" is shown as a picture and the
// rest through the rich text preview.
const QStringList previewExtensions = {QStringLiteral(".TXT"),
                                       QStringLiteral(".RTF"),
                                       QStringLiteral(".INI"),
                                       QStringLiteral(".HED"),
                                       QStringLiteral(".TPT"),
                                       QStringLiteral(".IDX"),
                                       QStringLiteral(".CFG"),
                                       QStringLiteral(".BMP"),
                                       QStringLiteral(".DOC"),
                                       QStringLiteral(".ADD")};

// ".EXT" of a path in upper case, "" when it has none.
QString upperExtension(const QString &path)
{
    // The suffix is what follows the last dot: "a.tar.gz" gives ".GZ", and a name without a dot
    // gives "".
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
}

// Sets the wait cursor for the life of the object, so the cursor is restored even when the scope
// is left by an exception.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TOpenDiaForm::TOpenDiaForm(const QString &currentFileName, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TOpenDiaForm)
    , MainMenu1(new QMenuBar(this))
    , m_currentFileName(currentFileName)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildMenu();
    layout()->setMenuBar(MainMenu1);

    ui->WPRTF->setWordWrapToWindow(true);
    // The drive combo feeds the directory list, which feeds flb1, which writes the picked name
    // into Edit1; the filter combo also drives flb1, and the second drive combo drives the search
    // directory.
    ui->DriveComboBox1->setDirList(ui->DirectoryListBox1);
    ui->DirectoryListBox1->setFileList(ui->flb1);
    ui->flb1->setNameEdit(ui->Edit1);
    ui->FilterComboBox1->setFileList(ui->flb1);
    ui->DriveComboBox2->setDirList(ui->dirboxSearch);

    connect(ui->flb1, &FileListBox::fileChanged, this, guarded([this] { flb1Change(); }));
    connect(ui->flb1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(ui->nb1, &QTabWidget::currentChanged, this, [this](int page) { nb1Change(page); });
    connect(ui->cbpreview, &QCheckBox::clicked, this, guarded([this] { cbpreviewClick(); }));
    connect(ui->SearchCMD, &QPushButton::clicked, this, guarded([this] { SearchCMDClick(); }));
    connect(ui->StopCMD, &QPushButton::clicked, this, [this] { StopCMDClick(); });
    connect(ui->lbFileresults, &QListWidget::itemClicked, this, [this] { lbFileresultsClick(); });
    connect(ui->lbFileresults, &QListWidget::itemDoubleClicked, this, [this] {
        lbFileresultsDblClick();
    });
    connect(ui->OpenCMD, &QPushButton::clicked, this, [this] { OpenCMDClick(); });
    connect(ui->CancelCMD, &QPushButton::clicked, this, &QDialog::reject);

    // Key preview: the window sees the keys of all its controls first.
    const auto children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
    // Run after all connections, so the page change and first selection it makes reach their
    // handlers.
    FormCreate();
}

TOpenDiaForm::~TOpenDiaForm()
{
    delete ui;
}

void TOpenDiaForm::buildMenu()
{
    QMenu *fileType = MainMenu1->addMenu(QStringLiteral("&File"));
    fileType->setObjectName(QStringLiteral("FileType1"));
    const struct
    {
        const char16_t *name;
        const char16_t *caption;
        const char16_t *ext;
    } types[] = {
            {u"RTF1", u"Corrivo &Rich Text      (.rtf)", u".rtf"},
            {u"TXT1", u"&Text Files            (.txt)", u".txt"},
            {u"TPT1", u"Tem&Plate Files    (.tpt)", u".tpt"},
            {u"HeaderFileshed1", u"&Header Files       (.hed)", u".hed"},
            {u"N1", u" &All Files              (*.*)", u".*"},
    };
    for (const auto &type : types) {
        // Each action captures its own ext by value, so FileTypeClick gets the extension of the
        // item chosen.
        QAction *item = fileType->addAction(QString::fromUtf16(type.caption));
        item->setObjectName(QString::fromUtf16(type.name));
        const QString ext = QString::fromUtf16(type.ext);
        connect(item, &QAction::triggered, this, guarded([this, ext] { FileTypeClick(ext); }));
    }
    fileType->addSeparator()->setObjectName(QStringLiteral("N2"));
    QAction *deleteFile = fileType->addAction(QStringLiteral("&Delete File"));
    deleteFile->setObjectName(QStringLiteral("DeleteFile1"));
    connect(deleteFile, &QAction::triggered, this, guarded([this] { DeleteFile1Click(); }));
    QAction *renameFile = fileType->addAction(QStringLiteral("&Rename File"));
    renameFile->setObjectName(QStringLiteral("RenameFile1"));
    connect(renameFile, &QAction::triggered, this, guarded([this] { RenameFile1Click(); }));
    QAction *help = MainMenu1->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(help, &QAction::triggered, this, [] { DocumentHelp::Show(150); });
}

QAction *TOpenDiaForm::menuItem(const QString &name) const
{
    // Null when no action has that name; FormCreate relies on the names set in buildMenu.
    return MainMenu1->findChild<QAction *>(name);
}

void TOpenDiaForm::FormCreate()
{
    menuItem(QStringLiteral("DeleteFile1"))->setVisible(true);
    menuItem(QStringLiteral("RenameFile1"))->setVisible(true);
    SelectedFile.clear();
    ui->nb1->setCurrentIndex(0);
    nb1Change(0);
    // The start directory is the current document's folder when a name was given and that folder
    // exists, else EditorDir when set and existing, else DataDir.
    const QString documentDir = QFileInfo(m_currentFileName).absolutePath();
    QString directory = EditGlob::DataDir;
    if (!m_currentFileName.isEmpty() && QFileInfo(documentDir).isDir())
        directory = documentDir;
    else if (!EditGlob::EditorDir.isEmpty() && QFileInfo(EditGlob::EditorDir).isDir())
        directory = EditGlob::EditorDir;
    ui->DirectoryListBox1->setDirectory(directory);
    ui->dirboxSearch->setDirectory(directory);
    if (ui->flb1->count() > 0)
        ui->flb1->setCurrentRow(0);
}

// The activation steps also run on showing, so they are done before the first input even
// where the window system activates late.
void TOpenDiaForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ErrorReport::run([this] { FormActivate(); });
}

bool TOpenDiaForm::event(QEvent *event)
{
    // Skipped during a search: FindAllFiles keeps events running, and FormActivate would otherwise
    // reset the file type, selection and focus mid-search.
    if (IsReactivation(*event) && isVisible() && !m_searching)
        ErrorReport::run([this] { FormActivate(); });
    return QDialog::event(event);
}

void TOpenDiaForm::FormActivate()
{
    const QString ext = upperExtension(m_currentFileName);
    // A file without an extension opens with the Rich Text filter; an extension missing from
    // fileTypes, such as ".DOC", leaves mask and filter as they were.
    SetFileType(ext.isEmpty() ? QStringLiteral(".rtf") : ext);
    if (ui->flb1->count() > 0) {
        ui->flb1->setCurrentRow(0);
        ui->Edit1->setText(ui->flb1->item(0)->text());
    }
    ShowPreview();
    ui->flb1->setFocus();
}

void TOpenDiaForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}

void TOpenDiaForm::SetFileType(const QString &ext)
{
    const QString upper = ext.toUpper();
    for (const FileType &type : fileTypes) {
        if (upper != QStringView(type.ext))
            continue;
        ui->edFileMask->setText(QString::fromUtf16(type.mask));
        ui->FilterComboBox1->setFilter(QString::fromUtf16(type.filter));
        return;
    }
}

void TOpenDiaForm::FileTypeClick(const QString &ext)
{
    SetFileType(ext);
    if (ui->nb1->currentIndex() == 0)
        ui->flb1->setFocus();
}

bool TOpenDiaForm::IsPreviewable(const QString &upperExt)
{
    return previewExtensions.contains(upperExt);
}

void TOpenDiaForm::ShowPreview()
{
    const QString path = ui->flb1->selectedPath();
    // A checked cbpreview turns the preview off, and with no file selected the previous preview
    // stays.
    if (ui->cbpreview->isChecked() || path.isEmpty())
        return;
    const QString ext = upperExtension(path);
    if (!IsPreviewable(ext)) {
        EmptyPreview();
    } else if (ext != u".BMP") {
        ui->WPRTF->show();
        ui->WPRTF->clear();
        // Any std::exception while loading leaves an empty preview instead of an error.
        try {
            LoadPreview(path);
        } catch (const std::exception &) {
            ui->WPRTF->clear();
        }
    } else {
        ui->WPRTF->hide();
        QPixmap picture;
        // An unreadable picture clears the image and throws, so the caller decides how the error
        // is shown.
        if (!picture.load(path)) {
            ui->Image1->clear();
            throw ScribletError(QStringLiteral("%1 is not a valid picture.").arg(path));
        }
        ui->Image1->setPixmap(picture);
        ui->Image1->resize(picture.size());
        CenterImage();
    }
}

void TOpenDiaForm::EmptyPreview()
{
    ui->WPRTF->show();
    ui->WPRTF->clear();
}

void TOpenDiaForm::LoadPreview(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(file.errorString());
    const QByteArray head = file.read(previewBytes);
    // Only the first previewBytes are passed, so a file cut in the middle of its markup depends on
    // what DocumentIO makes of it.
    DocumentIO::load(*ui->WPRTF->richDocument(), head, DocumentIO::Format::Auto);
    // The small panel shows the text without the document's page margins.
    PageLayout layout = ui->WPRTF->pageLayout();
    layout.leftMargin = layout.rightMargin = layout.topMargin = layout.bottomMargin = previewMargin;
    ui->WPRTF->setPageLayout(layout);
    // The new margins take effect only after reformatting, and the cursor then goes to the start
    // so the view shows the top.
    ui->WPRTF->reformat();
    ui->WPRTF->moveCursor(QTextCursor::Start);
}

void TOpenDiaForm::CenterImage()
{
    const QSize panel = ui->pnlDisplay->size();
    const QSize picture = ui->Image1->size();
    // Example: a 400x300 panel and a 100x50 picture give left 150 and top 125; a picture larger
    // than the panel in one direction is placed at 0 there, so its top-left stays visible.
    const int left = picture.width() > panel.width() ? 0 : (panel.width() - picture.width()) / 2;
    const int top = picture.height() > panel.height() ? 0 : (panel.height() - picture.height()) / 2;
    ui->Image1->move(left, top);
}

void TOpenDiaForm::flb1Change()
{
    // If ShowPreview throws, SelectedFile keeps its old value.
    ShowPreview();
    SelectedFile = ui->flb1->selectedPath();
}

void TOpenDiaForm::nb1Change(int page)
{
    // The results list shows only on page 1, and cbpreview only when the results list is hidden.
    ui->lbFileresults->setVisible(page == 1);
    ui->cbpreview->setVisible(ui->lbFileresults->isHidden());
}

void TOpenDiaForm::cbpreviewClick()
{
    EmptyPreview();
    ui->flb1->setFocus();
}

void TOpenDiaForm::SwitchPage(int lastPage, bool forward)
{
    // Wraps around: with lastPage 1, moving forward from page 1 gives 2, which becomes 0; moving
    // back from 0 gives lastPage.
    int page = ui->nb1->currentIndex() + (forward ? 1 : -1);
    if (page > lastPage)
        page = 0;
    else if (page < 0)
        page = lastPage;
    ui->nb1->setCurrentIndex(page);
}

bool TOpenDiaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl+Tab goes forward and Ctrl+Shift+Tab or Backtab back through the two pages, from
    // whichever control has focus; the key is consumed.
    if (key->modifiers() & Qt::ControlModifier
        && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        const bool backwards
                = key->key() == Qt::Key_Backtab || key->modifiers() & Qt::ShiftModifier;
        SwitchPage(1, !backwards);
        return true;
    }
    // Enter in the mask box starts the search instead of reaching any default button.
    if (watched == ui->edFileMask
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        ErrorReport::run([this] { SearchCMDClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TOpenDiaForm::SearchCMDClick()
{
    // FindAllFiles keeps events running, so a second click or Enter could start a search within
    // the search; this flag and the disabled button stop that.
    if (m_searching)
        return;
    if (ui->edFileMask->text().isEmpty()) {
        ErrorReport::showPlain(QStringLiteral("Enter a file name to search for"));
        return;
    }
    m_searching = true;
    ui->SearchCMD->setEnabled(false);
    ui->pnlWarning->show();
    ui->pnlWarning->raise();
    // Lets the warning panel and the disabled button paint before the walk takes over.
    QCoreApplication::processEvents();
    ui->lbFileresults->clear();
    // Hides the panel, re-enables Search and clears m_searching however FindAllFiles ends,
    // including by an exception.
    const auto finish = qScopeGuard([this] {
        ui->pnlWarning->hide();
        ui->SearchCMD->setEnabled(true);
        m_searching = false;
    });
    FindAll::FindAllFiles(
            ui->dirboxSearch->directory(), ui->edFileMask->text(), *ui->lbFileresults);
}

void TOpenDiaForm::StopCMDClick()
{
    FindAll::StopSearch = true;
    // Lets the search loop see the flag, since FindAllFiles checks it between its steps.
    QCoreApplication::processEvents();
}

void TOpenDiaForm::done(int result)
{
    // Closing the window ends a search that is still running.
    FindAll::StopSearch = true;
    QDialog::done(result);
}

void TOpenDiaForm::lbFileresultsClick()
{
    if (QListWidgetItem *item = ui->lbFileresults->currentItem())
        SelectedFile = item->text();
}

void TOpenDiaForm::lbFileresultsDblClick()
{
    lbFileresultsClick();
    accept();
}

void TOpenDiaForm::OpenCMDClick()
{
    // On page 0 the file list's path is taken even when empty; on the results page only a selected
    // current item counts, otherwise SelectedFile keeps what an earlier click set.
    if (ui->nb1->currentIndex() == 0) {
        SelectedFile = ui->flb1->selectedPath();
    } else if (QListWidgetItem *item = ui->lbFileresults->currentItem();
               item && item->isSelected()) {
        SelectedFile = item->text();
    }
    accept();
}

void TOpenDiaForm::DeleteFile1Click()
{
    const QString path = ui->flb1->selectedPath();
    if (path.isEmpty()) {
        ErrorReport::showPlain(QStringLiteral("Select a file in the Filelist to delete"));
        return;
    }
    const auto answer = QMessageBox::question(this,
                                              fileOperationsTitle,
                                              QStringLiteral("Move \"%1\" to the Trash?").arg(path),
                                              QMessageBox::Yes | QMessageBox::No,
                                              QMessageBox::Yes);
    // A No answer does nothing; a Yes whose move fails gives a warning.
    if (answer == QMessageBox::Yes && !EditGlob::MoveToTrash(path)) {
        QMessageBox::warning(this,
                             fileOperationsTitle,
                             QStringLiteral("Cannot move \"%1\" to the Trash.").arg(path));
    }
    ui->flb1->update();
}

void TOpenDiaForm::RenameFile1Click()
{
    // Taken now: the window selects its first file again when the prompt closes.
    const QString name = ui->flb1->selectedFileName();
    const QString source = ui->flb1->selectedPath();
    if (name.isEmpty()) {
        ErrorReport::showPlain(QStringLiteral("Select a file in the Filelist to rename"));
        return;
    }
    QString newName;
    {
        // The block ends the wait cursor and the prompt before any message is shown; the wait
        // cursor is set after the prompt is built and lasts through exec.
        TGetRenameForm prompt(this);
        WaitCursor waiting;
        prompt.ui->Edit1->setText(name);
        prompt.exec();
        // The exec result is not checked: the text is read however the prompt closes, and an
        // unchanged name reaches RenameFile as target == source, which does nothing.
        newName = prompt.ui->Edit1->text();
    }
    if (newName.isEmpty()) {
        ErrorReport::showPlain(QStringLiteral("You must enter a new filename"));
        return;
    }
    RenameFile(source, newName);
    ui->flb1->update();
}

void TOpenDiaForm::RenameFile(const QString &source, const QString &newName)
{
    // The new name is put in flb1's current directory, so a rename never moves the file.
    const QString target = EditGlob::AddTrailingBackslash(ui->flb1->directory()) + newName;
    QString problem;
    // Checks run in order: a name with "/" or equal to "." or ".." is refused, the same path is
    // left alone, an existing target is never overwritten, and only then is the rename tried.
    if (newName.contains(u'/') || newName == u"." || newName == u"..")
        problem = QStringLiteral("\"%1\" is not a valid file name.").arg(newName);
    else if (target == source)
        return;
    else if (QFileInfo::exists(target))
        problem = QStringLiteral("Cannot rename \"%1\": \"%2\" already exists.")
                          .arg(source, target);
    else if (!QFile::rename(source, target))
        problem = QStringLiteral("Cannot rename \"%1\" to \"%2\".").arg(source, target);
    if (!problem.isEmpty())
        QMessageBox::warning(this, fileOperationsTitle, problem);
}
