/*
 * Builds a row of sunken, named labels that stay packed from the left. The constructor ends the
 * layout with a stretch, and addItem inserts each label just before it, so items appear in the
 * order they are added. Lookups scan the labels by objectName; setItemText throws ScribletError
 * for an unknown name, while itemText returns an empty string.
 */
#include "AltStatusBar.h"

#include "ScribletError.h"

#include <QHBoxLayout>
#include <QLabel>

TWPAltStatusBar::TWPAltStatusBar(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QLabel *TWPAltStatusBar::addItem(const QString &name, int width, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(width); // wider when its text needs it: no text is cut
    label->setTextFormat(Qt::PlainText);
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    // count() - 1 is the stretch's index; with two items already there, the new label goes in at
    // 2, after them.
    layout->insertWidget(layout->count() - 1, label);
    m_items.append(label);
    return label;
}

QLabel *TWPAltStatusBar::item(const QString &name) const
{
    // This is a linear search; if names repeat, the first item added wins.
    for (QLabel *label : m_items)
        if (label->objectName() == name)
            return label;
    return nullptr;
}

QStringList TWPAltStatusBar::itemNames() const
{
    QStringList names;
    for (const QLabel *label : m_items)
        names << label->objectName();
    return names;
}

void TWPAltStatusBar::setItemText(const QString &name, const QString &text)
{
    QLabel *label = item(name);
    if (!label)
        throw ScribletError(QStringLiteral("No status bar item %1").arg(name));
    label->setText(text);
}

QString TWPAltStatusBar::itemText(const QString &name) const
{
    const QLabel *label = item(name);
    return label ? label->text() : QString();
}
