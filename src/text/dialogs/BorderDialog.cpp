/*
 * Edits paragraph borders held as RichFormat properties of a QTextBlockFormat: a bitmask of sides,
 * a width and a spacing in twips, and a colour from StandardColors. setFormat puts a format into
 * the controls, using defaults when width or spacing are absent. format builds a new block format
 * from the controls. Lengths go through MeasureSpin, so they show in the process-wide unit but are
 * stored as twips.
 */
#include "BorderDialog.h"

#include "MeasureSpin.h"
#include "RichFormat.h"
#include "StandardColors.h"
#include "ui_BorderDialog.h"

namespace {

constexpr int defaultWidth = 15; // three quarters of a point
// 40 twips, two points, used when a format has no spacing property.
constexpr int defaultSpacing = 40;

} // namespace

BorderDialog::BorderDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::BorderDialog>())
{
    m_ui->setupUi(this);
    // Width runs from 0 to 240 twips (12 points) and spacing from 0 to 1440 twips (one inch).
    // setUp must run before setTwips, which reads back the factor it stores.
    MeasureSpin::setUp(m_ui->edWidth, 0, 240);
    MeasureSpin::setUp(m_ui->edSpacing, 0, 1440);
    StandardColors::fill(m_ui->cmbColor);
    const auto setAll = [this](bool on) {
        for (QCheckBox *side : {m_ui->cbTop, m_ui->cbBottom, m_ui->cbLeft, m_ui->cbRight})
            side->setChecked(on);
    };
    connect(m_ui->btnAll, &QPushButton::clicked, this, [setAll] { setAll(true); });
    connect(m_ui->btnNone, &QPushButton::clicked, this, [setAll] { setAll(false); });
    // An empty format gives the starting state: no sides checked, the default width and spacing,
    // and an invalid colour for the colour lookup.
    setFormat(QTextBlockFormat());
}

BorderDialog::~BorderDialog() = default;

void BorderDialog::setFormat(const QTextBlockFormat &format)
{
    // A missing property reads as 0, so no side is checked. Example: top and left bits set check
    // exactly those two boxes.
    const int sides = format.intProperty(RichFormat::BorderSides);
    m_ui->cbTop->setChecked(sides & RichFormat::BorderTop);
    m_ui->cbBottom->setChecked(sides & RichFormat::BorderBottom);
    m_ui->cbLeft->setChecked(sides & RichFormat::BorderLeft);
    m_ui->cbRight->setChecked(sides & RichFormat::BorderRight);
    MeasureSpin::setTwips(m_ui->edWidth,
                          format.hasProperty(RichFormat::BorderWidthTwips)
                                  ? format.intProperty(RichFormat::BorderWidthTwips)
                                  : defaultWidth);
    MeasureSpin::setTwips(m_ui->edSpacing,
                          format.hasProperty(RichFormat::BorderSpacingTwips)
                                  ? format.intProperty(RichFormat::BorderSpacingTwips)
                                  : defaultSpacing);
    const QColor color = format.colorProperty(RichFormat::BorderColor);
    // A colour not in the list, which gives a negative index, falls back to the first entry.
    m_ui->cmbColor->setCurrentIndex(qMax(0, StandardColors::indexOf(color)));
}

QTextBlockFormat BorderDialog::format() const
{
    int sides = 0;
    if (m_ui->cbTop->isChecked())
        sides |= RichFormat::BorderTop;
    if (m_ui->cbBottom->isChecked())
        sides |= RichFormat::BorderBottom;
    if (m_ui->cbLeft->isChecked())
        sides |= RichFormat::BorderLeft;
    if (m_ui->cbRight->isChecked())
        sides |= RichFormat::BorderRight;
    QTextBlockFormat format;
    // All four properties are set even when no side is checked, so merging the result always
    // replaces the paragraph's old border values.
    format.setProperty(RichFormat::BorderSides, sides);
    format.setProperty(RichFormat::BorderWidthTwips, MeasureSpin::twips(m_ui->edWidth));
    format.setProperty(RichFormat::BorderSpacingTwips, MeasureSpin::twips(m_ui->edSpacing));
    format.setProperty(RichFormat::BorderColor,
                       StandardColors::color(m_ui->cmbColor->currentIndex()));
    return format;
}
