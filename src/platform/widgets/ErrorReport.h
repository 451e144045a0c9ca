#pragma once

#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

// The standard error report: a message box with the error's text. Every handler bound to a
// menu item, button or event runs through guarded(), so no exception crosses the event loop.
namespace ErrorReport {

void show(const QString &message);
// A plain message box without an icon; the detail, when given, is shown below the message.
void showPlain(const QString &message, const QString &detail = QString());
// Runs the action; an exception is shown and swallowed. Returns false when one was thrown.
bool run(const std::function<void()> &action);
// Runs the action; an exception's text goes to failure instead of being shown.
bool runCapturing(const std::function<void()> &action, QString &failure);

} // namespace ErrorReport

// Signal arguments the action does not take are dropped (e.g. triggered(bool)).
template<typename Action>
auto guarded(Action action)
{
    return [action = std::move(action)](auto &&...args) {
        ErrorReport::run([&] {
            if constexpr (std::is_invocable_v<Action, decltype(args)...>)
                action(std::forward<decltype(args)>(args)...);
            else
                action();
        });
    };
}
