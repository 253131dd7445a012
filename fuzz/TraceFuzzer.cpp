// Fuzzes the default trace service with arbitrary bytes.
//
// For every input:
//   - escaping a body leaves one line of valid UTF-8 with no control byte
//     and no character a Unicode reader breaks lines at (C1 controls, U+2028,
//     U+2029), and undoing the escapes gives the body back, byte for byte;
//   - a format of fuzzed wide literals around one conversion with fuzzed
//     flags, width, precision and length renders as the C library's printf
//     renders that conversion, between the literals encoded as UTF-8; wide
//     strings render as valid UTF-8; an unsupported conversion reads no
//     argument and is copied literally;
//   - through setBody and trace, a record of the bytes (one block, or a chain
//     split at a fuzzed place) and a function trace labelled with them reach
//     the trace file as exactly one line each, with the header of their level
//     and module and the bytes in the body; nothing is written when
//     checkValid says no.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <ace/Message_Block.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "DefaultTrace.h"
#include "FuzzTarget.h"
#include "TraceClient.h"
#include "TraceFormat.h"
#include "TraceLine.h"

namespace {

using vORNcommon::TraceClient;
namespace trace_format = vORNcommon::trace_format;

void require(bool holds, const char* what) {
  if (holds) return;
  (void)std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// --- Escaping -------------------------------------------------------------

void checkEscaping(const std::string& body) {
  constexpr std::string_view kPrefix = "prefix ";
  std::string line(kPrefix);
  trace_format::appendEscapedBody(line, body);
  require(std::string_view(line).substr(0, kPrefix.size()) == kPrefix,
          "escaping appends to the line");
  const std::string_view escaped = std::string_view(line).substr(kPrefix.size());
  require(trace_line::isValidUtf8(escaped), "an escaped body is valid UTF-8");
  require(trace_line::unescape(escaped) == body,
          "an escaped body has no control byte or Unicode line break and unescapes to the body");
}

// --- Rendering ------------------------------------------------------------

std::string render(const wchar_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = trace_format::renderBody(format, args);
  va_end(args);
  return text;
}

// The C library's rendering of `format`, a directive the fuzzer made at run
// time with arguments of the types it reads: the reference the renderer is
// held to, and a format the compiler cannot check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Args>
std::string printfText(const std::string& format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format.c_str(), args...);
  require(size >= 0, "the reference printf renders the conversion");
  std::vector<char> text(static_cast<std::size_t>(size) + 1);
  const int written = std::snprintf(text.data(), text.size(), format.c_str(), args...);
  require(written == size, "the reference printf renders the conversion twice alike");
  return std::string(text.data(), static_cast<std::size_t>(size));
}
#pragma GCC diagnostic pop

// The UTF-8 of one wide character as the renderer documents it, with U+FFFD
// for a value that is no Unicode scalar value.
void appendUtf8(std::string& out, std::uint32_t value) {
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
  if (value < 0x80) {
    out += static_cast<char>(value);
    return;
  }
  const int continuations = value < 0x800 ? 1 : value < 0x10000 ? 2 : 3;
  constexpr unsigned char kLeads[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLeads[continuations] | (value >> (6 * continuations)));
  for (int k = continuations - 1; k >= 0; --k) {
    out += static_cast<char>(0x80 | ((value >> (6 * k)) & 0x3F));
  }
}

// Literal text of a format: fuzzed wide characters, a percent sign doubled.
struct Literal {
  std::wstring format;
  std::string rendered;
};

Literal consumeLiteral(FuzzedDataProvider& input) {
  Literal literal;
  for (int n = input.ConsumeIntegralInRange(0, 6); n > 0; --n) {
    const auto value = input.ConsumeIntegral<std::uint32_t>();
    if (value == 0) continue;
    if (value == '%') literal.format += L'%';
    literal.format += static_cast<wchar_t>(value);
    appendUtf8(literal.rendered, value);
  }
  return literal;
}

// "%<flags><width>.<precision>" with flags drawn from `allowed`.
std::string consumeDirectivePrefix(FuzzedDataProvider& input, std::string_view allowed,
                                   bool withPrecision) {
  std::string directive = "%";
  for (int n = input.ConsumeIntegralInRange(0, 3); n > 0 && !allowed.empty(); --n) {
    directive += allowed[input.ConsumeIntegralInRange<std::size_t>(0, allowed.size() - 1)];
  }
  if (input.ConsumeBool()) directive += std::to_string(input.ConsumeIntegralInRange(0, 512));
  if (withPrecision && input.ConsumeBool()) {
    directive += "." + std::to_string(input.ConsumeIntegralInRange(0, 512));
  }
  return directive;
}

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class RenderCheck {
 public:
  explicit RenderCheck(FuzzedDataProvider& input)
      : before_(consumeLiteral(input)), after_(consumeLiteral(input)) {}

  // Renders before + directive + after with `args` and compares with printf.
  template <typename... Args>
  void againstPrintf(const std::string& directive, Args... args) {
    const std::wstring format = before_.format + widen(directive) + after_.format;
    require(render(format.c_str(), args...) ==
                before_.rendered + printfText(directive, args...) + after_.rendered,
            "a conversion renders as printf renders it");
  }

  // A conversion the renderer does not support: no argument is read, and the
  // format from its '%' on is copied.
  void unsupported(const std::string& directive) {
    const std::wstring format = before_.format + widen(directive) + after_.format;
    std::string rest = directive;
    for (const wchar_t c : after_.format) appendUtf8(rest, static_cast<std::uint32_t>(c));
    require(render(format.c_str()) == before_.rendered + rest,
            "an unsupported conversion is copied literally");
  }

  void wideString(const std::string& directive, const std::wstring& text) {
    const std::wstring format = before_.format + widen(directive) + after_.format;
    require(trace_line::isValidUtf8(render(format.c_str(), text.c_str())),
            "a wide string renders as valid UTF-8");
  }

 private:
  Literal before_;
  Literal after_;
};

template <typename Signed, typename Unsigned>
void checkInteger(RenderCheck& check, FuzzedDataProvider& input, const char* length) {
  static constexpr char kConversions[] = "diuoxX";
  const char conversion = kConversions[input.ConsumeIntegralInRange(0, 5)];
  // Only the flags whose meaning the C standard defines for the conversion.
  const char* flags = conversion == 'd' || conversion == 'i' ? "-+ 0"
                      : conversion == 'u'                    ? "-0"
                                                             : "-#0";
  const std::string directive = consumeDirectivePrefix(input, flags, true) + length + conversion;
  if (conversion == 'd' || conversion == 'i') {
    check.againstPrintf(directive, input.ConsumeIntegral<Signed>());
  } else {
    check.againstPrintf(directive, input.ConsumeIntegral<Unsigned>());
  }
}

void checkRendering(FuzzedDataProvider& input, const std::string& bytes) {
  RenderCheck check(input);
  switch (input.ConsumeIntegralInRange(0, 12)) {
    case 0:
      check.againstPrintf(consumeDirectivePrefix(input, "-", true) + "s", bytes.c_str());
      break;
    case 1:
      check.againstPrintf(consumeDirectivePrefix(input, "-", false) + "c",
                          input.ConsumeIntegral<int>());
      break;
    case 2:
      check.againstPrintf(consumeDirectivePrefix(input, "-", false) + "p",
                          // Any value a pointer may hold: it is only printed.
                          // NOLINTNEXTLINE(performance-no-int-to-ptr)
                          reinterpret_cast<void*>(input.ConsumeIntegral<std::uintptr_t>()));
      break;
    case 3:
      checkInteger<int, unsigned>(check, input, "");
      break;
    case 4:
      checkInteger<int, unsigned>(check, input, "hh");
      break;
    case 5:
      checkInteger<int, unsigned>(check, input, "h");
      break;
    case 6:
      checkInteger<long, unsigned long>(check, input, "l");
      break;
    case 7:
      checkInteger<long long, unsigned long long>(check, input, "ll");
      break;
    case 8:
      checkInteger<ssize_t, std::size_t>(check, input, "z");
      break;
    case 9:
      checkInteger<std::intmax_t, std::uintmax_t>(check, input, "j");
      break;
    case 10:
      checkInteger<std::ptrdiff_t, std::make_unsigned_t<std::ptrdiff_t>>(check, input, "t");
      break;
    case 11: {
      // "5%" makes "%5%" and the like: a percent sign with a width.
      static constexpr const char* kUnsupported[] = {"f", "n", "*d", "lf", "hs", "q", "5%"};
      check.unsupported(consumeDirectivePrefix(input, "", true) +
                        kUnsupported[input.ConsumeIntegralInRange(0, 6)]);
      break;
    }
    default: {
      std::wstring text;
      for (int n = input.ConsumeIntegralInRange(0, 8); n > 0; --n) {
        if (const auto value = input.ConsumeIntegral<std::uint32_t>()) {
          text += static_cast<wchar_t>(value);
        }
      }
      check.wideString(consumeDirectivePrefix(input, "-", true) + "ls", text);
      break;
    }
  }
}

// --- Records in the trace file ----------------------------------------------

// The trace file, already unlinked: only the service's descriptor and this
// one refer to it, so nothing is left behind whatever way the fuzzer ends.
class TraceFile {
 public:
  TraceFile() {
    char path[] = "/tmp/pridc-trace-fuzz-XXXXXX";
    fd_ = ::mkstemp(path);
    require(fd_ >= 0, "a trace file can be created");
    std::string error;
    require(vORNcommon::default_trace::writeToFile(path, error), "the trace file opens");
    ::unlink(path);
    vORNcommon::default_trace::setThreshold(vORNcommon::TRACE_DEBUG);
    vORNcommon::default_trace::enableAllModules();
  }

  // Everything written since the last call.
  std::string take() {
    std::string contents;
    char chunk[64 * 1024];
    for (off_t offset = 0;;) {
      const ssize_t count = ::pread(fd_, chunk, sizeof chunk, offset);
      require(count >= 0, "the trace file reads");
      if (count == 0) break;
      contents.append(chunk, static_cast<std::size_t>(count));
      offset += count;
    }
    // The service appends, so after this its next record starts the file.
    require(::ftruncate(fd_, 0) == 0, "the trace file empties");
    return contents;
  }

 private:
  int fd_ = -1;
};

// `written` is one record line of `level` and `module` whose body reads
// `expected` once unescaped.
void checkRecord(const std::string& written, int level, int module, const std::string& expected) {
  require(!written.empty() && written.back() == '\n' && written.find('\n') == written.size() - 1,
          "a record is exactly one line");
  const std::string_view line = std::string_view(written).substr(0, written.size() - 1);
  require(trace_line::isValidUtf8(line), "a record is valid UTF-8");
  const auto body = trace_line::recordBody(line, level, module);
  require(body.has_value(), "a record starts with the header of its level and module");
  require(trace_line::unescape(*body) == expected, "a record's body holds the bytes written");
}

ACE_Message_Block* blockOf(std::string_view bytes) {
  auto* block = new ACE_Message_Block(bytes.size());
  block->copy(bytes.data(), bytes.size());
  return block;
}

void checkRecords(FuzzedDataProvider& input, const std::string& bytes) {
  static TraceFile file;
  TraceClient& client = *TraceClient::Instance();
  // Any value the enumeration can hold (0 to 7), not only the named levels.
  const auto level = static_cast<vORNcommon::_ETraceLevel>(input.ConsumeIntegralInRange(0, 7));
  const int module = input.ConsumeIntegralInRange(-1, 70);
  const bool enabled = client.checkValid(level, module);

  // setBody reads a %s argument up to its first NUL.
  client.trace(level, module, client.setBody(L"%s", bytes.c_str()));
  const std::string text(bytes.c_str());
  if (enabled) {
    checkRecord(file.take(), level, module, text);
  } else {
    require(file.take().empty(), "a record checkValid refuses is not written");
  }

  // A chain carries every byte, NULs too, and is joined before it is escaped.
  const std::size_t split = input.ConsumeIntegralInRange<std::size_t>(0, bytes.size());
  ACE_Message_Block* chain = blockOf(std::string_view(bytes).substr(0, split));
  chain->cont(blockOf(std::string_view(bytes).substr(split)));
  client.trace(level, module, chain);
  if (enabled) {
    checkRecord(file.take(), level, module, bytes);
  } else {
    require(file.take().empty(), "a record checkValid refuses is not written");
  }

  if (module >= 0) {
    { vORNcommon::FuncTraceWrapper scope(module, text.c_str()); }
    const std::string written = file.take();
    const std::size_t firstEnd = written.find('\n');
    require(firstEnd != std::string::npos, "a function trace writes two lines");
    checkRecord(written.substr(0, firstEnd + 1), vORNcommon::TRACE_DEBUG, module, "Enter " + text);
    checkRecord(written.substr(firstEnd + 1), vORNcommon::TRACE_DEBUG, module, "Exit " + text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Integers come from the input's end, so the bytes keep its beginning.
  const std::string bytes = input.ConsumeRandomLengthString(size);
  checkEscaping(bytes);
  checkRendering(input, bytes);
  checkRecords(input, bytes);
  return 0;
}
