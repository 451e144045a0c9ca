#pragma once

#include "HistList.h"

#include <QDialog>
#include <memory>

class QMenuBar;

namespace Ui {
class TSelectTemplateForm;
}

// The template list: descriptions from the template index beside their file names; a template
// is chosen here to start a new letter or to be edited, described again or deleted.
class TSelectTemplateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelectTemplateForm(QWidget *parent = nullptr);
    ~TSelectTemplateForm() override;

    // Full path of the chosen template; empty when none was chosen.
    QString SelectedTemplate;
    // The template starts a new un-named letter rather than being opened for editing.
    bool UseAsNew = false;

    Ui::TSelectTemplateForm *ui;
    QMenuBar *MainMenu1;
    // The index while the window is open; each description item carries its line's index.
    std::unique_ptr<THistList> TemplateIndex;

    // Rebuilds both lists from the index and the template folder, then writes the index.
    void FillLists();
    // Removes the lines whose file is not in the template folder.
    void DropMissingEntries();
    bool IsIndexed(const QString &fileName) const;
    void EditDescription();
    void DeleteTemplate();
    void ChooseTemplate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void FormCreate();
    void CheckBox1Click();
    void EditDescriptionCMDClick();
    void EditTemplateCMDClick();
    void DeleteCMDClick();
    void UseCMDClick();
    void CloseCMDClick();
    void Help1Click();
    // The index line of the selected description; -1 (after saying so) when none is selected.
    qsizetype selectedLine() const;
    // Selects the position in both lists, or the last one when it is past the end.
    void selectPosition(qsizetype position);
    void addListLine(qsizetype line);
};
