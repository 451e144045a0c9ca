/*
 * Stores the process-wide measurement unit, Inches until setMeasureUnit changes it.
 */
#include "MeasureUnit.h"

namespace {
MeasureUnit currentUnit = MeasureUnit::Inches;
}

MeasureUnit measureUnit()
{
    return currentUnit;
}

void setMeasureUnit(MeasureUnit unit)
{
    currentUnit = unit;
}
