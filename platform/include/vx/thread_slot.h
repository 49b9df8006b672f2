// Per-thread state of a module that is loaded and unloaded at run time.
//
// Such a module keeps no thread-locals of its own.  The C library gives a
// run-time-loaded module's thread-locals a block from the heap in each thread
// that touches them, and the leak checker of the sanitizer build mistakes a
// block that starts 16 bytes into a page for the record of an older C
// library, reads a size out of the allocator's header in front of it and
// faults while scanning at exit.  A slot keeps the state in the platform's
// thread storage instead, which the program loads at start.
#pragma once
#include <cstddef>

#include "../windef.h"

namespace vx {

class ThreadSlot {
 public:
  // Takes a slot of the platform's thread storage; gives it back when the
  // owner (a static of the module) goes, at the module's unload.
  ThreadSlot();
  ~ThreadSlot();
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // The calling thread's value: null until it sets one.  Neither call
  // changes the thread's last error.
  void* Get() const;
  void Set(void* value) const;

  // The calling thread's block of `bytes` bytes, zeroed when first made.
  // The thread owns it: it is freed when the thread ends (or at the next ask
  // after the slot was given back and taken again).
  void* Block(size_t bytes) const;

 private:
  DWORD index_;
};

}  // namespace vx
