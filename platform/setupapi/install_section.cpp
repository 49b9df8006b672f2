// Installing an INF section: its registry directives (AddReg, DelReg) and,
// through a queue of its own, its file directives.
#include <cstring>

#include "inf.h"
#include "vx/text.h"
#include "windows.h"
#include "winreg.h"

namespace vx::setup {
namespace {

// Applies one INF section to the system: file directives first, through a queue opened, committed
// and closed within the call, then registry directives, each only if its flag is set.
// ApplyRegistry finds the section in the opened INFs, follows its AddReg and DelReg lines to the
// sections they name, and passes those lines to AddRegLine or DelRegLine. Errors come back as
// codes; the first nonzero one ends the work and reaches the caller as the last error. Registry
// changes made before it stay.
BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

// HKR stands for the key the caller supplied. Null means an unknown root, or HKR without such a
// key; both line handlers answer it with ERROR_INVALID_DATA.
HKEY RootOf(std::u16string_view r, HKEY relative) {
  if (EqualsNoCaseAscii(r, u"HKLM")) return HKEY_LOCAL_MACHINE;
  if (EqualsNoCaseAscii(r, u"HKCU")) return HKEY_CURRENT_USER;
  if (EqualsNoCaseAscii(r, u"HKCR")) return HKEY_CLASSES_ROOT;
  if (EqualsNoCaseAscii(r, u"HKU")) return HKEY_USERS;
  if (EqualsNoCaseAscii(r, u"HKR")) return relative;
  return nullptr;
}

bool Number(std::u16string_view v, DWORD* out) {
  unsigned base = 10;
  if (v.size() > 2 && v[0] == u'0' && FoldAscii(v[1]) == u'x') {
    base = 16;
    v.remove_prefix(2);
  }
  // Ten digits at most keep the sum far inside 64 bits, even in hex (16^10 is 2^40). Values above
  // 32 bits, such as 4294967296, are refused after the loop.
  if (v.empty() || v.size() > 10) return false;
  unsigned long long n = 0;
  for (char16_t c : v) {
    const char16_t d = FoldAscii(c);
    // 99 is above both bases, so a character that is no digit fails the same test as an 'a' in a
    // decimal number.
    const unsigned digit = d >= u'0' && d <= u'9' ? d - u'0' : d >= u'a' && d <= u'f' ? d - u'a' + 10 : 99;
    if (digit >= base) return false;
    n = n * base + digit;
  }
  if (n > 0xFFFFFFFFull) return false;
  *out = static_cast<DWORD>(n);
  return true;
}

// One AddReg line: root, subkey, value name, flags, data...
DWORD AddRegLine(const InfFile& f, const Line& l, HKEY relative) {
  std::u16string_view root, sub, name, flags_text;
  if (!f.Field(l, 1, &root)) return ERROR_INVALID_DATA;
  HKEY base = RootOf(root, relative);
  if (!base) return ERROR_INVALID_DATA;
  f.Field(l, 2, &sub);
  const bool has_name = f.Field(l, 3, &name);
  DWORD flags = 0;
  // An empty flags field means 0, a plain string: HKLM,Software\X,Name,,text stores "text" as
  // REG_SZ.
  if (f.Field(l, 4, &flags_text) && !flags_text.empty() && !Number(flags_text, &flags)) return ERROR_INVALID_DATA;
  HKEY key = nullptr;
  // Opens the key or creates it before the other flags are looked at, so the key exists afterwards
  // even when the value is then skipped.
  LONG rc = RegCreateKeyExW(base, std::u16string(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc) return static_cast<DWORD>(rc);
  // Closes the key on each of the returns below.
  struct Closer {
    HKEY k;
    ~Closer() { RegCloseKey(k); }
  } closer{key};
  if (flags & FLG_ADDREG_KEYONLY) return 0;
  const std::u16string value(has_name ? name : std::u16string_view());
  if (flags & FLG_ADDREG_DELVAL) {
    RegDeleteValueW(key, value.c_str());
    return 0;
  }
  const bool exists = RegQueryValueExW(key, value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  if ((flags & FLG_ADDREG_NOCLOBBER) && exists) return 0;
  if ((flags & FLG_ADDREG_OVERWRITEONLY) && !exists) return 0;
  // Keeps only the type bits, to be compared as a whole. The DWORD type contains the BINVALUETYPE
  // bit, so its exact test has to come before the test for that bit.
  const DWORD type_flags = flags & (FLG_ADDREG_TYPE_MULTI_SZ | FLG_ADDREG_TYPE_EXPAND_SZ | FLG_ADDREG_BINVALUETYPE);
  std::vector<BYTE> data;
  DWORD type = REG_SZ;
  if (type_flags == FLG_ADDREG_TYPE_DWORD) {
    type = REG_DWORD;
    std::u16string_view v;
    DWORD d = 0;
    // One number, or the four bytes of it as separate fields.
    if (l.count == 5 && f.Field(l, 5, &v) && !Number(v, &d)) return ERROR_INVALID_DATA;
    // Bytes come lowest first: 1,2,0,0 gives 0x0201, which is 513. A missing or empty byte counts
    // as 0.
    if (l.count > 5) {
      for (DWORD i = 0; i < 4; ++i) {
        DWORD b = 0;
        if (f.Field(l, 5 + i, &v) && !v.empty() && Number(v, &b)) d |= (b & 0xFF) << (8 * i);
      }
    }
    data.resize(4);
    std::memcpy(data.data(), &d, 4);
  } else if (type_flags & FLG_ADDREG_BINVALUETYPE) {
    type = type_flags == FLG_ADDREG_TYPE_NONE ? REG_NONE : REG_BINARY;
    for (DWORD i = 5; i <= l.count; ++i) {
      std::u16string_view v;
      f.Field(l, i, &v);
      DWORD b = 0;
      // Binary fields are hex without a prefix: 1F becomes 0x1F, 31. An empty field, or one that
      // already has 0x, makes the line invalid.
      if (!Number(u"0x" + std::u16string(v), &b) || b > 0xFF) return ERROR_INVALID_DATA;
      data.push_back(static_cast<BYTE>(b));
    }
  } else {
    std::u16string text;
    if (type_flags == FLG_ADDREG_TYPE_MULTI_SZ) {
      type = REG_MULTI_SZ;
      // Appending strips the old list's closing nulls and puts one back after its last string. Old
      // "a" plus new "b" gives a, null, b, null, null.
      if (flags & FLG_ADDREG_APPEND) {
        DWORD size = 0, t = 0;
        if (RegQueryValueExW(key, value.c_str(), nullptr, &t, nullptr, &size) == ERROR_SUCCESS && t == REG_MULTI_SZ &&
            size >= 2) {
          std::u16string old(size / 2, u'\0');
          RegQueryValueExW(key, value.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(old.data()), &size);
          while (!old.empty() && old.back() == 0) old.pop_back();
          if (!old.empty()) text = old + u'\0';
        }
      }
      for (DWORD i = 5; i <= l.count; ++i) {
        std::u16string_view v;
        f.Field(l, i, &v);
        text += v;
        text += u'\0';
      }
      text += u'\0';
    } else {
      type = type_flags == FLG_ADDREG_TYPE_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
      std::u16string_view v;
      // Without a fifth field v stays empty and an empty string is stored.
      f.Field(l, 5, &v);
      text = std::u16string(v) + u'\0';
    }
    // The size is in bytes and includes the closing nulls.
    data.resize(text.size() * 2);
    std::memcpy(data.data(), text.data(), data.size());
  }
  return static_cast<DWORD>(RegSetValueExW(key, value.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())));
}

// One DelReg line: root, subkey[, value name].
DWORD DelRegLine(const InfFile& f, const Line& l, HKEY relative) {
  std::u16string_view root, sub, name;
  if (!f.Field(l, 1, &root) || !f.Field(l, 2, &sub)) return ERROR_INVALID_DATA;
  HKEY base = RootOf(root, relative);
  if (!base) return ERROR_INVALID_DATA;
  // Two fields delete the key with what is under it, three delete one value. A key or value that
  // is not there is no error.
  if (!f.Field(l, 3, &name)) {
    const LONG rc = RegDeleteTreeW(base, std::u16string(sub).c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) RegDeleteKeyW(base, std::u16string(sub).c_str());
    return 0;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(base, std::u16string(sub).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  RegDeleteValueW(key, std::u16string(name).c_str());
  RegCloseKey(key);
  return 0;
}

DWORD ApplyRegistry(Inf& inf, std::u16string_view section, HKEY relative) {
  bool found = false;
  for (auto& f : inf.files) {
    const Section* s = f->Find(section);
    if (!s) continue;
    found = true;
    for (uint32_t li : s->lines) {
      const Line& l = f->lines[li];
      const std::u16string_view key = f->View(l.key);
      const bool add = EqualsNoCaseAscii(key, u"AddReg");
      if (!add && !EqualsNoCaseAscii(key, u"DelReg")) continue;
      for (DWORD i = 1; i <= l.count; ++i) {
        std::u16string_view target;
        f->Field(l, i, &target);
        bool any = false;
        // The named section is looked for in all the opened INFs, not just the one with the
        // directive. Its lines must be read through g, since their indexes and offsets belong to
        // that file.
        for (auto& g : inf.files) {
          const Section* t = g->Find(target);
          if (!t) continue;
          any = true;
          for (uint32_t tl : t->lines) {
            const DWORD e = add ? AddRegLine(*g, g->lines[tl], relative) : DelRegLine(*g, g->lines[tl], relative);
            if (e) return e;
          }
        }
        // A directive naming a section that none of the INFs has fails the call.
        if (!any) return static_cast<DWORD>(ERROR_SECTION_NOT_FOUND);
      }
    }
  }
  return found ? 0 : static_cast<DWORD>(ERROR_SECTION_NOT_FOUND);
}

}  // namespace
}  // namespace vx::setup

extern "C" BOOL WINAPI SetupInstallFromInfSectionA(HWND owner, HINF hinf, PCSTR section, UINT flags, HKEY relative,
                                                   PCSTR source, UINT copy_flags, PSP_FILE_CALLBACK_A cb,
                                                   PVOID ctx, PVOID, PVOID) {
  vx::setup::Inf* inf = vx::setup::InfOf(hinf);
  if (!inf) return FALSE;
  if (!section) return vx::setup::Fail(ERROR_INVALID_PARAMETER);
  if (flags & SPINST_FILES) {
    HSPFILEQ q = SetupOpenFileQueue();
    // The queue is committed only if the section's files could be queued.
    BOOL ok = SetupInstallFilesFromInfSectionA(hinf, nullptr, q, section, source, copy_flags) &&
              SetupCommitFileQueueA(owner, q, cb, ctx);
    // Read before the queue is closed, since closing it may change the last error.
    const DWORD e = GetLastError();
    SetupCloseFileQueue(q);
    if (!ok) return vx::setup::Fail(e);
  }
  if (flags & SPINST_REGISTRY) {
    if (const DWORD e = vx::setup::ApplyRegistry(*inf, vx::FromAnsi(section), relative)) return vx::setup::Fail(e);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
