#include "sample_driver.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace vx::tools {

namespace {

// Whether a module file of the driver is one: a file that is there but
// whose format is no module's (loaded as data: none of it runs) is not.
bool ModuleOrMissing(const std::string& path) {
  if (!std::filesystem::exists(path)) return true;
  HMODULE image = LoadLibraryExW(vx::WindowsPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (image) FreeLibrary(image);
  return image != nullptr || GetLastError() != ERROR_BAD_EXE_FORMAT;
}

}  // namespace

bool InstallSampleDriver(const std::string& moduleDir, const std::u16string& model, bool copyNewOnly,
                         std::string* damaged) {
  std::u16string config = vx::WindowsPath(moduleDir + "/VORDEX_C.DLL");
  std::u16string graphics = vx::WindowsPath(moduleDir + "/VORDEX_X.DLL");
  std::u16string data = u"VORDEX_D.QMD";
  std::u16string deps = u"VORDEX_D.DLL";
  deps.push_back(0);
  for (const char16_t* f : {u"VORDEX_U.DLL", u"VORDEX_F.DLL", u"VORDEX_C.QMD", u"VORDEX_M.QMD", u"VORDEX__.QMD",
                           u"VORDEX_K.DAT"}) {
    deps += f;
    deps.push_back(0);
  }
  // The resource modules come along where the build made them (the property
  // sheets take their page templates from them), and so does the JPEG
  // encoder the graphics module loads from its own folder, the bidirectional
  // device library the device module loads from its own, the settings API
  // module and the web-service client.
  for (const char* f :
       {"VORDEX_S.DLL", "VORDEX_R.DLL", "VORDEX_J.DLL", "VORDEX_B.DLL", "VORDEX_E.DLL", "VORDEX_O.DLL"}) {
    if (!std::filesystem::exists(moduleDir + "/" + f)) continue;
    deps += vx::FromUtf8(f);
    deps.push_back(0);
  }
  // The series' preset favourites the model data names.
  for (const char* f : {"VXPRESET_OFFICE.QZE", "VXPRESET_ECO.QZE"}) {
    if (!std::filesystem::exists(moduleDir + "/" + f)) continue;
    deps += vx::FromUtf8(f);
    deps.push_back(0);
  }
  deps.push_back(0);
  // Every module the driver names, before anything is copied.
  std::vector<std::string> modules{"VORDEX_X.DLL", "VORDEX_C.DLL"};
  for (size_t at = 0; at < deps.size() && deps[at]; at += std::char_traits<char16_t>::length(deps.c_str() + at) + 1) {
    const std::string name = vx::ToUtf8(deps.c_str() + at);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DLL") == 0) modules.push_back(name);
  }
  for (const std::string& name : modules)
    if (!ModuleOrMissing(moduleDir + "/" + name)) {
      if (damaged) *damaged = moduleDir + "/" + name;
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return false;
    }
  std::u16string hw = model;
  DRIVER_INFO_6W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(kSampleDriver);
  di.pDriverPath = graphics.data();
  di.pDataFile = data.data();
  di.pConfigFile = config.data();
  di.pDependentFiles = deps.data();
  di.pszHardwareID = hw.data();
  return AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di),
                             copyNewOnly ? APD_COPY_NEW_FILES : APD_COPY_ALL_FILES) != FALSE;
}

bool WaitForPrinterQueue(const std::u16string& printer, int tries, int stepMs) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
  bool empty = false;
  for (int i = 0; i < tries && !empty; ++i) {
    DWORD need = 0, count = 0;
    EnumJobsW(h, 0, 100, 1, nullptr, 0, &need, &count);
    empty = need == 0;
    if (!empty) std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
  }
  ClosePrinter(h);
  return empty;
}

JobProgress JobProgressOf(const std::u16string& printer, uint32_t job, std::string* failure) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return JobProgress::kWaiting;
  JobProgress progress = JobProgress::kWaiting;
  DWORD need = 0;
  if (!GetJobW(h, job, 1, nullptr, 0, &need) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    progress = JobProgress::kDelivered;  // gone from the queue
  } else {
    std::vector<BYTE> buf(need ? need : 1);
    if (need && GetJobW(h, job, 1, buf.data(), need, &need)) {
      const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buf.data());
      if (info->Status & JOB_STATUS_PRINTED) {
        progress = JobProgress::kDelivered;
      } else if ((info->Status & JOB_STATUS_ERROR) && info->pStatus) {
        // A job still being tried shows an error without a reason.
        progress = JobProgress::kFailed;
        if (failure) *failure = vx::ToUtf8(std::u16string(vx::WView(info->pStatus)));
      }
    }
  }
  ClosePrinter(h);
  return progress;
}

bool CancelJob(const std::u16string& printer, uint32_t job) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
  const bool ok = SetJobW(h, job, 0, nullptr, JOB_CONTROL_DELETE) != FALSE;
  ClosePrinter(h);
  return ok;
}

std::vector<uint8_t> PrinterDevmode(const std::u16string& printer) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return {};
  const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
  std::vector<uint8_t> dm(size > 0 ? static_cast<size_t>(size) : 0);
  if (size <= 0 ||
      DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, DM_OUT_BUFFER) != IDOK)
    dm.clear();
  ClosePrinter(h);
  return dm;
}

}  // namespace vx::tools
