#pragma once

#include <QDialog>

class RichEdit;
class RichPreview;

namespace Ui {
class TPrtPreviewForm;
}

// The print preview window: the editor's document as printed pages, with a tool bar for
// paging, zoom, printing and printer set-up.
class TPrtPreviewForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrtPreviewForm(RichEdit *editor, QWidget *parent = nullptr);
    ~TPrtPreviewForm() override;

    Ui::TPrtPreviewForm *ui;
    RichPreview *preview() const;

signals:
    // The tool bar's print and printer set-up buttons: the program owns the printer.
    void printRequested();
    void printSetupRequested();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindToolBar();
    void FormCreate();
    void FormActivate();
    void WPPreview1ChangeOptions();
    void WPPreview1ChangeCurrentZooming();
    void WPPreview1ChangePagenumber();
    void ScrollBox1Resize();
};
