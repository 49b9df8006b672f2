// Arbitrary bytes as the overlay lists meet them: a form file's header, a
// stored device registration ("name,comment,location"), and the device's
// list of its stored overlays.  The first byte chooses the reader; readers
// must stay inside their buffers whatever the bytes claim.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "composition/device_overlays.h"
#include "context/model_context.h"
#include "overlay_forms/overlay_forms.h"
#include "vx/paths.h"
#include "temp_folder.h"

namespace {

// Each of the three functions shapes the bytes into what its readers take: a file on disk, a
// zero-ended wide string, or a filled overlay list reached through a page's lParam. One run takes
// one of these paths. Results are not compared, so a run fails only by crashing or tripping a
// sanitizer.
const std::string& Root() {
  return Fuzz_TempFolder("vxfuzz-forms", true);
}

void FormHeader(const uint8_t* data, size_t size) {
  const std::string path = Root() + "/form.vfm";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  // Converted on the first call only, so Root() has to give the same folder every time.
  static const std::u16string win = vx::WindowsPath(path);
  uint8_t header[kFormHeaderBytes];
  Form_ReadFileHeader(win.c_str(), header);
}

void Registration(const uint8_t* data, size_t size) {
  // The extra element stays zero and ends the text; an odd last byte is dropped. For 5 bytes there
  // are 3 elements, of which 2 are filled.
  std::vector<WCHAR> text(size / 2 + 1, 0);
  std::memcpy(text.data(), data, size / 2 * 2);
  char name[41], comment[64];
  int32_t location = 0;
  DevOvl_ParseRegistration(text.data(), name, comment, &location);
  WCHAR stored[261];
  DevOvl_FormatRegistration(name, comment, location, stored);
  WCHAR field[kDevOvlFieldChars + 1];
  DevOvl_SplitField(text.data(), field);
}

void DeviceList(const uint8_t* data, size_t size) {
  static auto state = std::make_unique<SheetState>();
  static auto list = std::make_unique<RlvaOverlayList>();
  // The list outlives the run, so it is cleared first; otherwise a short input would leave bytes
  // of an earlier one behind it.
  std::memset(list.get(), 0, sizeof *list);
  std::memcpy(list.get(), data, size < sizeof *list ? size : sizeof *list);
  Ctx_SetCurrent(Ctx_Static());
  PageContext page{};
  page.lParam = reinterpret_cast<LPARAM>(state.get());
  PageWorkArea& work = state->sheetArea.workArea;
  work.pOverlayListBuffer = list.get();
  // The full structure size is given, not the input's, so the parser may also meet the zeros after
  // a short input.
  work.cbOverlayListBuffer = sizeof *list;
  WO_ResetDeviceOverlayTable(nullptr, &page);
  WO_ParseDeviceOverlayList(nullptr, &page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Root();
  switch (data[0] % 3) {
    case 0: FormHeader(data + 1, size - 1); break;
    case 1: Registration(data + 1, size - 1); break;
    default: DeviceList(data + 1, size - 1); break;
  }
  return 0;
}
