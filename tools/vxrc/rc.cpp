// Resource compiler: preprocessor, parser of the resource-script statements,
// template and table encoders, and the block writer.
#include "rc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "../../platform/include/vx/resource_blob.h"
#include "tool_io.h"

namespace vxrc {
namespace {

// ---------------------------------------------------------------------------
// Text helpers.

std::u16string Utf16(const std::string& s) {
  // The top bits of the lead byte give the length of a sequence, and the bytes after it add six
  // bits each: C3 A9 yields (3 << 6) | 0x29 = 0xE9.
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      n = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      n = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      n = 4;
    } else {
      // A stray continuation byte, or a sequence cut off by the end of the string, becomes U+FFFD
      // and uses up one byte. That way i still advances and the loop ends.
      cp = 0xFFFD;
      n = 1;
    }
    // Code points beyond 16 bits become a surrogate pair. For U+1F600 the remainder 0xF600 gives
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

// Changes ASCII letters and nothing else, so the bytes of a UTF-8 sequence, which lie outside a to
// z, pass through intact.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Callers append "/" and a file name to the result. A bare name gives ".", and a file in the root
// directory gives an empty string, which still makes a correct path once the slash is added.
std::string DirOf(const std::string& path) {
  size_t p = path.find_last_of('/');
  return p == std::string::npos ? "." : path.substr(0, p);
}

// Thrown for problems in the input. CompileText and CompileFile turn it into an entry of
// Result::errors, where nothing adds a position, so the message has to carry the file and line
// itself. Directive also catches it around the value of a #define.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Scripts, headers and the files resources take in are far below this.
constexpr size_t kMaxInputFile = 64u << 20;
// Tokens one macro may expand to, and tokens of a whole compilation.
constexpr size_t kMaxExpansion = 1u << 16;
constexpr size_t kMaxTokens = 2u << 20;

// Reads a file the compilation needs; `where` leads the message of an error.
std::string ReadFile(const std::string& path, const std::string& where) {
  std::string out, error;
  if (!vx::tool::ReadInputFile(path, kMaxInputFile, &out, &error)) throw Error(where + "cannot read " + path + ": " + error);
  // A UTF-8 byte-order mark is not part of the text.
  if (out.size() >= 3 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
  return out;
}

// Whether a path names anything; reading it then says what is wrong with
// what it names (opening it here could wait on a FIFO).
bool PathExists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// ---------------------------------------------------------------------------
// Tokens and the preprocessor.

enum class Tok { End, Ident, Number, String, Punct };

// One lexical unit. The place travels with the token because the parser works on one flat list
// gathered from the script and its includes, and could not tell afterwards which file a token came
// from.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier, punctuation, or the string's bytes (UTF-8)
  // Set for Number tokens, where Tokenize keeps it between 0 and 0xFFFFFFFF; negative values arise
  // from the unary minus in Stream. The spelling of a number, suffix included, stays in text,
  // where RawBlock looks for an L.
  int64_t number = 0;
  std::string where;  // "file:line"
};

// Built-in names a script may use without including the platform headers.
const std::map<std::string, int64_t>& Builtins() {
  // Stream::Primary looks these names up after macro expansion, so a script's own #define of the
  // same name wins. The values are held in 64 bits, which keeps 0x80000000 positive. Some bits
  // carry two names, such as 0x00020000 for WS_GROUP and WS_MINIMIZEBOX, because controls and
  // top-level windows read them differently.
  static const std::map<std::string, int64_t> m = {
      {"WS_OVERLAPPED", 0},
      {"WS_POPUP", 0x80000000},
      {"WS_CHILD", 0x40000000},
      {"WS_MINIMIZE", 0x20000000},
      {"WS_VISIBLE", 0x10000000},
      {"WS_DISABLED", 0x08000000},
      {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000},
      {"WS_MAXIMIZE", 0x01000000},
      {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000},
      {"WS_DLGFRAME", 0x00400000},
      {"WS_VSCROLL", 0x00200000},
      {"WS_HSCROLL", 0x00100000},
      {"WS_SYSMENU", 0x00080000},
      {"WS_THICKFRAME", 0x00040000},
      {"WS_GROUP", 0x00020000},
      {"WS_TABSTOP", 0x00010000},
      {"WS_MINIMIZEBOX", 0x00020000},
      {"WS_MAXIMIZEBOX", 0x00010000},
      {"WS_EX_DLGMODALFRAME", 0x1},
      {"WS_EX_NOPARENTNOTIFY", 0x4},
      {"WS_EX_TOPMOST", 0x8},
      {"WS_EX_ACCEPTFILES", 0x10},
      {"WS_EX_TRANSPARENT", 0x20},
      {"WS_EX_TOOLWINDOW", 0x80},
      {"WS_EX_WINDOWEDGE", 0x100},
      {"WS_EX_CLIENTEDGE", 0x200},
      {"WS_EX_CONTEXTHELP", 0x400},
      {"WS_EX_RIGHT", 0x1000},
      {"WS_EX_CONTROLPARENT", 0x10000},
      {"WS_EX_STATICEDGE", 0x20000},
      {"WS_EX_APPWINDOW", 0x40000},
      {"DS_ABSALIGN", 0x1},
      {"DS_SYSMODAL", 0x2},
      {"DS_3DLOOK", 0x4},
      {"DS_FIXEDSYS", 0x8},
      {"DS_NOFAILCREATE", 0x10},
      {"DS_LOCALEDIT", 0x20},
      {"DS_SETFONT", 0x40},
      {"DS_MODALFRAME", 0x80},
      {"DS_NOIDLEMSG", 0x100},
      {"DS_SETFOREGROUND", 0x200},
      {"DS_CONTROL", 0x400},
      {"DS_CENTER", 0x800},
      {"DS_CENTERMOUSE", 0x1000},
      {"DS_CONTEXTHELP", 0x2000},
      {"DS_SHELLFONT", 0x48},
      {"SS_LEFT", 0x0},
      {"SS_CENTER", 0x1},
      {"SS_RIGHT", 0x2},
      {"SS_ICON", 0x3},
      {"SS_BLACKRECT", 0x4},
      {"SS_GRAYRECT", 0x5},
      {"SS_WHITERECT", 0x6},
      {"SS_BLACKFRAME", 0x7},
      {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9},
      {"SS_SIMPLE", 0xB},
      {"SS_LEFTNOWORDWRAP", 0xC},
      {"SS_OWNERDRAW", 0xD},
      {"SS_BITMAP", 0xE},
      {"SS_ETCHEDHORZ", 0x10},
      {"SS_ETCHEDVERT", 0x11},
      {"SS_ETCHEDFRAME", 0x12},
      {"SS_NOPREFIX", 0x80},
      {"SS_NOTIFY", 0x100},
      {"SS_CENTERIMAGE", 0x200},
      {"SS_SUNKEN", 0x1000},
      {"SS_ENDELLIPSIS", 0x4000},
      {"BS_PUSHBUTTON", 0x0},
      {"BS_DEFPUSHBUTTON", 0x1},
      {"BS_CHECKBOX", 0x2},
      {"BS_AUTOCHECKBOX", 0x3},
      {"BS_RADIOBUTTON", 0x4},
      {"BS_3STATE", 0x5},
      {"BS_AUTO3STATE", 0x6},
      {"BS_GROUPBOX", 0x7},
      {"BS_USERBUTTON", 0x8},
      {"BS_AUTORADIOBUTTON", 0x9},
      {"BS_PUSHBOX", 0xA},
      {"BS_OWNERDRAW", 0xB},
      {"BS_LEFTTEXT", 0x20},
      {"BS_ICON", 0x40},
      {"BS_BITMAP", 0x80},
      {"BS_LEFT", 0x100},
      {"BS_RIGHT", 0x200},
      {"BS_CENTER", 0x300},
      {"BS_TOP", 0x400},
      {"BS_BOTTOM", 0x800},
      {"BS_VCENTER", 0xC00},
      {"BS_PUSHLIKE", 0x1000},
      {"BS_MULTILINE", 0x2000},
      {"BS_NOTIFY", 0x4000},
      {"BS_FLAT", 0x8000},
      {"ES_LEFT", 0x0},
      {"ES_CENTER", 0x1},
      {"ES_RIGHT", 0x2},
      {"ES_MULTILINE", 0x4},
      {"ES_UPPERCASE", 0x8},
      {"ES_LOWERCASE", 0x10},
      {"ES_PASSWORD", 0x20},
      {"ES_AUTOVSCROLL", 0x40},
      {"ES_AUTOHSCROLL", 0x80},
      {"ES_NOHIDESEL", 0x100},
      {"ES_OEMCONVERT", 0x400},
      {"ES_READONLY", 0x800},
      {"ES_WANTRETURN", 0x1000},
      {"ES_NUMBER", 0x2000},
      {"CBS_SIMPLE", 0x1},
      {"CBS_DROPDOWN", 0x2},
      {"CBS_DROPDOWNLIST", 0x3},
      {"CBS_OWNERDRAWFIXED", 0x10},
      {"CBS_OWNERDRAWVARIABLE", 0x20},
      {"CBS_AUTOHSCROLL", 0x40},
      {"CBS_OEMCONVERT", 0x80},
      {"CBS_SORT", 0x100},
      {"CBS_HASSTRINGS", 0x200},
      {"CBS_NOINTEGRALHEIGHT", 0x400},
      {"CBS_DISABLENOSCROLL", 0x800},
      {"CBS_UPPERCASE", 0x2000},
      {"CBS_LOWERCASE", 0x4000},
      {"LBS_NOTIFY", 0x1},
      {"LBS_SORT", 0x2},
      {"LBS_NOREDRAW", 0x4},
      {"LBS_MULTIPLESEL", 0x8},
      {"LBS_OWNERDRAWFIXED", 0x10},
      {"LBS_OWNERDRAWVARIABLE", 0x20},
      {"LBS_HASSTRINGS", 0x40},
      {"LBS_USETABSTOPS", 0x80},
      {"LBS_NOINTEGRALHEIGHT", 0x100},
      {"LBS_MULTICOLUMN", 0x200},
      {"LBS_WANTKEYBOARDINPUT", 0x400},
      {"LBS_EXTENDEDSEL", 0x800},
      {"LBS_DISABLENOSCROLL", 0x1000},
      {"LBS_NOSEL", 0x4000},
      {"LBS_STANDARD", 0x00A00003},
      {"SBS_HORZ", 0x0},
      {"SBS_VERT", 0x1},
      {"UDS_WRAP", 0x1},
      {"UDS_SETBUDDYINT", 0x2},
      {"UDS_ALIGNRIGHT", 0x4},
      {"UDS_ALIGNLEFT", 0x8},
      {"UDS_AUTOBUDDY", 0x10},
      {"UDS_ARROWKEYS", 0x20},
      {"UDS_HORZ", 0x40},
      {"UDS_NOTHOUSANDS", 0x80},
      {"UDS_HOTTRACK", 0x100},
      {"TBS_AUTOTICKS", 0x1},
      {"TBS_VERT", 0x2},
      {"TBS_HORZ", 0x0},
      {"TBS_TOP", 0x4},
      {"TBS_BOTTOM", 0x0},
      {"TBS_LEFT", 0x4},
      {"TBS_RIGHT", 0x0},
      {"TBS_BOTH", 0x8},
      {"TBS_NOTICKS", 0x10},
      {"TBS_ENABLESELRANGE", 0x20},
      {"TBS_FIXEDLENGTH", 0x40},
      {"TBS_NOTHUMB", 0x80},
      {"TBS_TOOLTIPS", 0x100},
      {"LVS_ICON", 0x0},
      {"LVS_REPORT", 0x1},
      {"LVS_SMALLICON", 0x2},
      {"LVS_LIST", 0x3},
      {"LVS_SINGLESEL", 0x4},
      {"LVS_SHOWSELALWAYS", 0x8},
      {"LVS_SORTASCENDING", 0x10},
      {"LVS_SORTDESCENDING", 0x20},
      {"LVS_SHAREIMAGELISTS", 0x40},
      {"LVS_NOLABELWRAP", 0x80},
      {"LVS_AUTOARRANGE", 0x100},
      {"LVS_EDITLABELS", 0x200},
      {"LVS_OWNERDRAWFIXED", 0x400},
      {"LVS_NOSCROLL", 0x2000},
      {"LVS_NOCOLUMNHEADER", 0x4000},
      {"LVS_NOSORTHEADER", 0x8000},
      {"TCS_TABS", 0x0},
      {"TCS_BUTTONS", 0x100},
      {"TCS_MULTILINE", 0x200},
      {"TCS_FIXEDWIDTH", 0x400},
      {"TCS_TOOLTIPS", 0x4000},
      {"TCS_FOCUSNEVER", 0x8000},
      {"ACS_CENTER", 0x1},
      {"ACS_TRANSPARENT", 0x2},
      {"ACS_AUTOPLAY", 0x4},
      {"IDOK", 1},
      {"IDCANCEL", 2},
      {"IDABORT", 3},
      {"IDRETRY", 4},
      {"IDIGNORE", 5},
      {"IDYES", 6},
      {"IDNO", 7},
      {"IDCLOSE", 8},
      {"IDHELP", 9},
      {"IDC_STATIC", -1},
      {"LANG_NEUTRAL", 0x00},
      {"LANG_ENGLISH", 0x09},
      {"LANG_GERMAN", 0x07},
      {"LANG_FRENCH", 0x0C},
      {"LANG_JAPANESE", 0x11},
      {"SUBLANG_NEUTRAL", 0x00},
      {"SUBLANG_DEFAULT", 0x01},
      {"SUBLANG_SYS_DEFAULT", 0x02},
      {"SUBLANG_ENGLISH_US", 0x01},
      {"SUBLANG_ENGLISH_UK", 0x02},
      {"SUBLANG_JAPANESE_JAPAN", 0x01},
      {"FW_NORMAL", 400},
      {"FW_BOLD", 700},
  };
  return m;
}

// Maps the constants that a CONTROL statement may give as its class to the window class names
// behind them. They are kept apart from Builtins because their values are text, which the integer
// expressions cannot hold. The lookup in ControlStatement is case-sensitive.
const std::map<std::string, std::string>& BuiltinClassNames() {
  static const std::map<std::string, std::string> m = {
      {"UPDOWN_CLASS", "msctls_updown32"},   {"TRACKBAR_CLASS", "msctls_trackbar32"},
      {"PROGRESS_CLASS", "msctls_progress32"}, {"WC_LISTVIEW", "SysListView32"},
      {"WC_TABCONTROL", "SysTabControl32"}, {"WC_TREEVIEW", "SysTreeView32"},
      {"ANIMATE_CLASS", "SysAnimate32"},    {"WC_BUTTON", "Button"},
      {"WC_EDIT", "Edit"},                  {"WC_STATIC", "Static"},
      {"WC_COMBOBOX", "ComboBox"},          {"WC_LISTBOX", "ListBox"},
  };
  return m;
}

// An object-like macro, kept as unexpanded tokens. Names inside the body are resolved when the
// macro is used, so it may refer to one that is defined after it.
struct Macro {
  std::vector<Token> body;
};

// Turns the script and its includes into one token list and a macro table. Include splits a text
// into lines and hands those that start with '#' to Directive, which may call Include again; other
// active lines go through Tokenize into tokens_. Macros in those lines are left alone here, since
// Stream expands them once the whole input has been read.
class Preprocessor {
 public:
  // Command-line definitions are in place before the first line is read, so they can steer #if and
  // #ifdef. Both arguments are kept as references and have to outlive this object.
  Preprocessor(const Options& opt, Result& result) : opt_(opt), result_(result) {
    for (auto& [name, value] : opt.defines) Define(name, value, "<command line>");
  }

  // Processes the text of one file. With headerOnly the directives still run, which brings in the
  // #define lines, but other lines are dropped, because C declarations would not parse as resource
  // statements. A nested file shares the conditions, macros and tokens of the one that includes
  // it.
  void Include(const std::string& text, const std::string& name, bool headerOnly) {
    // A file that includes itself without a guard is stopped at level 33 instead of exhausting the
    // stack.
    if (++depth_ > 32) throw Error(name + ": includes nested too deeply");
    total_input_ += text.size();
    // Nesting depth does not bound the work, as one file may be included many times side by side.
    // The bytes of a repeated include are therefore counted again, up to 4 * 64 MiB = 256 MiB.
    if (total_input_ > 4 * kMaxInputFile)
      throw Error(name + ": the script and its includes are larger than " + std::to_string(4 * kMaxInputFile) +
                  " bytes");
    // Comments are removed while the text is still whole, because a block comment can span lines.
    // StripComments keeps the newlines inside it, so lineNo goes on matching the file.
    std::string clean = StripComments(text, name);
    std::istringstream in(clean);
    std::string line, pending;
    int lineNo = 0, startLine = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (pending.empty()) startLine = lineNo;
      if (!line.empty() && line.back() == '\\') {
        // The space stands in for the backslash and keeps the words on both sides apart.
        pending += line.substr(0, line.size() - 1) + " ";
        continue;
      }
      line = pending + line;
      pending.clear();
      std::string where = name + ":" + std::to_string(startLine);
      size_t first = line.find_first_not_of(" \t");
      // Directives are handed over even inside a skipped branch, since Directive has to follow
      // nested #if and #endif there. It tests Active itself before it acts on the others.
      if (first != std::string::npos && line[first] == '#') {
        Directive(line.substr(first + 1), where, name);
        continue;
      }
      if (!Active() || headerOnly) continue;
      Tokenize(line, where, tokens_);
    }
    // The condition stack is shared with nested files, so the test waits until the outermost text
    // ends. At that point an #if left open in an include is noticed as well.
    if (!conds_.empty() && depth_ == 1) throw Error(name + ": #if without #endif");
    --depth_;
  }

  std::vector<Token>& Tokens() { return tokens_; }
  const std::map<std::string, Macro>& Macros() const { return macros_; }

  // Appends the tokens of one line to out. It knows nothing of macros, so script lines, macro
  // values and #if conditions can share it. A character it does not recognise becomes a
  // one-character Punct instead of an error, which leaves it to the parser to object if that token
  // is ever reached.
  static void Tokenize(const std::string& line, const std::string& where, std::vector<Token>& out) {
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        ++i;
        continue;
      }
      Token t;
      t.where = where;
      // The prefix of a wide string is dropped, since text is kept as UTF-8 and converted by Utf16
      // where a resource needs 16-bit units. An identifier that ends in L is not affected, because
      // the identifier branch has consumed it whole by then.
      if ((c == 'L' || c == 'u') && i + 1 < line.size() && line[i + 1] == '"') {
        ++i;
        c = '"';
      }
      if (c == '"') {
        t.kind = Tok::String;
        ++i;
        while (true) {
          if (i >= line.size()) throw Error(where + ": unterminated string");
          char d = line[i++];
          if (d == '"') {
            // Two quotes in a row stand for one quote character inside the string, so "a""b"
            // yields a"b, while a single quote ends it.
            if (i < line.size() && line[i] == '"') {
              t.text.push_back('"');
              ++i;
              continue;
            }
            break;
          }
          if (d == '\\' && i < line.size()) {
            char e = line[i++];
            switch (e) {
              case 'n': t.text.push_back('\n'); break;
              case 't': t.text.push_back('\t'); break;
              case 'r': t.text.push_back('\r'); break;
              case 'a': t.text.push_back('\b'); break;
              case '0': t.text.push_back('\0'); break;
              case 'x': {
                unsigned v = 0;
                int n = 0;
                // At most four digits are taken, so v stays within 0xFFFF and three UTF-8 bytes
                // are enough below. The read is greedy: \x41B is the code point 0x41B, not an A
                // followed by a B.
                while (i < line.size() && n < 4 && isxdigit(static_cast<unsigned char>(line[i]))) {
                  v = v * 16 + static_cast<unsigned>(isdigit(static_cast<unsigned char>(line[i])) ? line[i] - '0' : (tolower(line[i]) - 'a' + 10));
                  ++i;
                  ++n;
                }
                // Encode the code point as UTF-8 so it survives to UTF-16.
                if (v < 0x80) {
                  t.text.push_back(static_cast<char>(v));
                } else if (v < 0x800) {
                  // For 0xE9 the two bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, which Utf16
                  // later joins to 0xE9 again.
                  t.text.push_back(static_cast<char>(0xC0 | (v >> 6)));
                  t.text.push_back(static_cast<char>(0x80 | (v & 0x3F)));
                } else {
                  t.text.push_back(static_cast<char>(0xE0 | (v >> 12)));
                  t.text.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
                  t.text.push_back(static_cast<char>(0x80 | (v & 0x3F)));
                }
                break;
              }
              default: t.text.push_back(e); break;
            }
            continue;
          }
          t.text.push_back(d);
        }
      } else if (isdigit(static_cast<unsigned char>(c))) {
        t.kind = Tok::Number;
        size_t j = i;
        int base = 10;
        if (c == '0' && j + 1 < line.size() && (line[j + 1] == 'x' || line[j + 1] == 'X')) {
          base = 16;
          j += 2;
        }
        int64_t v = 0;
        // In base 10 the first character is already known to be a digit. After 0x at least one hex
        // digit still has to follow, or the number is refused.
        bool any = base == 10;
        while (j < line.size() && isxdigit(static_cast<unsigned char>(line[j]))) {
          char d = line[j];
          int dv = isdigit(static_cast<unsigned char>(d)) ? d - '0' : (tolower(d) - 'a' + 10);
          // The scan accepts hex digits and stops at the first one that does not fit the base, so
          // 12ab yields the number 12 and leaves ab for the next token. A leading zero does not
          // change the base: 010 is ten.
          if (dv >= base) break;
          v = v * base + dv;
          // Testing after each digit keeps v from overflowing, since it is at most 0xFFFFFFFF when
          // the next step multiplies it by 10 or 16.
          if (v > 0xFFFFFFFFLL) throw Error(where + ": number too large");
          any = true;
          ++j;
        }
        if (!any) throw Error(where + ": bad number");
        while (j < line.size() && (line[j] == 'L' || line[j] == 'l' || line[j] == 'U' || line[j] == 'u')) ++j;
        t.number = v;
        t.text = line.substr(i, j - i);
        i = j;
      } else if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
        t.kind = Tok::Ident;
        size_t j = i;
        while (j < line.size() && (isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
        t.text = line.substr(i, j - i);
        i = j;
      } else {
        t.kind = Tok::Punct;
        static const char* two[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
        t.text = std::string(1, c);
        // A two-character operator replaces the single character, so << does not arrive as two
        // tokens. On the last character of the line compare sees a shorter piece and cannot match.
        for (const char* p : two)
          if (line.compare(i, 2, p) == 0) t.text = p;
        i += t.text.size();
      }
      out.push_back(std::move(t));
    }
  }

  // Expands an identifier's macro, recursively, into `out`.  False when the
  // name is no macro.
  bool Expand(const Token& t, std::vector<Token>& out, int depth = 0) const {
    // The replacement is appended depth first: a name in the body is tried as a macro itself and
    // is appended as it stands when it is none. With A defined as B + 1 and B as 2, expanding A
    // appends 2, + and 1.
    auto it = macros_.find(t.text);
    if (it == macros_.end()) return false;
    // A macro that leads back to itself is not recognised as such but runs into this limit. A
    // definition like #define X X is therefore accepted and becomes an error once X is used.
    if (depth > 64) throw Error(t.where + ": macro " + t.text + " expands without end");
    const size_t start = out.size();
    for (const Token& b : it->second.body) {
      Token copy = b;
      // Errors should point at the line that uses the macro, not at the one that defines it.
      copy.where = t.where;
      if (b.kind != Tok::Ident || !Expand(copy, out, depth + 1)) out.push_back(copy);
      // The depth limit does not bound the size: if each macro names the next one twice, 17 levels
      // already give 131072 tokens. Counting from start measures this expansion alone, while the
      // second test covers the whole list.
      if (out.size() - start > kMaxExpansion || out.size() > kMaxTokens)
        throw Error(t.where + ": macro " + t.text + " expands to more than " + std::to_string(kMaxExpansion) +
                    " tokens");
    }
    return true;
  }

 private:
  // Replaces comments with white space and copies strings unchanged, so that a // inside quotes
  // survives. The string state also ends at a newline, which confines an unbalanced quote to its
  // own line.
  static std::string StripComments(const std::string& s, const std::string& name) {
    std::string out;
    out.reserve(s.size());
    bool str = false;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (str) {
        out.push_back(c);
        if (c == '"') str = false;
        if (c == '\n') str = false;
        continue;
      }
      if (c == '"') {
        str = true;
        out.push_back(c);
      } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
        while (i < s.size() && s[i] != '\n') ++i;
        // The inner loop stopped on the newline and the outer one steps over it, so it has to be
        // written here to keep the line count.
        out.push_back('\n');
      } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        const size_t start = i;
        i += 2;
        while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
          if (s[i] == '\n') out.push_back('\n');
          ++i;
        }
        if (i + 1 >= s.size()) {
          const auto line = 1 + std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(start), '\n');
          throw Error(name + ":" + std::to_string(line) + ": comment without an end");
        }
        ++i;
        out.push_back(' ');
      } else {
        out.push_back(c);
      }
    }
    return out;
  }

  // A line counts when the current branch is live at each open level. A true condition nested in a
  // skipped branch is not enough, which is why the whole stack is searched and not just its top.
  bool Active() const {
    for (const auto& c : conds_)
      if (!c.taking) return false;
    return true;
  }

  // The value is tokenized before macros_ is touched, so a value that throws leaves the table as
  // it was. A second definition of a name silently replaces the first.
  void Define(const std::string& name, const std::string& value, const std::string& where) {
    Macro m;
    Tokenize(value, where, m.body);
    macros_[name] = std::move(m);
  }

  int64_t EvalCondition(const std::string& expr, const std::string& where, const std::string& file);

  void Directive(const std::string& rest, const std::string& where, const std::string& file) {
    std::vector<Token> t;
    // Directive lines of headers may hold C that is no resource script; only
    // the directives' own words need to tokenize.
    std::string word;
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string::npos) return;
    size_t j = i;
    while (j < rest.size() && (isalnum(static_cast<unsigned char>(rest[j])) || rest[j] == '_')) ++j;
    word = rest.substr(i, j - i);
    std::string arg = j < rest.size() ? rest.substr(j) : "";
    size_t a = arg.find_first_not_of(" \t");
    arg = a == std::string::npos ? "" : arg.substr(a);
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t')) arg.pop_back();
    if (word == "ifdef" || word == "ifndef") {
      // Built-in names count as defined, which lets a script guard its own definitions of them
      // with #ifndef.
      bool def = macros_.count(arg) || Builtins().count(arg);
      bool take = word == "ifdef" ? def : !def;
      conds_.push_back({take, take});
      return;
    }
    if (word == "if") {
      // In a skipped branch the condition is not evaluated, as its text may make no sense there.
      // The entry is pushed all the same, so that the matching #endif pops this level and not an
      // outer one.
      bool take = Active() && EvalCondition(arg, where, file) != 0;
      conds_.push_back({take, take});
      return;
    }
    if (word == "elif") {
      if (conds_.empty()) throw Error(where + ": #elif without #if");
      auto& c = conds_.back();
      c.taking = false;
      bool outer = Active();
      if (!c.taken && outer && EvalCondition(arg, where, file) != 0) {
        c.taking = true;
        c.taken = true;
      }
      return;
    }
    if (word == "else") {
      if (conds_.empty()) throw Error(where + ": #else without #if");
      auto& c = conds_.back();
      // The #else branch is live when no earlier branch of its group was. An enclosing skipped
      // branch needs no test here, because Active looks at the outer levels too.
      c.taking = !c.taken;
      c.taken = true;
      return;
    }
    if (word == "endif") {
      if (conds_.empty()) throw Error(where + ": #endif without #if");
      conds_.pop_back();
      return;
    }
    // The conditionals above must be followed in skipped text too. From here on directives have
    // effects, so in a skipped branch they are ignored, unknown words included.
    if (!Active()) return;
    if (word == "define") {
      size_t k = 0;
      while (k < arg.size() && (isalnum(static_cast<unsigned char>(arg[k])) || arg[k] == '_')) ++k;
      std::string name = arg.substr(0, k);
      if (name.empty()) throw Error(where + ": #define without a name");
      // A parenthesis marks a parameter list when it touches the name. In #define X (1) a blank
      // comes between, so the parenthesis belongs to the value.
      if (k < arg.size() && arg[k] == '(') return;  // function-like macros mean nothing here
      // Define throws when, for example, the value holds a string that does not end. Erasing the
      // name then keeps an earlier value from being used in place of the one that could not be
      // read.
      try {
        Define(name, arg.substr(k), where);
      } catch (const Error&) {
        // A header's definition that is no resource-script value is skipped.
        macros_.erase(name);
      }
      return;
    }
    if (word == "undef") {
      macros_.erase(arg);
      return;
    }
    if (word == "include") {
      if (arg.size() < 2) throw Error(where + ": #include needs a file");
      bool system = arg[0] == '<';
      // Takes the text between the delimiters. For "res.h" the closing quote is at index 6, so
      // substr(1, 5) yields res.h.
      std::string f = arg.substr(1, arg.find(system ? '>' : '"', 1) - 1);
      // file is the path of the text being read, not of the main script, so a quoted name is
      // looked up beside the file that includes it.
      std::string path = Find(f, DirOf(file), system);
      if (path.empty()) {
        // The platform's own headers are known to the compiler already.
        if (system) return;
        throw Error(where + ": cannot find " + f);
      }
      std::string text = ReadFile(path, where + ": ");
      // Added once per inclusion and before the file is parsed, so the list names a file even when
      // an error is found inside it.
      result_.dependencies.push_back(path);
      std::string lower = path;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      // The extension, compared without case, decides how the file is read. A .h or .hpp
      // contributes its directives alone, whereas an included .rc adds its statements to the token
      // list.
      bool header = lower.size() > 2 && (lower.compare(lower.size() - 2, 2, ".h") == 0 ||
                                         (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".hpp") == 0));
      Include(text, path, header);
      return;
    }
    if (word == "pragma" || word == "error" || word == "line" || word.empty()) {
      if (word == "error") throw Error(where + ": #error " + arg);
      return;
    }
    throw Error(where + ": unknown directive #" + word);
  }

  // Returns the first candidate that exists, or an empty string. An absolute path is taken as it
  // is. A quoted name is tried in dir and then in the -I directories in their given order; a name
  // in angle brackets skips dir.
  std::string Find(const std::string& f, const std::string& dir, bool system) const {
    auto exists = PathExists;
    if (!f.empty() && f[0] == '/') return exists(f) ? f : "";
    if (!system && exists(dir + "/" + f)) return dir + "/" + f;
    for (const auto& d : opt_.includeDirs)
      if (exists(d + "/" + f)) return d + "/" + f;
    return "";
  }

  // One open #if group. taking says whether the current branch is live at this level, and taken
  // whether some branch of the group has been live already, which is what a later #else goes by.
  struct Cond {
    bool taking;
    bool taken;
  };
  const Options& opt_;
  Result& result_;
  std::map<std::string, Macro> macros_;
  std::vector<Cond> conds_;
  // Filled in reading order, with the lines of an include standing where its directive was.
  // CompileText moves the list out when the input is finished.
  std::vector<Token> tokens_;
  int depth_ = 0;
  size_t total_input_ = 0;
};

// ---------------------------------------------------------------------------
// Expressions over a token stream (macros expanded on the way).

class Stream {
 public:
  // Expansion is done here, so the parser meets no macro names and Peek can look ahead by plain
  // index. Afterwards out_ no longer changes, so a reference returned by Peek stays valid while
  // pos_ moves on.
  Stream(std::vector<Token> toks, const Preprocessor* pp) : pp_(pp) {
    // Expand macros up front; keep names that are no macro.
    for (Token& t : toks) {
      if (t.kind == Tok::Ident && pp_ && pp_->Expand(t, out_)) continue;
      out_.push_back(std::move(t));
    }
  }
  const Token& Peek(size_t k = 0) const {
    // Past the end callers get a shared End token, so looking ahead needs no bounds check of its
    // own.
    static const Token end;
    return pos_ + k < out_.size() ? out_[pos_ + k] : end;
  }
  Token Next() {
    Token t = Peek();
    // At the end the position stays put and End tokens keep coming. A loop that waits for a
    // certain token therefore has to test AtEnd too, or it would not finish.
    if (pos_ < out_.size()) ++pos_;
    return t;
  }
  bool AtEnd() const { return pos_ >= out_.size(); }
  bool IsPunct(const char* p, size_t k = 0) const { return Peek(k).kind == Tok::Punct && Peek(k).text == p; }
  // Keywords match in either case because the token is upper-cased for the comparison, so w itself
  // must be given in upper case.
  bool IsWord(const char* w, size_t k = 0) const {
    return Peek(k).kind == Tok::Ident && Upper(Peek(k).text) == w;
  }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    ++pos_;
    return true;
  }
  void Expect(const char* p) {
    if (!Accept(p)) throw Error(Where() + ": expected '" + p + "' before '" + Peek().text + "'");
  }
  std::string Where() const {
    // At the end no token is left to ask, so the place of the last one is the nearest hint for an
    // error message.
    if (!AtEnd()) return Peek().where;
    return out_.empty() ? std::string("<end>") : out_.back().where;
  }

  // Full expression with C precedence; `defined(X)` when `pp` answers it.
  int64_t Expr() { return Or(); }
  // An expression without '|', for the terms of style lists.
  int64_t Term() { return Xor(); }

  // Set when the stream holds an #if condition. Besides answering defined, its presence makes
  // Primary take unknown names as 0, where a statement of the script gets an error.
  std::function<bool(const std::string&)> definedQuery;

 private:
  int64_t Or() {
    int64_t v = LogAnd();
    while (IsPunct("||") || IsPunct("|")) {
      bool logical = Next().text == "||";
      // The right operand is parsed before its value is combined, because its tokens must be
      // consumed whatever the left side is. Writing v || Parse() style code here would leave them
      // in the stream.
      int64_t r = LogAnd();
      v = logical ? (v || r) : (v | r);
    }
    return v;
  }
  int64_t LogAnd() {
    int64_t v = Xor();
    while (Accept("&&")) {
      // Parsed into a variable first for the same reason as in Or: && would skip the call, and
      // with it the tokens, when v is 0.
      int64_t r = Xor();
      v = v && r;
    }
    return v;
  }
  int64_t Xor() {
    int64_t v = And();
    while (Accept("^")) v ^= And();
    return v;
  }
  int64_t And() {
    int64_t v = Equality();
    while (Accept("&")) v &= Equality();
    return v;
  }
  int64_t Equality() {
    int64_t v = Shift();
    while (IsPunct("==") || IsPunct("!=") || IsPunct("<") || IsPunct(">") || IsPunct("<=") || IsPunct(">=")) {
      std::string op = Next().text;
      int64_t r = Shift();
      if (op == "==") v = v == r;
      else if (op == "!=") v = v != r;
      else if (op == "<") v = v < r;
      else if (op == ">") v = v > r;
      else if (op == "<=") v = v <= r;
      else v = v >= r;
    }
    return v;
  }
  int64_t Shift() {
    int64_t v = Add();
    while (IsPunct("<<") || IsPunct(">>")) {
      bool left = Next().text == "<<";
      int64_t r = Add();
      // C++ leaves shifts of a 64-bit value by a negative count or by 64 and more undefined, so
      // they are refused before the operator is applied.
      if (r < 0 || r > 63) throw Error(Where() + ": shift out of range");
      v = left ? (v << r) : (v >> r);
    }
    return v;
  }
  int64_t Add() {
    int64_t v = Mul();
    while (IsPunct("+") || IsPunct("-")) {
      bool plus = Next().text == "+";
      int64_t r = Mul();
      v = plus ? v + r : v - r;
    }
    return v;
  }
  int64_t Mul() {
    int64_t v = Unary();
    while (IsPunct("*") || IsPunct("/") || IsPunct("%")) {
      std::string op = Next().text;
      int64_t r = Unary();
      // One test serves both / and %. For * a zero on the right is an ordinary operand.
      if (op != "*" && r == 0) throw Error(Where() + ": division by zero");
      v = op == "*" ? v * r : op == "/" ? v / r : v % r;
    }
    return v;
  }
  // Recursion lets prefixes stack, as in ~-1. The operators work on 64 bits, so ~1 has its upper
  // half set until a caller such as Style cuts the value to 32 bits.
  int64_t Unary() {
    if (Accept("-")) return -Unary();
    if (Accept("+")) return Unary();
    if (Accept("~")) return ~Unary();
    if (Accept("!")) return !Unary();
    return Primary();
  }
  int64_t Primary() {
    if (Accept("(")) {
      // A cast such as (DWORD) is read past.
      if (Peek().kind == Tok::Ident && IsPunct(")", 1) && !Builtins().count(Peek().text)) {
        // A lone identifier in brackets that is no built-in name is taken for a type, and the
        // value after it is not narrowed: (WORD)5 yields 5. (IDOK) goes on to the expression below
        // and yields 1. Constants the script defines have become numbers by now, so they do not
        // look like types.
        Next();
        Next();
        return Unary();
      }
      int64_t v = Expr();
      Expect(")");
      return v;
    }
    Token t = Next();
    if (t.kind == Tok::Number) return t.number;
    if (t.kind == Tok::Ident) {
      if (t.text == "defined" && definedQuery) {
        bool paren = Accept("(");
        Token n = Next();
        if (paren) Expect(")");
        return definedQuery(n.text) ? 1 : 0;
      }
      auto it = Builtins().find(t.text);
      if (it != Builtins().end()) return it->second;
      if (definedQuery) return 0;  // unknown names are 0 in #if
      throw Error(t.where + ": unknown name " + t.text);
    }
    throw Error(t.where + ": expected a value, found '" + t.text + "'");
  }

  const Preprocessor* pp_;
  std::vector<Token> out_;
  size_t pos_ = 0;
};

int64_t Preprocessor::EvalCondition(const std::string& expr, const std::string& where, const std::string& file) {
  // __has_include(...) is answered from the text before tokenizing.
  std::string text = expr;
  // Each pass replaces one occurrence with 1 or 0, so the search comes to an end. It works on the
  // text because a name such as <sys/a.h> would fall apart into separate tokens. Find applies the
  // same search rules as #include does.
  for (size_t at; (at = text.find("__has_include")) != std::string::npos;) {
    size_t open = text.find('(', at), close = text.find(')', at);
    if (open == std::string::npos || close == std::string::npos || close < open)
      throw Error(where + ": bad __has_include");
    std::string inner = text.substr(open + 1, close - open - 1);
    size_t a = inner.find_first_of("\"<"), b = inner.find_last_of("\">");
    if (a == std::string::npos || b == std::string::npos || b <= a) throw Error(where + ": bad __has_include");
    bool found = !Find(inner.substr(a + 1, b - a - 1), DirOf(file), inner[a] == '<').empty();
    text.replace(at, close - at + 1, found ? "1" : "0");
  }
  std::vector<Token> toks;
  // `defined X` must see X unexpanded: resolve it before macro expansion.
  Tokenize(text, where, toks);
  std::vector<Token> resolved;
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].kind == Tok::Ident && toks[i].text == "defined") {
      bool paren = i + 1 < toks.size() && toks[i + 1].text == "(";
      // In defined(X) the name stands two tokens after the word and in defined X one. i is then
      // set to the last token of the form, the closing bracket or the name, and the loop steps
      // past it.
      size_t n = i + (paren ? 2 : 1);
      if (n >= toks.size()) throw Error(where + ": defined needs a name");
      Token v;
      v.kind = Tok::Number;
      // Built-in names count as defined here as they do in #ifdef, so both spellings of the
      // question get the same answer.
      v.number = (macros_.count(toks[n].text) || Builtins().count(toks[n].text)) ? 1 : 0;
      v.where = where;
      resolved.push_back(v);
      i = n + (paren ? 1 : 0);
      continue;
    }
    resolved.push_back(toks[i]);
  }
  Stream s(resolved, this);
  s.definedQuery = [this](const std::string& n) { return macros_.count(n) > 0; };
  int64_t v = s.Expr();
  // Expr stops at the first token it cannot use, so without this test a condition such as 1 2
  // would pass as 1.
  if (!s.AtEnd()) throw Error(where + ": junk after #if expression");
  return v;
}

// ---------------------------------------------------------------------------
// Resources and their encodings.

struct Name {
  // Tells which of the two members below is in use; the other one keeps its default and is left
  // out of comparisons.
  bool isId = true;
  uint32_t id = 0;
  std::string text;  // upper-case
  // Numbers sort before words, and within each kind the value or the text decides. WriteBlob takes
  // the order of its entries from this.
  bool operator<(const Name& o) const {
    if (isId != o.isId) return isId;
    return isId ? id < o.id : text < o.text;
  }
  // ResourceName stores words in upper case, so plain text comparison finds main and MAIN equal.
  bool operator==(const Name& o) const { return isId == o.isId && (isId ? id == o.id : text == o.text); }
};

// A finished resource: encoded bytes under a key of type, name and language. Compiler::Add keeps
// that key unique.
struct Resource {
  Name type, name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

// A growing little-endian buffer for the encoders. Align counts from the start of this buffer, so
// a part that is built separately and inserted elsewhere has to land on an aligned offset for its
// own padding to stay right.
class Bytes {
 public:
  std::vector<uint8_t> b;
  void U8(uint8_t v) { b.push_back(v); }
  // Takes a wider value and writes the low 16 bits, so a caller whose value might not fit has to
  // check it first.
  void U16(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // Writes the units followed by a zero unit. String tables and the names in WriteBlob do not use
  // it, because they store a count in front instead.
  void Str(const std::u16string& s) {
    for (char16_t c : s) U16(c);
    U16(0);
  }
  void Align(size_t n) {
    while (b.size() % n) b.push_back(0);
  }
  // A name or ordinal field of a template.
  void NameOrOrd(bool present, bool isOrd, uint32_t ord, const std::u16string& text) {
    // An absent field is one zero word, an ordinal is 0xFFFF followed by the number, and text ends
    // with a zero. An absent field and an empty text therefore give the same bytes.
    if (!present) {
      U16(0);
    } else if (isOrd) {
      U16(0xFFFF);
      U16(ord);
    } else {
      Str(text);
    }
  }
};

// One dialog item as parsed. Class and text can each be a number or a string, and the matching
// IsOrd flag says which member EncodeDialog writes.
struct Control {
  bool textIsOrd = false;
  uint32_t textOrd = 0;
  std::u16string text;
  bool hasText = true;
  uint32_t id = 0;
  bool classIsOrd = true;
  uint32_t classOrd = 0;
  std::u16string className;
  uint32_t style = 0, exStyle = 0, helpId = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog as parsed; the initial values hold for scripts that leave out the optional statements.
// The default style adds up to 0x80880000. A STYLE statement replaces it as a whole, while a
// CAPTION without STYLE extends it to 0x80C80000.
struct Dialog {
  bool ex = false;
  uint32_t style = 0x80000000 | 0x00800000 | 0x00080000;  // popup, border, system menu
  bool styleGiven = false;
  uint32_t exStyle = 0, helpId = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  bool hasMenu = false, menuIsOrd = false;
  uint32_t menuOrd = 0;
  std::u16string menu;
  bool hasClass = false, classIsOrd = false;
  uint32_t classOrd = 0;
  std::u16string className;
  std::u16string caption;
  bool hasFont = false;
  uint16_t pointSize = 0, weight = 0;
  uint8_t italic = 0, charset = 1;
  std::u16string face;
  std::vector<Control> controls;
};

// Writes the platform's dialog template in its plain or extended form. The forms differ in the
// header, the order of the style words, the width of control ids and the font fields, so d.ex is
// consulted at each of these points. The fields carry no tags, so the order of the writes is the
// format.
std::vector<uint8_t> EncodeDialog(const Dialog& d) {
  Bytes o;
  // The font fields are present exactly when bit 0x40 is set, so a FONT statement forces the bit
  // on. If a script sets the bit without a FONT statement, a zero size and an empty face are
  // written, which keeps the layout in step with the bit.
  uint32_t style = d.style | (d.hasFont ? 0x40u : 0u);
  if (d.ex) {
    o.U16(1);
    o.U16(0xFFFF);
    o.U32(d.helpId);
    o.U32(d.exStyle);
    o.U32(style);
  } else {
    o.U32(style);
    o.U32(d.exStyle);
  }
  o.U16(static_cast<uint32_t>(d.controls.size()));
  o.U16(static_cast<uint16_t>(d.x));
  o.U16(static_cast<uint16_t>(d.y));
  o.U16(static_cast<uint16_t>(d.cx));
  o.U16(static_cast<uint16_t>(d.cy));
  o.NameOrOrd(d.hasMenu, d.menuIsOrd, d.menuOrd, d.menu);
  o.NameOrOrd(d.hasClass, d.classIsOrd, d.classOrd, d.className);
  o.Str(d.caption);
  if (style & 0x40) {
    o.U16(d.pointSize);
    if (d.ex) {
      o.U16(d.weight);
      o.U8(d.italic);
      o.U8(d.charset);
    }
    o.Str(d.face);
  }
  for (const Control& c : d.controls) {
    // Items start at a multiple of 4 from the start of the template. The padding goes in front of
    // an item, so none follows the last one.
    o.Align(4);
    if (d.ex) {
      o.U32(c.helpId);
      o.U32(c.exStyle);
      o.U32(c.style);
    } else {
      o.U32(c.style);
      o.U32(c.exStyle);
    }
    o.U16(static_cast<uint16_t>(c.x));
    o.U16(static_cast<uint16_t>(c.y));
    o.U16(static_cast<uint16_t>(c.cx));
    o.U16(static_cast<uint16_t>(c.cy));
    // An id of -1, the value of IDC_STATIC, is stored as 0xFFFFFFFF in the extended form and as
    // 0xFFFF in the plain one.
    if (d.ex)
      o.U32(c.id);
    else
      o.U16(c.id & 0xFFFF);
    o.NameOrOrd(true, c.classIsOrd, c.classOrd, c.className);
    o.NameOrOrd(c.hasText, c.textIsOrd, c.textOrd, c.text);
    o.U16(0);  // no creation data
  }
  return o.b;
}

// ---------------------------------------------------------------------------
// The parser of the script's statements.

class Compiler {
 public:
  // Statement reads a name and a type and calls the method for that type, which encodes the data
  // and files it through Add. The stream, options and result are held by reference and must
  // outlive this object, while baseDir is copied.
  Compiler(Stream& s, const Preprocessor& pp, const std::string& baseDir, const Options& opt, Result& result)
      : s_(s), pp_(pp), baseDir_(baseDir), opt_(opt), result_(result) {}

  // Parses the stream to its end. String blocks are encoded last, because the strings of one block
  // may be spread over several STRINGTABLE statements.
  void Run() {
    while (!s_.AtEnd()) Statement();
    // String tables become blocks of 16 counted strings.
    for (auto& [key, strings] : strings_) {
      Bytes o;
      for (const auto& str : strings) {
        // A slot without a string is written as a zero count. It cannot be left out, because the
        // position in the block is what identifies a string.
        o.U16(static_cast<uint32_t>(str.size()));
        for (char16_t c : str) o.U16(c);
      }
      Add(Numeric(6), Numeric(key.second), key.first, o.b);
    }
  }

  std::vector<Resource> resources;

 private:
  static Name Numeric(uint32_t id) {
    Name n;
    n.id = id;
    return n;
  }

  // Finished resources are filed here. One type and name may occur once per language, and a repeat
  // is an error. The search runs over what was added so far, so its cost grows with the square of
  // the number of resources.
  void Add(const Name& type, const Name& name, uint16_t lang, std::vector<uint8_t> data) {
    for (const Resource& r : resources)
      if (r.type == type && r.name == name && r.language == lang)
        throw Error(s_.Where() + ": resource defined twice");
    resources.push_back(Resource{type, name, lang, std::move(data)});
  }

  int64_t Value() { return s_.Expr(); }
  int16_t Short() {
    int64_t v = Value();
    // Accepts both the signed and the unsigned spelling of a 16-bit value: -1 and 65535 pass and
    // end up as the same bits.
    if (v < -32768 || v > 65535) throw Error(s_.Where() + ": value out of range");
    return static_cast<int16_t>(v);
  }
  void Comma() { s_.Expect(","); }
  bool MaybeComma() { return s_.Accept(","); }

  std::string StringLit() {
    Token t = s_.Next();
    if (t.kind != Tok::String) throw Error(t.where + ": expected a string");
    return t.text;
  }

  // A style list: terms joined by '|', where NOT removes bits.
  uint32_t Style(uint32_t base) {
    // Terms apply from left to right, and NOT clears bits set so far, those of base included. From
    // 0x50000000, NOT WS_VISIBLE leaves 0x40000000, and a later term could set the bit again. Term
    // stops at '|', which leaves the separators to this loop.
    uint32_t v = base;
    do {
      if (s_.IsWord("NOT")) {
        s_.Next();
        v &= ~static_cast<uint32_t>(s_.Term());
      } else {
        v |= static_cast<uint32_t>(s_.Term());
      }
    } while (s_.Accept("|"));
    return v;
  }

  // Braces and the words are equivalent, and since start and end are tested separately a block may
  // even mix them.
  bool IsBlockStart() const { return s_.IsWord("BEGIN") || s_.IsPunct("{"); }
  bool IsBlockEnd() const { return s_.IsWord("END") || s_.IsPunct("}"); }
  void BlockStart() {
    if (!IsBlockStart()) throw Error(s_.Where() + ": expected BEGIN");
    s_.Next();
  }

  // A resource's name: a number, or a word that is no macro.
  Name ResourceName() {
    // Constants from the script or its headers were replaced by numbers during expansion, so an
    // identifier still found here is a name in its own right.
    const Token& t = s_.Peek();
    if (t.kind == Tok::Ident) {
      Name n;
      n.isId = false;
      n.text = Upper(s_.Next().text);
      return n;
    }
    if (t.kind == Tok::String) {
      Name n;
      n.isId = false;
      n.text = Upper(s_.Next().text);
      return n;
    }
    int64_t v = Value();
    if (v < 0 || v > 0xFFFF) throw Error(s_.Where() + ": resource id out of range");
    return Numeric(static_cast<uint32_t>(v));
  }

  std::string FilePath(const std::string& f) {
    auto exists = PathExists;
    if (!f.empty() && f[0] == '/' && exists(f)) return f;
    // baseDir_ is the directory of the main script, also for a statement that came from an include
    // in another directory. The -I directories are tried after it in their given order.
    if (exists(baseDir_ + "/" + f)) return baseDir_ + "/" + f;
    for (const auto& d : opt_.includeDirs)
      if (exists(d + "/" + f)) return d + "/" + f;
    throw Error(s_.Where() + ": cannot find " + f);
  }

  std::vector<uint8_t> FileData(const std::string& f) {
    std::string path = FilePath(f);
    std::string text = ReadFile(path, s_.Where() + ": ");
    // Files taken in by resources are dependencies too, so a changed icon or bitmap shows up in
    // the depfile like a changed header.
    result_.dependencies.push_back(path);
    return std::vector<uint8_t>(text.begin(), text.end());
  }

  void Statement() {
    // LANGUAGE and STRINGTABLE have no name in front, so they are tested before ResourceName could
    // take the word for one. At this level LANGUAGE sets the language for the statements that
    // follow.
    if (s_.IsWord("LANGUAGE")) {
      s_.Next();
      language_ = Language();
      return;
    }
    if (s_.IsWord("STRINGTABLE")) {
      s_.Next();
      StringTable();
      return;
    }
    Name name = ResourceName();
    // The reference points into the stream's fixed token list, so kind can still supply the place
    // for error messages after Next has moved on.
    const Token& kind = s_.Peek();
    std::string word = Upper(kind.text);
    if (kind.kind == Tok::Ident && (word == "DIALOG" || word == "DIALOGEX")) {
      s_.Next();
      DialogStatement(name, word == "DIALOGEX");
    } else if (kind.kind == Tok::Ident && word == "MENU") {
      s_.Next();
      SkipOptions();
      while (!IsBlockStart()) {
        if (s_.AtEnd()) throw Error(kind.where + ": menu without BEGIN");
        s_.Next();  // LANGUAGE and characteristics of the menu
      }
      Bytes o;
      o.U16(0);  // version
      o.U16(0);  // header size
      MenuItems(o);
      Add(Numeric(4), name, language_, o.b);
    } else if (kind.kind == Tok::Ident && word == "VERSIONINFO") {
      s_.Next();
      Add(Numeric(16), name, language_, VersionInfo(kind.where));
    } else if (kind.kind == Tok::Ident && word == "BITMAP") {
      s_.Next();
      SkipOptions();
      std::vector<uint8_t> file = FileData(StringLit());
      // A bitmap file starts with a 14-byte file header, and the info header after it takes at
      // least 40 bytes. The resource holds the bitmap without the file header, so the size test
      // also makes the + 14 below valid.
      if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M')
        throw Error(kind.where + ": not a bitmap file");
      Add(Numeric(2), name, language_, std::vector<uint8_t>(file.begin() + 14, file.end()));
    } else if (kind.kind == Tok::Ident && (word == "ICON" || word == "CURSOR")) {
      s_.Next();
      SkipOptions();
      IconGroup(name, word == "CURSOR", FileData(StringLit()), kind.where);
    } else if (kind.kind == Tok::Ident && word == "RCDATA" && (s_.Peek(1).kind != Tok::String)) {
      s_.Next();
      SkipOptions();
      Add(Numeric(10), name, language_, RawBlock());
    } else if (kind.kind == Tok::Ident || kind.kind == Tok::Number) {
      // A resource of another type read from a file: `id AVI "file.avi"`.
      Name type;
      // RCDATA is a word but has to be stored under its number. Other words become a named type,
      // and a number, as in 1 24 "app.manifest", is used as the type directly.
      if (kind.kind == Tok::Ident && word == "RCDATA") {
        s_.Next();
        type = Numeric(10);
      } else {
        type = ResourceName();
      }
      SkipOptions();
      // What follows the type decides where the data comes from: a string names a file, and
      // otherwise RawBlock insists on an inline block.
      if (s_.Peek().kind == Tok::String)
        Add(type, name, language_, FileData(StringLit()));
      else
        Add(type, name, language_, RawBlock());
    } else {
      throw Error(kind.where + ": expected a resource type after the name");
    }
  }

  // A menu level: POPUP "text" BEGIN ... END, MENUITEM "text", id [, options],
  // MENUITEM SEPARATOR.  The last item of a level carries the end flag.
  void MenuItems(Bytes& o) {
    BlockStart();
    // Remembers where the flag word of the newest item begins. It is a local, so the recursive
    // call for a popup tracks its own level and leaves the position of the outer one intact.
    size_t lastFlags = 0;
    bool any = false;
    while (!IsBlockEnd()) {
      if (s_.AtEnd()) throw Error(s_.Where() + ": missing END of menu");
      std::string where = s_.Where();
      std::string w = Upper(s_.Next().text);
      lastFlags = o.b.size();
      any = true;
      // A separator is stored as an item with zero flags, a zero id and an empty text, which makes
      // six zero bytes.
      if (w == "MENUITEM" && s_.IsWord("SEPARATOR")) {
        s_.Next();
        o.U16(0);
        o.U16(0);
        o.U16(0);
      } else if (w == "MENUITEM" || w == "POPUP") {
        std::u16string text = Utf16(StringLit());
        uint32_t id = 0;
        if (w == "MENUITEM") {
          Comma();
          id = static_cast<uint32_t>(Value());
        }
        uint32_t flags = w == "POPUP" ? 0x10 : 0;
        // Options may be set apart by commas or just by blanks. The word that opens the next
        // statement is an identifier too, so the break below has to stop before it is read as an
        // option.
        while (MaybeComma() || s_.Peek().kind == Tok::Ident) {
          if (IsBlockStart() || IsBlockEnd() || s_.IsWord("MENUITEM") || s_.IsWord("POPUP")) break;
          std::string opt = Upper(s_.Next().text);
          static const std::map<std::string, uint32_t> opts = {{"GRAYED", 0x1},        {"INACTIVE", 0x2},
                                                               {"CHECKED", 0x8},       {"MENUBARBREAK", 0x20},
                                                               {"MENUBREAK", 0x40},    {"HELP", 0x4000}};
          auto it = opts.find(opt);
          if (it == opts.end()) throw Error(where + ": unknown menu option " + opt);
          flags |= it->second;
        }
        o.U16(flags);
        // A popup has no id field. Its text is followed directly by the items of its own level,
        // and flag 0x10 is what tells the two layouts apart.
        if (w == "MENUITEM") o.U16(id);
        o.Str(text);
        if (w == "POPUP") MenuItems(o);
      } else {
        throw Error(where + ": unknown menu statement " + w);
      }
    }
    s_.Next();
    // Without an item lastFlags would still be 0, and the next line would change the menu's header
    // instead of an item.
    if (!any) throw Error(s_.Where() + ": empty menu");
    // Which item is the last is known only when the level ends, so the flag is added afterwards.
    // Words are little-endian, so the low byte sits at lastFlags itself. A popup that closes its
    // level ends up with 0x10 | 0x80 = 0x90.
    o.b[lastFlags] |= 0x80;
  }

  // Memory options of old scripts mean nothing here.
  void SkipOptions() {
    while (s_.IsWord("DISCARDABLE") || s_.IsWord("PRELOAD") || s_.IsWord("LOADONCALL") || s_.IsWord("MOVEABLE") ||
           s_.IsWord("FIXED") || s_.IsWord("PURE") || s_.IsWord("IMPURE"))
      s_.Next();
  }

  uint16_t Language() {
    int64_t primary = Value();
    Comma();
    int64_t sub = Value();
    // The sublanguage sits above the ten bits of the primary language: LANG_ENGLISH with
    // SUBLANG_ENGLISH_US gives (1 << 10) | 9 = 0x0409.
    return static_cast<uint16_t>((sub << 10) | primary);
  }

  // BEGIN numbers and strings END: words little-endian, strings as written.
  std::vector<uint8_t> RawBlock() {
    BlockStart();
    Bytes o;
    while (!IsBlockEnd()) {
      if (s_.AtEnd()) throw Error(s_.Where() + ": missing END");
      if (s_.Peek().kind == Tok::String) {
        std::string t = StringLit();
        o.b.insert(o.b.end(), t.begin(), t.end());
      } else {
        // The suffix must be read before Value consumes the token. It sets the width: 5 is written
        // as 05 00 and 5L as 05 00 00 00. Strings in the branch above get no terminator and stay
        // UTF-8.
        bool isLong = s_.Peek().kind == Tok::Number && !s_.Peek().text.empty() &&
                      (s_.Peek().text.back() == 'L' || s_.Peek().text.back() == 'l');
        int64_t v = Value();
        if (isLong)
          o.U32(static_cast<uint32_t>(v));
        else
          o.U16(static_cast<uint32_t>(v));
      }
      MaybeComma();
    }
    s_.Next();
    return o.b;
  }

  void StringTable() {
    uint16_t lang = language_;
    while (!IsBlockStart()) {
      if (s_.IsWord("LANGUAGE")) {
        s_.Next();
        lang = Language();
      } else if (s_.AtEnd()) {
        throw Error(s_.Where() + ": STRINGTABLE without BEGIN");
      } else {
        s_.Next();  // options, characteristics
      }
    }
    s_.Next();
    while (!IsBlockEnd()) {
      if (s_.AtEnd()) throw Error(s_.Where() + ": missing END");
      std::string where = s_.Where();
      int64_t id = Value();
      if (id < 0 || id > 0xFFFF) throw Error(where + ": string id out of range");
      MaybeComma();
      std::u16string text = Utf16(StringLit());
      // The count that Run writes in front of a string has 16 bits.
      if (text.size() > 0xFFFF) throw Error(where + ": string too long");
      // Strings are grouped by sixteen: id 100 goes to block (100 >> 4) + 1 = 7, slot 100 & 15 =
      // 4. The language is part of the key, so translations of one id stay side by side.
      auto& block = strings_[{lang, static_cast<uint32_t>((id >> 4) + 1)}];
      if (block.empty()) block.resize(16);
      // An empty slot means that nothing was defined yet, and an empty string in the script leaves
      // it in that state.
      if (!block[id & 15].empty()) throw Error(where + ": string " + std::to_string(id) + " defined twice");
      block[id & 15] = text;
    }
    s_.Next();
  }

  void DialogStatement(const Name& name, bool ex) {
    Dialog d;
    d.ex = ex;
    SkipOptions();
    d.x = Short();
    Comma();
    d.y = Short();
    Comma();
    d.cx = Short();
    Comma();
    d.cy = Short();
    // Read for both forms of the statement, but EncodeDialog has a place for it in the extended
    // one only.
    if (MaybeComma()) d.helpId = static_cast<uint32_t>(Value());
    // A LANGUAGE clause inside the dialog changes this copy, so the statements after the dialog
    // keep the script's current language.
    uint16_t lang = language_;
    while (!IsBlockStart()) {
      std::string where = s_.Where();
      if (s_.AtEnd()) throw Error(where + ": dialog without BEGIN");
      std::string w = Upper(s_.Next().text);
      if (w == "STYLE") {
        d.style = Style(0);
        d.styleGiven = true;
      } else if (w == "EXSTYLE") {
        d.exStyle = Style(0);
      } else if (w == "CAPTION") {
        d.caption = Utf16(StringLit());
        // The title bar needs these bits, but a STYLE that came earlier is taken as complete. One
        // that comes later replaces the value anyway, so the order of the two statements does not
        // matter.
        if (!d.styleGiven) d.style |= 0x00C00000;
      } else if (w == "FONT") {
        d.hasFont = true;
        d.pointSize = static_cast<uint16_t>(Value());
        Comma();
        d.face = Utf16(StringLit());
        // The tests are nested because each of these fields can be given only after the one before
        // it. The plain template has no room for them, so they are read and then left out there.
        if (MaybeComma()) {
          d.weight = static_cast<uint16_t>(Value());
          if (MaybeComma()) {
            d.italic = static_cast<uint8_t>(Value());
            if (MaybeComma()) d.charset = static_cast<uint8_t>(Value());
          }
        }
      } else if (w == "MENU") {
        d.hasMenu = true;
        Name m = ResourceName();
        d.menuIsOrd = m.isId;
        d.menuOrd = m.id;
        d.menu = Utf16(m.text);
      } else if (w == "CLASS") {
        d.hasClass = true;
        if (s_.Peek().kind == Tok::String) {
          d.className = Utf16(StringLit());
        } else {
          d.classIsOrd = true;
          d.classOrd = static_cast<uint32_t>(Value());
        }
      } else if (w == "LANGUAGE") {
        lang = Language();
      } else if (w == "CHARACTERISTICS" || w == "VERSION") {
        Value();
      } else {
        throw Error(where + ": unknown dialog statement " + w);
      }
    }
    s_.Next();
    while (!IsBlockEnd()) {
      if (s_.AtEnd()) throw Error(s_.Where() + ": missing END of dialog");
      d.controls.push_back(ControlStatement(ex));
    }
    s_.Next();
    Add(Numeric(5), name, lang, EncodeDialog(d));
  }

  void ControlText(Control& c) {
    // Text in quotes is the caption or a resource name, while a number refers to a resource by id
    // and is cut to the 16 bits of an ordinal.
    if (s_.Peek().kind == Tok::String) {
      c.text = Utf16(StringLit());
    } else {
      c.textIsOrd = true;
      c.textOrd = static_cast<uint32_t>(Value()) & 0xFFFF;
    }
  }

  void ClassOf(Control& c, const std::string& cls) {
    // Six standard classes have ordinals, and their names match in either case. Another class is
    // stored by name exactly as the script spells it.
    static const std::map<std::string, uint32_t> ords = {{"BUTTON", 0x80}, {"EDIT", 0x81},      {"STATIC", 0x82},
                                                          {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
    auto it = ords.find(Upper(cls));
    if (it != ords.end()) {
      c.classIsOrd = true;
      c.classOrd = it->second;
    } else {
      c.classIsOrd = false;
      c.className = Utf16(cls);
    }
  }

  void Rect(Control& c) {
    c.x = Short();
    Comma();
    c.y = Short();
    Comma();
    c.cx = Short();
    Comma();
    c.cy = Short();
  }

  // Optional ", style [, exstyle [, helpid]]" after a control's rectangle.
  void Tail(Control& c, bool ex) {
    if (MaybeComma()) {
      // The list starts from the control's default bits, so terms add to them and NOT can take one
      // away. The extended style has no defaults and starts from 0.
      c.style = Style(c.style);
      if (MaybeComma()) {
        c.exStyle = Style(0);
        if (ex && MaybeComma()) c.helpId = static_cast<uint32_t>(Value());
      }
    }
  }

  // Reads one control in one of three shapes. CONTROL spells out its class and style, ICON may
  // leave out its size, and the other keywords take both class and default style from the kinds
  // table. On return the stream stands behind the control, where DialogStatement expects the next
  // one or the end.
  Control ControlStatement(bool ex) {
    const uint32_t kChildVisible = 0x40000000 | 0x10000000;
    const uint32_t kTab = 0x00010000, kGroup = 0x00020000, kBorder = 0x00800000;
    std::string where = s_.Where();
    Token t = s_.Next();
    std::string w = Upper(t.text);
    Control c;
    // What a keyword implies: the class ordinal, the default style on top of child and visible,
    // and whether a text stands before the id.
    struct Kind {
      uint32_t cls;
      uint32_t style;
      bool text;
    };
    static const std::map<std::string, Kind> kinds = {
        {"LTEXT", {0x82, 0x0 | 0x00020000, true}},
        {"RTEXT", {0x82, 0x2 | 0x00020000, true}},
        {"CTEXT", {0x82, 0x1 | 0x00020000, true}},
        {"PUSHBUTTON", {0x80, 0x0 | 0x00010000, true}},
        {"DEFPUSHBUTTON", {0x80, 0x1 | 0x00010000, true}},
        {"PUSHBOX", {0x80, 0xA | 0x00010000, true}},
        {"CHECKBOX", {0x80, 0x2 | 0x00010000, true}},
        {"AUTOCHECKBOX", {0x80, 0x3 | 0x00010000, true}},
        {"RADIOBUTTON", {0x80, 0x4, true}},
        {"AUTORADIOBUTTON", {0x80, 0x9, true}},
        {"STATE3", {0x80, 0x5 | 0x00010000, true}},
        {"AUTO3STATE", {0x80, 0x6 | 0x00010000, true}},
        {"GROUPBOX", {0x80, 0x7, true}},
        {"EDITTEXT", {0x81, 0x0 | 0x00800000 | 0x00010000, false}},
        {"COMBOBOX", {0x85, 0x1 | 0x00010000, false}},
        {"LISTBOX", {0x83, 0x1 | 0x00800000, false}},
        {"SCROLLBAR", {0x84, 0x0, false}},
    };
    (void)kTab;
    (void)kGroup;
    (void)kBorder;
    if (w == "CONTROL") {
      ControlText(c);
      Comma();
      c.id = static_cast<uint32_t>(Value());
      Comma();
      // The order of the tests matters. A known constant is replaced by the class name behind it,
      // while another word is taken as a class name itself, which makes a bare BUTTON work. What
      // remains has to be a number.
      if (s_.Peek().kind == Tok::String) {
        ClassOf(c, StringLit());
      } else if (s_.Peek().kind == Tok::Ident && BuiltinClassNames().count(s_.Peek().text)) {
        ClassOf(c, BuiltinClassNames().at(s_.Next().text));
      } else if (s_.Peek().kind == Tok::Ident) {
        ClassOf(c, s_.Next().text);
      } else {
        c.classIsOrd = true;
        c.classOrd = static_cast<uint32_t>(Value());
      }
      Comma();
      // Here the style comes before the rectangle, so Tail does not fit and the optional fields at
      // the end are read separately below.
      c.style = Style(kChildVisible);
      Comma();
      Rect(c);
      if (MaybeComma()) {
        c.exStyle = Style(0);
        if (ex && MaybeComma()) c.helpId = static_cast<uint32_t>(Value());
      }
      return c;
    }
    if (w == "ICON") {
      ControlText(c);
      Comma();
      c.id = static_cast<uint32_t>(Value());
      Comma();
      c.classOrd = 0x82;
      c.style = kChildVisible | 0x3;
      c.x = Short();
      Comma();
      c.y = Short();
      // Without a size cx and cy stay 0. A style can follow only after a size, since the fields
      // are told apart by position.
      if (MaybeComma()) {
        c.cx = Short();
        Comma();
        c.cy = Short();
        Tail(c, ex);
      }
      return c;
    }
    auto it = kinds.find(w);
    if (it == kinds.end()) throw Error(where + ": unknown control " + t.text);
    c.classOrd = it->second.cls;
    // For LTEXT this gives 0x50000000 | 0x00020000 = 0x50020000, which Tail then passes on as the
    // base for the script's own list.
    c.style = kChildVisible | it->second.style;
    if (it->second.text) {
      ControlText(c);
      Comma();
    } else {
      // No text is read for these keywords, and the empty one is encoded as a single zero word.
      c.hasText = true;
      c.text.clear();
    }
    c.id = static_cast<uint32_t>(Value());
    Comma();
    Rect(c);
    Tail(c, ex);
    return c;
  }

  // A version block: the fixed part (FILEVERSION, PRODUCTVERSION, FILEFLAGSMASK,
  // FILEFLAGS, FILEOS, FILETYPE, FILESUBTYPE) and a tree of BLOCK "key" and
  // VALUE "key", "text" / VALUE "key", numbers (16-bit words).  Every node is
  // {length, value length, type, key, padding, value, padding, children}.
  std::vector<uint8_t> VersionInfo(const std::string& where) {
    // The elements not listed start at 0, so a field the script leaves out is written as 0. The
    // numbers in the map below are indexes into this array; the two version fields fill two
    // elements each.
    uint32_t fixed[13] = {0xFEEF04BDu, 0x00010000u};
    const std::map<std::string, int> fields = {{"FILEVERSION", 2},   {"PRODUCTVERSION", 4}, {"FILEFLAGSMASK", 6},
                                               {"FILEFLAGS", 7},     {"FILEOS", 8},         {"FILETYPE", 9},
                                               {"FILESUBTYPE", 10}};
    while (!IsBlockStart()) {
      if (s_.AtEnd()) throw Error(where + ": version block without BEGIN");
      const Token t = s_.Next();
      auto f = fields.find(Upper(t.text));
      if (t.kind != Tok::Ident || f == fields.end()) throw Error(t.where + ": unknown version field " + t.text);
      if (f->second == 2 || f->second == 4) {
        uint32_t parts[4] = {};
        for (int i = 0; i < 4; ++i) {
          int64_t v = Value();
          if (v < 0 || v > 0xFFFF) throw Error(t.where + ": version part out of range");
          parts[i] = static_cast<uint32_t>(v);
          // Parts may be missing at the end: 1,2 is read as 1,2,0,0. The i < 3 test leaves a comma
          // after the fourth part in the stream.
          if (i < 3 && !MaybeComma()) break;
        }
        // Two parts share an element, the earlier one in the upper half: 1,2,3,4 is stored as
        // 0x00010002 and 0x00030004.
        fixed[f->second] = (parts[0] << 16) | parts[1];
        fixed[f->second + 1] = (parts[2] << 16) | parts[3];
      } else {
        fixed[f->second] = static_cast<uint32_t>(Value());
      }
    }
    Bytes value;
    for (uint32_t v : fixed) value.U32(v);
    // The loop above stopped in front of BEGIN without consuming it, because VersionChildren
    // expects to read it.
    std::vector<uint8_t> children = VersionChildren();
    return VersionNode(u"VS_VERSION_INFO", 0, value.b, static_cast<uint32_t>(value.b.size()), children);
  }

  // Builds one node from finished parts. The length word is written as 0 and filled in at the end,
  // when the size is known. valueLength is passed separately because its unit varies: text counts
  // characters with the closing zero, and other values count bytes.
  static std::vector<uint8_t> VersionNode(const std::u16string& key, uint16_t type, const std::vector<uint8_t>& value,
                                          uint32_t valueLength, const std::vector<uint8_t>& children) {
    Bytes o;
    o.U16(0);
    o.U16(valueLength);
    o.U16(type);
    o.Str(key);
    // For the root node the key ends at 6 + 16 * 2 = 38, so the value starts at 40. Its 52 bytes
    // end at 92, which is already aligned for the children.
    o.Align(4);
    o.b.insert(o.b.end(), value.begin(), value.end());
    // Without children the length ends with the value itself. The gap before a following node is
    // added by VersionChildren and belongs to neither.
    if (!children.empty()) o.Align(4);
    o.b.insert(o.b.end(), children.begin(), children.end());
    // The length word has 16 bits. The value's length is no larger than the node that contains it,
    // so this test covers that field as well.
    if (o.b.size() > 0xFFFF) throw Error("version block too large");
    o.b[0] = static_cast<uint8_t>(o.b.size());
    o.b[1] = static_cast<uint8_t>(o.b.size() >> 8);
    return o.b;
  }

  // Reads from BEGIN to END and returns the nodes one after another. A nested BLOCK recurses, so
  // the inner nodes are complete before the node around them is built and its length becomes
  // known.
  std::vector<uint8_t> VersionChildren() {
    BlockStart();
    Bytes o;
    while (!IsBlockEnd()) {
      if (s_.AtEnd()) throw Error(s_.Where() + ": missing END");
      const Token t = s_.Next();
      const std::string w = Upper(t.text);
      if (w != "BLOCK" && w != "VALUE") throw Error(t.where + ": expected BLOCK or VALUE");
      std::u16string key = Utf16(StringLit());
      // Pads in front of a node, so the gap is not part of a node's length. VersionNode inserts
      // this list at an aligned offset, so positions aligned here are aligned in the whole block
      // too.
      o.Align(4);
      if (w == "BLOCK") {
        std::vector<uint8_t> children = VersionChildren();
        std::vector<uint8_t> node = VersionNode(key, 1, {}, 0, children);
        o.b.insert(o.b.end(), node.begin(), node.end());
        continue;
      }
      Comma();
      Bytes v;
      std::vector<uint8_t> node;
      if (s_.Peek().kind == Tok::String) {
        const std::u16string text = Utf16(StringLit());
        v.Str(text);
        // The length is given in characters: "1.0" counts as 4 with its closing zero, although it
        // takes 8 bytes.
        node = VersionNode(key, 1, v.b, static_cast<uint32_t>(text.size() + 1), {});
      } else {
        // Numbers become 16-bit words and their length is given in bytes, so 0x409, 1200 is stored
        // with a length of 4.
        do {
          int64_t n = Value();
          if (n < 0 || n > 0xFFFF) throw Error(t.where + ": value out of range");
          v.U16(static_cast<uint32_t>(n));
        } while (MaybeComma());
        node = VersionNode(key, 0, v.b, static_cast<uint32_t>(v.b.size()), {});
      }
      o.b.insert(o.b.end(), node.begin(), node.end());
    }
    s_.Next();  // END
    return o.b;
  }

  // An .ico or .cur file: each image its own RT_ICON/RT_CURSOR, and a group
  // directory naming them.
  void IconGroup(const Name& name, bool cursor, const std::vector<uint8_t>& file, const std::string& where) {
    // The two readers do no bounds checks, so the size tests below have to come before the reads
    // that depend on them.
    auto u16 = [&](size_t o) { return static_cast<uint32_t>(file[o] | (file[o + 1] << 8)); };
    auto u32 = [&](size_t o) { return u16(o) | (u16(o + 2) << 16); };
    if (file.size() < 6 || u16(0) != 0 || u16(2) != (cursor ? 2u : 1u)) throw Error(where + ": not an icon file");
    uint32_t count = u16(4);
    // The 6-byte header is followed by one 16-byte entry per image. Once the entries are known to
    // fit, the reads at e in the loop stay inside the file.
    if (count == 0 || (file.size() - 6) / 16 < count) throw Error(where + ": damaged icon file");
    Bytes group;
    group.U16(0);
    group.U16(cursor ? 2 : 1);
    group.U16(count);
    for (uint32_t i = 0; i < count; ++i) {
      size_t e = 6 + i * 16;
      uint32_t bytes = u32(e + 8), offset = u32(e + 12);
      // offset is checked first, so the subtraction cannot wrap below zero. The minimum of 40
      // bytes also covers the reads at offset + 12 to offset + 15.
      if (offset > file.size() || file.size() - offset < bytes || bytes < 40) throw Error(where + ": damaged icon file");
      // One counter serves the icons and cursors of the whole script, so two groups do not give
      // their images the same id. The group refers to an image by this number.
      uint32_t id = ++iconIds_;
      std::vector<uint8_t> image;
      // A cursor image is stored with its hot spot in front, two words that the file keeps in the
      // directory entry. The image therefore grows by four bytes, and the group records that
      // larger size.
      if (cursor) {
        image.push_back(file[e + 4]);
        image.push_back(file[e + 5]);
        image.push_back(file[e + 6]);
        image.push_back(file[e + 7]);
      }
      image.insert(image.end(), file.begin() + offset, file.begin() + offset + bytes);
      // Depth and planes come from the image's own header.
      uint32_t planes = file[offset + 12] | (file[offset + 13] << 8);
      uint32_t bits = file[offset + 14] | (file[offset + 15] << 8);
      Add(Numeric(cursor ? 1 : 3), Numeric(id), language_, image);
      // Both layouts come to 14 bytes an entry. Cursors have words for width and height, and the
      // height counts the colour and the mask half together: 32 in the file becomes 64.
      if (cursor) {
        group.U16(file[e]);
        group.U16(file[e + 1] * 2u);
        group.U16(planes);
        group.U16(bits);
        group.U32(static_cast<uint32_t>(image.size()));
      } else {
        group.U8(file[e]);
        group.U8(file[e + 1]);
        group.U8(file[e + 2]);
        group.U8(0);
        group.U16(planes);
        group.U16(bits);
        group.U32(bytes);
      }
      group.U16(id);
    }
    // The group is what carries the name from the script; the images themselves are reachable
    // through the ids listed in it.
    Add(Numeric(cursor ? 12 : 14), name, language_, group.b);
  }

  Stream& s_;
  [[maybe_unused]] const Preprocessor& pp_;
  std::string baseDir_;
  const Options& opt_;
  Result& result_;
  // The language for statements that do not name their own; it starts as neutral, 0.
  uint16_t language_ = 0;
  uint32_t iconIds_ = 0;
  // Keyed by language and block number, with 16 slots to a block. StringTable fills it and Run
  // encodes it after the last statement.
  std::map<std::pair<uint16_t, uint32_t>, std::vector<std::u16string>> strings_;
};

// Lays the block out as header, entry table, names and data, with offsets counted from the start
// of the block. The offsets are known only as names and data are appended, so room for the first
// two parts is reserved and both are copied in at the end.
std::vector<uint8_t> WriteBlob(std::vector<Resource> res) {
  // Add keeps the combination of type, name and language unique, so no two entries compare equal
  // and the result does not depend on the order of statements in the script.
  std::sort(res.begin(), res.end(), [](const Resource& a, const Resource& b) {
    if (!(a.type == b.type)) return a.type < b.type;
    if (!(a.name == b.name)) return a.name < b.name;
    return a.language < b.language;
  });
  Bytes o;
  o.b.resize(sizeof(vx::VxResHeader) + res.size() * sizeof(vx::VxResEntry));
  std::vector<vx::VxResEntry> entries(res.size());
  // Stores either a number or the offset of a counted UTF-16 string. An offset of 0 can stand for
  // a number because the header occupies the start of the block. A text shared by several entries
  // is written again for each of them.
  auto name = [&](const Name& n, uint32_t* id, uint32_t* off) {
    if (n.isId) {
      *id = n.id;
      *off = 0;
      return;
    }
    *id = 0;
    o.Align(2);
    *off = static_cast<uint32_t>(o.b.size());
    std::u16string t = Utf16(n.text);
    o.U16(static_cast<uint32_t>(t.size()));
    for (char16_t c : t) o.U16(c);
  };
  for (size_t i = 0; i < res.size(); ++i) {
    name(res[i].type, &entries[i].typeId, &entries[i].typeName);
    name(res[i].name, &entries[i].nameId, &entries[i].nameName);
    entries[i].language = res[i].language;
  }
  for (size_t i = 0; i < res.size(); ++i) {
    // Alignment is relative to the block. It holds in memory as well for a block written by
    // EmbedAsCpp, which aligns the array to 16.
    o.Align(8);
    entries[i].dataOffset = static_cast<uint32_t>(o.b.size());
    entries[i].dataSize = static_cast<uint32_t>(res[i].data.size());
    o.b.insert(o.b.end(), res[i].data.begin(), res[i].data.end());
  }
  vx::VxResHeader h{{'V', 'X', 'R', 'S'}, vx::kVxResVersion, static_cast<uint32_t>(res.size()),
                    static_cast<uint32_t>(sizeof(vx::VxResHeader))};
  // Copied in last, since the appends above may have moved the buffer and entries was still being
  // filled.
  std::memcpy(o.b.data(), &h, sizeof h);
  if (!entries.empty())
    std::memcpy(o.b.data() + sizeof h, entries.data(), entries.size() * sizeof(vx::VxResEntry));
  return o.b;
}

}  // namespace

// Runs the stages in order: preprocess, expand, parse, write. The first Error ends the run with a
// single message, and ok is set only after the block is complete. Dependencies found up to then
// stay in the result.
Result CompileText(const std::string& text, const std::string& name, const std::string& baseDir,
                   const Options& options) {
  Result result;
  try {
    Preprocessor pp(options, result);
    pp.Include(text, name, false);
    // Expansion takes place here, after the whole input has been read. The tokens are moved out of
    // pp, but its macro table is still needed for this.
    Stream s(std::move(pp.Tokens()), &pp);
    Compiler c(s, pp, baseDir, options, result);
    c.Run();
    result.blob = WriteBlob(std::move(c.resources));
    result.ok = true;
  } catch (const Error& e) {
    result.errors.push_back(e.what());
  }
  return result;
}

Result CompileFile(const std::string& path, const Options& options) {
  std::string text;
  try {
    // Reading happens outside CompileText, so a script that cannot be read is reported by a
    // handler of its own and leaves the dependency list empty.
    text = ReadFile(path, "");
  } catch (const Error& e) {
    Result r;
    r.errors.push_back(e.what());
    return r;
  }
  Result r = CompileText(text, path, DirOf(path), options);
  // The script itself goes to the front of the list, also when compiling it failed.
  r.dependencies.insert(r.dependencies.begin(), path);
  return r;
}

// Formats the block as C++ source with decimal bytes, sixteen to a line. Both symbols have C
// linkage and default visibility, so they can be found under fixed names, and the used attribute
// keeps them although nothing in that source refers to them.
std::string EmbedAsCpp(const std::vector<uint8_t>& blob) {
  std::ostringstream o;
  o << "// Written by the resource compiler: the module's resource block.\n"
       "#include <cstdint>\n"
       "extern \"C\" __attribute__((visibility(\"default\"), used, aligned(16))) const unsigned char "
       "vx_resources[] = {";
  for (size_t i = 0; i < blob.size(); ++i) {
    if (i % 16 == 0) o << "\n";
    o << static_cast<unsigned>(blob[i]) << ",";
  }
  o << "\n};\nextern \"C\" __attribute__((visibility(\"default\"), used)) const uint64_t vx_resources_size = "
    << blob.size() << "u;\n";
  return o.str();
}

}  // namespace vxrc
