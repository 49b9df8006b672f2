// vxprint: prints PDF documents on a printer of the system root through GDI,
// page by page, as a PDF viewer prints.
//
//   vxprint --printer NAME DOC.pdf...
//   vxprint --out FILE [--model NAME] [--pictures PREFIX] DOC.pdf...
//
// With --out the job goes to a file port that writes FILE: the sample
// driver and a printer of the model (default VX-C4030) are installed into
// the system root when it has none.  After each document it shows what was
// printed: pages, bytes, the job header as text, and (with --pictures) a PNG
// picture of every page rendered back from the job.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pdfprint.h"
#include "render.h"
#include "sample_driver.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winspool.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: vxprint --printer NAME DOC.pdf...\n"
               "       vxprint --out FILE [--model NAME] [--pictures PREFIX] DOC.pdf...\n");
  return 2;
}

// Documents larger than this are refused before reading.
constexpr std::streamoff kMaxDocument = std::streamoff(1) << 30;

std::string OwnFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

bool DriverInstalled() {
  DWORD need = 0, count = 0;
  EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &need, &count);
  if (!need) return false;
  std::vector<BYTE> buf(need);
  if (!EnumPrinterDriversW(nullptr, nullptr, 1, buf.data(), need, &need, &count)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_1W*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (info[i].pName && std::u16string_view(vx::WView(info[i].pName)) == vx::tools::kSampleDriver) return true;
  return false;
}

// A printer of the sample model whose port writes `file`: made when missing,
// pointed at the file when it exists.  Its name, or empty with a message.
std::u16string FilePrinter(const std::string& file, const std::string& model) {
  if (!DriverInstalled()) {
    const std::string dir = OwnFolder();
    if (dir.empty() || !vx::tools::InstallSampleDriver(dir, vx::FromUtf8(model), false)) {
      std::fprintf(stderr, "vxprint: cannot install the sample driver (error %u)\n", GetLastError());
      return {};
    }
    std::printf("installed driver \"VX-C Series\" (model %s)\n", model.c_str());
  }
  std::u16string name = vx::FromUtf8(model + " (file)");
  std::u16string port = vx::WindowsPath(std::filesystem::absolute(file).string());
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(name.data(), &h, &all)) {
    DWORD need = 0;
    GetPrinterW(h, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need ? need : 1);
    bool ok = need && GetPrinterW(h, 2, buf.data(), need, &need);
    if (ok) {
      auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
      if (!pi->pPortName || std::u16string_view(vx::WView(pi->pPortName)) != port) {
        pi->pPortName = port.data();
        ok = SetPrinterW(h, 2, buf.data(), 0);
      }
    }
    ClosePrinter(h);
    if (!ok) {
      std::fprintf(stderr, "vxprint: cannot point the printer at %s (error %u)\n", file.c_str(), GetLastError());
      return {};
    }
    return name;
  }
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = name.data();
  pi.pPortName = port.data();
  pi.pDriverName = const_cast<LPWSTR>(vx::tools::kSampleDriver);
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  if (!h) {
    std::fprintf(stderr, "vxprint: cannot add a printer of model %s (error %u)\n", model.c_str(), GetLastError());
    return {};
  }
  ClosePrinter(h);
  std::printf("added printer \"%s\" on %s\n", vx::ToUtf8(name).c_str(), file.c_str());
  return name;
}

// What the job file holds: size, the job header's lines, and the pages
// rendered back by the PCL XL reader.
void ShowJob(const std::string& file, const std::string& doc, const std::string& pictures) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> job((std::istreambuf_iterator<char>(in)), {});
  std::printf("  job: %zu bytes in %s\n", job.size(), file.c_str());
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
  pxl::RenderOptions options;
  options.dpi = 75;
  pxl::Renderer renderer(options);
  pxl::Error err;
  int pages = 0;
  const std::string base = pictures.empty() ? std::string() : pictures + "-" + doc;
  const bool read = renderer.Render(
      job,
      [&](const pxl::Image& page, int n) {
        ++pages;
        if (!base.empty()) {
          const std::string png = base + "-" + std::to_string(n) + ".png";
          if (vx::gdi::WritePng(page, png)) std::printf("  page %d: %s\n", n, png.c_str());
        }
        return true;
      },
      err);
  if (read)
    std::printf("  %d page%s read back from the job\n", pages, pages == 1 ? "" : "s");
  else
    std::printf("  the job could not be read back: %s\n", err.reason.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string printer, out, model = "VX-C4030", pictures;
  std::vector<std::string> docs;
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
    else if (std::strncmp(argv[i], "--", 2) == 0)
      return Usage();
    else
      docs.push_back(argv[i]);
  }
  if (docs.empty() || printer.empty() == out.empty()) return Usage();
  std::u16string name;
  if (!out.empty()) {
    name = FilePrinter(out, model);
    if (name.empty()) return 1;
  } else {
    name = vx::FromUtf8(printer);
  }
  const std::string printerText = vx::ToUtf8(name);
  int failed = 0;
  for (const std::string& path : docs) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
      std::fprintf(stderr, "vxprint: %s: cannot open the file\n", path.c_str());
      ++failed;
      continue;
    }
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxDocument) {
      std::fprintf(stderr, "vxprint: %s: the file is too large\n", path.c_str());
      ++failed;
      continue;
    }
    std::vector<char> data(static_cast<size_t>(size));
    in.seekg(0);
    in.read(data.data(), size);
    // The file port adds each job to its file: every document starts it anew.
    if (!out.empty()) {
      std::error_code ec;
      std::filesystem::remove(out, ec);
    }
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    if (!dc) {
      std::fprintf(stderr, "vxprint: cannot open printer \"%s\" (error %u)\n", printerText.c_str(), GetLastError());
      return 1;
    }
    std::string base = path.substr(path.find_last_of('/') + 1);
    vx::pdf::Result r = vx::pdf::PrintPdf(dc, data.data(), data.size(), vx::FromUtf8(base), [&](int page, int pages) {
      std::printf("%s: page %d of %d\n", base.c_str(), page, pages);
      std::fflush(stdout);
    });
    DeleteDC(dc);
    if (r.ok) {
      std::printf("%s: %d page%s printed\n", path.c_str(), r.pages, r.pages == 1 ? "" : "s");
      if (!out.empty()) {
        if (!vx::tools::WaitForPrinterQueue(name, 1200, 50))
          std::fprintf(stderr, "vxprint: the job did not leave the queue\n");
        else
          ShowJob(out, base.substr(0, base.rfind('.')), pictures);
      }
    } else {
      std::fprintf(stderr, "vxprint: %s: %s; nothing was printed\n", path.c_str(), r.error.c_str());
      ++failed;
    }
    std::fflush(stdout);
  }
  return failed ? 1 : 0;
}
