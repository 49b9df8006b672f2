// File queues: the copies and deletions of INF sections, committed with a
// callback that sees every step.
#include <cstring>
#include <mutex>
#include <set>

#include "inf.h"
#include "vx/setupapi.h"
#include "vx/text.h"
#include "windows.h"

// Collects the file copies and deletions named by INF sections and carries them out in one commit.
// A queue handle is the address of a heap-allocated Queue that is registered in a set, and handles
// are looked up there before use. Queueing resolves the destination folder and appends Ops without
// touching the target files; the commit then runs deletions before copies and lets the callback
// skip, abort or redirect work. Committing leaves the Ops in the queue, so the reboot check can
// still compare their targets with the list of busy files. One mutex guards the handle set and the
// settings shared by all queues, but not a queue's contents.
static_assert(sizeof(SP_ALTPLATFORM_INFO_V2) == 28);
static_assert(sizeof(FILEPATHS_A) == 24);
static_assert(sizeof(SOURCE_MEDIA_A) == 48);

namespace vx::setup {
namespace {

// The source folder and name are kept apart because a media prompt during the commit can replace
// the folder while the name stays. Deletions carry a source too, but the callback gets a null
// source for them.
struct Op {
  bool copy;
  std::u16string target;  // full Windows path
  std::u16string source_dir;
  std::u16string source_name;
};

struct Queue {
  std::vector<Op> ops;
  bool alt_platform = false;
  SP_ALTPLATFORM_INFO_V2 platform{};
};

// Not recursive: code that holds it must not call QueueOf or the default callback, since both lock
// it again.
std::mutex g_mu;
// Allocated on first use and never freed, so the set stays valid while static objects are
// destroyed at exit.
std::set<Queue*>& Queues() {
  static auto* s = new std::set<Queue*>;
  return *s;
}
std::vector<std::u16string>& InUse() {
  static auto* v = new std::vector<std::u16string>;
  return *v;
}
std::function<DWORD(const std::u16string&)>& CopyFault() {
  static auto* f = new std::function<DWORD(const std::u16string&)>;
  return *f;
}
UINT g_need_media_answer = FILEOP_ABORT;
UINT g_copy_error_answer = FILEOP_ABORT;

// Compares the handle by address only, so a stale or made-up handle is refused without being
// dereferenced. The lock is released on return, so the caller must keep the queue open while it
// uses the pointer.
Queue* QueueOf(HSPFILEQ q) {
  std::lock_guard lk(g_mu);
  if (!Queues().count(static_cast<Queue*>(q))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<Queue*>(q);
}

BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

// The folder of a directory id: one the INF set, else a standard one.
bool DirOf(const Inf& inf, DWORD id, std::u16string* out) {
  // Ids set on the INF are looked up first and so win over the table below, even for 66000 to
  // 66003.
  if (auto it = inf.dirids.find(id); it != inf.dirids.end()) {
    *out = it->second;
    return true;
  }
  const std::u16string win = WindowsDir();
  switch (id) {
    case DIRID_WINDOWS: *out = win; return true;
    case DIRID_SYSTEM: case 66002: *out = win + u"\\System32"; return true;
    case DIRID_DRIVERS: *out = win + u"\\System32\\drivers"; return true;
    case DIRID_INF: *out = win + u"\\inf"; return true;
    case DIRID_HELP: *out = win + u"\\help"; return true;
    case DIRID_FONTS: *out = win + u"\\Fonts"; return true;
    case DIRID_COLOR: case 66003: *out = win + u"\\System32\\spool\\drivers\\color"; return true;
    case 66000: case 66001: {
      WCHAR buf[MAX_PATH];
      DWORD need = 0;
      // The buffer size is given in bytes, and level 1 makes both calls return a plain path
      // string, which is why buf can be read as text.
      const BOOL ok = id == 66000 ? GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buf), sizeof buf, &need)
                                  : GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buf), sizeof buf, &need);
      if (!ok) return false;
      *out = buf;
      return true;
    }
    default: return false;
  }
}

// The folder [DestinationDirs] gives a copy or delete section.
bool DestinationOf(Inf& inf, std::u16string_view section, std::u16string* out) {
  // The section's own name is tried in every file before DefaultDestDir is tried in any. With
  // "Files.A = 12,sub", the result is C:\Windows\System32\drivers\sub.
  for (const char16_t* key : {section.data(), u"DefaultDestDir"}) {
    // Comparing pointers tells the first round from the second. The section name is built from the
    // view because a view into the INF text has no terminator of its own.
    const std::u16string k = key == section.data() ? std::u16string(section) : std::u16string(key);
    for (auto& f : inf.files) {
      const Section* s = f->Find(u"DestinationDirs");
      if (!s) continue;
      for (uint32_t li : s->lines) {
        const Line& l = f->lines[li];
        std::u16string_view id, sub;
        if (!EqualsNoCaseAscii(f->View(l.key), k) || !f->Field(l, 1, &id)) continue;
        long long n = 0;
        bool neg = !id.empty() && id[0] == u'-';
        for (char16_t c : id.substr(neg ? 1 : 0)) {
          if (c < u'0' || c > u'9' || n > 0xFFFFFFFF) return false;
          n = n * 10 + (c - u'0');
        }
        // A negative or non-numeric id fails the whole lookup; it does not fall back to
        // DefaultDestDir.
        if (neg) return false;
        if (!DirOf(inf, static_cast<DWORD>(n), out)) return false;
        if (f->Field(l, 2, &sub) && !sub.empty()) *out += u"\\" + std::u16string(sub);
        return true;
      }
    }
  }
  return false;
}

// Queues one copy or delete section (or a single "@file" copy).
DWORD QueueSection(Inf& inf, Queue& q, bool copy, std::u16string_view name, const std::u16string& source_root) {
  // Errors come back as codes, and the caller sets the last error. Ops queued before a bad line
  // stay in the queue.
  std::u16string dest;
  if (!name.empty() && name[0] == u'@') {
    if (!DestinationOf(inf, u"DefaultDestDir", &dest)) return ERROR_INVALID_PARAMETER;
    const std::u16string file(name.substr(1));
    // "@a.dll" becomes one Op whose source and target share the name a.dll, placed in the
    // DefaultDestDir folder.
    q.ops.push_back({copy, dest + u"\\" + file, source_root, file});
    return 0;
  }
  // The folder is resolved before the section is looked for, so a missing section without any
  // destination gives ERROR_INVALID_PARAMETER, not ERROR_SECTION_NOT_FOUND.
  if (!DestinationOf(inf, name, &dest)) return ERROR_INVALID_PARAMETER;
  bool found = false;
  for (auto& f : inf.files) {
    const Section* s = f->Find(name);
    if (!s) continue;
    found = true;
    for (uint32_t li : s->lines) {
      const Line& l = f->lines[li];
      std::u16string_view target, source;
      if (!f->Field(l, 1, &target) || target.empty()) continue;
      // The target comes first: "new.dll,old.dll" copies old.dll to new.dll, while "a.dll" alone
      // uses the same name on both sides.
      if (!f->Field(l, 2, &source) || source.empty()) source = target;
      // A target is a name in its folder, never a path out of it.
      if (target.find_first_of(u"\\/:") != std::u16string_view::npos || target == u".." ||
          source.find_first_of(u":") != std::u16string_view::npos)
        return ERROR_INVALID_PARAMETER;
      q.ops.push_back({copy, dest + u"\\" + std::u16string(target), source_root, std::u16string(source)});
    }
  }
  return found ? 0 : static_cast<DWORD>(ERROR_SECTION_NOT_FOUND);
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }


// Commits the queue; ANSI paths are handed to the callback.
BOOL Commit(Queue& q, PSP_FILE_CALLBACK_A cb, PVOID ctx) {
  // Without a callback every step is answered FILEOP_DOIT. A missing source is then looked for
  // again until the tries run out, and a failed deletion is passed over.
  auto call = [&](UINT n, UINT_PTR a, UINT_PTR b) { return cb ? cb(ctx, n, a, b) : FILEOP_DOIT; };
  // A zero answer here ends the commit before any file is touched, and no SPFILENOTIFY_ENDQUEUE
  // follows.
  if (!call(SPFILENOTIFY_STARTQUEUE, 0, 0)) return Fail(ERROR_CANCELLED);
  DWORD result = 0;
  // Pass 0 deletes and pass 1 copies, so a file named in both lists exists afterwards. An error in
  // the first pass prevents the second.
  for (int pass = 0; pass < 2 && !result; ++pass) {
    const bool copying = pass == 1;
    size_t count = 0;
    for (const Op& op : q.ops) count += op.copy == copying;
    if (!count) continue;
    call(SPFILENOTIFY_STARTSUBQUEUE, copying ? FILEOP_COPY : FILEOP_DELETE, count);
    for (const Op& op : q.ops) {
      if (op.copy != copying || result) continue;
      const std::string target = ToAnsi(op.target);
      std::u16string source_dir = op.source_dir;
      std::string source = ToAnsi(source_dir + u"\\" + op.source_name);
      FILEPATHS_A fp{target.c_str(), copying ? source.c_str() : nullptr, 0, 0};
      UINT answer = call(copying ? SPFILENOTIFY_STARTCOPY : SPFILENOTIFY_STARTDELETE, reinterpret_cast<UINT_PTR>(&fp),
                         copying ? FILEOP_COPY : FILEOP_DELETE);
      if (answer == FILEOP_ABORT) {
        result = ERROR_CANCELLED;
        break;
      }
      if (answer == FILEOP_SKIP) continue;
      if (!copying) {
        // A target that is already gone counts as deleted and still gets its
        // SPFILENOTIFY_ENDDELETE.
        if (Exists(op.target) && !DeleteFileW(op.target.c_str())) {
          fp.Win32Error = GetLastError();
          // Only an abort turns a failed deletion into the commit's error; after other answers the
          // queue goes on.
          if (call(SPFILENOTIFY_DELETEERROR, reinterpret_cast<UINT_PTR>(&fp), 0) == FILEOP_ABORT) result = fp.Win32Error;
          continue;
        }
        call(SPFILENOTIFY_ENDDELETE, reinterpret_cast<UINT_PTR>(&fp), 0);
        continue;
      }
      // A missing source asks for its media, a few times at most.
      bool skip = false;
      for (int tries = 0; !Exists(source_dir + u"\\" + op.source_name); ++tries) {
        const std::string dir = ToAnsi(source_dir), name = ToAnsi(op.source_name);
        SOURCE_MEDIA_A media{nullptr, nullptr, nullptr, dir.c_str(), name.c_str(), 0};
        char new_path[MAX_PATH] = {};
        const UINT a = tries < 4 ? call(SPFILENOTIFY_NEEDMEDIA, reinterpret_cast<UINT_PTR>(&media),
                                        reinterpret_cast<UINT_PTR>(new_path))
                                 : FILEOP_ABORT;
        if (a == FILEOP_ABORT) {
          // Rounds 0 to 3 ask the callback, and the fifth aborts by itself. The error thus tells a
          // refusal (ERROR_CANCELLED) from a source that never turned up (ERROR_FILE_NOT_FOUND).
          result = tries < 4 ? ERROR_CANCELLED : ERROR_FILE_NOT_FOUND;
          break;
        }
        if (a == FILEOP_SKIP) {
          skip = true;
          break;
        }
        // An empty buffer means looking again in the same folder, as after a disk change. A new
        // folder holds for this Op only; the next one starts from its own source_dir.
        if (new_path[0]) source_dir = FromAnsi(std::string_view(new_path, strnlen(new_path, MAX_PATH)));
      }
      if (result) break;
      if (skip) continue;
      source = ToAnsi(source_dir + u"\\" + op.source_name);
      // Assigning to source may have moved its characters, so the pointer taken for the earlier
      // notifications has to be refreshed.
      fp.Source = source.c_str();
      // Set before the label so that a retry keeps the count. Three retries make four attempts at
      // most, and the last failure ends the commit without asking again.
      int op_retries = 0;
    copy_again:
      DWORD err = 0;
      {
        // Copied under the lock and called outside it, so the function may itself call the setters
        // that take g_mu.
        std::function<DWORD(const std::u16string&)> fault;
        {
          std::lock_guard lk(g_mu);
          fault = CopyFault();
        }
        // A nonzero result stands in for a copy error, and the real copy is not tried. The
        // function is asked again on every retry.
        if (fault) err = fault(op.target);
      }
      if (!err) {
        // CopyFileW does not create missing folders, so they are made first.
        MakeFolders(FolderOf(op.target));
        if (!CopyFileW((source_dir + u"\\" + op.source_name).c_str(), op.target.c_str(), FALSE)) err = GetLastError();
      }
      fp.Win32Error = err;
      if (err) {
        // Retried at most a few times when the callback asks for it.
        if (op_retries < 3) {
          char new_path[MAX_PATH] = {};
          const UINT a = call(SPFILENOTIFY_COPYERROR, reinterpret_cast<UINT_PTR>(&fp), reinterpret_cast<UINT_PTR>(new_path));
          if (a == FILEOP_SKIP) continue;
          if (a == FILEOP_RETRY) {
            ++op_retries;
            goto copy_again;
          }
        }
        result = err;
        continue;
      }
      call(SPFILENOTIFY_ENDCOPY, reinterpret_cast<UINT_PTR>(&fp), 0);
    }
    call(SPFILENOTIFY_ENDSUBQUEUE, copying ? FILEOP_COPY : FILEOP_DELETE, 0);
  }
  call(SPFILENOTIFY_ENDQUEUE, result == 0, 0);
  // The last error is set after the final notification because the callback may have changed it.
  if (result) return Fail(result);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

struct DefaultContext {
  HWND owner;
};

}  // namespace

std::u16string WindowsDir() {
  WCHAR w[MAX_PATH];
  // With too small a buffer the call returns the size it needs, so n >= MAX_PATH yields an empty
  // string instead of reading past w.
  UINT n = GetWindowsDirectoryW(w, MAX_PATH);
  return std::u16string(w, n < MAX_PATH ? n : 0);
}

void MakeFolders(const std::u16string& folder) {
  // Paths of up to three characters, such as "C:\", end the recursion. Failures to create a folder
  // are not reported here; they show up as the error of the copy that follows.
  if (folder.size() <= 3 || Exists(folder)) return;
  MakeFolders(FolderOf(folder));
  CreateDirectoryW(folder.c_str(), nullptr);
}
}  // namespace vx::setup

namespace vx {

void SetFilesInUse(std::vector<std::u16string> paths) {
  std::lock_guard lk(setup::g_mu);
  setup::InUse() = std::move(paths);
}

void SetFileCopyFault(std::function<DWORD(const std::u16string& target)> fault) {
  std::lock_guard lk(setup::g_mu);
  setup::CopyFault() = std::move(fault);
}

void SetDefaultQueueAnswers(UINT need_media, UINT copy_error) {
  std::lock_guard lk(setup::g_mu);
  setup::g_need_media_answer = need_media;
  setup::g_copy_error_answer = copy_error;
}

}  // namespace vx

using namespace vx::setup;
using vx::EqualsNoCaseAscii;

extern "C" HSPFILEQ WINAPI SetupOpenFileQueue(void) {
  auto* q = new Queue;
  std::lock_guard lk(g_mu);
  Queues().insert(q);
  return q;
}

extern "C" BOOL WINAPI SetupCloseFileQueue(HSPFILEQ h) {
  std::lock_guard lk(g_mu);
  auto* q = static_cast<Queue*>(h);
  // Unregistering and deleting happen under one lock, so a second close finds nothing and fails
  // instead of freeing the queue twice.
  if (!Queues().erase(q)) return Fail(ERROR_INVALID_HANDLE);
  delete q;
  return TRUE;
}

extern "C" BOOL WINAPI SetupSetFileQueueAlternatePlatformA(HSPFILEQ h, PSP_ALTPLATFORM_INFO_V2 info, PCSTR) {
  Queue* q = QueueOf(h);
  if (!q) return FALSE;
  if (!info) {
    q->alt_platform = false;
    return TRUE;
  }
  if (info->cbSize != sizeof(SP_ALTPLATFORM_INFO_V2) && info->cbSize != 20) return Fail(ERROR_INVALID_USER_BUFFER);
  q->alt_platform = true;
  // Copies only the size the caller declared; after a 20-byte structure the last 8 bytes of
  // platform keep their earlier values.
  std::memcpy(&q->platform, info, info->cbSize);
  return TRUE;
}

extern "C" BOOL WINAPI SetupInstallFilesFromInfSectionA(HINF hinf, HINF, HSPFILEQ h, PCSTR section, PCSTR root,
                                                        UINT) {
  Inf* inf = InfOf(hinf);
  Queue* q = QueueOf(h);
  if (!inf || !q) return FALSE;
  if (!section) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string name = vx::FromAnsi(section);
  // Without a root, the sources are expected beside the INF that was opened first, not beside an
  // appended one.
  std::u16string source = root ? vx::FromAnsi(root) : FolderOf(inf->files.front()->path);
  while (source.size() > 3 && source.back() == u'\\') source.pop_back();
  bool found = false;
  for (auto& f : inf->files) {
    const Section* s = f->Find(name);
    if (!s) continue;
    found = true;
    for (uint32_t li : s->lines) {
      const Line& l = f->lines[li];
      const std::u16string_view key = f->View(l.key);
      const bool copy = EqualsNoCaseAscii(key, u"CopyFiles");
      if (!copy && !EqualsNoCaseAscii(key, u"DelFiles")) continue;
      for (DWORD i = 1; i <= l.count; ++i) {
        std::u16string_view v;
        f->Field(l, i, &v);
        if (v.empty()) continue;
        // The first section that cannot be queued ends the call, and what was queued before it
        // remains.
        if (DWORD e = QueueSection(*inf, *q, copy, v, source)) return Fail(e);
      }
    }
  }
  if (!found) return Fail(ERROR_SECTION_NOT_FOUND);
  return TRUE;
}

extern "C" BOOL WINAPI SetupCommitFileQueueA(HWND, HSPFILEQ h, PSP_FILE_CALLBACK_A cb, PVOID ctx) {
  Queue* q = QueueOf(h);
  if (!q) return FALSE;
  return Commit(*q, cb, ctx);
}

extern "C" INT WINAPI SetupPromptReboot(HSPFILEQ h, HWND, BOOL) {
  Queue* q = QueueOf(h);
  if (!q) return -1;
  // Locked only after QueueOf has returned, since that call takes the same mutex. Deletions count
  // as well as copies.
  std::lock_guard lk(g_mu);
  for (const Op& op : q->ops)
    for (const std::u16string& busy : InUse())
      if (vx::EqualsNoCaseAscii(op.target, busy)) return SPFILEQ_FILE_IN_USE;
  return 0;
}

extern "C" PVOID WINAPI SetupInitDefaultQueueCallback(HWND owner) { return new DefaultContext{owner}; }

extern "C" void WINAPI SetupTermDefaultQueueCallback(PVOID ctx) { delete static_cast<DefaultContext*>(ctx); }

// The steps answered FILEOP_DOIT include the start of the queue, which needs a nonzero answer to
// go on. Unless SetDefaultQueueAnswers changed them, missing media and copy errors abort, while
// failed deletions are skipped.
extern "C" UINT WINAPI SetupDefaultQueueCallbackA(PVOID, UINT notification, UINT_PTR, UINT_PTR) {
  std::lock_guard lk(g_mu);
  switch (notification) {
    case SPFILENOTIFY_NEEDMEDIA:
      if (g_need_media_answer == FILEOP_ABORT) SetLastError(ERROR_CANCELLED);
      return g_need_media_answer;
    case SPFILENOTIFY_COPYERROR:
      return g_copy_error_answer;
    case SPFILENOTIFY_DELETEERROR:
      return FILEOP_SKIP;
    default:
      return FILEOP_DOIT;
  }
}
