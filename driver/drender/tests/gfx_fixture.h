// A PDEV for the drawing tests: zeroed, valid, writing into memory, and
// helpers to read the bytes back with the project's PCL XL reader.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder.h"
#include "gfx/state/gfx_state.h"
#include "pdev.h"
#include "pxl.h"
#include "render.h"

namespace vx::render::test {

// Supplies the drawing tests with a PDEV whose output lands in a byte vector, and with the means
// to read it back. GfxPdev owns the PDEV and the sink; a test draws through get() or so, then
// calls Take and hands the bytes to Ops, Codes or CountOp for operators, or to RenderPage for
// pixels. Ops works on a bare operator stream, and RenderPage adds the job, session and page
// around it.
class MemorySink : public XlSink {
 public:
  std::vector<uint8_t> bytes;
  void Write(const void* b, size_t n) override {
    const auto* p = static_cast<const uint8_t*>(b);
    bytes.insert(bytes.end(), p, p + n);
  }
};

struct GfxPdev {
  std::unique_ptr<PDEV> pdev = std::make_unique<PDEV>();
  MemorySink sink;
  SURFOBJ so{};
  explicit GfxPdev(bool gray = false) {
    // Must come before the assignments below: it wipes the whole structure, so a field set earlier
    // would be lost.
    std::memset(pdev.get(), 0, sizeof(PDEV));
    pdev->signature = pdev->signature2 = kPdevSignature;
    pdev->size = kPdevSize;
    pdev->devInfo.resoH = pdev->devInfo.resoV = 600;
    pdev->settings.docDMode.oemDev.bScaleAuto = 1;
    pdev->settings.docDMode.oemDev.nColorMode = gray ? 1 : 0;
    // The PDEV keeps this member's address. It stays good because the unique_ptr member rules out
    // copying and the declared destructor rules out moving.
    pdev->gfx.sink = &sink;
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
    so.iType = STYPE_DEVICE;
    so.sizlBitmap = SIZEL{4960, 7016};  // A4 at 600 dpi
  }
  // Runs before the members are destroyed, so the PDEV is still there while its state is freed.
  ~GfxPdev() { Gfx_FreeState(pdev.get()); }
  PDEV* operator->() { return pdev.get(); }
  PDEV* get() { return pdev.get(); }
  std::vector<uint8_t> Take() {
    std::vector<uint8_t> out;
    out.swap(sink.bytes);
    return out;
  }
};

// The operators of a bare operator stream.
inline std::vector<pxl::Operator> Ops(const std::vector<uint8_t>& bytes) {
  std::vector<pxl::Operator> out;
  pxl::StreamReader r(bytes, 0);
  pxl::Operator op;
  for (;;) {
    auto res = r.Next(op);
    if (res == pxl::StreamReader::kEnd) break;
    if (res == pxl::StreamReader::kError) {
      // The test fails but goes on, and the operators read before the error are still returned.
      ADD_FAILURE() << "stream error at " << r.error().offset << ": " << r.error().reason;
      break;
    }
    out.push_back(op);
  }
  return out;
}

inline std::vector<uint8_t> Codes(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> c;
  for (const auto& o : Ops(bytes)) c.push_back(o.code);
  return c;
}

inline size_t CountOp(const std::vector<uint8_t>& bytes, uint8_t code) {
  size_t n = 0;
  for (uint8_t c : Codes(bytes)) n += c == code;
  return n;
}

// Renders operators on one letter page at 75 units per inch (one unit a pixel).
inline pxl::Image RenderPage(const std::vector<uint8_t>& body, std::string* notes = nullptr) {
  pxl::Builder b;
  b.JobStart().Session(75).Page().Raw(body).EndPage().JobEnd();
  pxl::Renderer r(pxl::RenderOptions{75});
  pxl::Image page;
  pxl::Error err;
  const bool ok = r.Render(b.bytes, [&](const pxl::Image& img, int) {
    page = img;
    return true;
  }, err);
  EXPECT_TRUE(ok) << err.reason << " at " << err.offset;
  if (notes)
    for (const auto& n : r.notes()) *notes += n + "\n";
  return page;
}

}  // namespace vx::render::test
