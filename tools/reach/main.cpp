// reach: which branches that read model data a coverage run took (see
// reach.h for what counts), judged against the reviewed list.  Exits 1 when a
// branch is neither reached nor listed, or the list has a line that is no
// entry; listed branches that are now reached are named, and --prune drops
// them from the list's not-yet section.
//   reach --source ROOT --list FILE [--prune] [--add-unlisted] EXPORT.json
//     ROOT            the source tree the coverage build was made from
//     --list          the reviewed list (tools/reach/unreached.txt)
//     --prune         drops the not-yet entries that are now reached
//     --add-unlisted  adds every unreached branch on no list to the not-yet
//                     section (for a branch a change adds that only a sample
//                     model still to come will reach; say so in review)
//     EXPORT.json     `llvm-cov export -format=text` of the run
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "reach.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] = "usage: reach --source ROOT --list FILE [--prune] [--add-unlisted] EXPORT.json\n";

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// The model database reader and the records its loaders fill.
bool IsAnchor(const std::string& rel) {
  for (const char* room : {"driver/dproc/settings/qmd/", "driver/dproc/settings/devcap/",
                           "driver/dproc/settings/features/"})
    if (rel.rfind(room, 0) == 0 && rel.find('/', std::strlen(room)) == std::string::npos) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, listPath, exportPath;
  bool prune = false, addUnlisted = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(argv[i], "--source") == 0 && i + 1 < argc) {
      source = argv[++i];
    } else if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc) {
      listPath = argv[++i];
    } else if (std::strcmp(argv[i], "--prune") == 0) {
      prune = true;
    } else if (std::strcmp(argv[i], "--add-unlisted") == 0) {
      addUnlisted = true;
    } else if (exportPath.empty() && argv[i][0] != '-') {
      exportPath = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (source.empty() || listPath.empty() || exportPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  const fs::path root = fs::canonical(source, ec);
  if (ec) {
    std::fprintf(stderr, "reach: %s: no such folder\n", source.c_str());
    return 2;
  }

  reach::ModelReads reads;
  for (const char* top : {"driver", "installer", "platform"}) {
    for (auto it = fs::recursive_directory_iterator(root / top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory() && it->path().filename() == "tests") {
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string rel = fs::relative(it->path(), root).generic_string();
      std::string text;
      if (!ReadFile(it->path().string(), &text)) {
        std::fprintf(stderr, "reach: cannot read %s\n", rel.c_str());
        return 2;
      }
      reads.AddFile(rel, text, IsAnchor(rel));
    }
  }
  reads.Settle();

  std::string json, listText;
  if (!ReadFile(exportPath, &json)) {
    std::fprintf(stderr, "reach: cannot read %s\n", exportPath.c_str());
    return 2;
  }
  ReadFile(listPath, &listText);  // no list yet: every unreached branch is unlisted
  std::vector<reach::Branch> branches;
  std::map<std::string, std::vector<reach::Segment>> segments;
  std::string error;
  if (!reach::ReadExport(json, &branches, &segments, &error)) {
    std::fprintf(stderr, "reach: %s: %s\n", exportPath.c_str(), error.c_str());
    return 2;
  }
  json.clear();
  json.shrink_to_fit();
  // The export names files as the compiler was given them ("build/../x.cpp").
  const std::string prefix = root.generic_string() + "/";
  std::map<std::string, std::string> relative;
  auto inTree = [&](const std::string& file) -> const std::string& {
    auto [it, fresh] = relative.try_emplace(file);
    if (fresh) {
      it->second = fs::path(file).lexically_normal().generic_string();
      if (it->second.rfind(prefix, 0) == 0) it->second.erase(0, prefix.size());
    }
    return it->second;
  };
  for (reach::Branch& b : branches) b.file = inTree(b.file);
  for (const auto& [file, marks] : segments)
    for (reach::Branch& b : reads.Choices(inTree(file), marks)) branches.push_back(std::move(b));

  const reach::Figures figures = reach::Measure(branches, reads);
  const reach::List list = reach::ReadList(listText);
  const reach::Verdict verdict = reach::Judge(figures, list);

  std::printf("Branches that read model data: %d conditions, %d outcomes: %d reached, %zu unreached "
              "(%zu listed with their reason, %zu not yet reached by a sample model, %zu on no list).\n",
              figures.conditions, figures.outcomes, figures.reached, figures.unreached.size(),
              verdict.reasoned.size(), verdict.notYet.size(), verdict.unlisted.size());
  for (const std::string& e : list.errors) std::printf("list %s: %s\n", listPath.c_str(), e.c_str());
  if (!verdict.nowReached.empty()) {
    std::printf("\nListed but reached now (or gone); %s drops them from the not-yet section:\n",
                prune ? "dropped" : "reach --prune");
    for (const std::string& key : verdict.nowReached) std::printf("  %s\n", key.c_str());
  }
  if (!verdict.unlisted.empty()) {
    std::printf("\nUnreached by the sample models and on no list:\n");
    for (const reach::Unreached& u : verdict.unlisted)
      std::printf("  %s:%d: %s\n", u.file.c_str(), u.line, u.Key().c_str());
  }
  if (prune || addUnlisted) {
    std::set<std::string> drop, add;
    if (prune) drop = verdict.nowReached;
    if (addUnlisted)
      for (const reach::Unreached& u : verdict.unlisted) add.insert(u.Key());
    std::ofstream out(listPath, std::ios::binary | std::ios::trunc);
    out << reach::RewriteList(listText, drop, add);
    if (!out.flush()) {
      std::fprintf(stderr, "reach: cannot write %s\n", listPath.c_str());
      return 2;
    }
    return list.errors.empty() ? 0 : 1;
  }
  return verdict.unlisted.empty() && list.errors.empty() ? 0 : 1;
}
