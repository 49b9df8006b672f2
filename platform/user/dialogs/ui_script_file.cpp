// The user-interface script of a program started as a process: a test names
// a script file in VX_UI_SCRIPT and a record file in VX_UI_RECORD before it
// starts the program.  The script's answers are taken as the program starts
// (as AnswerMessageBox and AnswerDialog would in the test's own process);
// the message boxes and modal dialogs the program showed are written to the
// record file as it ends.  Both variables are removed at once, so the
// programs this one starts see neither.
//
// Script lines (UTF-8):
//   box <answer>              answer of the next message box (IDOK = 1, ...)
//   dialog                    starts the answer of the next modal dialog
//   text <id> <text>          ... types the text into control <id>
//   check <id> <0|1>          ... sets the check box <id>
//   press <id>                ... clicks button <id>
//   key <vk>                  ... presses key <vk> (27 Escape, 13 Enter) in the dialog
//   run                       ... leaves the dialog to itself until it ends
//   await <id>                ... leaves it to itself until control <id> is
//                                 enabled (or the dialog ends)
// Record lines: "box<TAB>caption<TAB>type<TAB>answer<TAB>text" and
// "dialog<TAB>caption<TAB>result<TAB>scripted", texts with "\n", "\t" and
// "\\" escaped.
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "synchapi.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

std::string& RecordPath() {
  static std::string* p = new std::string;
  return *p;
}

std::string Escaped(const std::u16string& text) {
  std::string out;
  for (char c : vx::ToUtf8(text)) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

void WriteRecords() {
  if (RecordPath().empty()) return;
  std::ofstream out(RecordPath(), std::ios::binary | std::ios::app);
  for (const auto& b : vx::ui::MessageBoxes())
    out << "box\t" << Escaped(b.caption) << '\t' << b.type << '\t' << b.answer << '\t' << Escaped(b.text) << '\n';
  for (const auto& d : vx::ui::Dialogs())
    out << "dialog\t" << Escaped(d.caption) << '\t' << d.result << '\t' << (d.scripted ? 1 : 0) << '\n';
}

void ReadScript(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::vector<vx::ui::Step> steps;
  bool inDialog = false;
  auto flush = [&] {
    if (inDialog) vx::ui::AnswerDialog(std::move(steps));
    steps.clear();
    inDialog = false;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "box") {
      flush();
      int answer = 0;
      if (words >> answer) vx::ui::AnswerMessageBox(answer);
    } else if (verb == "dialog") {
      flush();
      inDialog = true;
    } else if (inDialog && verb == "key") {
      int vk = 0;
      if (words >> vk) steps.push_back(vx::ui::Do([vk](HWND dialog) { vx::ui::PressKey(dialog, static_cast<UINT>(vk)); }));
    } else if (inDialog && verb == "run") {
      steps.push_back(vx::ui::RunUntilEnded(INFINITE));
    } else if (inDialog && (verb == "text" || verb == "check" || verb == "press" || verb == "await")) {
      int id = 0;
      if (!(words >> id)) continue;
      if (verb == "press") {
        steps.push_back(vx::ui::Press(id));
      } else if (verb == "await") {
        steps.push_back(vx::ui::RunUntilEnabled(id, INFINITE));
      } else if (verb == "check") {
        int on = 0;
        words >> on;
        steps.push_back(vx::ui::SetCheck(id, on != 0));
      } else {
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        steps.push_back(vx::ui::SetText(id, vx::FromUtf8(rest)));
      }
    }
  }
  flush();
}

__attribute__((constructor)) void TakeUiScript() {
  if (const char* record = getenv("VX_UI_RECORD")) {
    // The records are made before the writer is registered, so that they
    // are still there when it runs at the exit.
    vx::ui::MessageBoxes();
    vx::ui::Dialogs();
    RecordPath() = record;
    atexit(WriteRecords);
    unsetenv("VX_UI_RECORD");
  }
  if (const char* script = getenv("VX_UI_SCRIPT")) {
    ReadScript(script);
    unsetenv("VX_UI_SCRIPT");
  }
}

}  // namespace
