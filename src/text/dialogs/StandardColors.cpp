/*
 * Keeps a fixed table of colour names and RGB values, indexed from 0 to count - 1. color and name
 * read the table with a range check, indexOf searches it by RGB, and fill builds combo box items
 * from color and name with a drawn swatch for each.
 */
#include "StandardColors.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

struct Entry
{
    const char16_t *name;
    QRgb rgb;
};

// The array index is the colour number that color, name and indexOf use.
constexpr std::array<Entry, StandardColors::count> entries{{
        {u"Black", qRgb(0, 0, 0)},
        {u"Red", qRgb(255, 0, 0)},
        {u"Green", qRgb(0, 128, 0)},
        {u"Blue", qRgb(0, 0, 255)},
        {u"Yellow", qRgb(255, 255, 0)},
        {u"Fuchsia", qRgb(255, 0, 255)},
        {u"Purple", qRgb(128, 0, 128)},
        {u"Maroon", qRgb(128, 0, 0)},
        {u"Lime", qRgb(0, 255, 0)},
        {u"Aqua", qRgb(0, 255, 255)},
        {u"Teal", qRgb(0, 128, 128)},
        {u"Navy", qRgb(0, 0, 128)},
        {u"White", qRgb(255, 255, 255)},
        {u"Silver", qRgb(192, 192, 192)},
        {u"Gray", qRgb(128, 128, 128)},
        {u"Black", qRgb(0, 0, 0)},
}};

// A 14-pixel square filled with the colour; the outline ends at 13 so that it stays inside the
// pixmap.
QPixmap swatch(const QColor &color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 13, 13);
    return pixmap;
}

} // namespace

QColor StandardColors::color(int index)
{
    // Out of range gives black rather than an invalid colour.
    if (index < 0 || index >= count)
        return Qt::black;
    return QColor(entries[size_t(index)].rgb);
}

QString StandardColors::name(int index)
{
    if (index < 0 || index >= count)
        return QString();
    return QString::fromUtf16(entries[size_t(index)].name);
}

int StandardColors::indexOf(const QColor &color)
{
    // The first matching entry wins, so black gives 0; rgb() is opaque, so only the red, green and
    // blue values are compared.
    for (int i = 0; i < count; ++i)
        if (entries[size_t(i)].rgb == color.rgb())
            return i;
    return -1;
}

void StandardColors::fill(QComboBox *combo)
{
    combo->clear();
    // Each item gets the swatch as its icon, the name as its text and the QColor as its data.
    for (int i = 0; i < count; ++i)
        combo->addItem(swatch(color(i)), name(i), color(i));
}
