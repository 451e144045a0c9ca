#pragma once

class QDoubleSpinBox;

// Spin boxes that show a length in the process-wide measurement unit and hold twips.
namespace MeasureSpin {

// Sets suffix, decimals, step and range (in twips) for the current unit.
void setUp(QDoubleSpinBox *spin, int minimumTwips, int maximumTwips);
void setTwips(QDoubleSpinBox *spin, int twips);
int twips(const QDoubleSpinBox *spin);

} // namespace MeasureSpin
