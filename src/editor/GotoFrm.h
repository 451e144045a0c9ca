#pragma once

#include <QDialog>

namespace Ui {
class TGotoForm;
}

// Asks for the page to move the cursor to.
class TGotoForm : public QDialog
{
    Q_OBJECT
public:
    // pageCount: the document's page count; 0 counts as 1.
    explicit TGotoForm(int pageCount, QWidget *parent = nullptr);
    ~TGotoForm() override;

    int PageCount = 1;
    // The typed page number; 0 when the text is not a number.
    int Page() const;
    Ui::TGotoForm *ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Edit1Change();
    void RxSpinButton1TopClick();
    void RxSpinButton1BottomClick();
};
