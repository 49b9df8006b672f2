// The printer output buffer.
#include "out_buffer.h"

#include <cstring>

#include "windows.h"
#include "winspool.h"

namespace vx::render {

namespace {
// Batches small writes in the PDEV's output block and hands them to the printer when the block
// fills or is flushed. Blocks larger than the capacity bypass it after a flush. The stop flag in
// `jobFlags` is shared by these paths: once set, the write loop sends nothing more.
PrinterWriteFn g_write = nullptr;

// Writes until everything went out or output stops.  A write that reports
// success without taking a byte would never finish: it counts as a failure.
void WriteLoop(PDEV* pdev, const uint8_t* bytes, uint32_t length) {
  PrinterWriteFn write = g_write ? g_write : WritePrinter;
  while (length > 0 && !(pdev->jobFlags & kJobOutputStopped)) {
    DWORD written = 0;
    // A count above `length` is refused too, as the subtraction below would wrap around.
    if (!write(pdev->printer, const_cast<uint8_t*>(bytes), length, &written) || written == 0 || written > length) {
      pdev->jobFlags |= kJobOutputStopped;
      break;
    }
    bytes += written;
    length -= written;
    pdev->jobFlags |= kJobBytesSent;
  }
}
}  // namespace

void Out_SetPrinterWrite(PrinterWriteFn fn) { g_write = fn; }

int32_t XL_OutFlush(PDEV* pdev) {
  if (pdev->outWaiting == 0) return 1;
  const uint32_t n = pdev->outWaiting;
  // Reset before writing, so the same bytes are never sent twice, even after a failure.
  pdev->outWaiting = 0;
  if (pdev->noOutput) {
    pdev->jobFlags |= kJobBytesSent;
    return 1;
  }
  WriteLoop(pdev, pdev->outBuffer + kOutBufferDataOffset, n);
  return (pdev->jobFlags & kJobOutputStopped) ? 0 : 1;
}

int32_t XL_OutWrite(PDEV* pdev, const void* bytes, uint32_t length) {
  if (length == 0) return 1;
  if (length > pdev->outCapacity || !pdev->outBuffer) {
    // Waiting bytes are older and must reach the printer before this block.
    XL_OutFlush(pdev);
    if (pdev->noOutput) {
      pdev->jobFlags |= kJobBytesSent;
      return 1;
    }
    WriteLoop(pdev, static_cast<const uint8_t*>(bytes), length);
    return (pdev->jobFlags & kJobOutputStopped) ? 0 : 1;
  }
  // An exact fill also flushes: with capacity 4096 and 4000 waiting, 96 more bytes trigger it.
  if (pdev->outWaiting + length >= pdev->outCapacity) XL_OutFlush(pdev);
  std::memcpy(pdev->outBuffer + kOutBufferDataOffset + pdev->outWaiting, bytes, length);
  pdev->outWaiting += length;
  return 1;
}

void PdevOutputSink::Write(const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    const uint32_t n = length > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(length);
    XL_OutWrite(pdev_, p, n);
    p += n;
    length -= n;
  }
}

}  // namespace vx::render
