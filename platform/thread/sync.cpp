// Critical sections, events, mutexes, semaphores and the waits on them.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "errhandlingapi.h"
#include "machine_names.h"
#include "processthreadsapi.h"
#include "sync_objects.h"
#include "synchapi.h"
#include "vx/text.h"
#include "vx/timescale.h"
#include "winerror.h"

namespace vx {
namespace {

// Mutexes the calling thread owns, so that its end abandons them.
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> list;
  void AbandonAll() {
    if (list.empty()) return;
    DWORD tid = GetCurrentThreadId();
    {
      std::lock_guard lk(WaitMutex());
      for (auto& w : list)
        if (auto m = w.lock()) m->Abandon(tid);
    }
    list.clear();
    NotifyWaiters();
  }
  ~OwnedMutexes() { AbandonAll(); }
};
thread_local OwnedMutexes t_owned;

// Names of events, mutexes and semaphores: one name space per process.
struct Names {
  std::mutex mu;
  std::unordered_map<std::u16string, std::weak_ptr<KObject>> map;
};
Names& N() {
  static Names* n = new Names;
  return *n;
}

// Creates the object named `name`, or opens it if it exists with the same
// type (last error ERROR_ALREADY_EXISTS), or fails if it has another type.
template <class T, class Make>
HANDLE CreateNamed(LPCWSTR name, Make make) {
  if (!name || !*name) {
    HANDLE h = NewHandle(make());
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  Names& n = N();
  std::lock_guard lk(n.mu);
  std::u16string key(WView(name));
  if (auto it = n.map.find(key); it != n.map.end()) {
    if (auto existing = it->second.lock()) {
      if (!std::dynamic_pointer_cast<T>(existing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      HANDLE h = NewHandle(existing);
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  std::shared_ptr<T> obj = make();
  n.map[key] = obj;
  HANDLE h = NewHandle(obj);
  SetLastError(ERROR_SUCCESS);
  return h;
}

template <class T>
HANDLE OpenNamed(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Names& n = N();
  std::lock_guard lk(n.mu);
  auto it = n.map.find(std::u16string(WView(name)));
  std::shared_ptr<KObject> obj = it == n.map.end() ? nullptr : it->second.lock();
  if (!obj) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!std::dynamic_pointer_cast<T>(obj)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return NewHandle(obj);
}

using Clock = std::chrono::steady_clock;

// Threads blocked in a wait for any of several objects, so that PulseEvent
// can release exactly those waiting at that moment.  Guarded by WaitMutex().
struct Waiter {
  const std::vector<std::shared_ptr<KObject>>* objs;
  long pulsed = -1;  // index of the event a pulse released it on
};
std::vector<Waiter*>& Waiters() {
  static auto* w = new std::vector<Waiter*>;
  return *w;
}

DWORD Wait(DWORD count, const HANDLE* handles, bool all, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KObject>> objs(count);
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = ObjectOf(handles[i]);
    if (!objs[i] || !objs[i]->IsWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (all)
      for (DWORD j = 0; j < i; ++j)
        if (objs[j] == objs[i]) {  // one object twice cannot be waited for as two
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
  }
  const DWORD tid = GetCurrentThreadId();
  ms = ScaledMilliseconds(ms);
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);

  // Takes object i; answers its wait result.
  auto take = [&](DWORD i, DWORD base) -> DWORD {
    if (auto m = std::dynamic_pointer_cast<Mutex>(objs[i]); m && m->TakeAbandoned()) return WAIT_ABANDONED_0 + base;
    return WAIT_OBJECT_0 + base;
  };

  std::unique_lock lk(WaitMutex());
  Waiter me{&objs};
  struct Registration {
    Waiter* w = nullptr;
    ~Registration() {
      if (w) std::erase(Waiters(), w);
    }
  } registration;
  for (;;) {
    if (me.pulsed >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(me.pulsed);
    if (!all) {
      for (DWORD i = 0; i < count; ++i)
        if (objs[i]->TryAcquire(tid)) return take(i, i);
    } else {
      // All at once or none: look first, then take.  Objects of other
      // families cannot be looked at without taking, so they are tried last.
      bool ready = true;
      for (auto& o : objs) {
        auto* s = dynamic_cast<SyncObject*>(o.get());
        if (s && !s->Ready(tid)) {
          ready = false;
          break;
        }
      }
      if (ready) {
        for (auto& o : objs)
          if (!dynamic_cast<SyncObject*>(o.get()) && !o->TryAcquire(tid)) ready = false;
      }
      if (ready) {
        DWORD result = WAIT_OBJECT_0;
        for (DWORD i = 0; i < count; ++i) {
          if (!dynamic_cast<SyncObject*>(objs[i].get())) continue;
          objs[i]->TryAcquire(tid);
          DWORD r = take(i, 0);
          if (r != WAIT_OBJECT_0 && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
        }
        return result;
      }
    }
    if (ms == 0) return WAIT_TIMEOUT;
    if (!all && !registration.w) {
      registration.w = &me;
      Waiters().push_back(&me);
    }
    // A release in another process sends no notice here: look again soon.
    bool poll = false;
    for (auto& o : objs)
      if (auto* s = dynamic_cast<SyncObject*>(o.get()); s && s->CrossProcess()) poll = true;
    const auto soon = Clock::now() + std::chrono::milliseconds(5);
    if (ms == INFINITE) {
      if (poll)
        WaitCondition().wait_until(lk, soon);
      else
        WaitCondition().wait(lk);
    } else if (Clock::now() >= deadline) {
      return WAIT_TIMEOUT;
    } else {
      WaitCondition().wait_until(lk, poll ? std::min(deadline, soon) : deadline);
    }
  }
}

template <class T>
std::shared_ptr<T> Object(HANDLE h) {
  auto obj = ObjectAs<T>(h);
  if (!obj) SetLastError(ERROR_INVALID_HANDLE);
  return obj;
}

}  // namespace

void AbandonOwnedMutexes() { t_owned.AbandonAll(); }

bool Mutex::TryAcquire(DWORD tid) {
  if (!Ready(tid)) return false;
  if (count_++ == 0) {
    owner_ = tid;
    if (tid == GetCurrentThreadId()) t_owned.list.push_back(weak_from_this());
  }
  return true;
}

bool Mutex::Release(DWORD tid) {
  if (owner_ != tid || count_ == 0) return false;
  if (--count_ == 0) {
    owner_ = 0;
    Freed();
    auto self = this;
    std::erase_if(t_owned.list, [self](const std::weak_ptr<Mutex>& w) {
      auto m = w.lock();
      return !m || m.get() == self;
    });
  }
  return true;
}

void Mutex::Abandon(DWORD tid) {
  if (owner_ != tid) return;
  owner_ = 0;
  count_ = 0;
  abandoned_ = true;
  Freed();
}

}  // namespace vx

// ---- critical sections ----

namespace {
std::recursive_mutex* Lock(LPCRITICAL_SECTION cs) { return static_cast<std::recursive_mutex*>(cs->Impl); }
}  // namespace

extern "C" void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  cs->Impl = new std::recursive_mutex;
  cs->RecursionCount = 0;
  cs->OwningThread = 0;
  cs->SpinCount = 0;
}

extern "C" BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
  InitializeCriticalSection(cs);
  cs->SpinCount = spin;
  return TRUE;
}

extern "C" void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
  Lock(cs)->lock();
  __atomic_store_n(&cs->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
  cs->RecursionCount++;
}

extern "C" BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!Lock(cs)->try_lock()) return FALSE;
  __atomic_store_n(&cs->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
  cs->RecursionCount++;
  return TRUE;
}

extern "C" void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Leaving a section the caller does not hold is ignored.
  if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) != GetCurrentThreadId()) return;
  if (--cs->RecursionCount == 0) __atomic_store_n(&cs->OwningThread, 0, __ATOMIC_RELAXED);
  Lock(cs)->unlock();
}

extern "C" void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete Lock(cs);
  cs->Impl = nullptr;
  cs->RecursionCount = 0;
  cs->OwningThread = 0;
}

// ---- events, mutexes, semaphores ----

extern "C" HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual, BOOL initial, LPCWSTR name) {
  return vx::CreateNamed<vx::Event>(name, [&] { return std::make_shared<vx::Event>(manual, initial); });
}

extern "C" HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR name) { return vx::OpenNamed<vx::Event>(name); }

static BOOL SetEventState(HANDLE h, bool on) {
  auto e = vx::Object<vx::Event>(h);
  if (!e) return FALSE;
  {
    std::lock_guard lk(vx::WaitMutex());
    e->Set(on);
  }
  if (on) vx::NotifyWaiters();
  return TRUE;
}

extern "C" BOOL WINAPI SetEvent(HANDLE h) { return SetEventState(h, true); }
extern "C" BOOL WINAPI ResetEvent(HANDLE h) { return SetEventState(h, false); }

extern "C" BOOL WINAPI PulseEvent(HANDLE h) {
  auto e = vx::Object<vx::Event>(h);
  if (!e) return FALSE;
  {
    // Releases the threads waiting for it now (one for an auto-reset event)
    // and leaves it unsignalled.
    std::lock_guard lk(vx::WaitMutex());
    for (vx::Waiter* w : vx::Waiters()) {
      if (w->pulsed >= 0) continue;
      auto& objs = *w->objs;
      auto it = std::find(objs.begin(), objs.end(), std::static_pointer_cast<vx::KObject>(e));
      if (it == objs.end()) continue;
      w->pulsed = it - objs.begin();
      if (!e->manual()) break;
    }
    e->Set(false);
  }
  vx::NotifyWaiters();
  return TRUE;
}

namespace vx {
namespace {
// A named mutex: its name is also held on the machine, so that a process
// creating the same name learns it exists, and so is its ownership: while a
// thread of one process owns it, no thread of another process can.
class NamedMutex : public Mutex {
 public:
  NamedMutex(const std::u16string& name, bool* elsewhere) : lock_(name, elsewhere) {}
  bool Ready(DWORD tid) const override { return Mutex::Ready(tid) && (Held() || lock_.CanOwn()); }
  bool TryAcquire(DWORD tid) override {
    if (!Mutex::Ready(tid)) return false;
    if (!Held() && !lock_.Own()) return false;
    return Mutex::TryAcquire(tid);
  }
  bool CrossProcess() const override { return lock_.Held(); }

 protected:
  void Freed() override { lock_.Disown(); }

 private:
  mutable MachineNameLock lock_;
};
}  // namespace
}  // namespace vx

extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name) {
  bool created = false;
  bool elsewhere = false;
  HANDLE h = vx::CreateNamed<vx::Mutex>(name, [&]() -> std::shared_ptr<vx::Mutex> {
    created = true;
    if (!name || !*name) return std::make_shared<vx::Mutex>();
    return std::make_shared<vx::NamedMutex>(std::u16string(vx::WView(name)), &elsewhere);
  });
  if (h && elsewhere) {
    // Another process made it: this one opens it without taking it.
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  if (h && created && initial_owner) {
    DWORD err = GetLastError();
    auto m = vx::ObjectAs<vx::Mutex>(h);
    std::lock_guard lk(vx::WaitMutex());
    m->TryAcquire(GetCurrentThreadId());
    SetLastError(err);
  }
  return h;
}

extern "C" HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR name) { return vx::OpenNamed<vx::Mutex>(name); }

extern "C" BOOL WINAPI ReleaseMutex(HANDLE h) {
  auto m = vx::Object<vx::Mutex>(h);
  if (!m) return FALSE;
  {
    std::lock_guard lk(vx::WaitMutex());
    if (!m->Release(GetCurrentThreadId())) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
  }
  vx::NotifyWaiters();
  return TRUE;
}

extern "C" HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial, LONG max, LPCWSTR name) {
  if (max <= 0 || initial < 0 || initial > max) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return vx::CreateNamed<vx::Semaphore>(name, [&] { return std::make_shared<vx::Semaphore>(initial, max); });
}

extern "C" BOOL WINAPI ReleaseSemaphore(HANDLE h, LONG n, LPLONG previous) {
  auto s = vx::Object<vx::Semaphore>(h);
  if (!s) return FALSE;
  {
    std::lock_guard lk(vx::WaitMutex());
    if (!s->Release(n, previous)) {
      SetLastError(n <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
      return FALSE;
    }
  }
  vx::NotifyWaiters();
  return TRUE;
}

// ---- waits and sleeping ----

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE h, DWORD ms) { return vx::Wait(1, &h, false, ms); }

extern "C" DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms) {
  return vx::Wait(count, handles, all, ms);
}

extern "C" void WINAPI Sleep(DWORD ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  if (ms == INFINITE)
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  std::this_thread::sleep_for(std::chrono::milliseconds(vx::ScaledMilliseconds(ms)));
}

extern "C" DWORD WINAPI SleepEx(DWORD ms, BOOL) {
  // No asynchronous procedure calls are queued here, so an alertable sleep
  // is a plain one.
  Sleep(ms);
  return 0;
}

extern "C" HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name) {
  if (!name) return CreateMutexW(sa, initial_owner, nullptr);
  const std::u16string wide = vx::FromAnsi(name);
  return CreateMutexW(sa, initial_owner, wide.c_str());
}
