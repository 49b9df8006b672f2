// The drawing state of a page forgets what the printer holds (fonts too when
// every page downloads its own): the next page or cell writes its own clip
// and attributes.
#pragma once
#include "../pdev.h"

namespace vx::render {

void Job_ResetPageState(PDEV* pdev);

}  // namespace vx::render
