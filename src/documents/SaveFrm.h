#pragma once

#include <QDialog>

class DocumentWindow;
class QButtonGroup;
class QMenuBar;

namespace Ui {
class TSaveAsForm;
}

// The editor's Save As window: directory, name and save type (RTF, plain text, template);
// it writes the document itself and updates the editor's file name, caption and modified flag.
class TSaveAsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveAsForm(DocumentWindow &window, QWidget *parent = nullptr);
    ~TSaveAsForm() override;

    Ui::TSaveAsForm *ui;
    QMenuBar *MainMenu1;

    int saveType() const;
    void SetSaveType(const QString &ext);
    // True when the window is to close.
    bool DoSave();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Kind { Formatted, Plain, Template };

    void FormActivate();
    void flb1Change();
    void lbDirChange();
    void rgSaveTypeClick();
    void SaveCMDClick();
    bool CreateMissingDirectory(const QString &dir);
    Kind DecideKind(const QString &upperExt) const;
    bool ConfirmSave(const QString &name, Kind kind);

    DocumentWindow &m_window;
    QButtonGroup *m_saveTypes;
};

// ".ext" in place of the name's extension; a name without one gets it appended.
QString ChangeFileExt(const QString &name, const QString &ext);
