// Arbitrary bytes as enciphered installer files (QVpkgSet.dat, QVIdvSet.dat,
// QVprtPrp.dat come with packages) and as enciphered hexadecimal values:
// deciphering and line reading stay inside their buffers, and whatever is
// accepted enciphers back to the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cipher/settings_cipher.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "temp_folder.h"

namespace {

void UseKey() {
  static bool done = [] {
    const std::string path = Fuzz_TempFolder("vxfuzz-inst-key") + "/QVKey.dat";
    std::ofstream(path) << "0e957b1505d1fe99d5c1b65b12af913afa73fc8b\n";
    inst::CipherKey_SetFile(vx::ToAnsi(vx::WindowsPath(path)).c_str());
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseKey();
  inst::DDdecryptDataC dec;
  dec.SetInput(data, size);
  const size_t n = dec.GetLength();
  if (n) {
    const std::string plain(reinterpret_cast<const char*>(dec.GetData()), n);
    std::string line;
    size_t lines = 0;
    while (dec.GetLine(line))
      if (++lines > n + 1) abort();
    inst::DDencryptDataC enc;
    enc.SetInput(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    if (enc.GetLength() != size || std::string(reinterpret_cast<const char*>(enc.GetData()), size) !=
                                       std::string(reinterpret_cast<const char*>(data), size))
      abort();
  }
  std::string out;
  inst::DecryptFromHex(std::string(reinterpret_cast<const char*>(data), size), out);
  return 0;
}
