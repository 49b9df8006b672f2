// A small program for the cipher tests: enciphers or deciphers a whole file
// with the key file beside it, as any installer program does.
//   inst_cipher_peer encrypt|decrypt <in> <out>   (Windows paths)
// Exit code 0 on success, 1 on failure, 2 for bad arguments.
#include <cstring>
#include <string>
#include <vector>

#include "cipher/settings_cipher.h"
#include "file/inst_file.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "windows.h"

int main() {
  std::vector<std::u16string> wide = vx::SplitCommandLine(GetCommandLineW());
  if (wide.size() != 4) return 2;
  const std::string how = inst::ToAnsiText(wide[1]), in = inst::ToAnsiText(wide[2]), out = inst::ToAnsiText(wide[3]);
  std::string data;
  if (!inst::ReadWholeFile(in.c_str(), data)) return 1;
  std::string result;
  if (how == "encrypt") {
    inst::DDencryptDataC enc;
    enc.SetInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const size_t n = enc.GetLength();
    if (!n) return 1;
    result.assign(reinterpret_cast<const char*>(enc.GetData()), n);
  } else if (how == "decrypt") {
    inst::DDdecryptDataC dec;
    dec.SetInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const size_t n = dec.GetLength();
    if (!n) return 1;
    result.assign(reinterpret_cast<const char*>(dec.GetData()), n);
  } else {
    return 2;
  }
  return inst::WriteWholeFile(out.c_str(), result) ? 0 : 1;
}
