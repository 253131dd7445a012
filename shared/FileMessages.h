#ifndef PRIDC_SHARED_FILE_MESSAGES_H_
#define PRIDC_SHARED_FILE_MESSAGES_H_

// The messages of the default services that name a file: "cannot read
// settings file '/etc/x.xml': No such file or directory". The name is quoted
// as every message quotes what came from its user, so that a file name can
// neither split a message nor send a terminal escape sequences. Header-only,
// as QuotedText.h.

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "QuotedText.h"

namespace shared {

// Why a name cannot be a file's: the services' paths are NUL-terminated.
inline constexpr std::string_view kNulInFileName = "the name contains a NUL byte";

// "<what> '<path>'", e.g. "settings file '/etc/x.xml'".
[[nodiscard]] inline std::string namedFile(std::string_view what, std::string_view path) {
  std::string message(what);
  message += ' ';
  appendQuoted(message, path);
  return message;
}

// "<what> '<path>': <reason>".
[[nodiscard]] inline std::string fileFailure(std::string_view what, std::string_view path,
                                             std::string_view reason) {
  std::string message = namedFile(what, path);
  message += ": ";
  message += reason;
  return message;
}

// The same, with the reason that the errno value of a port function gives.
// EILSEQ is the port's answer to a name that is not UTF-8 where file names
// are Unicode (Windows); no file function of POSIX gives it.
[[nodiscard]] inline std::string fileFailure(std::string_view what, std::string_view path,
                                             int errorNumber) {
  if (errorNumber == EILSEQ) return fileFailure(what, path, "the name is not valid UTF-8");
  return fileFailure(what, path, std::generic_category().message(errorNumber));
}

}  // namespace shared

#endif  // PRIDC_SHARED_FILE_MESSAGES_H_
