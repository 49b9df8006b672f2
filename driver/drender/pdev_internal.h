// Routines the module's files share around the per-device record.
#pragma once
#include "pdev.h"

namespace vx::render {

// Makes the PDEV's model context current and checks the record; an invalid
// one sets ERROR_INVALID_PARAMETER and answers null.
PDEV* Pdev_Enter(DHPDEV dhpdev);
PDEV* Pdev_Enter(SURFOBJ* so);

}  // namespace vx::render
