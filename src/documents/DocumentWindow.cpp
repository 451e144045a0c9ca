/*
 * Holds the installable help callback; Show does nothing until one is set.
 */
#include "DocumentWindow.h"

namespace DocumentHelp {

std::function<void(int topic)> ShowTopic;

void Show(int topic)
{
    if (ShowTopic)
        ShowTopic(topic);
}

} // namespace DocumentHelp
