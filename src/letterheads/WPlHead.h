#pragma once

#include "HostRecord.h"

#include <QDialog>
#include <optional>

class QMenuBar;
class QPrinter;
class QToolButton;
class RichToolPanel;
class TInputDlg;

namespace Ui {
class TWPletterheadForm;
}

// The letterhead designer: a small rich-text editor of its own in which a letterhead (logo,
// text, return address, date and time fields) is composed, saved to and loaded from the
// template folder.
class TWPletterheadForm : public QDialog
{
    Q_OBJECT
public:
    TWPletterheadForm(const TAddressBlock &returnAddress,
                      bool flatToolBars,
                      QWidget *parent = nullptr);
    ~TWPletterheadForm() override;

    // Folder the picture dialog opens in; then the folder of the last chosen picture.
    QString PictureDir;
    // Full path of the letterhead last loaded; empty until one is, not changed by saving.
    QString LayoutFileName;
    // The printer "Print Test" prints on; the system's default printer when null.
    QPrinter *CurrentPrinter = nullptr;

    Ui::TWPletterheadForm *ui;
    QMenuBar *MainMenu1;
    TInputDlg *InputDlg1;

    // Asks for a name in the prompt; name gets the typed text also when cancelled.
    bool AskName(QString &name, const QString &what);
    // Size in twips of a logo of the given pixels: half an inch wide, height by its ratio.
    static QSize LogoSizeTwips(const QSize &pixels);
    // The text of a field the window supplies: the long date for "DATE".
    static std::optional<QString> WP1TextFieldGetText(const QString &name);

    void PrintCMDClick();
    void ClearCMDClick();
    void PictureCMDClick();
    void SaveLayoutCMDClick();
    void LoadLayoutCMDClick();
    void CloseCMDClick();
    void UndoCMDClick();
    void AutoDate1Click();
    void AutoTime1Click();
    void ReturnAddress1Click();
    void Help1Click();
    // Inserts the picture file at the cursor as a logo; throws when it cannot be read.
    void InsertLogo(const QString &fileName);
    // Reads the letterhead file into the designer in place of its document.
    void LoadLayout(const QString &fileName);

public slots:
    // Closing asks to save a changed letterhead first; Cancel keeps the window open.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void FormCreate();
    void buildMenu();
    void buildFormatPanel();
    void applyTypingFont();
    // False when nothing was written (prompt cancelled, overwrite declined).
    bool saveLayout();
    bool mayClose();

    TAddressBlock m_returnAddress;
    bool m_flatToolBars;
    RichToolPanel *m_toolActions = nullptr;
};
