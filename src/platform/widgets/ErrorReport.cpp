/*
 * Shows errors and messages in modal boxes parented to the active window, and runs actions so that
 * every exception becomes text. run is runCapturing followed by show on failure. Both therefore
 * report a ScribletError by its message, a standard exception by what(), and anything else as
 * "Unknown error".
 */
#include "ErrorReport.h"

#include "ScribletError.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace ErrorReport {

void show(const QString &message)
{
    QMessageBox box(QMessageBox::Critical,
                    QApplication::applicationDisplayName(),
                    message,
                    QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

void showPlain(const QString &message, const QString &detail)
{
    QMessageBox box(QMessageBox::NoIcon,
                    QApplication::applicationDisplayName(),
                    message,
                    QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setInformativeText(detail);
    box.exec();
}

// The catch order puts ScribletError before std::exception, so its own message is used even if it
// also derives from std::exception.
bool runCapturing(const std::function<void()> &action, QString &failure)
{
    try {
        action();
        return true;
    } catch (const ScribletError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        // The text of what() is read as local 8-bit text.
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // This is reached only after one of the handlers has filled failure. On success failure is
    // left untouched.
    return false;
}

bool run(const std::function<void()> &action)
{
    QString failure;
    if (runCapturing(action, failure))
        return true;
    show(failure);
    return false;
}

} // namespace ErrorReport
