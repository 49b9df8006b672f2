// Threads and thread-local storage.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "errhandlingapi.h"
#include "processthreadsapi.h"
#include "sync_objects.h"
#include "synchapi.h"
#include "vx/thread_slot.h"
#include "winerror.h"

namespace vx {
namespace {

thread_local DWORD t_exit_code = STILL_ACTIVE;
// The calling thread's own record when CreateThread made it; threads made
// otherwise keep their priority here.
thread_local std::shared_ptr<Thread> t_self;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

struct Start {
  std::shared_ptr<Thread> thread;
  LPTHREAD_START_ROUTINE routine;
  LPVOID param;
};

// Marks the thread ended with its exit code, also when it leaves by ExitThread.
struct Finish {
  std::shared_ptr<Thread> thread;
  ~Finish() {
    AbandonOwnedMutexes();
    {
      std::lock_guard lk(WaitMutex());
      thread->exit_code = t_exit_code;
      thread->exited = true;
    }
    NotifyWaiters();
  }
};

void* Trampoline(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  Finish finish{start->thread};
  t_self = start->thread;
  {
    std::unique_lock lk(WaitMutex());
    start->thread->tid = GetCurrentThreadId();
    start->thread->started = true;
    WaitCondition().notify_all();
    // A suspended thread waits here for ResumeThread.
    WaitCondition().wait(lk, [&] { return start->thread->suspend_count == 0; });
  }
  t_exit_code = start->routine(start->param);
  return nullptr;
}

// Thread-local storage: slot i is in use while its generation is odd; a
// thread's value counts only if it was set in the current generation, so a
// freed and reallocated slot reads as empty in every thread.
constexpr DWORD kTlsSlots = 1088;
std::atomic<uint32_t> g_tls_gen[kTlsSlots];
std::mutex g_tls_mu;

struct TlsValue {
  uint32_t gen = 0;
  void* value = nullptr;
  std::unique_ptr<unsigned char[]> block;  // a slot's block (vx::ThreadSlot::Block)
  size_t block_size = 0;
};

// A thread's values.  The thread-local itself is a plain pointer, so a read
// while the thread ends (after its table is gone) finds no table rather than
// a destroyed one.
thread_local std::vector<TlsValue>* t_tls = nullptr;
struct TlsOwner {
  bool made = false;
  ~TlsOwner() {
    delete t_tls;
    t_tls = nullptr;
  }
};
thread_local TlsOwner t_tls_owner;

std::vector<TlsValue>& TlsTable() {
  if (!t_tls) {
    t_tls = new std::vector<TlsValue>;
    t_tls_owner.made = true;  // frees the table when the thread ends
  }
  return *t_tls;
}

// The thread's entry of slot i when it was set in generation `gen`.
TlsValue* TlsEntry(DWORD i, uint32_t gen) {
  if (!t_tls || i >= t_tls->size() || (*t_tls)[i].gen != gen) return nullptr;
  return &(*t_tls)[i];
}

TlsValue& TlsEntryToSet(DWORD i) {
  std::vector<TlsValue>& table = TlsTable();
  if (i >= table.size()) table.resize(i + 1);
  return table[i];
}

bool TlsInUse(DWORD i, uint32_t* gen) {
  if (i >= kTlsSlots) return false;
  *gen = g_tls_gen[i].load(std::memory_order_acquire);
  return *gen & 1;
}

}  // namespace
}  // namespace vx

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack, LPTHREAD_START_ROUTINE routine, LPVOID param,
                                      DWORD flags, LPDWORD tid_out) {
  if (!routine) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<vx::Thread>();
  thread->suspend_count = (flags & CREATE_SUSPENDED) ? 1 : 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack >= static_cast<SIZE_T>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attr, (stack + 0xFFFF) & ~SIZE_T(0xFFFF));
  auto* start = new vx::Start{thread, routine, param};
  pthread_t pt;
  int rc = pthread_create(&pt, &attr, vx::Trampoline, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    // The id is the new thread's own, so wait until it has told it.
    std::unique_lock lk(vx::WaitMutex());
    vx::WaitCondition().wait(lk, [&] { return thread->started; });
  }
  if (tid_out) *tid_out = thread->tid;
  return vx::NewHandle(thread);
}

extern "C" DWORD WINAPI ResumeThread(HANDLE h) {
  auto t = vx::ObjectAs<vx::Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous;
  {
    std::lock_guard lk(vx::WaitMutex());
    previous = t->suspend_count;
    if (t->suspend_count) t->suspend_count--;
  }
  vx::NotifyWaiters();
  return previous;
}

extern "C" void WINAPI ExitThread(DWORD code) {
  vx::t_exit_code = code;
  pthread_exit(nullptr);
}

extern "C" BOOL WINAPI GetExitCodeThread(HANDLE h, LPDWORD code) {
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (h == GetCurrentThread()) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto t = vx::ObjectAs<vx::Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lk(vx::WaitMutex());
  *code = t->exit_code;
  return TRUE;
}

extern "C" DWORD WINAPI GetThreadId(HANDLE h) {
  if (h == GetCurrentThread()) return GetCurrentThreadId();
  auto t = vx::ObjectAs<vx::Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard lk(vx::WaitMutex());
  return t->tid;
}

extern "C" DWORD WINAPI TlsAlloc(void) {
  std::lock_guard lk(vx::g_tls_mu);
  for (DWORD i = 0; i < vx::kTlsSlots; ++i) {
    uint32_t gen = vx::g_tls_gen[i].load();
    if (!(gen & 1)) {
      vx::g_tls_gen[i].store(gen + 1, std::memory_order_release);
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

extern "C" BOOL WINAPI TlsFree(DWORD i) {
  std::lock_guard lk(vx::g_tls_mu);
  uint32_t gen;
  if (!vx::TlsInUse(i, &gen)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::g_tls_gen[i].store(gen + 1, std::memory_order_release);
  return TRUE;
}

extern "C" LPVOID WINAPI TlsGetValue(DWORD i) {
  uint32_t gen;
  if (!vx::TlsInUse(i, &gen)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Success is told by a cleared last error, since the value may be null.
  SetLastError(ERROR_SUCCESS);
  const vx::TlsValue* e = vx::TlsEntry(i, gen);
  return e ? e->value : nullptr;
}

extern "C" BOOL WINAPI TlsSetValue(DWORD i, LPVOID value) {
  uint32_t gen;
  if (!vx::TlsInUse(i, &gen)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::TlsValue& e = vx::TlsEntryToSet(i);
  e.block.reset();
  e.block_size = 0;
  e.gen = gen;
  e.value = value;
  return TRUE;
}

vx::ThreadSlot::ThreadSlot() : index_(TlsAlloc()) {
  // A module that cannot keep its per-thread state cannot run.
  if (index_ == TLS_OUT_OF_INDEXES) abort();
}

vx::ThreadSlot::~ThreadSlot() { TlsFree(index_); }

void* vx::ThreadSlot::Get() const {
  uint32_t gen;
  if (!TlsInUse(index_, &gen)) return nullptr;
  const TlsValue* e = TlsEntry(index_, gen);
  return e ? e->value : nullptr;
}

void vx::ThreadSlot::Set(void* value) const {
  uint32_t gen;
  if (!TlsInUse(index_, &gen)) return;
  TlsValue& e = TlsEntryToSet(index_);
  if (e.gen != gen) {
    e.block.reset();
    e.block_size = 0;
  }
  e.gen = gen;
  e.value = value;
}

void* vx::ThreadSlot::Block(size_t bytes) const {
  uint32_t gen;
  if (!TlsInUse(index_, &gen)) return nullptr;
  TlsValue& e = TlsEntryToSet(index_);
  if (e.gen != gen || !e.block || e.block_size < bytes) {
    e.block.reset(new unsigned char[bytes]());
    e.block_size = bytes;
    e.gen = gen;
    e.value = e.block.get();
  }
  return e.value;
}

// Priorities are kept and answered; the scheduler is not asked to apply
// them (an unprivileged process cannot raise its threads).
extern "C" int WINAPI GetThreadPriority(HANDLE h) {
  if (h == GetCurrentThread()) return vx::t_self ? vx::t_self->priority.load() : vx::t_priority;
  auto t = vx::ObjectAs<vx::Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return t->priority.load();
}

extern "C" BOOL WINAPI SetThreadPriority(HANDLE h, int priority) {
  const bool valid = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
                     priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (h == GetCurrentThread()) {
    if (vx::t_self)
      vx::t_self->priority = priority;
    else
      vx::t_priority = priority;
    return TRUE;
  }
  auto t = vx::ObjectAs<vx::Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  t->priority = priority;
  return TRUE;
}
