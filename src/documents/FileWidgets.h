#pragma once

#include <QComboBox>
#include <QListWidget>

class QEvent;
class QLineEdit;
class DirectoryListBox;
class FileListBox;

// The window became active, or a modal window shown over it closed (which the window system
// follows by activating it again, where there is one).
bool IsReactivation(const QEvent &event);

// Name filters for a mask such as "*.rtf" or "*.txt;*.htm"; "*.*" matches every name.
QStringList MaskToNameFilters(const QString &mask);

// The mounted volumes, the root first; choosing one shows its root in the directory list.
class DriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget *parent = nullptr);

    void setDirList(DirectoryListBox *list);
    // Selects the volume that holds the path.
    void showDriveOf(const QString &path);

    static QStringList mountedVolumes();

private:
    DirectoryListBox *m_dirList = nullptr;
    bool m_updating = false;
};

// The path of the current directory, one line per level, followed by its subdirectories.
// Activating a line (double click, Enter) makes it the current directory.
class DirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget *parent = nullptr);

    QString directory() const { return m_directory; }
    void setDirectory(const QString &path);
    void setFileList(FileListBox *list) { m_fileList = list; }
    void setDriveCombo(DriveComboBox *combo) { m_driveCombo = combo; }

signals:
    void directoryChanged(const QString &directory);

private:
    void addLine(const QString &label, const QString &path, int depth);

    QString m_directory;
    FileListBox *m_fileList = nullptr;
    DriveComboBox *m_driveCombo = nullptr;
};

// The files of one directory that match a mask, by name; the selected name goes to the
// name edit when one is set.
class FileListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString directory() const { return m_directory; }
    void setDirectory(const QString &path);
    QString mask() const { return m_mask; }
    void setMask(const QString &mask);
    void setNameEdit(QLineEdit *edit) { m_nameEdit = edit; }
    // Re-reads the directory, keeping the selection when the file is still there.
    void update();

    // "" when no file is selected.
    QString selectedFileName() const;
    QString selectedPath() const;
    bool selectFile(const QString &fileName);

signals:
    // The selected file changed (also to none).
    void fileChanged();

private:
    void fill();

    QString m_directory;
    QString m_mask = QStringLiteral("*.*");
    QLineEdit *m_nameEdit = nullptr;
};

// A filter list "description|mask|description|mask..."; the chosen mask goes to the file list.
class FilterComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget *parent = nullptr);

    QString filter() const { return m_filter; }
    // Replaces the entries and selects the first.
    void setFilter(const QString &filter);
    void setFileList(FileListBox *list) { m_fileList = list; }
    QString mask() const;

private:
    QString m_filter;
    FileListBox *m_fileList = nullptr;
};
