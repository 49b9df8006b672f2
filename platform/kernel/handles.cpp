/*
 * Maps numeric handles to shared kernel objects. NewHandle stores a reference under a fresh
 * number, ObjectOf looks it up, and CloseKHandle removes it, telling the object once no handle
 * names it. One mutex guards the maps and the counter.
 */
#include <mutex>
#include <unordered_map>

#include "errhandlingapi.h"
#include "handleapi.h"
#include "vx/kobject.h"
#include "winerror.h"

namespace vx {
namespace {

struct Table {
  std::mutex mu;
  std::unordered_map<uintptr_t, std::shared_ptr<KObject>> map;
  // Open handles per object; an entry lasts only while its count is above zero.
  std::unordered_map<KObject*, size_t> handle_counts;
  uintptr_t next = 0x100;
};

Table& T() {
  static Table* t = new Table;  // never destroyed: handles may close during exit
  return *t;
}

}  // namespace

std::mutex& WaitMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::condition_variable& WaitCondition() {
  static std::condition_variable* c = new std::condition_variable;
  return *c;
}
void NotifyWaiters() { WaitCondition().notify_all(); }

HANDLE NewHandle(std::shared_ptr<KObject> obj) {
  if (!obj) return nullptr;
  auto& t = T();
  std::lock_guard lk(t.mu);
  uintptr_t h = t.next;
  // Values run 0x100, 0x104, 0x108; closing one does not put it back in use.
  t.next += 4;
  // Must come before the emplace, which moves obj away and leaves it null.
  t.handle_counts[obj.get()]++;
  t.map.emplace(h, std::move(obj));
  return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KObject> ObjectOf(HANDLE h) {
  auto& t = T();
  std::lock_guard lk(t.mu);
  auto it = t.map.find(reinterpret_cast<uintptr_t>(h));
  return it == t.map.end() ? nullptr : it->second;
}

bool CloseKHandle(HANDLE h) {
  std::shared_ptr<KObject> obj;
  bool last = false;
  {
    auto& t = T();
    std::lock_guard lk(t.mu);
    auto it = t.map.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.map.end()) return false;
    obj = std::move(it->second);
    t.map.erase(it);
    auto c = t.handle_counts.find(obj.get());
    if (--c->second == 0) {
      t.handle_counts.erase(c);
      last = true;
    }
  }
  // Runs after the table's mutex is released, so the object may itself close handles; obj keeps it
  // alive meanwhile.
  if (last) obj->OnLastHandleClosed();
  return true;
}

// An unknown handle yields a null object, hence a null result.
HANDLE DuplicateKHandle(HANDLE h) { return NewHandle(ObjectOf(h)); }

}  // namespace vx

extern "C" BOOL WINAPI CloseHandle(HANDLE h) {
  if (!vx::CloseKHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI DuplicateHandle(HANDLE, HANDLE src, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options) {
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HANDLE dup = vx::DuplicateKHandle(src);
  if (!dup) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The duplicate is already counted, so this close is not the object's last.
  if (options & DUPLICATE_CLOSE_SOURCE) vx::CloseKHandle(src);
  *target = dup;
  return TRUE;
}
