// The filter's check that a job's file is text: NUL bytes anywhere, or control characters in
// most of it, make it something else; text in any encoding, with tabs, form feeds and escapes,
// is text.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "cli/filter/TextCheck.h"

namespace impaginatore::cli::filter {
namespace {

// Puts the bytes in an anonymous file in memory, so the check gets a real descriptor and nothing
// has to be removed from disk. EXPECT is used because gtest's ASSERT macros cannot return from a
// function that has a result.
std::optional<std::string> Check(const std::string& bytes) {
    const int fd = memfd_create("text-check", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
    // Writing left the offset at the end; without going back, a read from there would find an
    // empty file.
    lseek(fd, 0, SEEK_SET);
    std::optional<std::string> why = WhyNotText(fd);
    close(fd);
    return why;
}

TEST(TextCheckTest, SaysWhatIsNotText) {
    struct Row {
        const char* why;
        std::string bytes;
        // Only a part of the message, looked for inside the whole.
        const char* reason;  // nullptr: text
    };
    // Its length puts the NUL that follows it at offset 100000, counted from 0.
    const std::string page(100000, 'a');
    // The NUL row passes its length because a plain literal would end at the first NUL. The split
    // literal keeps "ab" from being read as more hex digits of \x06; its 6 control bytes out of 8
    // make the 75%.
    const std::vector<Row> rows = {
        {"an empty file prints as nothing", "", nullptr},
        {"plain text", "Hello, world.\nSecond line.\n", nullptr},
        {"UTF-8 Greek and CJK",
         "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
         "\xE4\xBD\xA0\xE5\xA5\xBD\n",
         nullptr},
        {"Windows-1252 bytes",
         "caf\xE9"
         " na\xEF"
         "ve\r\n",
         nullptr},
        {"tabs, form feeds, CR LF and escapes", "a\tb\fc\r\n\x1B[1md\v", nullptr},
        {"a NUL at the start", std::string("\0abc", 4), "NUL bytes, at byte 0"},
        {"a NUL past the first piece read", page + std::string(1, '\0') + "z",
         "NUL bytes, at byte 100000"},
        {"mostly control characters",
         "\x01\x02\x03\x04\x05\x06"
         "ab",
         "75% of its bytes"},
        {"some control characters in text", "\x01\x02 plain words", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::optional<std::string> why = Check(row.bytes);
        if (!row.reason) {
            // The message is evaluated only when the expectation fails, that is, when there is a
            // reason to dereference.
            EXPECT_FALSE(why.has_value()) << *why;
        } else {
            // Stops the test before an empty optional is dereferenced below.
            ASSERT_TRUE(why.has_value());
            EXPECT_NE(std::string::npos, why->find(row.reason)) << *why;
        }
    }
}

TEST(TextCheckTest, AFileThatCannotBeReadIsNotText) {
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    // The write end cannot be read.
    const std::optional<std::string> why = WhyNotText(pipeFds[1]);
    // Both ends are closed before the assertions, so a failing one leaks no descriptor.
    close(pipeFds[0]);
    close(pipeFds[1]);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(std::string::npos, why->find("cannot be read")) << *why;
}

}  // namespace
}  // namespace impaginatore::cli::filter
