// Arbitrary bytes as a print job: list it as pxldump does and render it at
// a low resolution with small raster limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pxl.h"
#include "render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> job(data, size);
  std::string listing;
  pxl::Dump(job, listing);
  pxl::RenderOptions opt;
  opt.dpi = 10;
  opt.maxPagePixels = size_t(1) << 20;
  opt.maxRasterBytes = size_t(4) << 20;
  pxl::Renderer renderer(opt);
  pxl::Error err;
  renderer.Render(job, [](const pxl::Image&, int page) { return page < 16; }, err);
  return 0;
}
