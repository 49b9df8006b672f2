// sheetshot: opens the document and printer property sheets of an installed
// printer the way an application and the printer folder open them, and
// writes a picture of every page, so a person can look at the sheets
// without a screen.
//
//   sheetshot --printer NAME -o PREFIX [--combos] [--open PAGE:CONTROL]...
//
// writes PREFIX-document-N.png and PREFIX-printer-N.png (N from 1, in tab
// order) and prints one line per picture: the sheet, N, the page's tab text
// and the file.  With --combos it also opens each owner-drawn list of every
// page in turn and writes the sheet with that list dropped down as
// PREFIX-document-N-combo-ID.png (ID the list's control id), one line each.
// Each --open presses button CONTROL of the page made from dialog template
// PAGE and writes the popup that opens as PREFIX-open-PAGE-CONTROL.png
// (line: "open PAGE:CONTROL FILE"); the popup is cancelled.  Both sheets are
// cancelled afterwards, so the printer's settings stay as they were.
//
//   sheetshot --walk -o PREFIX [--printer NAME]
//
// walks both sheets as a person clicks through them (see walk.h) and writes
// the picture of every step it checks as PREFIX-NNNNN.png, with a line per
// step, per picture and per finding, and the walk's figures at the end; it
// fails when the walk finds a fault.  Without --printer it walks every
// sample model, as an ordinary user and as an administrator, each in a
// system root of its own made from the modules beside it (pictures
// PREFIX-MODEL-USER-NNNNN.png).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "commctrl.h"
#include "prsht.h"
#include "sample_driver.h"
#include "vx/gdi_surface.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"
#include "walk.h"

namespace {

// A button to press on a page, named by the page's dialog template.
struct OpenRequest {
  int page = 0, control = 0;
  bool done = false;
};

struct Shots {
  std::string prefix;
  std::string sheet;  // "document" or "printer"
  std::vector<OpenRequest>* opens = nullptr;
  bool combos = false;
  int written = 0;
  bool failed = false;
};

bool Write(HBITMAP picture, const std::string& file, Shots& shots) {
  if (picture && vx::gdi::WritePng(picture, file)) return true;
  std::cerr << "sheetshot: cannot write " << file << ": " << std::strerror(errno) << "\n";
  shots.failed = true;
  return false;
}

// The dialog template a page was made from (its PROPSHEETPAGE, which the
// page keeps); 0 when it can't be told.
int PageTemplate(HWND page) {
  const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  if (!psp || !IS_INTRESOURCE(psp->pszTemplate)) return 0;
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(psp->pszTemplate));
}

// Presses each requested button of `page` and pictures the popup it opens.
void OpenPopups(HWND page, Shots& shots) {
  if (!shots.opens) return;
  const int id = PageTemplate(page);
  for (OpenRequest& r : *shots.opens) {
    if (r.done || r.page != id) continue;
    r.done = true;
    const std::string name = std::to_string(r.page) + ":" + std::to_string(r.control);
    const std::string file = shots.prefix + "-open-" + std::to_string(r.page) + "-" + std::to_string(r.control) + ".png";
    bool written = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
                            HBITMAP picture = vx::ui::PaintWindow(popup);
                            written = picture && vx::gdi::WritePng(picture, file);
                          }),
                          vx::ui::Press(IDCANCEL)});
    HWND button = GetDlgItem(page, r.control);
    if (!button || !vx::ui::Click(button) || vx::ui::PendingDialogAnswers() != 0) {
      std::cerr << "sheetshot: " << name << " opens no popup\n";
      vx::ui::ResetScript();
      shots.failed = true;
    } else if (!written) {
      std::cerr << "sheetshot: cannot write " << file << ": " << std::strerror(errno) << "\n";
      shots.failed = true;
    } else {
      std::cout << "open " << name << " " << file << "\n";
    }
  }
}

// Each shown, enabled owner-drawn list of `page` dropped down in turn.
void PictureOpenLists(HWND sheet, HWND page, int n, Shots& shots) {
  std::vector<HWND> combos;
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    WCHAR cls[32] = {};
    GetClassNameW(c, cls, 32);
    std::string name = vx::ToUtf8(std::u16string(cls));
    std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; });
    const LONG style = GetWindowLongW(c, GWL_STYLE);
    if (name == "combobox" && IsWindowVisible(c) && IsWindowEnabled(c) &&
        (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && SendMessageW(c, CB_GETCOUNT, 0, 0) > 0)
      combos.push_back(c);
  }
  for (HWND combo : combos) {
    const int id = GetDlgCtrlID(combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HBITMAP picture = vx::sheetwalk::PictureWithDroppedList(sheet, combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    const std::string file =
        shots.prefix + "-" + shots.sheet + "-" + std::to_string(n) + "-combo-" + std::to_string(id) + ".png";
    const bool written = Write(picture, file, shots);
    if (picture) DeleteObject(picture);
    if (written) std::cout << shots.sheet << " " << n << " combo " << id << " " << file << "\n";
  }
}

// Shows each page in turn and paints the whole sheet, then cancels it.
void PictureEveryPage(HWND sheet, Shots& shots) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const int pages = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < pages; ++i) {
    if (i > 0 && !vx::ui::ClickTab(tab, i)) {
      std::cerr << "sheetshot: page " << i + 1 << " of the " << shots.sheet << " sheet cannot be shown\n";
      shots.failed = true;
      continue;
    }
    HBITMAP picture = vx::ui::PaintWindow(sheet);
    const std::string file = shots.prefix + "-" + shots.sheet + "-" + std::to_string(i + 1) + ".png";
    if (!Write(picture, file, shots)) continue;
    std::cout << shots.sheet << " " << i + 1 << " " << vx::sheetwalk::TabText(tab, i) << " " << file << "\n";
    ++shots.written;
    OpenPopups(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), shots);
    if (shots.combos)
      PictureOpenLists(sheet, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), i + 1, shots);
  }
  vx::ui::Press(IDCANCEL)(sheet);
}

// Walks printer `name`; 0 when the walk found no fault.
int Walk(const std::string& name, const std::string& prefix) {
  vx::sheetwalk::Options options;
  options.picturePrefix = prefix;
  options.log = [](const std::string& line) { std::cout << line << "\n"; };
  const auto start = std::chrono::steady_clock::now();
  const vx::sheetwalk::Findings found = vx::sheetwalk::WalkPrinter(vx::FromUtf8(name), options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "walked " << found.figures.pages << " pages, " << found.figures.popups << " popups, "
            << found.figures.steps << " steps in " << seconds << " s: " << found.faults.size() << " faults, "
            << found.known.size() << " known\n";
  for (const std::string& f : found.faults) std::cout << "fault: " << f << "\n";
  for (const std::string& k : found.known) std::cout << "known: " << k << "\n";
  return found.faults.empty() ? 0 : 1;
}

// Set by SIGINT, SIGTERM or SIGHUP during a walk of the sample models: the
// walk running is stopped and its system root removed.
volatile sig_atomic_t g_signal = 0;
volatile pid_t g_walker = 0;

// The system roots of a walk of the sample models outlive nothing: a helper
// process, started before anything else, hears of each root as it is made
// ("+path") and removed ("-path") through a pipe, and once the pipe closes
// (this program ended, whichever way, even killed) removes those still
// there.  The write end of the pipe, or -1.
int g_sweeper = -1;

void SweeperTell(char what, const std::string& root) {
  if (g_sweeper < 0) return;
  const std::string line = what + root + "\n";
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = write(g_sweeper, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Starts the helper; to be called while this program has no other thread.
void StartSweeper() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (pid > 0) {
    close(ends[0]);
    g_sweeper = ends[1];
    return;
  }
  close(ends[1]);
  // Signals meant for the walk (a terminal's, a group's) leave it to its work.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  std::vector<std::string> roots;
  std::string pending;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(ends[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string root = pending.substr(1, end - 1);
      if (pending[0] == '+') roots.push_back(root);
      else roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    }
  }
  // The walker dies with the program; what it still writes meanwhile is
  // removed by another try.
  for (const std::string& root : roots)
    for (int tries = 0; tries < 50; ++tries) {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
      if (!std::filesystem::exists(root, ec)) break;
      usleep(100000);
    }
  _exit(0);
}

void OnSignal(int sig) {
  g_signal = sig;
  if (g_walker > 0) kill(g_walker, sig);
}

// Runs this program with `args` (no shell between) and waits for it; its
// exit code, or 1 when it could not be run or was ended by a signal.
int RunSelf(const std::string& self, const std::vector<std::string>& args) {
  std::vector<std::string> all = {self};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::cout << std::flush;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    std::cerr << "sheetshot: cannot run a walk: " << std::strerror(errno) << "\n";
    return 1;
  }
  if (pid == 0) {
    // The walker ends with this program, however it ends.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  g_walker = pid;
  // A signal that came before the walker was known reaches it now.
  if (g_signal) kill(pid, g_signal);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_walker = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Walks every sample model as both users, each in a fresh system root with
// a printer "Office" of the model, by running this program on it.  The
// roots are made in TMPDIR (else /tmp) and removed afterwards, also when
// the walk is stopped by SIGINT, SIGTERM or SIGHUP, or killed.
int WalkSampleModels(const std::string& prefix) {
  StartSweeper();
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cerr << "sheetshot: cannot tell its own folder\n";
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string temp = tmp && *tmp ? tmp : "/tmp";
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  int rc = 0;
  for (const char* model : {"VX-C3020", "VX-C4030", "VX-C5040", "VX-C6050"}) {
    if (g_signal) break;
    std::string root = temp + "/sheetshot-XXXXXX";
    if (!mkdtemp(root.data())) {
      std::cerr << "sheetshot: cannot make a system root in " << temp << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    SweeperTell('+', root);
    setenv("VX_SYSROOT", root.c_str(), 1);
    vx::SysRootReset();
    PRINTER_INFO_2W pi{};
    std::u16string printer = u"Office", port = u"NUL:";
    pi.pPrinterName = printer.data();
    pi.pPortName = port.data();
    pi.pDriverName = const_cast<LPWSTR>(vx::tools::kSampleDriver);
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE added = nullptr;
    if (!vx::tools::InstallSampleDriver(self.parent_path().string(), vx::FromUtf8(model), false) ||
        !(added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi)))) {
      std::cerr << "sheetshot: cannot install a printer of " << model << " (error " << GetLastError() << ")\n";
      rc = 1;
    } else {
      ClosePrinter(added);
      if (!vx::sheetwalk::StoreSampleUserData(u"Office")) std::cerr << "sheetshot: cannot store the sample forms and per-page list\n";
      for (const bool admin : {false, true}) {
        if (g_signal) break;
        vx::SetSysSetting("spooler.admins", admin ? "*" : "");
        vx::SetSysSetting("user.admin", admin ? "enabled" : "none");
        const std::string user = admin ? "administrator" : "user";
        std::cout << "walk " << model << " as " << (admin ? "an administrator" : "an ordinary user") << "\n"
                  << std::flush;
        if (RunSelf(self.string(), {"--walk", "--printer", "Office", "-o", prefix + "-" + model + "-" + user}) != 0)
          rc = 1;
      }
    }
    vx::SysRootReset();
    std::filesystem::remove_all(root, ec);
    if (!std::filesystem::exists(root, ec)) SweeperTell('-', root);
  }
  if (g_signal) {
    std::cerr << "sheetshot: the walk was stopped\n";
    return 128 + g_signal;
  }
  return rc;
}

}  // namespace

constexpr char kUsage[] =
    "usage: sheetshot --printer NAME -o PREFIX [--combos] [--open PAGE:CONTROL]...\n"
    "       sheetshot --walk -o PREFIX [--printer NAME]\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  std::string printerName, prefix;
  std::vector<OpenRequest> opens;
  bool combos = false, walk = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--combos") {
      combos = true;
    } else if (a == "--walk") {
      walk = true;
    } else if ((a == "--printer" || a == "-o") && i + 1 < argc) {
      (a == "-o" ? prefix : printerName) = argv[++i];
    } else if (a == "--open" && i + 1 < argc) {
      OpenRequest r;
      char tail = 0;
      if (std::sscanf(argv[++i], "%d:%d%c", &r.page, &r.control, &tail) != 2 || r.page <= 0 || r.control <= 0) {
        std::cerr << "sheetshot: --open takes PAGE:CONTROL, two dialog ids\n";
        return 2;
      }
      opens.push_back(r);
    } else {
      std::cerr << "sheetshot: unknown argument " << a << "\n";
      return 2;
    }
  }
  if (walk && !prefix.empty() && !combos && opens.empty())
    return printerName.empty() ? WalkSampleModels(prefix) : Walk(printerName, prefix);
  if (printerName.empty() || prefix.empty() || walk) {
    std::cerr << kUsage;
    return 2;
  }
  std::u16string name = vx::FromUtf8(printerName);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) {
    std::cerr << "sheetshot: no printer " << printerName << " (error " << GetLastError() << ")\n";
    return 1;
  }
  int rc = 0;
  // The document sheet, as an application's print dialog opens it.
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) {
    std::cerr << "sheetshot: the printer's driver answers no DEVMODE size (error " << GetLastError() << ")\n";
    rc = 1;
  } else {
    std::vector<BYTE> out(static_cast<size_t>(size));
    Shots doc{prefix, "document", &opens, combos};
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) { PictureEveryPage(sheet, doc); })});
    const LONG r = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                       DM_IN_PROMPT | DM_OUT_BUFFER);
    if (r < 0 || doc.written == 0 || doc.failed) {
      std::cerr << "sheetshot: the document sheet did not open whole (error " << GetLastError() << ")\n";
      rc = 1;
    }
  }
  // The printer sheet, as the printer folder opens it.
  Shots prn{prefix, "printer", &opens, combos};
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) { PictureEveryPage(sheet, prn); })});
  PrinterProperties(nullptr, printer);
  if (prn.written == 0 || prn.failed) {
    std::cerr << "sheetshot: the printer sheet did not open whole (error " << GetLastError() << ")\n";
    rc = 1;
  }
  for (const OpenRequest& r : opens)
    if (!r.done) {
      std::cerr << "sheetshot: no page of template " << r.page << "\n";
      rc = 1;
    }
  vx::ui::ResetScript();
  ClosePrinter(printer);
  return rc;
}
