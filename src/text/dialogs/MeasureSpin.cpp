/*
 * Converts lengths between twips and the unit shown in spin boxes; shape gives each unit its
 * factor, decimals, step and suffix. The MeasureSpin functions set up a plain QDoubleSpinBox for
 * the process-wide unit and keep the factor as a dynamic property. setTwips and twips read that
 * property back, so setUp must run first. MeasureEdit keeps its own unit and the exact twips, and
 * m_showing stops values it shows itself from being rounded back into them.
 */
#include "MeasureSpin.h"

#include "MeasureUnit.h"
#include "PageLayout.h"

#include <QDoubleSpinBox>

namespace {

struct UnitShape
{
    double twipsPerUnit;
    int decimals;
    double step;
    const char16_t *suffix;
};

UnitShape shape(MeasureUnit unit)
{
    switch (unit) {
    case MeasureUnit::Twips:
        return {1.0, 0, 20.0, u" tw"};
    case MeasureUnit::Centimetres:
        return {Twips::perCentimetre, 2, 0.1, u" cm"};
    case MeasureUnit::Points:
        return {double(Twips::perPoint), 1, 1.0, u" pt"};
    case MeasureUnit::Inches:
        break;
    }
    // Inches, and any unit not listed above, use these settings.
    return {double(Twips::perInch), 2, 0.1, u"\""};
}

} // namespace

void MeasureSpin::setUp(QDoubleSpinBox *spin, int minimumTwips, int maximumTwips)
{
    const UnitShape unit = shape(measureUnit());
    spin->setDecimals(unit.decimals);
    spin->setSingleStep(unit.step);
    spin->setSuffix(QString::fromUtf16(unit.suffix));
    // The limits are divided by the factor. Example in inches: 0 to 240 twips becomes 0 to
    // 240/1440 inch.
    spin->setRange(minimumTwips / unit.twipsPerUnit, maximumTwips / unit.twipsPerUnit);
    spin->setProperty("twipsPerUnit", unit.twipsPerUnit);
}

void MeasureSpin::setTwips(QDoubleSpinBox *spin, int twips)
{
    spin->setValue(twips / spin->property("twipsPerUnit").toDouble());
}

int MeasureSpin::twips(const QDoubleSpinBox *spin)
{
    // Rounded to the nearest twip. Example: 0.69 inch is 993.6, which gives 994 twips.
    return int(qRound64(spin->value() * spin->property("twipsPerUnit").toDouble()));
}

namespace {
// 200 inches in either direction.
constexpr int largestEditTwips = 1440 * 200;
} // namespace

MeasureEdit::MeasureEdit(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setUnit(m_unit);
    connect(this, &QDoubleSpinBox::valueChanged, this, &MeasureEdit::shownValueChanged);
}

void MeasureEdit::setUnit(MeasureUnit unit)
{
    m_unit = unit;
    const UnitShape shown = shape(unit);
    // setDecimals and setRange can change the shown value and emit valueChanged; the flag keeps
    // m_twips unchanged through them.
    m_showing = true;
    setDecimals(unit == MeasureUnit::Points ? 0 : shown.decimals);
    setSingleStep(shown.step);
    setSuffix(QString::fromUtf16(shown.suffix));
    setRange(-largestEditTwips / shown.twipsPerUnit, largestEditTwips / shown.twipsPerUnit);
    m_showing = false;
    showTwips();
}

void MeasureEdit::setTwips(int twips)
{
    m_twips = twips;
    showTwips();
    emit twipsChanged(m_twips);
}

void MeasureEdit::showTwips()
{
    m_showing = true;
    setValue(m_twips / shape(m_unit).twipsPerUnit);
    m_showing = false;
}

void MeasureEdit::shownValueChanged(double value)
{
    if (m_showing)
        return;
    // Only a user edit reaches here. Example in inches: 1000 twips shows as 0.69 and becomes 994
    // only if that value is edited; switching units keeps 1000.
    m_twips = int(qRound64(value * shape(m_unit).twipsPerUnit));
    emit twipsChanged(m_twips);
}
