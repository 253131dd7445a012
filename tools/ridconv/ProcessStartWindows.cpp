// The start of ridconv on Windows. Windows gives a program its arguments in
// UTF-16; main would get them in the ANSI code page, which has no character
// for most of them ("NE=名" would arrive as "NE=?"). ridconv takes them as
// they are (wmain, linked with -municode, so the C run-time splits the command
// line as it does for main) and converts them to UTF-8 once: from here on,
// values, file names and messages are the same bytes as on Linux, and the
// default services open files by their UTF-16 names.
//
// wmain also keeps ridconv out of ACE's entry point, which ace/OS_main.h makes
// of a main on Windows; ACE then sets itself up when it is first used, as in
// any host of the library with its own main.

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "Interruptions.h"
#include "ProcessStart.h"
#include "StandardStreams.h"

namespace ridconv {
namespace {

// The UTF-8 of `text`; false when it holds a surrogate outside a pair.
[[nodiscard]] bool toUtf8(const wchar_t* text, std::string& utf8) {
  utf8.clear();
  const std::size_t length = std::wcslen(text);
  if (length == 0) return true;
  if (length > INT_MAX / 3) return false;
  const int wideLength = static_cast<int>(length);
  const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, wideLength, nullptr,
                                         0, nullptr, nullptr);
  if (size <= 0) return false;
  utf8.resize(static_cast<std::size_t>(size));
  return ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, wideLength, utf8.data(), size,
                               nullptr, nullptr) == size;
}

UINT g_consoleOutputCodePage = 0;

void restoreConsoleOutputCodePage() { ::SetConsoleOutputCP(g_consoleOutputCodePage); }

// Results and messages are UTF-8; a console shows them as such only with its
// output code page set to UTF-8. The console outlives ridconv and belongs to
// whoever started it, so its own code page is put back at exit.
void useUtf8Console() {
  const UINT current = ::GetConsoleOutputCP();
  if (current == 0 || current == CP_UTF8) return;  // no console, or UTF-8 already
  if (!::SetConsoleOutputCP(CP_UTF8)) return;
  g_consoleOutputCodePage = current;
  std::atexit(restoreConsoleOutputCodePage);
}

}  // namespace

CommandLineArguments startProcess(int argc, SystemArgument argv[]) {
  CommandLineArguments arguments;
  arguments.values.resize(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!toUtf8(argv[i], arguments.values[at]) && i > 0 && !arguments.notUnicode) {
      arguments.notUnicode = at;
    }
  }
  useUtf8Console();
  prepareStandardStreams();
  catchInterruptions();
  return arguments;
}

}  // namespace ridconv
