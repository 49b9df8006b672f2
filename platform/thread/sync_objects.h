// The waitable objects of this family (events, mutexes, semaphores,
// threads).  Their state is guarded by vx::WaitMutex().
#pragma once
#include <atomic>
#include <memory>

#include "vx/kobject.h"

namespace vx {

class SyncObject : public KObject {
 public:
  bool IsWaitable() const override { return true; }
  // Whether TryAcquire(tid) would succeed now, without taking anything.
  virtual bool Ready(DWORD tid) const = 0;
  // Whether another process can change the state, so that a wait has to
  // look again now and then rather than wait for a notice in this process.
  virtual bool CrossProcess() const { return false; }
};

class Event : public SyncObject {
 public:
  Event(bool manual, bool signalled) : manual_(manual), signalled_(signalled) {}
  bool Ready(DWORD) const override { return signalled_; }
  bool TryAcquire(DWORD) override {
    if (!signalled_) return false;
    if (!manual_) signalled_ = false;
    return true;
  }
  void Set(bool on) { signalled_ = on; }
  bool manual() const { return manual_; }

 private:
  bool manual_;
  bool signalled_;
};

class Mutex : public SyncObject, public std::enable_shared_from_this<Mutex> {
 public:
  bool Ready(DWORD tid) const override { return owner_ == 0 || owner_ == tid; }
  bool TryAcquire(DWORD tid) override;
  // True once for a wait that took the mutex after its owner thread ended.
  bool TakeAbandoned() {
    bool a = abandoned_;
    abandoned_ = false;
    return a;
  }
  bool Release(DWORD tid);
  // The owner thread `tid` ended while holding it.
  void Abandon(DWORD tid);

 protected:
  bool Held() const { return count_ != 0; }
  // No thread of this process owns it any more.
  virtual void Freed() {}

 private:
  DWORD owner_ = 0;
  unsigned count_ = 0;
  bool abandoned_ = false;
};

class Semaphore : public SyncObject {
 public:
  Semaphore(LONG count, LONG max) : count_(count), max_(max) {}
  bool Ready(DWORD) const override { return count_ > 0; }
  bool TryAcquire(DWORD) override {
    if (count_ <= 0) return false;
    --count_;
    return true;
  }
  // False when the count would pass the maximum.
  bool Release(LONG n, LONG* previous) {
    if (n <= 0 || n > max_ - count_) return false;
    if (previous) *previous = count_;
    count_ += n;
    return true;
  }

 private:
  LONG count_;
  LONG max_;
};

class Thread : public SyncObject {
 public:
  bool Ready(DWORD) const override { return exited; }
  bool TryAcquire(DWORD) override { return exited; }

  DWORD tid = 0;
  bool started = false;
  bool exited = false;
  DWORD exit_code = 259;  // STILL_ACTIVE
  DWORD suspend_count = 0;
  std::atomic<int> priority{0};  // THREAD_PRIORITY_NORMAL
};

// Abandons the mutexes the calling thread owns; called as it ends.
void AbandonOwnedMutexes();

}  // namespace vx
