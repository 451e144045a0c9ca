#pragma once

#include <QDialog>

class QAction;
class QMenuBar;

namespace Ui {
class TOpenDiaForm;
}

// The editor's Open File window: a file picked from the directory lists or found by a
// recursive search, with a preview; files can be moved to the Trash or renamed here.
class TOpenDiaForm : public QDialog
{
    Q_OBJECT
public:
    // The editor's current file name chooses the first directory and the file type.
    explicit TOpenDiaForm(const QString &currentFileName, QWidget *parent = nullptr);
    ~TOpenDiaForm() override;

    // The full path of the chosen file; the window's result.
    QString SelectedFile;

    Ui::TOpenDiaForm *ui;
    QMenuBar *MainMenu1;

    QAction *menuItem(const QString &name) const;

    void SetFileType(const QString &ext);
    void ShowPreview();
    void EmptyPreview();
    void CenterImage();
    void SwitchPage(int lastPage, bool forward);
    static bool IsPreviewable(const QString &upperExt);
    void LoadPreview(const QString &path);

    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildMenu();
    void FormCreate();
    void FormActivate();
    void flb1Change();
    void nb1Change(int page);
    void cbpreviewClick();
    void SearchCMDClick();
    void StopCMDClick();
    void lbFileresultsClick();
    void lbFileresultsDblClick();
    void OpenCMDClick();
    void DeleteFile1Click();
    void RenameFile1Click();
    void RenameFile(const QString &source, const QString &newName);
    void FileTypeClick(const QString &ext);

    QString m_currentFileName;
    bool m_searching = false;
};
