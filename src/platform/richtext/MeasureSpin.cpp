/*
 * Sets up QDoubleSpinBox widgets to show lengths in the current measurement unit while callers
 * read and write twips. setUp stores the unit's twips-per-unit factor as a dynamic property, which
 * setTwips and twips read back, so setUp must run on a spin box before either of them.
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

UnitShape shape()
{
    switch (measureUnit()) {
    case MeasureUnit::Twips:
        return {1.0, 0, 20.0, u" tw"};
    case MeasureUnit::Centimetres:
        return {Twips::perCentimetre, 2, 0.1, u" cm"};
    case MeasureUnit::Points:
        return {double(Twips::perPoint), 1, 1.0, u" pt"};
    case MeasureUnit::Inches:
        break;
    }
    // Inches, and any unit value the switch does not list, get the inch shape.
    return {double(Twips::perInch), 2, 0.1, u"\""};
}

} // namespace

void MeasureSpin::setUp(QDoubleSpinBox *spin, int minimumTwips, int maximumTwips)
{
    const UnitShape unit = shape();
    spin->setDecimals(unit.decimals);
    spin->setSingleStep(unit.step);
    spin->setSuffix(QString::fromUtf16(unit.suffix));
    spin->setRange(minimumTwips / unit.twipsPerUnit, maximumTwips / unit.twipsPerUnit);
    spin->setProperty("twipsPerUnit", unit.twipsPerUnit);
}

void MeasureSpin::setTwips(QDoubleSpinBox *spin, int twips)
{
    spin->setValue(twips / spin->property("twipsPerUnit").toDouble());
}

int MeasureSpin::twips(const QDoubleSpinBox *spin)
{
    // The value is rounded to the nearest whole twip.
    return int(qRound64(spin->value() * spin->property("twipsPerUnit").toDouble()));
}
