#pragma once

// The application-wide switch for mouse-over hints (tool tips).
namespace HintSwitch {

bool enabled();
void setEnabled(bool enabled);

} // namespace HintSwitch
