// The window registry (registry.cpp): the tables of windows and classes every
// thread reaches and each thread's input state, for the window calls above it
// (window.cpp).
#pragma once
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "user_internal.h"

namespace vx::user::registry {

// The tables every thread reaches, under TreeMutex().
struct Tables {
  std::unordered_map<uintptr_t, std::shared_ptr<Wnd>> windows;
  std::vector<std::shared_ptr<WndClass>> classes;
  uintptr_t nextHandle = 0x10010;
  ATOM nextAtom = 0xC000;
  std::atomic<HWND> desktop{nullptr};
  std::atomic<HWND> foreground{nullptr};
};
Tables& T();

// Each thread's input state.
struct State {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};
State& S();

// The class of a name or atom: the module's own first, then a system class,
// then any module's.
std::shared_ptr<WndClass> FindClass(LPCWSTR name, HINSTANCE inst);
// True when `h` is `ancestor` or lies inside it.
bool IsDescendant(HWND ancestor, HWND h);

}  // namespace vx::user::registry
