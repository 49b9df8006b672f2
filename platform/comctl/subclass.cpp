// Window subclassing with a chain per window: each subclass procedure passes
// a message on with DefSubclassProc, the last one reaches the window's own
// procedure.
#include <algorithm>
#include <map>
#include <vector>

#include "../user/wm/user_internal.h"
#include "commctrl.h"

namespace {

struct Entry {
  SUBCLASSPROC proc;
  UINT_PTR id;
  DWORD_PTR ref;
};

struct Chain {
  WNDPROC original = nullptr;
  std::vector<Entry> entries;  // most recent first
};

// Where each message being handled stands in its window's chain.
struct Frame {
  HWND h;
  // Index of the entry DefSubclassProc runs next; one equal to the number of entries means the
  // window's original procedure.
  size_t next;
};

std::map<HWND, Chain>& Chains() {
  static std::map<HWND, Chain> chains;
  return chains;
}

std::vector<Frame>& Frames() {
  static std::vector<Frame> frames;
  return frames;
}

LRESULT CALLBACK Master(HWND h, UINT m, WPARAM wp, LPARAM lp);

// Runs the entry at index under a frame of its own, so that a DefSubclassProc call from inside it
// continues at index + 1.
LRESULT CallFrom(HWND h, UINT m, WPARAM wp, LPARAM lp, size_t index) {
  auto it = Chains().find(h);
  if (it == Chains().end()) return DefWindowProcW(h, m, wp, lp);
  Chain& c = it->second;
  if (index >= c.entries.size()) return CallWindowProcW(c.original, h, m, wp, lp);
  // Copied, since the procedure may add or remove subclasses and so move or free the entries while
  // it runs.
  Entry e = c.entries[index];
  Frames().push_back(Frame{h, index + 1});
  LRESULT r = e.proc(h, m, wp, lp, e.id, e.ref);
  Frames().pop_back();
  return r;
}

LRESULT CALLBACK Master(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT r = CallFrom(h, m, wp, lp, 0);
  // Only after the whole chain has seen the window's last message, as CallFrom still needs the
  // entries and the original procedure.
  if (m == WM_NCDESTROY) Chains().erase(h);
  return r;
}

}  // namespace

extern "C" {

BOOL WINAPI SetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR ref) {
  if (!IsWindow(h) || !proc) return FALSE;
  auto& chains = Chains();
  auto it = chains.find(h);
  if (it == chains.end()) {
    Chain c;
    c.original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Master)));
    it = chains.emplace(h, std::move(c)).first;
  }
  // A pair of procedure and id already in the chain gets the new ref but keeps its position.
  for (auto& e : it->second.entries)
    if (e.proc == proc && e.id == id) {
      e.ref = ref;
      return TRUE;
    }
  // With A running in {A, B}, next is 1; adding N gives {N, A, B}, so next must become 2 to still
  // mean B.
  it->second.entries.insert(it->second.entries.begin(), Entry{proc, id, ref});
  // Frames already under way keep their place.
  for (auto& f : Frames())
    if (f.h == h) ++f.next;
  return TRUE;
}

BOOL WINAPI GetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* ref) {
  auto it = Chains().find(h);
  if (it != Chains().end())
    for (auto& e : it->second.entries)
      if (e.proc == proc && e.id == id) {
        if (ref) *ref = e.ref;
        return TRUE;
      }
  if (ref) *ref = 0;
  return FALSE;
}

BOOL WINAPI RemoveWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id) {
  auto it = Chains().find(h);
  if (it == Chains().end()) return FALSE;
  auto& v = it->second.entries;
  auto e = std::find_if(v.begin(), v.end(), [&](const Entry& x) { return x.proc == proc && x.id == id; });
  if (e == v.end()) return FALSE;
  size_t at = static_cast<size_t>(e - v.begin());
  // With A running in {A, B, C}, next is 1: removing A makes it 0, still B, while removing B
  // leaves it 1, now C.
  v.erase(e);
  for (auto& f : Frames())
    if (f.h == h && f.next > at) --f.next;
  // While a message is still in the chain, the emptied chain stays: DefSubclassProc finds the
  // original procedure through it.
  if (v.empty() && std::none_of(Frames().begin(), Frames().end(), [h](const Frame& f) { return f.h == h; })) {
    if (GetWindowLongPtrW(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Master))
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.original));
    Chains().erase(it);
  }
  return TRUE;
}

LRESULT WINAPI DefSubclassProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto& frames = Frames();
  // Searched from the newest frame, so a message sent from within another to the same window
  // continues from its own place.
  for (auto f = frames.rbegin(); f != frames.rend(); ++f)
    if (f->h == h) return CallFrom(h, m, wp, lp, f->next);
  return DefWindowProcW(h, m, wp, lp);
}

}  // extern "C"
