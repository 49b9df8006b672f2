// The credential cipher: each key lookup reads the key file afresh, so a
// password's encipherment costs one small file read.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "cipher/cipher.h"
#include "context/model_context.h"
#include "temp_sysroot.h"
#include "vx/paths.h"

namespace {

// Prepares the state the cipher calls depend on but do not take as arguments: the key file and the
// current model context, which carries the cipher type and key id. Each benchmark holds one such
// object for its whole run, so it must be built before the first cipher call.
struct Setup {
  std::unique_ptr<vx::test::TempSysRoot> root = std::make_unique<vx::test::TempSysRoot>();
  std::u16string keys = vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_K.DAT");
  std::unique_ptr<ModelContext> ctx = std::make_unique<ModelContext>();
  Setup(int32_t type, int32_t keyId) {
    CipherKeys_SetFile(keys.c_str());
    ctx->encryptionType = type;
    ctx->encKeyId = keyId;
    Ctx_SetCurrent(ctx.get());
  }
  ~Setup() {
    // The destructor body runs before the members are destroyed, so the context and path are unset
    // while both still exist.
    Ctx_SetCurrent(nullptr);
    CipherKeys_SetFile(nullptr);
  }
};

void BM_KeyTextLookup(benchmark::State& state) {
  Setup s(CipherType_Aes, 7);
  uint8_t text[kKeyTextSize];
  for (auto _ : state) benchmark::DoNotOptimize(CipherKeys_FindKeyText(147, 0, text));
}
BENCHMARK(BM_KeyTextLookup);

void BM_PasswordRoundTrip(benchmark::State& state) {
  Setup s(static_cast<int32_t>(state.range(0)), 3);
  for (auto _ : state) {
    // Both calls work in this buffer, so it is filled again for each pass.
    BYTE buffer[80] = "a password";
    const int32_t n = Cipher_EncryptPassword(nullptr, buffer, sizeof buffer);
    benchmark::DoNotOptimize(Cipher_DecryptPassword(nullptr, buffer, static_cast<DWORD>(n), sizeof buffer));
  }
}
BENCHMARK(BM_PasswordRoundTrip)->Arg(CipherType_Des)->Arg(CipherType_Aes);

}  // namespace

BENCHMARK_MAIN();
