/*
 * Lists the first line of each sample address and offers two buttons. Each button calls
 * callEditor, which packs the return address, the chosen address, a start mode and a start text
 * into TRunMemoParams and passes them to the library entry. The strings live in a local
 * HostStrings, so the pointers in the parameters are valid only while the entry runs.
 */
#include "DemoHostWindow.h"

#include "HostStrings.h"
#include "SampleAddresses.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DemoHostWindow::DemoHostWindow(Entry entry, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_addresses(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Corrivo address book (demo host)"));
    for (const SampleAddress &address : sampleAddresses)
        m_addresses->addItem(QString::fromUtf8(address.lines[0]));
    // With a row preselected, the buttons act on the first address; qMax below maps the
    // no-selection row -1 to 0.
    m_addresses->setCurrentRow(0);
    auto *newLetterButton = new QPushButton(QStringLiteral("&New Letter"), this);
    auto *openButton = new QPushButton(QStringLiteral("&Open Document..."), this);
    connect(newLetterButton, &QPushButton::clicked, this, &DemoHostWindow::newLetter);
    connect(openButton, &QPushButton::clicked, this, &DemoHostWindow::openDocument);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newLetterButton);
    buttons->addWidget(openButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_addresses);
    layout->addLayout(buttons);
}

void DemoHostWindow::callEditor(int addressIndex, int startMode, const QString &startText)
{
    HostStrings strings;
    TRunMemoParams params = {};
    // at() throws for an index outside 0-2.
    const SampleAddress &address = sampleAddresses.at(addressIndex);
    // Empty sample lines become null pointers.
    for (int i = 0; i < 5; ++i) {
        params.ReturnAddress[i] = strings.add(QByteArray(sampleReturnAddress.lines[i]));
        params.Address[i] = strings.add(QByteArray(address.lines[i]));
    }
    // Only the low byte of the mode is kept; for example, 256 becomes 0.
    params.StartMode = uint8_t(startMode);
    params.StartText = strings.add(startText);
    m_entry(&params);
}

void DemoHostWindow::newLetter()
{
    const int row = qMax(0, m_addresses->currentRow());
    callEditor(row, smNewLetter, QString::fromUtf8(sampleAddresses.at(row).email));
}

void DemoHostWindow::openDocument()
{
    const QString fileName = QFileDialog::getOpenFileName(this);
    // A cancelled dialog gives an empty name, and the editor is not called.
    if (!fileName.isEmpty())
        callEditor(qMax(0, m_addresses->currentRow()), smOpenFile, fileName);
}
