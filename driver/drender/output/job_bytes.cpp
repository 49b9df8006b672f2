// Where a job's bytes go.
#include "job_bytes.h"

#include "out_buffer.h"
#include "spool.h"

namespace vx::render {

// Routes job bytes to the end of the memory spool when recording is on and a buffer exists, else
// to the printer output buffer.
int32_t XL_Write(PDEV* pdev, const void* bytes, uint32_t length) {
  auto* memory = static_cast<SpoolBuffer*>(pdev->spoolBuffer);
  if (pdev->spoolFlag && memory) return Spool_WriteAt(memory, memory->highWater, bytes, length);
  return XL_OutWrite(pdev, bytes, length);
}

void XL_WriteAll(PDEV* pdev, const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (length) {
    // Lengths are 32-bit below, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const uint32_t n = length > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(length);
    XL_Write(pdev, p, n);
    p += n;
    length -= n;
  }
}

}  // namespace vx::render
