#pragma once

#include <QFrame>
#include <QList>

class QLabel;

// A status bar of named items, each showing one text in at least its given width.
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
    QString itemText(const QString &name) const;

private:
    QList<QLabel *> m_items;
};
