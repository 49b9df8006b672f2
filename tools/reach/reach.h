// Which branches that the model data chooses are taken when the sample
// models are used as a user uses them, measured from a coverage run.
//
// The input is the branch data of a coverage build (clang's source-based
// coverage, exported by `llvm-cov export -format=text`): for every condition
// of an if, a loop, a ?:, each operand of && and ||, and every case label of
// a switch, where it lies in the source and how often it came out true and
// false.
//
// What reads model data (the rule; nothing lists names by hand):
//  - The anchors are the model database's reader and the records its
//    loaders fill: the headers of the settings library's folders `qmd/`
//    (the database file, its nodes and records), `devcap/` (the capability
//    record: feature switches, option lists, device information) and
//    `features/` (option records and the feature vocabulary).
//  - A field of a record declared in an anchor header, reached through `.` or
//    `->`, is model data, unless a record declared anywhere else in driver/,
//    installer/ or platform/ has a field of that name too (a name such as
//    `count` cannot tell whose field it is, so it claims nothing).
//  - A call of a function declared in an anchor header reads model data; so
//    does a call of any function of driver/ or installer/ that returns a
//    value reading model data (found again and again until no more are).
//    Functions are known by name only, so a name counts only when every
//    function of that name does (no `Open` claims every other `Open`).
//  - Inside a function, a name given a value that reads model data (by `=`,
//    an initialiser, or as the element of a range-for over one) is model
//    data from there on; so is what is built from it.
//  - A condition reads model data when one of its names is model data.  A
//    case label reads model data when its switch's expression does.
// A condition's outcome (true, false; for a case label, taken) never seen
// in the run is an unreached branch.  The condition of a ?: counts too: the
// compiler counts its arms, not the condition.
// What this cannot see: the rows of a table that a loop compares one by one
// (a row no model matches leaves no branch untaken), and conditions inside
// macros.
//
// The list of unreached branches that are allowed has two sections: those
// with their reason (a build switch this build never sets, a host this system
// never builds), and those not yet reached by a sample model.  An entry
// names the file, the function, the condition as its tokens and the outcome,
// so it keeps its meaning when lines move.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace reach {

// One branch of the coverage data.
struct Branch {
  std::string file;
  int line = 0, col = 0, endLine = 0, endCol = 0;  // 1-based, end exclusive
  uint64_t trueCount = 0, falseCount = 0;
};

// A place where the count of the code changes: the code from here on ran
// `count` times (when `hasCount`).
struct Segment {
  int line = 0, col = 0;
  uint64_t count = 0;
  bool hasCount = false;
};

// Reads the branches and the segments of every file of an llvm-cov JSON
// export.  False with `error` set when the text is not such an export.
bool ReadExport(const std::string& json, std::vector<Branch>* branches,
                std::map<std::string, std::vector<Segment>>* segments, std::string* error);

// A token of C++ source: identifiers, numbers, literals and punctuators.
struct Token {
  std::string text;
  int line = 0, col = 0;  // 1-based
  bool identifier = false;
};
std::vector<Token> Tokenize(const std::string& source);

// What the sources say reads model data.
class ModelReads {
 public:
  // Adds a source file (path relative to the source root).  `anchor` marks
  // the files of the anchor folders: the records and functions their headers
  // declare are model data by themselves, and so is what their functions
  // answer.
  void AddFile(const std::string& path, const std::string& text, bool anchor);
  // Derives the functions that return model data and the names each
  // function gives model data, after every file is added.
  void Settle();

  // The outcome of classifying one branch.
  struct Condition {
    bool readsModel = false;
    bool caseLabel = false;    // a case or default label: only "taken" counts
    std::string function;      // the function it lies in
    std::string text;          // the condition (for a case label: its switch's
                               // expression and the label), tokens by spaces
  };
  Condition Classify(const Branch& branch) const;
  // The compiler counts no branch for the condition of a ?:, but it counts
  // its two arms: a branch for each ?: of `file`, its counts those of the
  // arms as the file's segments give them.
  std::vector<Branch> Choices(const std::string& file, const std::vector<Segment>& segments) const;

  bool IsModelField(const std::string& name) const { return fields_.count(name) != 0; }
  bool IsReader(const std::string& name) const { return readers_.count(name) != 0; }

 private:
  struct Function {
    std::string name;
    size_t begin = 0, end = 0;  // token range of the body, braces included
    std::set<std::string> modelNames;
    bool answersModel = false;
  };
  struct File {
    std::vector<Token> tokens;
    std::vector<Function> functions;
    bool anchor = false;
  };
  bool Reads(const std::vector<Token>& tokens, size_t begin, size_t end, const std::set<std::string>& names) const;
  // Gives the body's names their model data; true when its answer reads it.
  bool SettleFunction(const File& file, Function& function);

  std::map<std::string, File> files_;
  std::set<std::string> fields_;       // model record fields (after Settle)
  std::set<std::string> anchorFields_;
  std::set<std::string> otherFields_;
  std::set<std::string> anchorFunctions_;
  std::set<std::string> readers_;
};

// One unreached outcome, as the list names it.
struct Unreached {
  std::string file, function, condition, outcome;  // outcome: true, false, taken, evaluated
  int line = 0;
  std::string Key() const;  // "file | function | outcome | condition"
};

struct Figures {
  int conditions = 0;  // conditions (and case labels) that read model data
  int outcomes = 0;    // their outcomes
  int reached = 0;
  std::vector<Unreached> unreached;
};
// Measures every branch of driver/ and installer/ (tests excluded).  A
// condition seen only at one place though counted by several builds of it
// (templates, several modules) is one condition with the counts summed.
Figures Measure(const std::vector<Branch>& branches, const ModelReads& reads);

// The reviewed list.
struct List {
  std::map<std::string, std::string> reasoned;  // key -> reason
  std::set<std::string> notYet;
  std::vector<std::string> errors;  // lines that are no entry
};
List ReadList(const std::string& text);
// The list's text with `drop` left out of the not-yet section and `add`
// appended to it; the rest of the text as it was.
std::string RewriteList(const std::string& text, const std::set<std::string>& drop, const std::set<std::string>& add);

// The verdict of one measurement against the list.
struct Verdict {
  std::vector<Unreached> unlisted;           // unreached and on no list: fails
  std::vector<Unreached> reasoned, notYet;   // unreached and listed
  std::set<std::string> nowReached;          // listed but reached (or gone)
};
Verdict Judge(const Figures& figures, const List& list);

}  // namespace reach
