// The web browser control: it reads the page it is sent to from a file (a
// path or a file: address), keeps the navigations and properties, and paints
// the page's text on white.
#include "vx/web_browser.h"

#include <map>

#include "../wm/user_internal.h"
#include "fileapi.h"
#include "handleapi.h"
#include "stringapiset.h"
#include "vx/text.h"
#include "wingdi.h"

namespace vx::browser {

namespace {

// Hung on the window's ctl slot and shared by BrowserProc, which fills it, and BrowserInfo, which
// copies it out. navigations also keeps the addresses that could not be read, while text holds the
// last page that could.
struct Browser : vx::user::CtlState {
  std::vector<vx::ui::BrowserNavigation> navigations;
  std::map<long, LPARAM> properties;
  std::u16string text;
};

// Makes the state the first time a message reaches the window, so no creation message has to be
// handled. The result is null for an unknown window and for one whose ctl holds another control's
// type, which the dynamic_cast tells apart.
Browser* StateOf(HWND h) {
  auto w = vx::user::Get(h);
  if (!w) return nullptr;
  if (!w->ctl) w->ctl = std::make_unique<Browser>();
  return dynamic_cast<Browser*>(w->ctl.get());
}

// Pages larger than this are shown cut off.
constexpr DWORD kPageLimit = 4u << 20;

// Returns false just when the file cannot be opened, and then leaves page untouched. An empty file
// counts as read and gives an empty page.
bool ReadPage(const std::u16string& url, std::u16string& page) {
  std::u16string path = url;
  if (path.rfind(u"file:///", 0) == 0) path = path.substr(8);
  else if (path.rfind(u"file://", 0) == 0) path = path.substr(7);
  HANDLE f = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char chunk[8192];
  DWORD got = 0;
  while (bytes.size() < kPageLimit && ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
  CloseHandle(f);
  // The loop tests the size before a read, so a last chunk after short reads can pass the limit by
  // up to 8191 bytes.
  if (bytes.size() > kPageLimit) bytes.resize(kPageLimit);
  page.clear();
  // The bytes FF FE mark little-endian UTF-16. The pairs after them are joined low byte first, so
  // 41 00 gives 0x0041, and an odd byte at the end is dropped.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      page += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return true;
  }
  if (bytes.empty()) return true;
  // The first call, with no buffer, just counts the characters; the second fills the page sized
  // from that count. A failed count leaves the page empty.
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  page.resize(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<LPWSTR>(page.data()), n);
  return true;
}

// Decides whether BrowserProc strips markup or shows the file as it is. The extension settles it
// first, with "A.HTM" lowered to "htm"; otherwise the text must open with an html tag after
// blanks.
bool LooksLikePage(const std::u16string& text, const std::u16string& url) {
  const size_t dot = url.rfind(u'.');
  std::u16string ext = dot == std::u16string::npos ? u"" : url.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
  if (ext == u"htm" || ext == u"html") return true;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\r' || text[i] == u'\n' || text[i] == u'\t')) ++i;
  return text.compare(i, 5, u"<html") == 0 || text.compare(i, 5, u"<HTML") == 0;
}

// Changes ASCII letters alone and one unit for one unit, so an offset found in the result also
// fits the original. PageText depends on that.
std::u16string Lower(std::u16string s) {
  for (auto& c : s) c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
  return s;
}

// Character references: the named ones of markup and numeric ones.
std::u16string Resolve(const std::u16string& s) {
  static const std::pair<const char16_t*, char16_t> kNamed[] = {
      {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'&') {
      out += s[i];
      continue;
    }
    const size_t semi = s.find(u';', i);
    // A reference may hold at most nine characters between "&" and ";". With a semicolon further
    // off, or none, the "&" is plain text.
    if (semi == std::u16string::npos || semi - i > 10) {
      out += s[i];
      continue;
    }
    const std::u16string name = s.substr(i + 1, semi - i - 1);
    // Zero stands for "not resolved", so "&#0;" and unknown names stay in the text as written.
    char16_t c = 0;
    if (!name.empty() && name[0] == u'#') {
      // For "&#x41;" the digits give 4 * 16 + 1 = 65, the letter A. At least one digit is needed,
      // so "&#;" and "&#x;" fail.
      unsigned v = 0;
      const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
      bool ok = name.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; ok && k < name.size(); ++k) {
        const char16_t d = name[k];
        int digit = d >= u'0' && d <= u'9' ? d - u'0' : hex && d >= u'a' && d <= u'f' ? d - u'a' + 10
                    : hex && d >= u'A' && d <= u'F'                                  ? d - u'A' + 10
                                                                                     : -1;
        if (digit < 0) ok = false;
        else v = v * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        // The result must fit one UTF-16 unit. Testing after each digit also keeps v from
        // overflowing.
        if (v > 0xFFFF) ok = false;
      }
      if (ok) c = static_cast<char16_t>(v);
    } else {
      for (auto& [n, value] : kNamed)
        if (name == n) c = value;
    }
    if (!c) {
      out += s[i];
      continue;
    }
    out += c;
    // Resumes after the semicolon without scanning the output again, so "&amp;lt;" yields "&lt;"
    // and not "<".
    i = semi;
  }
  return out;
}

// Tags go before references are resolved; the other way round, "&lt;b&gt;" would turn into a tag
// and vanish.
std::u16string WithoutMarkup(const std::u16string& s) {
  std::u16string out;
  bool inTag = false;
  for (char16_t c : s) {
    if (c == u'<') inTag = true;
    else if (c == u'>' && inTag) inTag = false;
    else if (!inTag) out += c;
  }
  return Resolve(out);
}

LRESULT CALLBACK BrowserProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Browser* s = StateOf(h);
  if (!s) return DefWindowProcW(h, m, wp, lp);
  switch (m) {
    case kNavigate: {
      const std::u16string url = lp ? std::u16string(vx::WView(reinterpret_cast<LPCWSTR>(lp))) : u"";
      // Recorded before the read, so a navigation that fails is still listed. In that case the
      // earlier text stays on show.
      s->navigations.push_back({url, static_cast<long>(wp)});
      std::u16string page;
      if (!ReadPage(url, page)) return FALSE;
      s->text = LooksLikePage(page, url) ? PageText(page) : page;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case kPutProperty: s->properties[static_cast<long>(wp)] = lp; return TRUE;
    case kGetProperty: {
      auto it = s->properties.find(static_cast<long>(wp));
      return it == s->properties.end() ? 0 : it->second;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // WM_PAINT fills the whole client area itself, so erasing first would be wasted work.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The font is the parent's, so it is selected for this paint and never deleted here.
        // Without one the DC's own font is used.
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetParent(h), WM_GETFONT, 0, 0));
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT text = r;
        InflateRect(&text, -2, -2);
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(s->text.c_str()), static_cast<int>(s->text.size()), &text,
                  DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        if (old) SelectObject(dc, old);
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, m, wp, lp);
}

}  // namespace

// The contents of the first textarea win over the rest of the page. They are cut from the
// original, not the lowered copy, and tags inside them are kept as text; without a usable textarea
// the whole page is stripped.
std::u16string PageText(const std::u16string& page) {
  const std::u16string lower = Lower(page);
  const size_t open = lower.find(u"<textarea");
  if (open != std::u16string::npos) {
    const size_t start = lower.find(u'>', open);
    if (start != std::u16string::npos) {
      size_t from = start + 1;
      // The line break right after the opening tag is not part of the text.
      if (page.compare(from, 2, u"\r\n") == 0) from += 2;
      else if (from < page.size() && page[from] == u'\n') ++from;
      size_t end = lower.find(u"</textarea", from);
      // An area that is never closed runs to the end of the page.
      if (end == std::u16string::npos) end = page.size();
      return Resolve(page.substr(from, end - from));
    }
  }
  return WithoutMarkup(page);
}

void RegisterBrowserClass() {
  vx::user::RegisterSystemClass(kClassName, BrowserProc, CS_DBLCLKS, 0, nullptr);
}

}  // namespace vx::browser

namespace vx::ui {

// Looks the state up without StateOf, so that asking does not create it. A window that has no
// browser state gives false and leaves out unchanged.
bool BrowserInfo(HWND h, BrowserState* out) {
  auto w = vx::user::Get(h);
  auto* s = w ? dynamic_cast<vx::browser::Browser*>(w->ctl.get()) : nullptr;
  if (!s || !out) return false;
  out->navigations = s->navigations;
  // A property never put and one put as zero both read as false.
  auto flag = [&](long id) {
    auto it = s->properties.find(id);
    return it != s->properties.end() && it->second != 0;
  };
  out->offline = flag(vx::browser::kDispidOffline);
  out->silent = flag(vx::browser::kDispidSilent);
  out->text = s->text;
  return true;
}

}  // namespace vx::ui
