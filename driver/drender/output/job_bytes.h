// Where a job's bytes go: the memory spool buffer while the job is
// recorded, else the printer output buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pdev.h"

namespace vx::render {

// Writes one block; answers the receiver's result.
int32_t XL_Write(PDEV* pdev, const void* bytes, uint32_t length);
// Writes `length` bytes of any size, in blocks XL_Write takes.
void XL_WriteAll(PDEV* pdev, const void* bytes, size_t length);

}  // namespace vx::render
