// Answers kept in the system root for programs a test starts as processes:
// a modal dialog or message box with no answer of its own process takes the
// next answer left in the root, and what each program showed is recorded
// there for the test to read.
#include <cstdlib>
#include <string>
#include <vector>

#include "synchapi.h"
#include "../wm/user_internal.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace vx::ui {
namespace {

constexpr const char* kDialogs = "ui.root.dialogs";
constexpr const char* kBoxes = "ui.root.boxes";
constexpr const char* kShown = "ui.root.shown";

// Takes the first line of a setting's lines.
bool TakeLine(const char* key, std::string* line) {
  std::string all = vx::SysSetting(key, "");
  if (all.empty()) return false;
  const size_t end = all.find('\n');
  *line = all.substr(0, end);
  vx::SetSysSetting(key, end == std::string::npos ? "" : all.substr(end + 1));
  return true;
}

void AppendLine(const char* key, const std::string& line) {
  std::string all = vx::SysSetting(key, "");
  vx::SetSysSetting(key, all + line + "\n");
}

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t next = s.find(by, at);
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return out;
    at = next + 1;
  }
}

// One step: "press <id>", "text <id> <text>", "check <id> <0|1>",
// "choose <id> <index>", "await <id>" (the dialog left to itself until the
// control is enabled), "run" (left to itself until it ends); null for
// anything else.
Step StepOf(const std::string& text) {
  if (text == "run") return RunUntilEnded(INFINITE);
  const std::vector<std::string> words = Split(text, ' ');
  if (words.size() < 2) return nullptr;
  if (words[0] == "await") return RunUntilEnabled(static_cast<int>(std::strtol(words[1].c_str(), nullptr, 0)), INFINITE);
  const int id = static_cast<int>(std::strtol(words[1].c_str(), nullptr, 0));
  const std::string rest = words.size() > 2 ? text.substr(words[0].size() + words[1].size() + 2) : std::string();
  if (words[0] == "press") return Press(id);
  if (words[0] == "text") return SetText(id, vx::FromUtf8(rest));
  if (words[0] == "check") return SetCheck(id, rest == "1");
  if (words[0] == "choose") return Choose(id, static_cast<int>(std::strtol(rest.c_str(), nullptr, 10)));
  return nullptr;
}

}  // namespace

void AnswerDialogInRoot(const std::vector<std::string>& steps) {
  vx::SetSysSetting("ui.root.record", "1");
  std::string line;
  for (const std::string& s : steps) line += (line.empty() ? "" : "\t") + s;
  AppendLine(kDialogs, line);
}

void AnswerMessageBoxInRoot(int answer) {
  vx::SetSysSetting("ui.root.record", "1");
  AppendLine(kBoxes, std::to_string(answer));
}

std::vector<std::string> ShownInRoot() {
  std::vector<std::string> lines = Split(vx::SysSetting(kShown, ""), '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace vx::ui

namespace vx::user {

bool TakeRootDialogAnswer(std::vector<vx::ui::Step>* steps) {
  std::string line;
  if (!vx::ui::TakeLine(vx::ui::kDialogs, &line)) return false;
  for (const std::string& s : vx::ui::Split(line, '\t'))
    if (vx::ui::Step step = vx::ui::StepOf(s)) steps->push_back(std::move(step));
  return true;
}

bool TakeRootBoxAnswer(int* answer) {
  std::string line;
  if (!vx::ui::TakeLine(vx::ui::kBoxes, &line)) return false;
  *answer = static_cast<int>(std::strtol(line.c_str(), nullptr, 10));
  return true;
}

void RecordShownInRoot(const std::string& line) {
  // Only while a test keeps answers in the root: other programs record nothing.
  if (vx::SysSetting("ui.root.record", "") == "1") vx::ui::AppendLine(vx::ui::kShown, line);
}

}  // namespace vx::user
