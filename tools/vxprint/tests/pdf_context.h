// The PDF library's context for one test, its store unbounded, dropped when
// the test's scope ends.
#pragma once
#include <mupdf/fitz.h>

struct Ctx {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
  Ctx() = default;
  Ctx(const Ctx&) = delete;
  Ctx& operator=(const Ctx&) = delete;
  ~Ctx() { fz_drop_context(ctx); }
};
