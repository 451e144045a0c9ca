#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QFileDialog;

// Answers a sequence of modal windows, one step after the other: each step waits for the
// active modal window to be a visible one of its class (or object name) and acts on it; an
// action must close its window or open the next one before it returns. A step that sees no such
// window within five seconds stops the script with a message.
class ModalScript
{
public:
    struct Step
    {
        QString classOrName;
        std::function<void(QWidget *)> action;
    };

    explicit ModalScript(QList<Step> steps);
    ~ModalScript();

    bool finished() const;
    QString failure() const;

    // Step actions for the program's own windows.
    static Step question(int button, QString *text = nullptr); // TDiaForm: 1..3, 0 close box
    static Step messageBox(QMessageBox::StandardButton button,
                           QString *text = nullptr,
                           QString *caption = nullptr);
    static Step prompt(const QString &typed, bool ok = true); // TInputDlgForm
    static Step fileDialog(const QString &path);              // QFileDialog: choose the path
    // Chooses the file and accepts. The dialog lists its folder in a thread of its own and may
    // drop the chosen name when that ends, so this tries again until the dialog has closed.
    static void chooseFile(QFileDialog *dialog, const QString &path);
    static Step on(const QString &classOrName, std::function<void(QWidget *)> action);

    struct State;

private:
    std::shared_ptr<State> m_state;
};
