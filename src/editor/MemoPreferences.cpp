// The editor window's side of the Preferences window.
#include "MemoFrm.h"

#include "Autosave.h"
#include "MemoRecovery.h"

#include "PrefFrm.h"
#include "RichEdit.h"
#include "RichRuler.h"

void TMemoForm::Preferences1Click()
{
    // The dialog works on this form directly; afterwards the autosave interval is re-read from the
    // settings, and a missing autosave is skipped.
    TPrefForm form(*this, this);
    form.exec();
    if (Autosave *saver = MemoRecovery::autosave(*this))
        saver->setIntervalSeconds(Autosave::configuredSeconds());
}

void TMemoForm::configureSpelling(QWidget *parent)
{
    SpellCk.showConfiguration(parent);
}

void TMemoForm::setWrapTextToWindow(bool toWindow)
{
    WrapTextToWindow = toWindow;
    ApplyWordWrap();
}

void TMemoForm::setFlatToolBars(bool flat)
{
    FlatToolBars = flat;
    SetFlatButtons(flat);
}

void TMemoForm::setRulerUnit(MeasureUnit unit)
{
    // Any other unit leaves the ruler's unit unchanged.
    if (unit == MeasureUnit::Inches)
        WPRuler1->setUnit(RichRuler::Unit::Inches);
    else if (unit == MeasureUnit::Centimetres)
        WPRuler1->setUnit(RichRuler::Unit::Centimetres);
}

void TMemoForm::redrawRuler()
{
    WPRuler1->update();
}
