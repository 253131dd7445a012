/*
 * Runs the ridconv binary to completion with its standard streams redirected to files in a scratch
 * directory, then returns its exit status and what it wrote. Input goes to disk before the spawn
 * and the output files are read only after the child is reaped, so no pipe can fill and stall
 * either side. Runs sharing a directory reuse the same three stream files.
 */
#include "RunRidconv.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace ridconv_test {
namespace {

std::string substituteDir(std::string arg, const std::string& dir) {
  const std::string marker = "@DIR@";
  for (std::size_t at = arg.find(marker); at != std::string::npos; at = arg.find(marker, at)) {
    arg.replace(at, marker.size(), dir);
    // Resumes after the inserted path, so a directory name that itself held the marker could not
    // loop forever.
    at += dir.size();
  }
  return arg;
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ridconv-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable string.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& contents) const {
  const std::string target = file(name);
  // The temporary stream is flushed and closed at the end of this statement, before the path is
  // handed out.
  std::ofstream(target, std::ios::binary) << contents;
  return target;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    // A last line without a newline still counts, while a final newline adds no empty line:
    // "a\n\nb" gives "a", "", "b", and "a\n" just "a".
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return result;
}

Result runRidconv(const ScratchDir& dir, std::vector<std::string> args, const std::string& input) {
  const std::string inPath = dir.write(".stdin", input);
  const std::string outPath = dir.file(".stdout");
  const std::string errPath = dir.file(".stderr");

  std::vector<std::string> argv = {"ridconv"};
  for (std::string& arg : args) argv.push_back(substituteDir(std::move(arg), dir.path()));
  std::vector<char*> argp;
  // Pointers are taken only once argv is complete, as its growth could move the strings.
  for (std::string& arg : argv) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, RIDCONV_BINARY, &actions, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself rather than setting errno.
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), RIDCONV_BINARY);

  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  Result result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

}  // namespace ridconv_test
