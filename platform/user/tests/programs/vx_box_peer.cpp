// A program that asks two questions in message boxes and ends with the two
// answers (first * 100 + second), for the tests of process-run UI scripts.
#include "windows.h"

int main() {
  const int first = MessageBoxW(nullptr, u"Go on?\nReally", u"Peer", MB_YESNO | MB_ICONQUESTION);
  const int second = MessageBoxW(nullptr, u"Done\tnow", u"Peer", MB_OKCANCEL);
  return first * 100 + second;
}
