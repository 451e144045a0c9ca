#pragma once

#include "TRunMemoParams.h"

#include <QWidget>

class QListWidget;

// A small address book that starts the editor through the library's entry.
class DemoHostWindow : public QWidget
{
    Q_OBJECT
public:
    using Entry = void (*)(const TRunMemoParams *);

    explicit DemoHostWindow(Entry entry, QWidget *parent = nullptr);

    // Calls the entry with the selected address, a start mode and its text.
    void callEditor(int addressIndex, int startMode, const QString &startText);

private:
    void newLetter();
    void openDocument();

    Entry m_entry;
    QListWidget *m_addresses;
};
