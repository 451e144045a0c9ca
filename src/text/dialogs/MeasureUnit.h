#pragma once

// How measurement fields and the ruler show lengths; one setting for the whole process.
enum class MeasureUnit { Twips, Inches, Centimetres, Points };

MeasureUnit measureUnit();
void setMeasureUnit(MeasureUnit unit);
