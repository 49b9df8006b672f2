#include "missing_objects.h"

#include <mupdf/pdf.h>

#include <set>
#include <vector>

namespace vx::pdf {

namespace {

// Objects looked at, at most: a page reaches far fewer.
constexpr size_t kMaxObjects = 100000;

}  // namespace

int MissingObjectOf(fz_context* ctx, fz_page* page) {
  pdf_page* p = pdf_page_from_fz_page(ctx, page);
  if (!p || !p->obj) return 0;
  std::set<int> seen;
  std::vector<pdf_obj*> todo = {p->obj};
  int missing = 0;
  fz_try(ctx) {
    while (!todo.empty() && !missing && seen.size() < kMaxObjects) {
      pdf_obj* obj = todo.back();
      todo.pop_back();
      if (pdf_is_indirect(ctx, obj)) {
        const int num = pdf_to_num(ctx, obj);
        if (!seen.insert(num).second) continue;
        // A reference to an object the document lacks reads as null.
        pdf_obj* target = pdf_resolve_indirect(ctx, obj);
        if (!target) {
          missing = num;
          break;
        }
        obj = target;
      }
      if (pdf_is_dict(ctx, obj)) {
        for (int i = 0, n = pdf_dict_len(ctx, obj); i < n; ++i) {
          // The page tree above the page is the document's, not the page's.
          if (pdf_name_eq(ctx, pdf_dict_get_key(ctx, obj, i), PDF_NAME(Parent))) continue;
          todo.push_back(pdf_dict_get_val(ctx, obj, i));
        }
      } else if (pdf_is_array(ctx, obj)) {
        for (int i = 0, n = pdf_array_len(ctx, obj); i < n; ++i) todo.push_back(pdf_array_get(ctx, obj, i));
      }
    }
  }
  fz_catch(ctx) { missing = 0; }  // what cannot be read is reported when the page runs
  return missing;
}

}  // namespace vx::pdf
