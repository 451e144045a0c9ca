/*
 * Keeps a row of sunken plain-text labels in a horizontal layout that ends in a stretch, so the
 * items pack from the left in the order they were added. Items are found by their objectName or by
 * their label pointer. Each text change goes through fitWidth, which measures the text on a hidden
 * label and fixes the item's width. On resize, every item's height is fixed to the frame's content
 * height.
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
    // The stretch stays the last layout item; addItem inserts before it.
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Made by newLabel so it has the items' frame and text format, and its size hint then matches
    // what an item would need; it is never added to the layout or to m_items.
    m_measure = newLabel(QString());
    m_measure->hide();
}

QLabel *TWPAltStatusBar::addItem(const QString &name, int width, const QString &text)
{
    QLabel *label = newLabel(text);
    label->setObjectName(name);
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    // count() - 1 is the stretch's index: with two items the count is 3, so the new label goes at
    // index 2, after them and before the stretch.
    layout->insertWidget(layout->count() - 1, label);
    m_items.append({label, width});
    fitWidth(m_items.last());
    return label;
}

QLabel *TWPAltStatusBar::item(const QString &name) const
{
    // Linear search; with duplicate names the first item added wins.
    for (const Item &item : m_items)
        if (item.label->objectName() == name)
            return item.label;
    return nullptr;
}

QStringList TWPAltStatusBar::itemNames() const
{
    QStringList names;
    for (const Item &item : m_items)
        names << item.label->objectName();
    return names;
}

void TWPAltStatusBar::setItemText(const QString &name, const QString &text)
{
    QLabel *label = item(name);
    // An unknown name throws here, while itemText returns an empty string for one.
    if (!label)
        throw ScribletError(QStringLiteral("No status bar item %1").arg(name));
    setItemText(label, text);
}

void TWPAltStatusBar::setItemText(QLabel *label, const QString &text)
{
    const Item *item = find(label);
    // Only labels made by addItem on this bar are accepted.
    if (!item)
        throw ScribletError(QStringLiteral("No such status bar item"));
    // An unchanged text returns before setText and fitWidth, so nothing is laid out again.
    if (label->text() == text)
        return;
    label->setText(text);
    fitWidth(*item);
}

QString TWPAltStatusBar::itemText(const QString &name) const
{
    const QLabel *label = item(name);
    return label ? label->text() : QString();
}

void TWPAltStatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    for (const Item &item : std::as_const(m_items))
        item.label->setFixedHeight(contentsRect().height());
}

QLabel *TWPAltStatusBar::newLabel(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    return label;
}

const TWPAltStatusBar::Item *TWPAltStatusBar::find(const QLabel *label) const
{
    for (const Item &item : m_items)
        if (item.label == label)
            return &item;
    return nullptr;
}

// At least the item's given width, wider when its text needs it: no text is cut.
void TWPAltStatusBar::fitWidth(const Item &item)
{
    m_measure->setText(item.label->text());
    // Example: given width 80 and a text hinting 120 gives 120; a text hinting 50 gives 80.
    const int width = qMax(item.minimumWidth, m_measure->sizeHint().width());
    // The width is reset only when it differs, so an equal width causes no relayout.
    if (item.label->minimumWidth() != width || item.label->maximumWidth() != width)
        item.label->setFixedWidth(width);
}
