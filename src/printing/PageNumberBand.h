#pragma once

#include <QRect>
#include <QString>

class QPainter;
class TPgNumInfo;

// The page number drawn into the header or footer band of a printed page.
namespace PageNumberBand {

enum class Band { Header, Footer };

// TextBefore, a blank, the number, a blank, TextAfter.
QString PageNumberLabel(const TPgNumInfo &info, int page);

// Draws the page's number into the band (device pixels of the painter) when the settings ask
// for one there; loads the settings first when they are not in memory.
void DrawBand(QPainter &canvas, const QRect &band, int page, Band kind);

} // namespace PageNumberBand
