#pragma once

#include <QColor>
#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <bitset>

namespace Ui {
class TInputDlgForm;
}

// Which typed characters the prompt's edit field accepts.
enum TValidInput { inAll, inUpper, inLower, inAlpha, inAlphaNumber, inInteger, inFloat };

using TCharSet = std::bitset<256>;

// The characters a TValidInput value lets through; empty for inAll (no filtering).
TCharSet AllowedCharsFor(TValidInput validInput);

// The frameless one-line prompt window that TInputDlg shows.
class TInputDlgForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInputDlgForm(QWidget *parent = nullptr);
    ~TInputDlgForm() override;

    Ui::TInputDlgForm *ui;
    TCharSet AllowedChars;
    QColor BeginColor = Qt::black;
    QColor EndColor = QColor(0, 0, 255);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // True when the typed character is to be discarded.
    bool Edit1KeyPress(const QString &typed) const;
    void FormPaint();

    QPixmap GradientBitmap;
};

// Asks for one line of text: set the fields, call Execute, read InputString.
class TInputDlg : public QObject
{
    Q_OBJECT
public:
    explicit TInputDlg(QObject *owner = nullptr);

    // True when the user pressed OK on a non-empty field. InputString always receives the
    // field's final text.
    bool Execute();

    // Kept for callers that set it; Qt fonts are Unicode and carry no character set.
    int CharSet = 0;
    QColor BeginColor = Qt::black;
    QColor EndColor = QColor(0, 0, 255);
    QString LabelCaption;
    QString InputString;
    TValidInput ValidInput = inAll;
    int MaxChars = 0; // 0: no limit
};
