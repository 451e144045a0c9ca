#pragma once

#include <QDialog>
#include <functional>

class QMenuBar;
class TInputDlg;

namespace Ui {
class TSelectLetterHeadForm;
}

// The letterhead list: letterheads are chosen, renamed, deleted and made the default. The
// window's result is the selected name when it closes, empty when none is selected; only Use
// (or a double click) closes it with a selection.
class TSelectLetterHeadForm : public QDialog
{
    Q_OBJECT
public:
    // defaultLetterhead is the editor's setting, changed in place and written at once;
    // openDesigner shows the letterhead designer modally over the given parent.
    TSelectLetterHeadForm(QString &defaultLetterhead,
                          std::function<void(QWidget *parent)> openDesigner,
                          QWidget *parent = nullptr);
    ~TSelectLetterHeadForm() override;

    void FillList();
    // The selected letterhead name, empty when no line is selected.
    QString SelectedName() const;

    Ui::TSelectLetterHeadForm *ui;
    QMenuBar *MainMenu1;
    TInputDlg *InputDlg1;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void FormCreate();
    // The selected name; shows "Please select a letterhead" and gives "" when none is.
    QString requireSelection();
    void UseCMDClick();
    void CloseCMDClick();
    void NewCMDClick();
    void EditDescriptionCMDClick();
    void DeleteCMDClick();
    void MakeDefaultCMDClick();
    void ClearDefaultCMDClick();
    void Help1Click();

    QString &m_defaultLetterhead;
    std::function<void(QWidget *)> m_openDesigner;
};
