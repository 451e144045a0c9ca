// Demo host: loads libScriblet.so at run time and opens the editor as the address book would.
//   corrivo-demo [--mode N] [--address I] [--text TEXT]
// Without options the editor opens on a new letter to the first sample address.
#include "DemoHostWindow.h"
#include "SampleAddresses.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <dlfcn.h>

// Parses the options and loads libScriblet.so from the executable's own folder. It then looks up
// RunMemoStandard, shows the address book, and starts the editor once before the event loop runs;
// the window's buttons can start it again afterwards.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corrivo"));
    QCommandLineParser parser;
    parser.addHelpOption();
    // Mode and address both default to "0"; text has no default and falls back to the address's
    // e-mail.
    const QCommandLineOption mode(QStringLiteral("mode"),
                                  QStringLiteral("Start mode."),
                                  QStringLiteral("N"),
                                  QStringLiteral("0"));
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Sample address 0-2."),
                                     QStringLiteral("I"),
                                     QStringLiteral("0"));
    const QCommandLineOption text(QStringLiteral("text"),
                                  QStringLiteral("E-mail address or file name."),
                                  QStringLiteral("TEXT"));
    parser.addOptions({mode, address, text});
    parser.process(application);

    const QString library = QApplication::applicationDirPath() + QStringLiteral("/libScriblet.so");
    // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here
    // rather than during a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
    void *handle = dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    auto entry = handle ? reinterpret_cast<DemoHostWindow::Entry>(dlsym(handle, "RunMemoStandard"))
                        : nullptr;
    // Reached whether dlopen or dlsym failed, and dlerror describes the latest failure.
    if (!entry) {
        QMessageBox::critical(nullptr,
                              QStringLiteral("Corrivo"),
                              QStringLiteral("Cannot load %1: %2")
                                      .arg(library, QString::fromLocal8Bit(dlerror())));
        return 1;
    }

    DemoHostWindow window(entry);
    window.show();
    // A non-numeric value gives 0, and values outside 0-2 are clamped; for example, 7 becomes 2.
    const int addressIndex = qBound(0, parser.value(address).toInt(), 2);
    const QString startText = parser.isSet(text)
                                      ? parser.value(text)
                                      : QString::fromUtf8(sampleAddresses.at(addressIndex).email);
    // A non-numeric mode also gives 0.
    window.callEditor(addressIndex, parser.value(mode).toInt(), startText);
    return application.exec();
}
