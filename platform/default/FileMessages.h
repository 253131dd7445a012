#ifndef VORN_PLATFORM_DEFAULT_FILE_MESSAGES_H_
#define VORN_PLATFORM_DEFAULT_FILE_MESSAGES_H_

// The messages of the default services that name a file: "cannot read
// settings file '/etc/x.xml': No such file or directory". The name is quoted
// as every message quotes what came from its user, so that a file name can
// neither split a message nor send a terminal escape sequences. Header-only,
// as QuotedText.h. Not exported.

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "QuotedText.h"

namespace vORNcommon {
namespace file_messages {

// Why a name cannot be a file's: the services' paths are NUL-terminated.
constexpr std::string_view kNulInName = "the name contains a NUL byte";

// "<what> '<path>'", e.g. "settings file '/etc/x.xml'".
[[nodiscard]] inline std::string naming(std::string_view what, std::string_view path) {
  std::string message(what);
  message += ' ';
  quoted_text::append(message, path);
  return message;
}

// "<what> '<path>': <reason>".
[[nodiscard]] inline std::string failure(std::string_view what, std::string_view path,
                                         std::string_view reason) {
  std::string message = naming(what, path);
  message += ": ";
  message += reason;
  return message;
}

// The same, with the reason that the errno value of a port function gives.
// EILSEQ is the port's answer to a name that is not UTF-8 where file names
// are Unicode (Windows); no file function of POSIX gives it.
[[nodiscard]] inline std::string failure(std::string_view what, std::string_view path,
                                         int errorNumber) {
  if (errorNumber == EILSEQ) return failure(what, path, "the name is not valid UTF-8");
  return failure(what, path, std::generic_category().message(errorNumber));
}

}  // namespace file_messages
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_DEFAULT_FILE_MESSAGES_H_
