// sheetshot: opens the document and printer property sheets of an installed
// printer the way an application and the printer folder open them, and
// writes a picture of every page, so a person can look at the sheets
// without a screen.
//
//   sheetshot --printer NAME|--model MODEL -o PREFIX [--combos] [--landscape] [--admin] [--equip]
//             [--without OPTION]... [--store] [--keep] [--click|--open PAGE:PATH]...
//
// With --model the printer is "Office" of the system root, made of sample
// model MODEL (the driver installed for it, the printer added and given the
// forms and per-page list a walk stores) when the root has none, so that
// runs on one root (VX_SYSROOT) see what the ones before them kept.
// writes PREFIX-document-N.png and PREFIX-printer-N.png (N from 1, in tab
// order) and prints one line per picture: the sheet, N, the page's tab text
// and the file.  With --combos it also opens each owner-drawn list of every
// page in turn and writes the sheet with that list dropped down as
// PREFIX-document-N-combo-ID.png (ID the list's control id), one line each.
// With --landscape the document sheet opens in landscape.  With --admin the
// sheets open for an administrator of the system root (its users are as
// they were afterwards); --equip, as an administrator, first gives every
// printer option not installed its last choice on the printer sheet's
// Configure page and leaves it with OK (the printer keeps them); each
// --without, as an administrator, then sets OPTION (as that page names it)
// to "Not Installed" there the same way.  Both come before the document
// sheet.  With --store the document sheet opens as the printer folder's
// Printing Preferences opens it and is left with OK, and what it gives is
// stored as the user's printing preferences, as the printer folder stores
// them: the document sheet of a later run, and a job printed without
// settings of its own, start from them.  With --keep the printer sheet is
// left with OK too, so what --click set on it stays for the next run.
// PATH is a row of actions joined by ">", each CONTROL (a click on that
// control), CONTROL=ITEM (a choice of that item, from 0, of that list, that
// row of a list view or that tab of a tab control) or CONTROL:TEXT (TEXT typed into that
// field).
// Each --open does them on the page made from dialog template PAGE after its
// picture: a click that opens a popup writes it as
// PREFIX-open-PAGE-CONTROL[-CONTROL...].png (line: "open PAGE:PATH FILE")
// and the actions after it are done in that popup; the last action must
// open one, or be done in one, which is then pictured again as
// PREFIX-open-...-CONTROL[=ITEM].png; every popup is cancelled.  Each --click does its actions
// before the page's picture (a popup a click opens is pictured as
// PREFIX-click-... and left with OK), so that page and the pages after it
// show what they set.  Every message box shown meanwhile gets a line
// ("message CAPTION: TEXT = ANSWER"); one a click shows is answered Yes
// (or OK), as a person who goes on answers it.  Both sheets are cancelled
// afterwards (but for --keep), so the printer's settings stay as they were.
//
//   sheetshot --walk -o PREFIX [--printer NAME | --model MODEL...]
//
// walks both sheets as a person clicks through them (see walk.h) and writes
// the picture of every step it checks as PREFIX-NNNNN.png, with a line per
// step, per picture and per finding, and the walk's figures at the end; it
// fails when the walk finds a fault.  Without --printer it walks every
// sample model, as an ordinary user and as an administrator, each in a
// system root of its own made from the modules beside it (pictures
// PREFIX-MODEL-USER-NNNNN.png); each --model walks only the sample model it
// names.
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

// One thing a person does in a window: clicks control `control`, with
// `item` >= 0 chooses that item of list `control`, or with `typed` types
// `text` into field `control`.
struct Action {
  int control = 0;
  int item = -1;
  bool typed = false;
  std::string text;
};

// What to do on the page made from dialog template `page`, in order: with
// `open`, after the page's picture (each popup an action opens is pictured
// and the next actions are done in it; the last must open one; all are
// cancelled), else before it (a popup an action opens is pictured and left
// with OK).
struct OpenRequest {
  int page = 0;
  std::vector<Action> path;
  bool open = true;
  std::string text;  // as given: "PAGE:ACTION>ACTION..."
  bool done = false;
};

struct Shots {
  std::string prefix;
  std::string sheet;  // "document" or "printer"
  std::vector<OpenRequest>* opens = nullptr;
  bool combos = false;
  bool keep = false;  // left with OK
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

// The shown control `id` of `window` or of a dialog it holds (the page a
// tab control shows); null when there is none.
HWND FindShown(HWND window, int id) {
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    if (GetDlgCtrlID(c) == id) return c;
    WCHAR cls[16] = {};
    GetClassNameW(c, cls, 16);
    if (std::u16string(cls) == u"#32770")
      if (HWND inner = FindShown(c, id)) return inner;
  }
  return nullptr;
}

// Prints the message boxes shown since the last call, one line each:
// those an action shows, and those a sheet shows as it opens, turns its
// pages and closes.
void TellMessageBoxes() {
  static size_t seen = 0;
  const auto& boxes = vx::ui::MessageBoxes();
  for (; seen < boxes.size(); ++seen) {
    std::string text = vx::ToUtf8(boxes[seen].text);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::cout << "message \"" << vx::ToUtf8(boxes[seen].caption) << "\": " << text << " = " << boxes[seen].answer
              << "\n";
  }
}

// The message boxes an action shows are answered as a person who goes on
// answers them (Yes, or OK); answers left over are forgotten with the
// script.
void GoOnAtMessageBoxes() {
  for (int i = 0; i < 8; ++i) vx::ui::AnswerMessageBox(IDYES);
}

// Writes the picture of popup `window` named `name` for request `r`.
void PicturePopup(HWND window, const OpenRequest& r, const std::string& name, Shots& shots) {
  const std::string file = shots.prefix + (r.open ? "-open-" : "-click-") + name + ".png";
  if (Write(vx::ui::PaintWindow(window), file, shots))
    std::cout << (r.open ? "open " : "click ") << r.text << " " << file << "\n";
}

// Does actions `from`.. of `r` in `window` (a popup when `popup`); `name`
// names the pictures of the popups opened so far.  Whether the last action
// opened a popup, or was done in one (which is then pictured again, named
// after the actions done in it).
bool Follow(HWND window, bool popup, const OpenRequest& r, size_t from, const std::string& name, Shots& shots) {
  if (from >= r.path.size()) return false;
  const Action& a = r.path[from];
  const bool end = from + 1 == r.path.size();
  TellMessageBoxes();
  HWND control = FindShown(window, a.control);
  if (!control || !IsWindowEnabled(control)) {
    std::cerr << "sheetshot: " << r.text << ": no control " << a.control << " to use\n";
    shots.failed = true;
    return false;
  }
  std::string here = name + "-" + std::to_string(a.control);
  if (a.item >= 0) here += "=" + std::to_string(a.item);
  if (a.typed) {
    GoOnAtMessageBoxes();
    if (!vx::ui::Type(control, vx::FromUtf8(a.text))) {
      std::cerr << "sheetshot: " << r.text << ": control " << a.control << " takes no text\n";
      shots.failed = true;
    }
    TellMessageBoxes();
    vx::ui::ResetScript();
    if (!end) return Follow(window, popup, r, from + 1, name, shots);
    if (popup) PicturePopup(window, r, here, shots);
    return popup;
  }
  bool opened = false, last = false;
  // A popup the action opens (a choice may open one too) is pictured and
  // the actions after it are done in it.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND opened_popup) {
    opened = true;
    PicturePopup(opened_popup, r, here, shots);
    last = end || Follow(opened_popup, true, r, from + 1, here, shots);
    if (IsWindow(opened_popup) && IsWindowVisible(opened_popup) && !r.open) vx::ui::Press(IDOK)(opened_popup);
    if (IsWindow(opened_popup) && IsWindowVisible(opened_popup)) vx::ui::Press(IDCANCEL)(opened_popup);
  })});
  GoOnAtMessageBoxes();
  if (a.item < 0) {
    vx::ui::Click(control);
  } else {
    WCHAR cls[32] = {};
    GetClassNameW(control, cls, 32);
    const std::string kind = vx::ToUtf8(std::u16string(cls));
    const bool chosen = kind == "SysTabControl32"  ? vx::ui::ClickTab(control, a.item)
                        : kind == "SysListView32" ? vx::ui::ClickRow(control, a.item)
                                                  : vx::ui::Pick(control, a.item);
    if (!chosen) {
      std::cerr << "sheetshot: " << r.text << ": control " << a.control << " has no item " << a.item << "\n";
      shots.failed = true;
    }
  }
  TellMessageBoxes();
  if (opened) return last;
  vx::ui::ResetScript();
  if (!end) return Follow(window, popup, r, from + 1, name, shots);
  if (popup) PicturePopup(window, r, here, shots);
  return popup;
}

// Does the requests of `page` that come before (`open` false) or after its
// picture.
void FollowRequests(HWND page, bool open, Shots& shots) {
  if (!shots.opens) return;
  const int id = PageTemplate(page);
  for (OpenRequest& r : *shots.opens) {
    if (r.done || r.page != id || r.open != open) continue;
    r.done = true;
    if (!Follow(page, false, r, 0, std::to_string(r.page), shots) && open) {
      std::cerr << "sheetshot: " << r.text << " opens no popup\n";
      shots.failed = true;
    }
    vx::ui::ResetScript();
  }
}

// Reads "PAGE:ACTION>ACTION..." (ACTION: CONTROL or CONTROL=ITEM); false
// when it is not that.
bool ParseRequest(const std::string& text, bool open, OpenRequest& r) {
  r = OpenRequest{};
  r.open = open;
  r.text = text;
  const char* p = text.c_str();
  char* end = nullptr;
  auto number = [&](int& out, long least = 1) {
    if (*p < '0' || *p > '9') return false;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (errno || v < least || v > 65535) return false;
    out = static_cast<int>(v);
    p = end;
    return true;
  };
  if (!number(r.page) || *p++ != ':') return false;
  for (;;) {
    Action a;
    if (!number(a.control)) return false;
    if (*p == '=' && (++p, !number(a.item, 0))) return false;
    if (*p == ':') {
      const char* stop = std::strchr(++p, '>');
      if (!stop) stop = p + std::strlen(p);
      a.typed = true;
      a.text.assign(p, stop);
      p = stop;
    }
    r.path.push_back(a);
    if (*p == 0) return true;
    if (*p++ != '>') return false;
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
    TellMessageBoxes();
    FollowRequests(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), false, shots);
    HBITMAP picture = vx::ui::PaintWindow(sheet);
    const std::string file = shots.prefix + "-" + shots.sheet + "-" + std::to_string(i + 1) + ".png";
    if (!Write(picture, file, shots)) continue;
    std::cout << shots.sheet << " " << i + 1 << " " << vx::sheetwalk::TabText(tab, i) << " " << file << "\n";
    ++shots.written;
    FollowRequests(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), true, shots);
    if (shots.combos)
      PictureOpenLists(sheet, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), i + 1, shots);
  }
  vx::ui::Press(shots.keep ? IDOK : IDCANCEL)(sheet);
  TellMessageBoxes();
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

constexpr const char* kSampleModels[] = {"VX-C3020", "VX-C4030", "VX-C5040", "VX-C6050", "VX-C7060", "VX-M4030", "VX-C8070", "VX-C9080", "VX-M3020"};

// Walks every sample model as both users, each in a fresh system root with
// a printer "Office" of the model, by running this program on it (with
// `only`, just the models it names).  The
// roots are made in TMPDIR (else /tmp) and removed afterwards, also when
// the walk is stopped by SIGINT, SIGTERM or SIGHUP, or killed.
int WalkSampleModels(const std::string& prefix, const std::vector<std::string>& only) {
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
  for (const char* model : kSampleModels) {
    if (g_signal) break;
    if (!only.empty() && std::find(only.begin(), only.end(), model) == only.end()) continue;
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

// Printer "Office" of the current system root; made of sample model
// `model` when it is not there.  False with a message when it cannot be.
bool SamplePrinter(const std::string& model) {
  std::u16string name = u"Office";
  HANDLE h = nullptr;
  if (OpenPrinterW(name.data(), &h, nullptr)) {
    // The printer a run before left in this system root: its pictures are
    // of the model it was made for, so another model is not taken silently.
    DWORD need = 0;
    GetPrinterDriverW(h, nullptr, 6, nullptr, 0, &need);
    std::vector<BYTE> info(need ? need : sizeof(DRIVER_INFO_6W));
    std::u16string installed;
    if (GetPrinterDriverW(h, nullptr, 6, info.data(), static_cast<DWORD>(info.size()), &need)) {
      const auto* di = reinterpret_cast<const DRIVER_INFO_6W*>(info.data());
      if (di->pszHardwareID) installed = di->pszHardwareID;
    }
    ClosePrinter(h);
    if (installed == vx::FromUtf8(model)) return true;
    std::cerr << "sheetshot: the printer Office of this system root is a " << vx::ToUtf8(installed) << ", not a "
              << model << "; give another VX_SYSROOT for it\n";
    return false;
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  PRINTER_INFO_2W pi{};
  std::u16string port = u"NUL:";
  pi.pPrinterName = name.data();
  pi.pPortName = port.data();
  pi.pDriverName = const_cast<LPWSTR>(vx::tools::kSampleDriver);
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  if (ec || !vx::tools::InstallSampleDriver(self.parent_path().string(), vx::FromUtf8(model), false) ||
      !(h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi)))) {
    std::cerr << "sheetshot: cannot install a printer of " << model << " (error " << GetLastError() << ")\n";
    return false;
  }
  ClosePrinter(h);
  if (!vx::sheetwalk::StoreSampleUserData(name))
    std::cerr << "sheetshot: cannot store the sample forms and per-page list\n";
  return true;
}

}  // namespace

constexpr char kUsage[] =
    "usage: sheetshot --printer NAME|--model MODEL -o PREFIX [--combos] [--landscape] [--admin] [--equip]\n"
    "                 [--without OPTION]... [--store] [--keep]\n"
    "                 [--click|--open PAGE:CONTROL[=ITEM|:TEXT][>CONTROL[=ITEM|:TEXT]]...]...\n"
    "       sheetshot --walk -o PREFIX [--printer NAME | --model MODEL...]\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  std::string printerName, prefix;
  std::vector<OpenRequest> opens;
  std::vector<std::string> models;
  std::vector<std::u16string> without;
  bool combos = false, walk = false, landscape = false, equip = false, admin = false, keep = false, store = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--combos") {
      combos = true;
    } else if (a == "--landscape") {
      landscape = true;
    } else if (a == "--equip") {
      equip = admin = true;
    } else if (a == "--admin") {
      admin = true;
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--store") {
      store = true;
    } else if (a == "--without" && i + 1 < argc) {
      without.push_back(vx::FromUtf8(argv[++i]));
      admin = true;
    } else if (a == "--walk") {
      walk = true;
    } else if ((a == "--printer" || a == "-o") && i + 1 < argc) {
      (a == "-o" ? prefix : printerName) = argv[++i];
    } else if (a == "--model" && i + 1 < argc) {
      models.push_back(argv[++i]);
    } else if ((a == "--open" || a == "--click") && i + 1 < argc) {
      OpenRequest r;
      if (!ParseRequest(argv[++i], a == "--open", r)) {
        std::cerr << "sheetshot: " << a << " takes PAGE:CONTROL, dialog ids, and further >CONTROL or >CONTROL=ITEM\n";
        return 2;
      }
      opens.push_back(r);
    } else {
      std::cerr << "sheetshot: unknown argument " << a << "\n";
      return 2;
    }
  }
  for (const std::string& m : models)
    if (std::find(std::begin(kSampleModels), std::end(kSampleModels), m) == std::end(kSampleModels)) {
      std::cerr << "sheetshot: " << m << " is no sample model\n";
      return 2;
    }
  if (walk && !prefix.empty() && !combos && opens.empty() && !landscape && !admin && !keep && !store &&
      (models.empty() || printerName.empty()))
    return printerName.empty() ? WalkSampleModels(prefix, models) : Walk(printerName, prefix);
  if (!walk && models.size() == 1 && printerName.empty()) {
    if (!SamplePrinter(models[0])) return 1;
    printerName = "Office";
  } else if (!walk && !models.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (printerName.empty() || prefix.empty() || walk) {
    std::cerr << kUsage;
    return 2;
  }
  std::u16string name = vx::FromUtf8(printerName);
  // An administrator opens the printer as the printer folder does for one:
  // with all rights.  The system root's users are as they were afterwards.
  const std::string admins = vx::SysSetting("spooler.admins", ""), users = vx::SysSetting("user.admin", "");
  if (admin) {
    vx::SetSysSetting("spooler.admins", "*");
    vx::SetSysSetting("user.admin", "enabled");
  }
  struct Restore {
    bool on;
    const std::string &admins, &users;
    ~Restore() {
      if (!on) return;
      vx::SetSysSetting("spooler.admins", admins);
      vx::SetSysSetting("user.admin", users);
    }
  } restore{admin, admins, users};
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, admin ? &all : nullptr)) {
    std::cerr << "sheetshot: no printer " << printerName << " (error " << GetLastError() << ")\n";
    return 1;
  }
  int rc = 0;
  if (equip) std::cout << "equipped with " << vx::sheetwalk::InstallOptions(printer) << "\n";
  for (const std::u16string& option : without) {
    if (vx::sheetwalk::SetOption(printer, option, u"Not Installed")) {
      std::cout << "without " << vx::ToUtf8(option) << "\n";
      continue;
    }
    std::cerr << "sheetshot: the Configure page cannot take away " << vx::ToUtf8(option) << "\n";
    ClosePrinter(printer);
    return 1;
  }
  // The document sheet, as an application's print dialog opens it.
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) {
    std::cerr << "sheetshot: the printer's driver answers no DEVMODE size (error " << GetLastError() << ")\n";
    rc = 1;
  } else {
    std::vector<BYTE> out(static_cast<size_t>(size)), in(static_cast<size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
    const bool turned = landscape && DocumentPropertiesW(nullptr, printer, name.data(), dm, nullptr, DM_OUT_BUFFER) == IDOK;
    if (turned) {
      dm->dmOrientation = DMORIENT_LANDSCAPE;
      dm->dmFields |= DM_ORIENTATION;
    } else if (landscape) {
      std::cerr << "sheetshot: the printer's driver answers no DEVMODE to turn (error " << GetLastError() << ")\n";
      rc = 1;
    }
    Shots doc{prefix, "document", &opens, combos, store};
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) { PictureEveryPage(sheet, doc); })});
    const LONG r = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                       turned ? dm : nullptr,
                                       DM_IN_PROMPT | DM_OUT_BUFFER | (turned ? DM_IN_BUFFER : 0) |
                                           (store ? DM_USER_DEFAULT : 0));
    TellMessageBoxes();
    if (r < 0 || doc.written == 0 || doc.failed) {
      std::cerr << "sheetshot: the document sheet did not open whole (error " << GetLastError() << ")\n";
      rc = 1;
    } else if (store) {
      PRINTER_INFO_9W preferences{reinterpret_cast<DEVMODEW*>(out.data())};
      if (r == IDOK && SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&preferences), 0)) {
        std::cout << "stored the document sheet's settings\n";
      } else {
        std::cerr << "sheetshot: the document sheet's settings cannot be stored (error " << GetLastError() << ")\n";
        rc = 1;
      }
    }
  }
  // The printer sheet, as the printer folder opens it.
  Shots prn{prefix, "printer", &opens, combos, keep};
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) { PictureEveryPage(sheet, prn); })});
  PrinterProperties(nullptr, printer);
  TellMessageBoxes();
  if (prn.written == 0 || prn.failed) {
    std::cerr << "sheetshot: the printer sheet did not open whole (error " << GetLastError() << ")\n";
    rc = 1;
  }
  for (const OpenRequest& r : opens)
    if (!r.done) {
      std::cerr << "sheetshot: no page of template " << r.page << " for " << r.text << "\n";
      rc = 1;
    }
  vx::ui::ResetScript();
  ClosePrinter(printer);
  return rc;
}
