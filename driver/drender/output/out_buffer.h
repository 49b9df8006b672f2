// The printer output buffer of a PDEV: small writes are batched, large ones
// go straight through, output is dropped while the job is cancelled and
// stops for good after the first failed write.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "xl_encoder.h"

namespace vx::render {

// The data start this far into the output block.
constexpr uint32_t kOutBufferDataOffset = 1024;

int32_t XL_OutWrite(PDEV* pdev, const void* bytes, uint32_t length);
int32_t XL_OutFlush(PDEV* pdev);

// How bytes reach the printer (WritePrinter unless a test replaces it).
using PrinterWriteFn = BOOL (*)(HANDLE printer, LPVOID bytes, DWORD length, LPDWORD written);
void Out_SetPrinterWrite(PrinterWriteFn fn);  // null restores WritePrinter

// An encoder sink that writes through the PDEV's output buffer.
class PdevOutputSink : public XlSink {
 public:
  explicit PdevOutputSink(PDEV* pdev) : pdev_(pdev) {}
  void Write(const void* bytes, size_t length) override;

 private:
  PDEV* pdev_;
};

}  // namespace vx::render
