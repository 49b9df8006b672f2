// Memory of its own for large blocks: it starts on a large page's boundary
// and each whole 2 MB stretch of it is advised as one large page, which the
// system hands out for far less than the small pages it holds.  Only whole
// stretches inside the block: a block never takes more memory than the
// pages its own bytes reach.
#pragma once
#include <cstddef>

namespace vx::pdf {

constexpr size_t kLargePage = size_t(2) << 20;

// `bytes` (more than zero) of fresh zeroed memory; with `ready` every page
// is put in place at once (for memory about to be written whole).  Null when
// no memory is left; `*mapped` is the length UnmapLarge gives back.
void* MapLarge(size_t bytes, bool ready, size_t* mapped);
void UnmapLarge(void* p, size_t mapped);

// The block `p` of `mapped` bytes grown or shrunk to hold `bytes`, moved
// when it must be (its bytes kept); null, the block left as it was, when no
// memory is left.
void* RemapLarge(void* p, size_t mapped, size_t bytes, size_t* remapped);

// Puts in place at once the pages that lie whole within [from, to), for
// memory about to be written whole; pages in place already cost next to
// nothing.
void MakePresent(const char* from, const char* to);

}  // namespace vx::pdf
