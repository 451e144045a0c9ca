/*
 * Provides the file-picking widgets of the Open File and Save As windows: a volume combo, a
 * directory list, a file list and a filter combo. The windows link them through setter pointers. A
 * directory set on the directory list is passed to the file list and to the volume combo. Choosing
 * a volume sets the directory list to that volume's root. Choosing a filter sets the file list's
 * mask, and the current file's name is copied to the name edit. Two helpers turn mask strings into
 * Qt name filters and recognise reactivation events.
 */
#include "FileWidgets.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QStorageInfo>

bool IsReactivation(const QEvent &event)
{
    return event.type() == QEvent::WindowActivate || event.type() == QEvent::WindowUnblocked;
}

QStringList MaskToNameFilters(const QString &mask)
{
    QStringList filters;
    const QStringList parts = mask.split(u';', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        // Example: " *.rtf ; *.*" gives "*.rtf" and "*". Empty parts between semicolons are
        // dropped.
        filters.append(trimmed == u"*.*" ? QStringLiteral("*") : trimmed);
    }
    return filters;
}

// DriveComboBox

DriveComboBox::DriveComboBox(QWidget *parent)
    : QComboBox(parent)
{
    addItems(mountedVolumes());
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &root) {
        // m_updating keeps showDriveOf's own index change from resetting the directory list to the
        // volume root.
        if (m_dirList && !m_updating && !root.isEmpty())
            m_dirList->setDirectory(root);
    });
}

QStringList DriveComboBox::mountedVolumes()
{
    // "/" is listed first even if no volume reports it. Sorting from the second entry keeps it
    // first, and roots already present are skipped.
    QStringList roots{QStringLiteral("/")};
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !volume.isReady() || roots.contains(root))
            continue;
        // Kernel and runtime file systems hold no documents.
        static const QStringList systemPrefixes = {QStringLiteral("/proc"),
                                                   QStringLiteral("/sys"),
                                                   QStringLiteral("/dev"),
                                                   QStringLiteral("/run")};
        const bool system = std::any_of(
                systemPrefixes.begin(), systemPrefixes.end(), [&](const QString &prefix) {
                    // Matches whole path components, so "/runner" is kept while "/run/media/usb"
                    // is dropped.
                    return root == prefix || root.startsWith(prefix + u'/');
                });
        if (!system)
            roots.append(root);
    }
    std::sort(roots.begin() + 1, roots.end());
    return roots;
}

void DriveComboBox::setDirList(DirectoryListBox *list)
{
    m_dirList = list;
    list->setDriveCombo(this);
}

void DriveComboBox::showDriveOf(const QString &path)
{
    // Picks the longest root that equals the path or is a whole-component prefix of it. Example:
    // "/home/me/docs" with roots "/" and "/home" selects "/home". Index 0 is kept when nothing
    // matches.
    int best = 0;
    qsizetype bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        const bool holds
                = path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    m_updating = true;
    setCurrentIndex(best);
    m_updating = false;
}

// DirectoryListBox

DirectoryListBox::DirectoryListBox(QWidget *parent)
    : QListWidget(parent)
{
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        setDirectory(item->data(Qt::UserRole).toString());
    });
}

void DirectoryListBox::addLine(const QString &label, const QString &path, int depth)
{
    auto *item = new QListWidgetItem(QString(depth * 2, u' ') + label, this);
    item->setData(Qt::UserRole, path);
}

void DirectoryListBox::setDirectory(const QString &path)
{
    // A relative path is resolved against the working directory and cleaned. A path that is not a
    // directory leaves the list unchanged.
    const QString directory = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(directory).isDir())
        return;
    m_directory = directory;
    clear();
    // Example: "/home/me" lists "/", then "home" indented two spaces and "me" indented four, with
    // "me" current. Its subdirectories follow at depth 3, indented six spaces.
    const QStringList levels = directory.split(u'/', Qt::SkipEmptyParts);
    addLine(QStringLiteral("/"), QStringLiteral("/"), 0);
    QString levelPath;
    for (int depth = 0; depth < levels.size(); ++depth) {
        levelPath += u'/' + levels.at(depth);
        addLine(levels.at(depth), levelPath, depth + 1);
    }
    setCurrentRow(count() - 1);
    const QStringList subdirectories = QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                                 QDir::Name | QDir::IgnoreCase);
    // At the root the prefix is empty, so children become "/name" rather than "//name".
    const QString prefix = directory == u"/" ? QString() : directory;
    for (const QString &name : subdirectories)
        addLine(name, prefix + u'/' + name, int(levels.size()) + 1);
    if (m_fileList)
        m_fileList->setDirectory(directory);
    if (m_driveCombo)
        m_driveCombo->showDriveOf(directory);
    emit directoryChanged(directory);
}

// FileListBox

FileListBox::FileListBox(QWidget *parent)
    : QListWidget(parent)
{
    connect(this, &QListWidget::currentItemChanged, this, [this] {
        // With no current item the name edit keeps its text; fileChanged is emitted either way.
        if (m_nameEdit && currentItem())
            m_nameEdit->setText(currentItem()->text());
        emit fileChanged();
    });
}

void FileListBox::setDirectory(const QString &path)
{
    m_directory = path;
    fill();
}

void FileListBox::setMask(const QString &mask)
{
    m_mask = mask;
    fill();
}

void FileListBox::update()
{
    // The selection is remembered by name because fill clears the list.
    const QString selected = selectedFileName();
    fill();
    if (!selected.isEmpty())
        selectFile(selected);
}

void FileListBox::fill()
{
    clear();
    if (m_directory.isEmpty())
        return;
    QDir dir(m_directory);
    dir.setNameFilters(MaskToNameFilters(m_mask));
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(dir.entryList());
}

QString FileListBox::selectedFileName() const
{
    const QListWidgetItem *item = currentItem();
    // A current item that is not selected counts as no selection.
    return item && item->isSelected() ? item->text() : QString();
}

QString FileListBox::selectedPath() const
{
    const QString name = selectedFileName();
    if (name.isEmpty())
        return QString();
    // Avoids a doubled slash when the directory is the root.
    return m_directory == u"/" ? u'/' + name : m_directory + u'/' + name;
}

bool FileListBox::selectFile(const QString &fileName)
{
    const auto found = findItems(fileName, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        return false;
    setCurrentItem(found.first());
    return true;
}

// FilterComboBox

// Until a window sets its own, the list offers all files.
FilterComboBox::FilterComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (m_fileList && currentIndex() >= 0)
            m_fileList->setMask(mask());
    });
    setFilter(QStringLiteral("All files (*.*)|*.*"));
}

void FilterComboBox::setFilter(const QString &filter)
{
    m_filter = filter;
    const QStringList parts = filter.split(u'|');
    // Signals are blocked while the entries are rebuilt, so clearing and adding items do not
    // refill the file list on the way.
    blockSignals(true);
    clear();
    // Reads description/mask pairs, and a trailing description with no mask is dropped. Example:
    // "RTF (*.rtf)|*.rtf|All|*.*" gives two entries, each carrying its mask as item data.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        addItem(parts.at(i), parts.at(i + 1));
    blockSignals(false);
    // An empty filter leaves no entry, index -1, and the file list's mask untouched.
    setCurrentIndex(count() > 0 ? 0 : -1);
    if (m_fileList && count() > 0)
        m_fileList->setMask(mask());
}

QString FilterComboBox::mask() const
{
    return currentData().toString();
}
