// The messages that name a file: the name quoted as every message quotes its
// user's text, and the reason from the port's errno value.

#include "FileMessages.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace {

TEST(FileMessagesTest, NamesTheFileQuotedAndGivesTheReason) {
  EXPECT_EQ(shared::namedFile("settings file", "/etc/x.xml"), "settings file '/etc/x.xml'");
  EXPECT_EQ(shared::fileFailure("cannot open trace file", "a'\nb", shared::kNulInFileName),
            R"(cannot open trace file 'a\'\nb': the name contains a NUL byte)");
}

TEST(FileMessagesTest, ReasonOfAnErrnoValue) {
  EXPECT_EQ(shared::fileFailure("cannot read settings file", "x", ENOENT),
            "cannot read settings file 'x': " + std::generic_category().message(ENOENT));
  // EILSEQ is the port's own: a name that is not UTF-8 where names are Unicode.
  EXPECT_EQ(shared::fileFailure("cannot read settings file", "\xFF", EILSEQ),
            R"(cannot read settings file '\xff': the name is not valid UTF-8)");
}

}  // namespace
