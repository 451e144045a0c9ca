#pragma once

#include <QDialog>

class QPrinter;

// Throws ScribletError with the one message for a machine without an installed printer.
void RequireInstalledPrinter();

namespace Ui {
class PrinterSetupDialog;
}

// The printer set-up dialog: chooses the printer a QPrinter prints to among the installed ones.
class PrinterSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrinterSetupDialog(QWidget *parent = nullptr);
    ~PrinterSetupDialog() override;

    // Shows the dialog for the printer; true when the user confirmed a different printer,
    // which the printer then prints to. Throws ScribletError when no printer is installed.
    static bool execute(QPrinter &printer, QWidget *parent = nullptr);

    QString printerName() const;
    void setPrinterName(const QString &name);

    Ui::PrinterSetupDialog *ui;

private:
    void showDetails();
};
