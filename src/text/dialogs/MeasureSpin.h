#pragma once

#include "MeasureUnit.h"

#include <QDoubleSpinBox>

// Spin boxes that show a length in the process-wide measurement unit and hold twips.
namespace MeasureSpin {

// Sets suffix, decimals, step and range (in twips) for the current unit.
void setUp(QDoubleSpinBox *spin, int minimumTwips, int maximumTwips);
void setTwips(QDoubleSpinBox *spin, int twips);
int twips(const QDoubleSpinBox *spin);

} // namespace MeasureSpin

// A measurement edit with a display unit of its own. It holds its length in twips exactly:
// switching the unit only changes what is shown, and the twips change only when a value is
// put in or the user edits the shown one. Inches and centimetres show two decimals, points
// and twips whole numbers; negative lengths are accepted.
class MeasureEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit MeasureEdit(QWidget *parent = nullptr);

    MeasureUnit unit() const { return m_unit; }
    void setUnit(MeasureUnit unit);
    int twips() const { return m_twips; }
    // Counts as a change: twipsChanged is emitted.
    void setTwips(int twips);

signals:
    void twipsChanged(int twips);

private:
    void showTwips();
    void shownValueChanged(double value);

    MeasureUnit m_unit = MeasureUnit::Inches;
    int m_twips = 0;
    bool m_showing = false;
};
