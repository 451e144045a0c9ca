#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Drives modal windows from a test: the action runs as soon as the next modal widget shows,
// while the code under test sits in its exec().
namespace ModalDriver {

// Runs action(modal) once a modal widget is active; fails the test after timeoutMs.
void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = 5000);
// Waits (spinning the event loop) for a modal widget; nullptr on time-out.
QWidget *waitForModal(int timeoutMs = 5000);

QWidget *child(QWidget *root, const QString &objectName);
// Clicks a button found by objectName (an abstract button).
void click(QWidget *root, const QString &objectName);
// Replaces the text of a line edit with typed key events.
void type(QWidget *root, const QString &objectName, const QString &text);
// The text of a label, button, line edit or check box.
QString text(QWidget *root, const QString &objectName);

} // namespace ModalDriver
