// Every job command of every sample model is PJL a printer reads: each
// template, its values stood in for, is a run of whole lines, one command a
// line, each `@PJL SET NAME=VALUE`, `@PJL COMMENT ...`, `@PJL ENTER
// LANGUAGE=...`, `@PJL EOJ` or `@PJL` alone, behind the job's UEL where it
// starts or ends the job; a text a user gives stands inside quotes, where
// the writer keeps its quotes and line ends out; no two command entries of a
// job set one variable; and the language switch comes once, last.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "qmdc/qmdc.h"
#include "sample_source.h"

namespace {

struct Item {
  std::string entry, name, text;
};
struct Lists {
  std::vector<Item> start, end;
};

// Each model's start and end command lists, in order.
std::map<std::string, Lists> ModelCommands() {
  std::map<std::string, Lists> out;
  const qmdc::Source m = qmdc::Parse(ReadFile(std::string(VX_SAMPLE_SERIES) + "/VORDEX_M.qmds"), "VORDEX_M.qmds");
  for (const qmdc::Block& b : m.models)
    for (const qmdc::Node& n : b.nodes) {
      if (n.name != "PJL_StartCommand" && n.name != "PJL_EndCommand") continue;
      std::vector<Item>& into = n.name == "PJL_StartCommand" ? out[b.model].start : out[b.model].end;
      for (const qmdc::Record& entry : n.entries)
        for (const qmdc::Record& item : entry.children)
          into.push_back({Field(entry, "name"), Field(item, "name"), Field(item, "value")});
    }
  return out;
}

// A template as the job gets it: the quoted body unescaped (\r \n \" \\ and
// \xHH), each placeholder as a marker: \x01 a text a user gives (UTF-8 or
// enciphered), \x02 another value.  `tail` is what follows the body.
struct Body {
  std::string bytes, tail, fault;
};
Body Unescape(const std::string& text) {
  Body b;
  if (text.empty() || text[0] != '"') return b.fault = "the template is not quoted", b;
  size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') {
      b.bytes += text[i];
      continue;
    }
    if (++i >= text.size()) return b.fault = "the template ends in an escape", b;
    switch (text[i]) {
      case 'r': b.bytes += '\r'; break;
      case 'n': b.bytes += '\n'; break;
      case 'x': {
        if (i + 2 >= text.size() || !isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(text[i + 2])))
          return b.fault = "an \\x escape without two hex digits", b;
        b.bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      }
      default: b.bytes += text[i]; break;
    }
  }
  if (i >= text.size()) return b.fault = "the template's quote is not closed", b;
  b.tail = text.substr(i + 1);
  // The placeholders: %s{SOURCE(NAME),MAX,ENCODING,CIPHER}.
  static const std::regex kPlaceholder(R"(%s\{(SET|API)\(([A-Za-z0-9_]+)\),([0-9]+),(UTF8)?,(AES|DES)?\})");
  std::string marked;
  size_t at = 0;
  for (size_t p = b.bytes.find("%s{"); p != std::string::npos; p = b.bytes.find("%s{", at)) {
    marked += b.bytes.substr(at, p - at);
    const size_t close = b.bytes.find('}', p);
    std::smatch m;
    const std::string ph = close == std::string::npos ? b.bytes.substr(p) : b.bytes.substr(p, close + 1 - p);
    if (!std::regex_match(ph, m, kPlaceholder)) return b.fault = "a placeholder of no known form: " + ph, b;
    const int max = std::stoi(m[3]);
    if (max < 1 || max > 255) return b.fault = "a placeholder's width outside 1..255: " + ph, b;
    marked += m[4].matched || m[5].matched ? '\x01' : '\x02';
    at = close + 1;
  }
  b.bytes = marked + b.bytes.substr(at);
  return b;
}

// What is wrong with a line (its CR LF taken off); empty when nothing.
// `variable` gets the variable a SET line sets.
std::string LineFault(std::string line, std::string& variable) {
  static const std::string kUel = "\x1B%-12345X";
  if (line.compare(0, kUel.size(), kUel) == 0) line.erase(0, kUel.size());
  for (char c : line)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\x01' && c != '\x02') || c == 0x7F)
      return "a control byte inside the line";
  if (line.compare(0, 4, "@PJL") != 0) return "a line that is not PJL";
  if (line.find("@PJL", 4) != std::string::npos) return "two commands on one line";
  const std::string rest = line.substr(4);
  if (rest.empty() || rest == " EOJ") return {};
  if (rest.compare(0, 9, " COMMENT ") == 0) return rest.find('\x01') == std::string::npos ? "" : "a user's text in a comment";
  static const std::regex kEnter(R"( ENTER LANGUAGE=[A-Z]+)");
  if (std::regex_match(rest, kEnter)) return {};
  // A variable may end in a value (a per-page entry's number); the value is
  // a quoted text or a word without blanks or quotes.
  static const std::regex kSet(R"( SET ([A-Z][A-Z0-9]*)\x02?=("[^"\x01\x02]*(?:[\x01\x02][^"\x01\x02]*)*"|[A-Za-z0-9_.,+\-\x02]+))");
  std::smatch m;
  if (!std::regex_match(rest, m, kSet)) {
    if (rest.find('\x01') != std::string::npos) return "a user's text outside quotes";
    return "a SET of no known form";
  }
  variable = m[1];
  return {};
}

// Entries that set one variable but never go into one job, and why.
struct Exclusive {
  const char* first;
  const char* second;
  const char* why;
};
const Exclusive kExclusive[] = {
    {"DPE_PageNumSkipPages", "DPE_PageNumber",
     "the skip list serves every layout of the page-number dialog but the cover layout, which the other serves"},
    {"ColAdj_Screen", "ColAdj_Screen2",
     "the text group's second screen goes as the photograph and graphics screens only with the colour-adjust "
     "dialog of type 3, where the screens of those groups are not sent"},
};
bool IsExclusive(const std::set<std::string>& entries) {
  if (entries.size() != 2) return false;
  for (const Exclusive& e : kExclusive)
    if (entries.count(e.first) && entries.count(e.second)) return true;
  return false;
}

TEST(PjlCommands, EveryTemplateOfEveryModelIsPjlLinesAPrinterReads) {
  const auto models = ModelCommands();
  ASSERT_EQ(models.size(), 9u);
  std::string faults;
  int count = 0, lines = 0;
  for (const auto& [model, lists] : models) {
    ASSERT_FALSE(lists.start.empty()) << model;
    ASSERT_FALSE(lists.end.empty()) << model;
    std::map<std::string, std::set<std::string>> setBy;  // variable -> the entries that set it
    int enters = 0;
    std::string lastEntry;
    for (const std::vector<Item>* list : {&lists.start, &lists.end})
      for (const Item& item : *list) {
        auto fault = [&](const std::string& what) {
          ++count;
          faults += "\n  " + model + " " + item.entry + "/" + item.name + ": " + what;
        };
        const Body b = Unescape(item.text);
        if (!b.fault.empty()) {
          fault(b.fault);
          continue;
        }
        if (b.tail.find_first_not_of(' ') != std::string::npos && b.tail.find_first_not_of(' ') != b.tail.find("/OMIT"))
          fault("behind the body: " + b.tail);
        if (b.bytes.empty()) continue;  // a record that sends nothing
        // Whole lines: each ends with CR LF; the end of the job may close
        // with the UEL alone.
        std::string bytes = b.bytes;
        const std::string kUel = "\x1B%-12345X";
        if (list == &lists.end && bytes.size() > kUel.size() && bytes.compare(bytes.size() - kUel.size(), kUel.size(), kUel) == 0)
          bytes.erase(bytes.size() - kUel.size());
        if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
          fault("the last line does not end with CR LF");
          continue;
        }
        std::set<std::string> own;
        for (size_t at = 0; at < bytes.size();) {
          const size_t eol = bytes.find("\r\n", at);
          const std::string line = bytes.substr(at, eol - at);
          at = eol + 2;
          ++lines;
          std::string variable;
          if (const std::string f = LineFault(line, variable); !f.empty()) fault(f);
          if (!variable.empty() && !own.insert(variable).second) fault(variable + " set twice by one command");
          if (!variable.empty()) setBy[variable].insert(item.entry);
          if (line.find("ENTER LANGUAGE") != std::string::npos) {
            ++enters;
            if (list != &lists.start || at != bytes.size()) fault("the language switch is not the command's last line");
            if (item.entry != lists.start.back().entry || item.name != lists.start.back().name)
              fault("the language switch is not the last command of the job header");
          }
        }
      }
    if (Unescape(lists.start.front().text).bytes.rfind("\x1B%-12345X@PJL", 0) != 0) {
      ++count;
      faults += "\n  " + model + ": the job header does not open with the UEL";
    }
    if (enters != 1) {
      ++count;
      faults += "\n  " + model + ": " + std::to_string(enters) + " language switches";
    }
    // One variable, one entry: two entries that set it may both go into one job.
    for (const auto& [variable, entries] : setBy)
      if (entries.size() > 1 && !IsExclusive(entries)) {
        ++count;
        faults += "\n  " + model + ": " + variable + " set by";
        for (const std::string& e : entries) faults += " " + e;
      }
  }
  EXPECT_GT(lines, 500);
  EXPECT_EQ(faults, "") << count << " commands a printer cannot read as they stand:";
}

}  // namespace
