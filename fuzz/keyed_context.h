// The model context the fuzz targets of stored, enciphered records share: a
// fresh system root holding a small key file, and a context that names its
// key, so that the readers under fuzzing decipher as on a printer.
#pragma once
#include <stdlib.h>

#include <fstream>
#include <string>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "vx/paths.h"
#include "temp_folder.h"

inline ModelContext& Fuzz_KeyedContext(const char* rootPrefix) {
  static ModelContext* ctx = [rootPrefix] {
    const std::string root = Fuzz_TempFolder(rootPrefix, true);
    std::ofstream(root + "/keys", std::ios::binary | std::ios::trunc) << "vxkeys 1\n"
                                                                          "builtin 12345678901234567890\n"
                                                                          "des 1 0 0123456789abcdef\n"
                                                                          "text 1 0 000102030405060708090a0b0c0d0e0f10111213\n";
    static std::u16string keys = vx::WindowsPath(root + "/keys");
    CipherKeys_SetFile(keys.c_str());
    auto* c = new ModelContext();
    c->encKeyId = 1;
    Ctx_SetCurrent(c);
    return c;
  }();
  return *ctx;
}
