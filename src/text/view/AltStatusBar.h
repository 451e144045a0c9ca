#pragma once

#include <QFrame>
#include <QList>

class QLabel;

// A status bar of named items, each showing one text in at least its given width. Items keep a
// fixed size, changed only when a text needs another width: a label free to change size has the
// whole window laid out again at each new text, and the cursor's position brings one every key.
class TWPAltStatusBar : public QFrame
{
    Q_OBJECT
public:
    explicit TWPAltStatusBar(QWidget *parent = nullptr);

    // Adds an item at the right end; its label gets the name as objectName.
    QLabel *addItem(const QString &name, int width, const QString &text = QString());
    QLabel *item(const QString &name) const;
    QStringList itemNames() const;

    void setItemText(const QString &name, const QString &text);
    void setItemText(QLabel *label, const QString &text);
    QString itemText(const QString &name) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item
    {
        QLabel *label;
        int minimumWidth;
    };
    QLabel *newLabel(const QString &text);
    const Item *find(const QLabel *label) const;
    void fitWidth(const Item &item);

    QList<Item> m_items;
    QLabel *m_measure; // measures texts, never shown: a fixed-size item hints its fixed width
};
