// vxprint: prints PDF documents on a printer of the system root through GDI,
// page by page, as a PDF viewer prints.
//
//   vxprint --printer NAME DOC.pdf...
//   vxprint --out FILE [--model NAME] [--pictures PREFIX] [--check] DOC.pdf...
//
// With --out each document's job goes to FILE (one after another, the file
// started anew by the run) through the model's file printer (default
// VX-C4030); the sample driver and the printer are installed into the system
// root when it has none.  After each document it waits for the job to reach
// the file and shows what was printed: pages, bytes and the job header as
// text.  With --pictures or --check the job is read back by the PCL XL
// reader, which refuses what a printer refuses: --pictures writes a PNG
// picture of every page, --check counts the pages and fails when they are
// not the sides the pages printed take (one a page, or as the printer's
// settings lay them out: a booklet with its cover sheet, N-up, a poster;
// and the tab sheets of its per-page list that the driver prints).  A job that cannot
// reach its file, or that the reader refuses, is an error (exit 1); so is a
// FILE another run is writing.  SIGINT, SIGTERM, SIGQUIT and SIGHUP cancel
// the document being printed (a job that had already reached its file
// counts as printed, and its reading back ends at once) and the documents
// after it.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devcap/required_lists.h"
#include "job_sides.h"
#include "pdfprint.h"
#include "printer/printer_model.h"
#include "qmd/qmd_directory.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "render.h"
#include "sample_driver.h"
#include "tool_io.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "winspool.h"

namespace {

constexpr char kUsage[] =
    "usage: vxprint --printer NAME DOC.pdf...\n"
    "       vxprint --out FILE [--model NAME] [--pictures PREFIX] [--check] DOC.pdf...\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Documents larger than this are refused before reading.
constexpr size_t kMaxDocument = size_t(1) << 30;
// The most of a job read back, and the bytes that hold its header.
constexpr size_t kMaxJob = size_t(1) << 31;
constexpr size_t kJobHeaderBytes = size_t(64) << 10;

std::string OwnFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

// The model database of the installed sample driver (a Windows path), or
// empty when the driver is not installed.
std::u16string InstalledDatabase() {
  // Room for a few drivers at the first ask: the list is read once.
  DWORD need = 0, count = 0;
  std::vector<BYTE> buf(4096);
  if (!EnumPrinterDriversW(nullptr, nullptr, 3, buf.data(), static_cast<DWORD>(buf.size()), &need, &count)) {
    if (!need || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    buf.resize(need);
    if (!EnumPrinterDriversW(nullptr, nullptr, 3, buf.data(), need, &need, &count)) return {};
  }
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (info[i].pName && std::u16string_view(vx::WView(info[i].pName)) == vx::tools::kSampleDriver)
      return info[i].pDataFile ? std::u16string(vx::WView(info[i].pDataFile)) : u"?";
  return {};
}

bool DriverInstalled() { return !InstalledDatabase().empty(); }

// What the driver finds for model `model` in its model database `database`
// (a Windows path): the model's own data, usable; no block of the model (the
// leading block then serves it, as the driver serves a model the database
// does not name); or data the driver refuses, after saying why.  The
// driver's reader refuses a file it can read only in part, as it does a file
// that is no model database, and the driver a model whose data it cannot
// use whole.
enum class ModelData { kUsable, kUnknown, kDamaged };
ModelData ModelDataOf(const std::u16string& database, const std::string& model) {
  const std::string path = vx::LinuxPath(database);
  const std::u16string key = vx::FromUtf8(model);
  QmdFile* file = Qmd_Open(database.c_str(), 1, key.c_str());
  if (!file) {
    std::fprintf(stderr, "vxprint: the driver's model database %s is damaged or cannot be read\n", path.c_str());
    return ModelData::kDamaged;
  }
  const bool found = Qmd_SelectedModelFound(file);
  // A model missing from a file cut short may have been in the part lost.
  const bool cut = !found && Qmd_DirectoryCutShort(file);
  // The driver reads the model's block whole, or not at all.
  const bool partial = !cut && Qmd_BlockDamaged(file, QmdShape::kNodes);
  const char* damaged = cut || partial ? nullptr : DevCap_DamagedList(file);
  Qmd_Close(file);
  if (partial)
    std::fprintf(stderr,
                 "vxprint: the driver's model database %s is damaged: the block of model %s cannot be read whole\n",
                 path.c_str(), model.c_str());
  else if (cut)
    std::fprintf(stderr,
                 "vxprint: the driver's model database %s is damaged: it is cut short inside its list of models, "
                 "and model %s is not in the part left\n",
                 path.c_str(), model.c_str());
  else if (damaged && found)
    std::fprintf(stderr, "vxprint: the driver's model database %s is damaged: the %s of model %s cannot be read\n",
                 path.c_str(), damaged, model.c_str());
  else if (damaged)
    std::fprintf(stderr,
                 "vxprint: the driver's model database %s is damaged: the %s it gives models it does not name "
                 "cannot be read\n",
                 path.c_str(), damaged);
  return cut || partial || damaged ? ModelData::kDamaged : found ? ModelData::kUsable : ModelData::kUnknown;
}

// The model printer `name` is marked with (its hardware id), or empty.
std::string PrinterModel(std::u16string name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return {};
  char16_t marked[64] = {};
  DWORD type = 0, need = 0;
  const bool read = GetPrinterDataExW(h, u"PnPData", u"HardwareID", &type, reinterpret_cast<LPBYTE>(marked),
                                      sizeof marked - sizeof(char16_t), &need) == ERROR_SUCCESS;
  ClosePrinter(h);
  return read ? vx::ToUtf8(marked) : std::string();
}

// Marks printer `name` as one of model `model` (its hardware id), unless it
// is already, and has the driver set it up for that model where it set it
// up as another; the error, or ERROR_SUCCESS.
DWORD MarkModel(std::u16string name, const std::string& model) {
  std::u16string id = vx::FromUtf8(model);
  if (PrinterModel(name) == model) return ERROR_SUCCESS;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &h, &all)) return GetLastError();
  const std::u16string before = inst::PrinterModelKey(h);
  const DWORD set = SetPrinterDataExW(h, u"PnPData", u"HardwareID", REG_SZ, reinterpret_cast<LPBYTE>(id.data()),
                                      static_cast<DWORD>((id.size() + 1) * sizeof(char16_t)));
  ClosePrinter(h);
  if (set == ERROR_SUCCESS) inst::SetUpPrinterForItsModel(name, before);
  return set;
}

// An error of the system as the user reads it; for a damaged database of
// the system root (where the spooler and the registry keep everything),
// also which file is damaged.
std::string SystemErrorText(DWORD error) {
  std::string said = vx::pdf::ErrorText(error);
  if (error == ERROR_FILE_CORRUPT || error == ERROR_REGISTRY_CORRUPT)
    said += "; the system root's database " + vx::SysRootDir() + "/system.db is damaged";
  return said;
}

// The module of printer `name`'s driver that a device context loads and
// that cannot be loaded (a Linux path): the interface module, which is
// loaded first, else the graphics module; empty when neither is known.
std::string UnloadableModuleOf(std::u16string name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return {};
  DWORD need = 0;
  GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need ? need : 1);
  std::string path;
  if (need && GetPrinterDriverW(h, nullptr, 2, buf.data(), need, &need)) {
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buf.data());
    if (info->pConfigFile && *info->pConfigFile) {
      if (HMODULE ui = LoadLibraryW(info->pConfigFile))
        FreeLibrary(ui);
      else
        path = vx::LinuxPath(info->pConfigFile);
    }
    if (path.empty() && info->pDriverPath) path = vx::LinuxPath(info->pDriverPath);
  }
  ClosePrinter(h);
  return path;
}

// The port printer `name` prints to, or empty.
std::u16string PortOf(std::u16string name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return {};
  DWORD need = 0;
  GetPrinterW(h, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need ? need : 1);
  std::u16string port;
  if (need && GetPrinterW(h, 2, buf.data(), need, &need)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    if (info->pPortName) port = vx::WView(info->pPortName);
  }
  ClosePrinter(h);
  return port;
}

// The sample model's file printer: its port asks every job for the file it
// goes to, so each job names its own (two runs at once never share one).
// Made when missing, of the model named, whichever model the driver was
// installed with; its name, or empty with a message.
std::u16string FilePrinter(const std::string& model) {
  std::u16string database = InstalledDatabase();
  const bool installed = !database.empty();
  const std::string dir = OwnFolder();
  if (!installed && !dir.empty()) database = vx::WindowsPath(dir + "/VORDEX_D.QMD");
  if (!database.empty()) {
    const ModelData data = ModelDataOf(database, model);
    if (data == ModelData::kUnknown) std::fprintf(stderr, "vxprint: the driver knows no model %s\n", model.c_str());
    if (data != ModelData::kUsable) return {};
  }
  if (!installed) {
    // Another run may install it at the same time: what counts is that it is there.
    if (dir.empty()) {
      std::fprintf(stderr, "vxprint: cannot install the sample driver: the program's own folder is not known\n");
      return {};
    }
    std::string damaged;
    const bool made = vx::tools::InstallSampleDriver(dir, vx::FromUtf8(model), false, &damaged);
    const DWORD error = made ? DWORD{ERROR_SUCCESS} : GetLastError();
    if (!damaged.empty()) {
      std::fprintf(stderr, "vxprint: cannot install the sample driver: %s is damaged: it is no module\n",
                   damaged.c_str());
      return {};
    }
    if (!made && !DriverInstalled()) {
      std::fprintf(stderr, "vxprint: cannot install the sample driver (%s)\n", SystemErrorText(error).c_str());
      return {};
    }
    std::printf("installed driver \"VX-C Series\" (model %s)\n", model.c_str());
  }
  std::u16string name = vx::FromUtf8(model + " (file)");
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) {
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = name.data();
    pi.pPortName = const_cast<LPWSTR>(u"FILE:");
    pi.pDriverName = const_cast<LPWSTR>(vx::tools::kSampleDriver);
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (h) {
      std::printf("added printer \"%s\"\n", vx::ToUtf8(name).c_str());
    } else if (const DWORD error = GetLastError(); error != ERROR_PRINTER_ALREADY_EXISTS) {
      std::fprintf(stderr, "vxprint: cannot add a printer of model %s (%s)\n", model.c_str(),
                   SystemErrorText(error).c_str());
      return {};
    }
  }
  if (h) ClosePrinter(h);
  // The printer is of its own model, as an installer marks each printer of
  // a series driver, whatever model the driver was installed with.
  if (const DWORD error = MarkModel(name, model); error != ERROR_SUCCESS) {
    std::fprintf(stderr, "vxprint: cannot make printer \"%s\" one of model %s (%s)\n",
                 vx::ToUtf8(name).c_str(), model.c_str(), SystemErrorText(error).c_str());
    return {};
  }
  return name;
}

// Set by a signal that asks the program to end: the document being printed
// is cancelled.
volatile sig_atomic_t g_signal = 0;

void OnSignal(int sig) {
  g_signal = sig;
  vx::pdf::CancelPrinting();
}

// What a job holds: size, the job header's lines, and the pages rendered
// back by the PCL XL reader.  `job` is the job's bytes in `file` (of
// `size` bytes), all of them when `readBack`.  False when the reader
// refuses the job, as a printer would, or a picture could not be written
// (after saying so).
bool ShowJob(const std::string& file, const std::vector<uint8_t>& job, size_t size, const std::string& doc,
             const std::string& pictures, bool readBack, bool check, int printed, const vx::tools::JobSides& sides,
             bool* stopped) {
  std::printf("  job: %zu bytes in %s\n", size, file.c_str());
  std::printf("  job header:\n");
  size_t pos = 0;
  while (pos < job.size()) {
    size_t end = pos;
    while (end < job.size() && job[end] != '\n') ++end;
    std::string line(job.begin() + static_cast<long>(pos), job.begin() + static_cast<long>(end));
    const size_t at = line.find("@PJL");
    if (at != std::string::npos) {
      std::string text = line.substr(at);
      while (!text.empty() && (text.back() == '\r' || static_cast<unsigned char>(text.back()) < 0x20)) text.pop_back();
      std::printf("    %s\n", text.c_str());
      if (text.rfind("@PJL ENTER LANGUAGE", 0) == 0) break;
    } else if (line.find(") HP-PCL XL") != std::string::npos) {
      break;
    }
    pos = end + 1;
  }
  if (!readBack) return true;
  pxl::RenderOptions options;
  options.dpi = 75;
  pxl::Renderer renderer(options);
  pxl::Error err;
  int pages = 0;
  bool written = true;
  const std::string base = pictures.empty() ? std::string() : pictures + "-" + doc;
  std::vector<std::string> pngs;
  const bool read = renderer.Render(
      job,
      [&](const pxl::Image& page, int n) {
        // A signal ends the reading back: the job is printed already.
        if (g_signal) {
          *stopped = true;
          return false;
        }
        ++pages;
        if (!base.empty()) {
          const std::string png = base + "-" + std::to_string(n) + ".png";
          if (!vx::gdi::WritePng(page, png)) {
            std::fprintf(stderr, "vxprint: cannot write %s: %s\n", png.c_str(), std::strerror(errno));
            written = false;
            return false;
          }
          pngs.push_back(png);
          std::printf("  page %d: %s\n", n, png.c_str());
        }
        return true;
      },
      err);
  bool ok = written && !*stopped;
  if (*stopped)
    std::fprintf(stderr, "vxprint: %s: the job was printed, but a signal stopped %s after %d page%s\n", doc.c_str(),
                 check ? "its check" : "its pictures", pages, pages == 1 ? "" : "s");
  if (ok && !read) {
    // A printer would print its error page instead of the document.
    std::fprintf(stderr, "vxprint: %s: a printer refuses the job: error at %zu: %s\n", doc.c_str(), err.offset,
                 err.reason.c_str());
    ok = false;
  }
  if (ok) std::printf("  %d page%s read back from the job\n", pages, pages == 1 ? "" : "s");
  if (ok && check && (pages < sides.least || pages > sides.most)) {
    const char* s = printed == 1 ? "" : "s";
    // How the pages were laid out, and the tab sheets printed among them.
    std::string how = sides.layout.empty() ? "" : " as " + sides.layout;
    if (sides.tabSheets)
      how += " with " + std::to_string(sides.tabSheets) + " tab sheet" + (sides.tabSheets == 1 ? "" : "s");
    if (how.empty() && sides.least == sides.most)
      std::fprintf(stderr, "vxprint: %s: the job does not hold the %d page%s printed\n", doc.c_str(), printed, s);
    else if (sides.least == sides.most)
      std::fprintf(stderr, "vxprint: %s: the job holds %d page%s, not the %d that the %d page%s printed take%s\n",
                   doc.c_str(), pages, pages == 1 ? "" : "s", sides.most, printed, s, how.c_str());
    else
      std::fprintf(stderr, "vxprint: %s: the job holds %d page%s, more than the %d that the %d page%s printed take%s\n",
                   doc.c_str(), pages, pages == 1 ? "" : "s", sides.most, printed, s, how.c_str());
    ok = false;
  }
  // A job that fails leaves no part of its pictures.
  if (!ok)
    for (const std::string& png : pngs) std::remove(png.c_str());
  return ok;
}

// The sides the job of `printed` pages must hold, by the settings printer
// `name` printed them with (one a page when they cannot be read).
vx::tools::JobSides SidesPrinted(const std::u16string& name, int printed) {
  OEMDEV settings;
  if (vx::tools::PrintedSettings(name, &settings))
    return vx::tools::SidesOfJob(settings, printed,
                                 vx::tools::PrintedPerPageList(name, settings, InstalledDatabase(), PrinterModel(name)),
                                 vx::tools::DriverMakesBooklet(InstalledDatabase(), PrinterModel(name)));
  vx::tools::JobSides sides;
  sides.least = sides.most = printed;
  return sides;
}

// How long a printed job may take to reach its file.
constexpr auto kDeliveryWait = std::chrono::seconds(120);

size_t SizeOf(const std::string& file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
}

// Waits for job `job` of `printer` to reach its file, which held `before`
// bytes before it; false (after saying why) when it failed, was cancelled by
// a signal or did not arrive in time (then it is cancelled, so that it never
// arrives later).
bool AwaitDelivery(const std::u16string& printer, DWORD job, const std::string& doc, const std::string& file,
                   size_t before) {
  const auto until = std::chrono::steady_clock::now() + kDeliveryWait;
  for (;;) {
    std::string failure;
    switch (vx::tools::JobProgressOf(printer, job, &failure)) {
      case vx::tools::JobProgress::kDelivered: return true;
      case vx::tools::JobProgress::kFailed:
        std::fprintf(stderr, "vxprint: %s: the job could not be delivered: %s\n", doc.c_str(), failure.c_str());
        vx::tools::CancelJob(printer, job);
        return false;
      case vx::tools::JobProgress::kWaiting: break;
    }
    if (g_signal) {
      // A job cancelled while it is written is taken out of the file again;
      // one whose last bytes were written stays there whole.  Which of the
      // two it was shows once the job has left the queue.
      vx::tools::CancelJob(printer, job);
      while (vx::tools::JobProgressOf(printer, job, nullptr) == vx::tools::JobProgress::kWaiting &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return SizeOf(file) > before;
    }
    if (std::chrono::steady_clock::now() >= until) {
      vx::tools::CancelJob(printer, job);
      std::fprintf(stderr, "vxprint: %s: the job did not reach %s in time; it was cancelled\n", doc.c_str(),
                   file.c_str());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The bytes of `file` from `from` on (what the last job added), at most
// `most` of them, and the whole job's size in `size`; false with the reason
// when the job is not there.
bool JobBytes(const std::string& file, size_t from, size_t most, std::vector<uint8_t>* job, size_t* size,
              std::string* why) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = false;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "it is not a regular file";
  } else if (static_cast<size_t>(st.st_size) < from) {
    *why = "it is shorter than before the job";
  } else {
    *size = static_cast<size_t>(st.st_size) - from;
    job->resize(std::min(*size, most));
    size_t got = 0;
    while (got < job->size()) {
      const ssize_t n = pread(fd, job->data() + got, job->size() - got, static_cast<off_t>(from + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    job->resize(got);
    ok = got > 0 || *size == 0;
    if (!ok) *why = "it cannot be read";
  }
  close(fd);
  return ok;
}

// The output file as this system finds it: through folders that exist (a
// path such as "missing/../job.prn" is refused here, as it is by the shell,
// not resolved by other rules); empty with the reason otherwise.
std::string OutputPath(const std::string& out, std::string* why) {
  const std::filesystem::path p(out);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") {
    *why = "names a folder";
    return {};
  }
  const std::string folder = p.parent_path().empty() ? "." : p.parent_path().string();
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) {
    *why = std::strerror(errno);
    return {};
  }
  std::string path = real;
  std::free(real);
  return (path == "/" ? path : path + "/") + name;
}

// The file a job sent to `windows` (the Windows path of the output named)
// really reaches: the platform finds a name without regard to case and by
// Windows' rules (trailing dots and blanks dropped, a backslash parts
// folders, ".." taken by the name), so it may be another file than the
// Linux name says.
// Empty with the reason when the name cannot be given to the printer as it
// stands.
std::string FileReached(const std::string& named, const std::u16string& windows, std::string* why) {
  // Bytes that are not UTF-8 would reach a file of another name.
  if (vx::ToUtf8(vx::FromUtf8(named)) != named) {
    *why = "the name is not UTF-8 text";
    return {};
  }
  std::string real = vx::LinuxPath(windows);
  if (real.empty()) *why = "the name cannot be given to the printer";
  return real;
}

// The document of `docs` that is the file `out` itself (by any name: a link,
// another path), or empty: the job must not be written over a document.
std::string DocumentAt(const std::string& out, const std::vector<std::string>& docs) {
  struct stat o;
  if (stat(out.c_str(), &o) != 0) return {};
  for (const std::string& doc : docs) {
    struct stat d;
    if (stat(doc.c_str(), &d) == 0 && d.st_dev == o.st_dev && d.st_ino == o.st_ino) return doc;
  }
  return {};
}

// Why the driver stopped a job it did not make: the message boxes it showed
// since the job started (`boxes` and `dialogs` are the counts before it)
// after the last of its dialogs ended; empty when there are none, as when
// the user cancelled a dialog (the boxes shown in it were answered there,
// and the user went on).
std::string StopReason(size_t boxes, size_t dialogs) {
  const auto& shown = vx::ui::MessageBoxes();
  const auto& asked = vx::ui::Dialogs();
  const unsigned long after = asked.size() > dialogs ? asked.back().order : 0;
  std::string said;
  for (size_t i = boxes; i < shown.size(); ++i) {
    if (shown[i].order < after) continue;
    std::string text = vx::ToUtf8(shown[i].text);
    std::replace(text.begin(), text.end(), '\n', ' ');
    said += (said.empty() ? "" : " ") + text;
  }
  return said;
}

// The job file, held for the run: two runs into one file would mix their
// jobs (or one would empty the file under the other), so a file another
// run holds is refused.  The hold is a lock of the file's own open
// description: the spooler's opening and closing of the file in this
// process leave it in place, and it ends with the process however that
// ends.  Only a regular file (or one not there yet, made here) is held.
class JobFile {
 public:
  JobFile() = default;
  JobFile(const JobFile&) = delete;
  JobFile& operator=(const JobFile&) = delete;
  // A file made for the run that no job reached is removed again.
  ~JobFile() {
    if (fd_ < 0) return;
    struct stat mine, now;
    if (made_ && fstat(fd_, &mine) == 0 && mine.st_size == 0 && stat(path_.c_str(), &now) == 0 &&
        now.st_ino == mine.st_ino && now.st_dev == mine.st_dev)
      unlink(path_.c_str());
    close(fd_);
  }

  // Empty when the file is this run's, else why not.
  std::string Hold(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return {};
    path_ = path;
    fd_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
      fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
      made_ = fd_ >= 0;
      if (fd_ < 0 && errno == EEXIST) fd_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd_ < 0) return std::strerror(errno);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd_, F_OFD_SETLK, &lock) == 0) return {};
    const int error = errno;
    close(fd_);
    fd_ = -1;
    return error == EAGAIN || error == EACCES ? "another print is writing it" : std::strerror(error);
  }

  // Starts the file anew, in place, as the shell's redirection does: it
  // keeps its owner and mode.  False with errno set when it cannot be.
  bool Empty() { return fd_ < 0 || ftruncate(fd_, 0) == 0; }

 private:
  std::string path_;
  int fd_ = -1;
  bool made_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A page allocates and frees large blocks again and again (transparency
  // groups, shadings, bands): kept in the heap and reused, they are paged in
  // once rather than mapped afresh at every use.  One arena: the print's
  // helper threads reuse the memory the main thread gave back.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_ARENA_MAX, 1);
  std::string printer, out, model = "VX-C4030", pictures;
  std::vector<std::string> docs;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--printer") == 0 && hasValue)
      printer = argv[++i];
    else if (std::strcmp(argv[i], "--out") == 0 && hasValue)
      out = argv[++i];
    else if (std::strcmp(argv[i], "--model") == 0 && hasValue)
      model = argv[++i];
    else if (std::strcmp(argv[i], "--pictures") == 0 && hasValue)
      pictures = argv[++i];
    else if (std::strcmp(argv[i], "--check") == 0)
      check = true;
    else if (std::strncmp(argv[i], "--", 2) == 0)
      return Usage();
    else
      docs.push_back(argv[i]);
  }
  if (docs.empty() || printer.empty() == out.empty()) return Usage();
  const std::string argOut = out;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Every signal that would end the program cancels the document being
  // printed instead, so that its job leaves the queue.
  for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) sigaction(sig, &sa, nullptr);
  // A write to a pipe no one reads, or past the file-size limit, fails as
  // one to a full disk does (the error is reported where it is written).
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // The output is judged (and held for the run) before anything is
  // installed or written.
  std::u16string output;
  JobFile jobFile;
  if (!out.empty()) {
    std::string why;
    out = OutputPath(out, &why);
    if (out.empty()) {
      std::fprintf(stderr, "vxprint: cannot write the job to %s: %s\n", argOut.c_str(), why.c_str());
      return 1;
    }
    // The job goes to the file the platform finds by the name: that file is
    // judged, emptied and read back.
    output = vx::WindowsPath(out);
    out = FileReached(argOut, output, &why);
    if (out.empty()) {
      std::fprintf(stderr, "vxprint: cannot write the job to %s: %s\n", argOut.c_str(), why.c_str());
      return 1;
    }
    if (const std::string doc = DocumentAt(out, docs); !doc.empty()) {
      std::fprintf(stderr, "vxprint: cannot write the job to %s: it is the document %s\n", argOut.c_str(),
                   doc.c_str());
      return 1;
    }
    if (const std::string busy = jobFile.Hold(out); !busy.empty()) {
      std::fprintf(stderr, "vxprint: cannot write the job to %s: %s\n", argOut.c_str(), busy.c_str());
      return 1;
    }
  }
  if (const std::string problem = vx::SysRootProblem(); !problem.empty()) {
    std::fprintf(stderr, "vxprint: the system root cannot be used: %s\n", problem.c_str());
    return 1;
  }
  std::u16string name;
  if (!out.empty()) {
    name = FilePrinter(model);
    if (name.empty()) return 1;
    // The file starts anew with this run and keeps the job of every document.
    if (!jobFile.Empty()) {
      std::fprintf(stderr, "vxprint: cannot write the job to %s: %s\n", argOut.c_str(), std::strerror(errno));
      return 1;
    }
  } else {
    name = vx::FromUtf8(printer);
  }
  const std::string printerText = vx::ToUtf8(name);
  int failed = 0;
  // After a signal: the documents not printed for it (the one being
  // printed, unless its job had reached its file, and those after it).
  size_t cancelled = 0;
  // Documents printed whose job a signal kept from being read back whole.
  size_t unchecked = 0;
  for (size_t d = 0; d < docs.size(); ++d) {
    const std::string& path = docs[d];
    if (g_signal) {
      cancelled += docs.size() - d;
      break;
    }
    vx::tool::InputBytes data;
    std::string why;
    if (!vx::tool::ReadInputFile(path, kMaxDocument, &data, &why)) {
      std::fprintf(stderr, "vxprint: cannot read %s: %s\n", path.c_str(), why.c_str());
      ++failed;
      continue;
    }
    const size_t before = out.empty() ? 0 : SizeOf(out);
    // What the driver tells the user from here on (there is no one to see
    // its message boxes but this program's own output).
    const size_t boxesBefore = vx::ui::MessageBoxes().size(), dialogsBefore = vx::ui::Dialogs().size();
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    if (!dc) {
      const DWORD error = GetLastError();
      // A printer the driver cannot open because its model database is
      // damaged: that is the cause to name, not the error code.  A model the
      // database does not name is no cause: the driver serves it from the
      // database's leading block.
      const std::string model = PrinterModel(name);
      const std::u16string database = InstalledDatabase();
      if (!model.empty() && !database.empty() && ModelDataOf(database, model) == ModelData::kDamaged) return 1;
      // The driver says why it cannot open the printer (a file of its own
      // that is damaged, which it names).
      if (const std::string said = StopReason(boxesBefore, dialogsBefore); !said.empty()) {
        std::fprintf(stderr, "vxprint: cannot open printer \"%s\": %s\n", printerText.c_str(), said.c_str());
        return 1;
      }
      // A load error names the driver's module that cannot be loaded.
      std::string said = SystemErrorText(error);
      if (const size_t at = said.find("%1"); at != std::string::npos) said.replace(at, 2, UnloadableModuleOf(name));
      // A module that is not there is named too.
      if (const std::string module = error == ERROR_MOD_NOT_FOUND ? UnloadableModuleOf(name) : std::string();
          !module.empty())
        said += " " + module + " is missing";
      std::fprintf(stderr, "vxprint: cannot open printer \"%s\" (%s)\n", printerText.c_str(), said.c_str());
      return 1;
    }
    std::string base = path.substr(path.find_last_of('/') + 1);
    vx::pdf::Result r = vx::pdf::PrintPdf(
        dc, data.data(), data.size(), vx::FromUtf8(base),
        [&](int page, int pages) {
          std::printf("%s: page %d of %d\n", base.c_str(), page, pages);
          std::fflush(stdout);
        },
        output);
    DeleteDC(dc);
    const auto sayPrinted = [&] {
      std::printf("%s: %d page%s printed\n", path.c_str(), r.pages, r.pages == 1 ? "" : "s");
      std::fflush(stdout);
    };
    // A printed document may still come with a warning of the driver's
    // (settings rules it could not read).
    if (r.ok)
      if (const std::string said = StopReason(boxesBefore, dialogsBefore); !said.empty())
        std::fprintf(stderr, "vxprint: %s: the driver says: %s\n", path.c_str(), said.c_str());
    if (r.ok && out.empty()) {
      sayPrinted();
    } else if (r.ok) {
      // The job is read back whole only to be rendered; otherwise its header is shown.
      const bool readBack = check || !pictures.empty();
      std::vector<uint8_t> job;
      size_t jobSize = 0;
      std::string why;
      // Printed once it is in its file.
      if (!AwaitDelivery(name, r.job, path, out, before)) {
        if (g_signal)
          ++cancelled;
        else
          ++failed;
        // A job that could not be written leaves no empty file behind.
        struct stat st;
        if (before == 0 && stat(out.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) unlink(out.c_str());
      } else {
        sayPrinted();
        if (!JobBytes(out, before, readBack ? kMaxJob : kJobHeaderBytes, &job, &jobSize, &why)) {
          std::fprintf(stderr, "vxprint: %s: the job is not in %s: %s\n", path.c_str(), out.c_str(), why.c_str());
          ++failed;
        } else if (bool stopped = false; !ShowJob(out, job, jobSize, base.substr(0, base.rfind('.')), pictures,
                                                  readBack, check, r.pages, SidesPrinted(name, r.pages), &stopped)) {
          if (stopped)
            ++unchecked;
          else
            ++failed;
        }
      }
    } else if (g_signal) {
      ++cancelled;
    } else {
      const std::string said = StopReason(boxesBefore, dialogsBefore);
      if (r.cancelled && said.empty() && output.empty() && vx::EqualsNoCaseAscii(PortOf(name), u"FILE:"))
        // The file port asks every job for the name of its file, and there
        // is no one here to answer.
        std::fprintf(stderr,
                     "vxprint: %s: printer \"%s\" prints to the file port, which asks every job for the name of "
                     "its file; nothing was printed: to print into a file, use --out FILE [--model NAME]\n",
                     path.c_str(), printerText.c_str());
      else if (r.cancelled && said.empty())
        // The user cancelled what the driver asked when the job started.
        std::fprintf(stderr, "vxprint: %s: printing was cancelled; nothing was printed\n", path.c_str());
      else if (r.cancelled)
        // The driver refused the job and said why.
        std::fprintf(stderr, "vxprint: %s: the job was not made: %s\n", path.c_str(), said.c_str());
      else
        std::fprintf(stderr, "vxprint: %s: %s; nothing was printed\n", path.c_str(), r.error.c_str());
      ++failed;
    }
    std::fflush(stdout);
  }
  // A signal that came once every document was printed cancelled nothing.
  if (cancelled) {
    if (cancelled == 1)
      std::fprintf(stderr, "vxprint: cancelled; the document being printed was not printed\n");
    else
      std::fprintf(stderr, "vxprint: cancelled; %zu documents were not printed\n", cancelled);
  }
  if (cancelled || unchecked) {
    std::fflush(stdout);
    return 128 + g_signal;
  }
  std::string why;
  if (!vx::tool::FlushStdout(&why)) {
    std::fprintf(stderr, "vxprint: cannot write the output: %s\n", why.c_str());
    return 1;
  }
  return failed ? 1 : 0;
}
