#pragma once

#include <QColor>
#include <QString>

class QComboBox;

// The control's 16 colour numbers, as colour combo boxes and dialogs offer them.
namespace StandardColors {

constexpr int count = 16;

QColor color(int index); // black for an index out of range
QString name(int index);
// The index of a colour, -1 when it is not one of the 16.
int indexOf(const QColor &color);
// Fills a combo box with a swatch and the name of each colour; the item data is the QColor.
void fill(QComboBox *combo);

} // namespace StandardColors
