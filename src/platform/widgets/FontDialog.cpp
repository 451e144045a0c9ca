/*
 * Embeds a QFontDialog as a plain widget without its own buttons, and adds a colour combo box plus
 * OK, Cancel and Help buttons. setCurrentFont swaps in the installed family when the given one is
 * missing and picks a style name that matches weight and slant. It records both the family given
 * and the family shown, so currentFont can hand back the given family when the user kept the shown
 * one. The colour combo stores each QColor as item data, which setCurrentColor searches and
 * currentColor reads.
 */
#include "FontDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

FontDialog::FontDialog(const QList<std::pair<QString, QColor>> &colors, QWidget *parent)
    : QDialog(parent)
    , m_fonts(new QFontDialog(this))
    , m_colors(new QComboBox(this))
{
    setObjectName(QStringLiteral("FontDialog1"));
    setWindowTitle(QStringLiteral("Font"));
    // NoButtons and Qt::Widget let the font dialog sit inside this dialog's layout instead of
    // opening as a separate window with its own OK and Cancel.
    m_fonts->setOptions(QFontDialog::NoButtons);
    m_fonts->setWindowFlags(Qt::Widget);
    m_colors->setObjectName(QStringLiteral("Color"));
    for (const auto &[name, color] : colors) {
        // A 16x16 swatch filled with the colour serves as the item's icon, while the colour itself
        // is stored as the item's data for findData and currentData.
        QPixmap swatch(16, 16);
        swatch.fill(color);
        m_colors->addItem(QIcon(swatch), name, color);
    }
    auto *buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &FontDialog::helpRequested);
    auto *colorRow = new QFormLayout;
    colorRow->addRow(QStringLiteral("&Color:"), m_colors);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

// The dialog picks a style by name; name the face's own style for the font's weight and slant
// (a regular face may call itself "Book" or "Roman" rather than "Normal").
static QString matchingStyle(const QFont &font)
{
    const QString family = font.family();
    QString best;
    // Styles whose bold or italic flag differs from the font's are skipped.
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::bold(family, style) != font.bold()
            || QFontDatabase::italic(family, style) != font.italic())
            continue;
        // Of the styles that match, the shortest name wins, e.g. "Regular" over "Regular
        // Condensed". On equal lengths the first one listed is kept, and no match leaves the name
        // empty so no style is set.
        if (best.isEmpty() || style.size() < best.size())
            best = style;
    }
    return best;
}

static bool isInstalledFamily(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

void FontDialog::setCurrentFont(const QFont &font)
{
    QFont styled = font;
    if (!isInstalledFamily(font.family()))
        styled.setFamily(QFontInfo(font).family());
    if (const QString style = matchingStyle(styled); !style.isEmpty())
        styled.setStyleName(style);
    m_fonts->setCurrentFont(styled);
    m_givenFamily = font.family();
    // The shown family is read back from the dialog rather than taken from styled, so currentFont
    // compares against exactly what the dialog reports.
    m_shownFamily = m_fonts->currentFont().family();
}

QFont FontDialog::currentFont() const
{
    QFont chosen = m_fonts->currentFont();
    // The given family is restored only while the dialog still shows the family it was given.
    // Given Times New Roman and shown Liberation Serif, leaving it gives back Times New Roman,
    // while any other family chosen is returned as it is.
    if (!m_givenFamily.isEmpty() && chosen.family() == m_shownFamily)
        chosen.setFamily(m_givenFamily);
    return chosen;
}

void FontDialog::setCurrentColor(const QColor &color)
{
    const int index = m_colors->findData(color);
    // A colour that is not in the list selects the first entry.
    m_colors->setCurrentIndex(index >= 0 ? index : 0);
}

QColor FontDialog::currentColor() const
{
    // With no current item the data is an empty variant, which yields an invalid QColor.
    return m_colors->currentData().value<QColor>();
}
