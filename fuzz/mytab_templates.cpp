// Arbitrary bytes as a page's dialog template that My Tab copies: the scan
// marks items in place and hands them to the control records, and the layout
// reads the items it was handed.  Every read and write must stay inside the
// template copy whatever its counts and fields claim.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mytab/clones/clone_layout.h"
#include "mytab/clones/template_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the end is caught.
  std::vector<BYTE> copy(data, data + size);
  const int32_t arrangement[] = {1208, 1280, -1, 1164, 2113, 0};
  MyTabControlRecord records[] = {{1208, nullptr}, {2215, nullptr}, {1280, nullptr},
                                  {1164, nullptr}, {2113, nullptr}, {2114, nullptr}};
  MyTab_ScanTemplate(copy.data(), copy.size(), arrangement, sizeof arrangement / sizeof arrangement[0], records,
                     sizeof records / sizeof records[0]);
  MyTabLayoutInput input;
  input.records = records;
  input.count = sizeof records / sizeof records[0];
  input.notice = size % 2;
  input.available = [](int32_t id) { return id != 2215; };
  MyTab_LayoutClones(input);
  return 0;
}
