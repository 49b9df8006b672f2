// Arbitrary DEVMODEs from an application, fed to the printer interface
// module's document properties, conversion and device capabilities on a
// printer of the sample model.
//
// Input: one control byte, then the DEVMODE bytes.  Control bits 0-1 pick
// the entry point; with bit 7 the bytes are instead laid over the driver's
// own default DEVMODE at the offset in the next two bytes (bit 6 then also
// gives the patched private section a valid checksum), so that intact and
// nearly intact DEVMODEs of the driver are explored too.  The DEVMODE buffer
// always holds as many bytes as its own header says it has, as the DEVMODE
// contract requires of every caller.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "records/devmode.h"
#include "sample_printer.h"
#include "windows.h"
#include "winddiui.h"
#include "winspool.h"

namespace {

typedef LONG(WINAPI* DocPropsFn)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
typedef BOOL(WINAPI* ConvertFn)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
typedef DWORD(WINAPI* DevCapsFn)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW);

struct Env {
  vx::test::SamplePrinters printers;
  HANDLE printer = nullptr;
  HMODULE module = nullptr;
  DocPropsFn props = nullptr;
  ConvertFn convert = nullptr;
  DevCapsFn caps = nullptr;
  std::vector<uint8_t> own;
  std::u16string name = u"Fuzz";

  Env() {
    printer = printers.Add(name);
    module = LoadLibraryW((printers.DriverDir() + u"\\VORDEX_C.DLL").c_str());
    if (!printer || !module) abort();
    props = reinterpret_cast<DocPropsFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentProperties")));
    convert = reinterpret_cast<ConvertFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvConvertDevMode")));
    caps = reinterpret_cast<DevCapsFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDeviceCapabilities")));
    own.resize(sizeof(DocDMode));
    if (!props || !convert || !caps ||
        props(nullptr, printer, name.data(), reinterpret_cast<PDEVMODEW>(own.data()), nullptr, DM_COPY) != IDOK)
      abort();
  }
};

Env& E() {
  // Kept for the process: the driver stays loaded.  Its system root goes
  // at exit.
  static Env* env = [] {
    Env* e = new Env();
    static std::string root = e->printers.root().path();
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    });
    return e;
  }();
  return *env;
}

void FixChecksum(std::vector<uint8_t>& dm) {
  if (dm.size() < sizeof(DocDMode)) return;
  auto* oem = &reinterpret_cast<DocDMode*>(dm.data())->oemDev;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(oem);
  DWORD sum = 0;
  for (size_t i = 0; i < 2062; ++i) {
    DWORD w;
    memcpy(&w, p + 4 * i, 4);
    sum += w;
  }
  oem->dwChecksum = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Env& env = E();
  const uint8_t control = data[0];
  std::vector<uint8_t> dm;
  if (control & 0x80) {
    if (size < 3) return 0;
    dm = env.own;
    size_t at = (size_t(data[1]) | size_t(data[2]) << 8) % dm.size();
    for (size_t i = 3; i < size && at < dm.size(); ++i, ++at) dm[at] = data[i];
    if (control & 0x40) FixChecksum(dm);
  } else {
    dm.assign(data + 1, data + size);
  }
  // The header must be readable, and the buffer as long as it says.
  if (dm.size() < offsetof(DEVMODEW, dmFields) + 4) dm.resize(offsetof(DEVMODEW, dmFields) + 4, 0);
  const auto* h = reinterpret_cast<const DEVMODEW*>(dm.data());
  const size_t claimed = size_t(h->dmSize) + h->dmDriverExtra;
  if (dm.size() < claimed) dm.resize(claimed, 0);
  auto* in = reinterpret_cast<PDEVMODEW>(dm.data());

  auto out = std::make_unique<DocDMode>();
  switch (control & 3) {
    case 0:
      env.props(nullptr, env.printer, env.name.data(), &out->dmPublic, in, DM_COPY | DM_MODIFY);
      break;
    case 1: {
      // The output's header (the wanted version) comes from the input too.
      memcpy(out.get(), dm.data(), std::min(sizeof(DEVMODEW), dm.size()));
      LONG needed = sizeof(DocDMode);
      env.convert(env.name.data(), in, &out->dmPublic, &needed, CDM_CONVERT);
      break;
    }
    case 2: {
      std::vector<uint8_t> output(64 * 1024);
      static const WORD kCaps[] = {DC_PAPERS, DC_PAPERNAMES, DC_BINS, DC_MEDIATYPENAMES, DC_ENUMRESOLUTIONS,
                                   DC_FIELDS, DC_ORIENTATION, DC_PRINTRATE};
      const WORD cap = kCaps[(size > 1 ? data[size - 1] : 0) % std::size(kCaps)];
      const DWORD n = env.caps(env.printer, env.name.data(), cap, nullptr, in);
      if (n != GDI_ERROR && n < 256) env.caps(env.printer, env.name.data(), cap, output.data(), in);
      break;
    }
    default:
      env.props(nullptr, env.printer, env.name.data(), &out->dmPublic, in, DM_UPDATE | DM_MODIFY);
      break;
  }
  return 0;
}
