#pragma once

#include <QDialog>
#include <optional>

namespace Ui {
class TSymbolForm;
}

// The symbol window: a grid of the characters of a symbol font.
class TSymbolForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSymbolForm(QWidget *parent = nullptr);
    ~TSymbolForm() override;

    // The symbol fonts offered: the classic seven when installed, else the installed ones.
    static QStringList SymbolFonts();
    static int CodeOfCell(int column, int row);

    std::optional<int> SelectedChar;
    QString SelectedFontName;
    int SelectedFontSize = 0;
    Ui::TSymbolForm *ui;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormActivate();
    void FillGrid();
    void cb1Change();
    void StringGrid1Click();
    void RxSpinnerChange();
    void TakeSelection();
    void Help1Click();
};
