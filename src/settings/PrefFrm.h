#pragma once

#include "IniUnit.h"
#include "MeasureUnit.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QGroupBox;
class MeasureEdit;
class RichEdit;

namespace Ui {
class TPrefForm;
}

// What the Preferences window reads and changes in the editor window.
class PreferencesTarget
{
public:
    virtual ~PreferencesTarget() = default;

    // The editor window: parent of the questions asked after the window has closed.
    virtual QWidget *documentWindow() = 0;
    // The document whose page layout the window shows and changes.
    virtual RichEdit *documentEditor() = 0;
    virtual bool wrapTextToWindow() const = 0;
    // Stores the mode and lays the text out with it.
    virtual void setWrapTextToWindow(bool toWindow) = 0;
    virtual bool flatToolBars() const = 0;
    // Stores the style and gives every tool button of the editor that look.
    virtual void setFlatToolBars(bool flat) = 0;
    virtual bool &confirmPrinting() = 0;
    virtual bool &confirmSavedFile() = 0;
    virtual quint8 &spellStartingPoint() = 0;
    // Opens the spell checker's configuration dialog over the given window.
    virtual void configureSpelling(QWidget *parent) = 0;
    virtual bool &showAddressAutomatically() = 0;
    // The ruler shows inches or centimetres only.
    virtual void setRulerUnit(MeasureUnit unit) = 0;
    virtual void redrawRuler() = 0;
};

// The Preferences window: word wrap, hints, tool bar look, confirmations, stored fonts,
// page numbers, spelling options, the measurement unit and the default page.
class TPrefForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrefForm(PreferencesTarget &target, QWidget *parent = nullptr);
    ~TPrefForm() override;

    Ui::TPrefForm *ui;

    // The six page values in twips, in tag order: width, height, top, bottom, left, right.
    std::array<qint32, 6> PageValues{};
    bool MarginsChanged = false;
    bool StartupFontChanged = false;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    bool FormKeyDown(const QKeyEvent &key);
    void rgWordWrapClick();
    void rgUnitsClick();
    void edChange(const MeasureEdit &edit);
    void RevertCMDClick();
    void FontCMDClick();
    void ChangeAddressFontCMDClick();
    void ChangeDefaultFontCMDClick();
    void SpellSetUpCMDClick();
    void SaveChangesCMDClick();
    void Button1Click();
    void Help1Click();

    void bindControls();
    QButtonGroup *radioGroup(QGroupBox *box);
    int radioIndex(QGroupBox *box) const;
    void setRadioIndex(QGroupBox *box, int index);
    std::array<MeasureEdit *, 6> valueEdits() const;
    void putPageValues();
    MeasureUnit unitOfIndex(int index) const;
    void copyPageNumberPage();
    void saveChangedOptions();
    void askForUnit();
    void applyAndSaveMargins();

    PreferencesTarget &m_target;
    bool m_wrapAtOpening = false;
    int m_unitsAtOpening = 0;
    bool m_activated = false;
};
