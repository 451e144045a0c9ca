#pragma once

#include "TRunMemoParams.h"

// Opens the single editor window for a host request, or brings the open one back.
namespace EditorStart {

void run(const TRunMemoParams *params);

} // namespace EditorStart
