#pragma once

#include <QDialog>

class QListWidgetItem;
class QMenuBar;

namespace Ui {
class TFaxPrinterForm;
}

// Chooses the printer that faxes are printed on, among the installed printers.
class TFaxPrinterForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFaxPrinterForm(const QString &currentDriverName, QWidget *parent = nullptr);
    ~TFaxPrinterForm() override;

    QString CurrentDriverName;
    // Empty until a choice is confirmed.
    QString ChosenDriverName;

    Ui::TFaxPrinterForm *ui;
    QMenuBar *MainMenu1;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void ListBox1Click(const QListWidgetItem *item);
    void Help1Click();
};
