# Included by CTest in the sanitizer build before any test runs: every test
# inherits the leak checker's options set here.
#
# The driver's modules keep thread-local state and are loaded and unloaded
# on long-lived threads (spooler, dialogs, device queries).  After an
# unload, such a thread's table of thread-local blocks still names the
# module's block, and the leak checker, scanning those blocks at exit,
# crashes on it.  Thread-local blocks are therefore not scanned as roots:
# a block that only a thread-local holds is reported as a leak, none is
# hidden; the outside libraries that keep such blocks (GLib, the C
# library's loader) are named in lsan.supp.
set(vx_lsan "use_tls=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
if(DEFINED ENV{LSAN_OPTIONS} AND NOT "$ENV{LSAN_OPTIONS}" STREQUAL "")
  set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:${vx_lsan}")
else()
  set(ENV{LSAN_OPTIONS} "${vx_lsan}")
endif()
