// Registry reads and writes against a temporary system root, in values a
// second (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "temp_sysroot.h"
#include "winbase.h"
#include "winreg.h"

namespace {

// One fresh root and one open key for each benchmark.
struct Fixture {
  // The root is declared first, so it exists before the constructor creates the key and goes away
  // only after the destructor has closed it.
  vx::test::TempSysRoot root;
  HKEY key = nullptr;
  Fixture() {
    // The key is opened with full access because the benchmarks both write and read through this
    // one handle.
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vordex\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
  }
  ~Fixture() { RegCloseKey(key); }
};

const std::u16string kText = u"Letter 8.5 x 11 in, plain paper, tray 2, duplex long edge";

void BM_SetDword(benchmark::State& state) {
  Fixture f;
  DWORD v = 0;
  for (auto _ : state) {
    // The number changes on every pass, so no write repeats the value already stored.
    ++v;
    if (RegSetValueExW(f.key, u"Copies", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4)) state.SkipWithError("set");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetDword);

void BM_SetString(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    // The size is in bytes and includes the terminator: 57 characters make (57 + 1) * 2 = 116.
    if (RegSetValueExW(f.key, u"Paper", 0, REG_SZ, reinterpret_cast<const BYTE*>(kText.c_str()),
                       static_cast<DWORD>((kText.size() + 1) * 2)))
      state.SkipWithError("set");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString);

void BM_QueryDword(benchmark::State& state) {
  Fixture f;
  DWORD v = 3;
  // The value is stored once before the loop, so only the queries are timed.
  RegSetValueExW(f.key, u"Copies", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
  for (auto _ : state) {
    // cb carries the buffer size in and the data size out, so it is set again on each pass.
    DWORD out = 0, cb = 4;
    if (RegQueryValueExW(f.key, u"Copies", nullptr, nullptr, reinterpret_cast<BYTE*>(&out), &cb))
      state.SkipWithError("query");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueryDword);

void BM_QueryString(benchmark::State& state) {
  Fixture f;
  RegSetValueExW(f.key, u"Paper", 0, REG_SZ, reinterpret_cast<const BYTE*>(kText.c_str()),
                 static_cast<DWORD>((kText.size() + 1) * 2));
  for (auto _ : state) {
    WCHAR buf[128];
    // This is the capacity in bytes, 256 for 128 characters, which leaves room for the 116 bytes
    // stored.
    DWORD cb = sizeof buf;
    if (RegQueryValueExW(f.key, u"Paper", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb))
      state.SkipWithError("query");
    benchmark::DoNotOptimize(buf);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueryString);

// The common pattern of a driver reading one setting: open by path, read, close.
void BM_OpenQueryClose(benchmark::State& state) {
  Fixture f;
  DWORD v = 3;
  RegSetValueExW(f.key, u"Copies", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
  for (auto _ : state) {
    HKEY k = nullptr;
    DWORD out = 0, cb = 4;
    // The query runs only if the open succeeded, as || stops at the first nonzero result.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vordex\\Bench", 0, KEY_READ, &k) ||
        RegQueryValueExW(k, u"Copies", nullptr, nullptr, reinterpret_cast<BYTE*>(&out), &cb))
      state.SkipWithError("open/query");
    RegCloseKey(k);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenQueryClose);

// Reading every value of a key of state.range(0) values by enumeration.
void BM_EnumValues(benchmark::State& state) {
  Fixture f;
  const DWORD n = static_cast<DWORD>(state.range(0));
  for (DWORD i = 0; i < n; ++i) {
    // The two last characters encode i % 26 and i / 26, so names never repeat: 27 gives "ValueBb".
    // From 676 on, the second character passes 'z' but stays distinct.
    std::u16string name = u"Value" + std::u16string(1, u'A' + i % 26) + std::u16string(1, u'a' + i / 26);
    RegSetValueExW(f.key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4);
  }
  for (auto _ : state) {
    for (DWORD i = 0;; ++i) {
      WCHAR name[64];
      // The call overwrites both sizes, so they are reset for each value; cch counts characters
      // and cb bytes.
      DWORD cch = 64, v = 0, cb = 4;
      // Any nonzero result ends the pass, normally the one for index n, so a full pass makes n + 1
      // calls.
      if (RegEnumValueW(f.key, i, name, &cch, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb)) break;
      benchmark::DoNotOptimize(v);
    }
  }
  // Only the n values count as items, not the last call that finds no more.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EnumValues)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
