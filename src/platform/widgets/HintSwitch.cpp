/*
 * Keeps one event filter on the application that swallows tool-tip events while hints are switched
 * off. filter creates that filter on first use, parented to and installed on the application
 * object. enabled and setEnabled only read and write its flag.
 */
#include "HintSwitch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

// Swallows tool-tip events while hints are off.
class HintFilter : public QObject
{
public:
    using QObject::QObject;
    bool hintsOn = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true consumes the tool-tip event before any widget sees it, so no tip appears.
        if (!hintsOn && event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

HintFilter *filter()
{
    // The filter is created once, and only after an application object exists. Before that,
    // enabled reports true and setEnabled has no effect.
    static HintFilter *instance = nullptr;
    if (!instance && QCoreApplication::instance()) {
        instance = new HintFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(instance);
    }
    return instance;
}

} // namespace

namespace HintSwitch {

bool enabled()
{
    HintFilter *current = filter();
    return !current || current->hintsOn;
}

void setEnabled(bool enabled)
{
    if (HintFilter *current = filter())
        current->hintsOn = enabled;
}

} // namespace HintSwitch
