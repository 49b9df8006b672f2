// Kernel objects behind HANDLEs (files, events, mutexes, threads, ...).
// A handle is an index into one process-wide table; the object lives while
// any handle to it or any other owner holds it.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

#include "../winnt.h"

namespace vx {

class KObject {
 public:
  virtual ~KObject() = default;
  // For waits: true when the object is signalled; for an auto-reset event or
  // a mutex, a successful try also takes it for thread `tid`.  Called with
  // WaitMutex() held.
  virtual bool IsWaitable() const { return false; }
  virtual bool TryAcquire(DWORD tid) {
    (void)tid;
    return false;
  }
  // Called when the last handle to it closes (a file flushes, ...).
  virtual void OnLastHandleClosed() {}
};

// One mutex and condition variable for every wait, so that waits on several
// objects at once are simple and correct.  Signal under the mutex, then call
// NotifyWaiters().
std::mutex& WaitMutex();
void NotifyWaiters();
std::condition_variable& WaitCondition();

// Handle table.
HANDLE NewHandle(std::shared_ptr<KObject> obj);
std::shared_ptr<KObject> ObjectOf(HANDLE h);
template <class T>
std::shared_ptr<T> ObjectAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(ObjectOf(h));
}
// Removes the handle; false (ERROR_INVALID_HANDLE) for unknown handles.
bool CloseKHandle(HANDLE h);
// A second handle to the same object.
HANDLE DuplicateKHandle(HANDLE h);

}  // namespace vx
