/*
 * Checks how the calls that read a file's bytes report a file they cannot open and a read that
 * fails. SpecialFiles crosses each special target with each reading call and runs the pair in a
 * forked child, since a call that blocks would otherwise stall the suite. ReadFailures swaps the
 * read entry of the sys table for a function that fails at a chosen count; the test and that
 * function share the count through globals.
 */
#include "purgelib.h"

#include "scratch_dir.h"
#include "sys_calls.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace purgelib {
namespace {

using testing::scratch_dir;
using testing::sys_recorder;

// Each statistics call with the file under test in one place and an
// ordinary file in any other, and the code for "cannot be opened" there.
struct reading_call {
    const char *name;
    std::function<int32_t(const std::string &tested, const std::string &ordinary)> run;
    int32_t cannot_open;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const reading_call &c, std::ostream *os) { *os << c.name; }

const reading_call reading_calls[] = {
    {"compare_first", [](const std::string &t, const std::string &o) { return compare_files(t.c_str(), o.c_str()); },
     QN_COMPARE_FIRST_OPEN_FAILED},
    {"compare_second", [](const std::string &t, const std::string &o) { return compare_files(o.c_str(), t.c_str()); },
     QN_COMPARE_SECOND_OPEN_FAILED},
    {"frequencies",
     [](const std::string &t, const std::string &) {
         int32_t v[4] = {0, 1, 2, 3};
         return selected_byte_frequencies(t.c_str(), &v[0], &v[1], &v[2], &v[3]);
     },
     QN_FREQUENCY_OPEN_FAILED},
    {"randomness",
     [](const std::string &t, const std::string &) { return static_cast<int32_t>(file_randomness(t.c_str(), 0)); },
     QN_RANDOMNESS_OPEN_FAILED},
};

struct special_target {
    const char *name;
    std::function<std::string(const scratch_dir &)> make;
};

void PrintTo(const special_target &t, std::ostream *os) { *os << t.name; }

const special_target special_targets[] = {
    {"fifo",
     [](const scratch_dir &d) {
         // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a lambda
         // returning a string does not allow.
         EXPECT_EQ(::mkfifo(d.path("fifo").c_str(), 0600), 0);
         return d.path("fifo");
     }},
    {"dev_zero", [](const scratch_dir &) { return std::string("/dev/zero"); }},
    {"folder", [](const scratch_dir &d) { return d.root().string(); }},
};

// Runs `call` in a child that an alarm ends after a few seconds, so that a
// call that hangs fails the test instead of holding up the suite.
std::optional<int32_t> result_within_seconds(const std::function<int32_t()> &call)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    pid_t child = ::fork();
    // The alarm's default action kills the child, which closes its write end without sending a
    // result. A child that finishes leaves through _exit, so it runs neither the rest of the test
    // nor the destructors of the objects it copied.
    if (child == 0) {
        ::alarm(5);
        int32_t result = call();
        (void)!::write(channel[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(channel[1]);
    int32_t result = 0;
    // Returns 0 once no write end is open, which is why the parent closed its own copy first;
    // otherwise a killed child would leave this read waiting for ever. A failed fork gives 0 here
    // as well.
    ssize_t got = ::read(channel[0], &result, sizeof result);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A result counts only when all four bytes came and the child exited by itself; death by a
    // signal, the alarm's included, gives nullopt.
    if (got != static_cast<ssize_t>(sizeof result) || !WIFEXITED(status))
        return std::nullopt;
    return result;
}

class SpecialFiles : public ::testing::TestWithParam<std::tuple<special_target, reading_call>> {};

TEST_P(SpecialFiles, CannotBeOpenedAndReturnAtOnce)
{
    const auto &[target, call] = GetParam();
    scratch_dir dir;
    std::string ordinary = dir.write("ordinary", "abc");
    // Made before the fork, so that a failed EXPECT in make is recorded in the parent, where
    // GoogleTest reports it.
    std::string tested = target.make(dir);

    std::optional<int32_t> result = result_within_seconds([&] { return call.run(tested, ordinary); });

    // ASSERT, because the next check dereferences the optional.
    ASSERT_TRUE(result.has_value()) << "the call hung or died";
    EXPECT_EQ(*result, call.cannot_open);
}

INSTANTIATE_TEST_SUITE_P(Engine, SpecialFiles,
                         ::testing::Combine(::testing::ValuesIn(special_targets), ::testing::ValuesIn(reading_calls)),
                         [](const auto &info) {
                             // Gives names such as fifo_compare_first; GoogleTest accepts only
                             // letters, digits and underscores, hence dev_zero rather than the
                             // path.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A read that fails after the open gives each call's read-failure code,
// whichever read it is, and every descriptor is closed.
struct read_failure_case {
    const char *name;
    int failing_read;  // 1-based, counting the reads of both files
    std::function<int32_t(const std::string &first, const std::string &second)> run;
    int32_t result;
};

void PrintTo(const read_failure_case &c, std::ostream *os) { *os << c.name; }

// Both counters outlive a case, so each case must set them before its call; a count left from the
// case before would make the wrong read fail, or none.
int failing_read = 0;
int reads = 0;

ssize_t read_failing_once(int fd, void *data, size_t size)
{
    // Equality lets only one read fail: with failing_read 3, reads 1 and 2 reach the real call,
    // the third gives EIO, and later ones pass again.
    if (++reads == failing_read) {
        errno = EIO;
        return -1;
    }
    return real_sys.read(fd, data, size);
}

class ReadFailures : public ::testing::TestWithParam<read_failure_case> {};

TEST_P(ReadFailures, GiveTheCallsReadFailureCode)
{
    const read_failure_case &c = GetParam();
    scratch_dir dir;
    std::string first = dir.write("a", testing::pattern(40000));
    std::string second = dir.write("b", testing::pattern(40000));
    sys_recorder rec;  // puts the real table back afterwards
    failing_read = c.failing_read;
    reads = 0;
    sys.read = read_failing_once;

    EXPECT_EQ(c.run(first, second), c.result);
    EXPECT_TRUE(rec.all_closed());
}

// The comparison reads its files in turn, first then second, so read 3 is the first file's second
// block; the frequency call, with one file, reaches its second block at read 2.
INSTANTIATE_TEST_SUITE_P(
    Engine, ReadFailures,
    ::testing::Values(
        read_failure_case{"compare_first", 1,
                          [](const std::string &a, const std::string &b) { return compare_files(a.c_str(), b.c_str()); },
                          QN_COMPARE_FIRST_READ_FAILED},
        read_failure_case{"compare_second", 2,
                          [](const std::string &a, const std::string &b) { return compare_files(a.c_str(), b.c_str()); },
                          QN_COMPARE_SECOND_READ_FAILED},
        read_failure_case{"compare_first_in_its_second_block", 3,
                          [](const std::string &a, const std::string &b) { return compare_files(a.c_str(), b.c_str()); },
                          QN_COMPARE_FIRST_READ_FAILED},
        read_failure_case{"frequencies_in_the_second_block", 2,
                          [](const std::string &a, const std::string &) {
                              int32_t v[4] = {0, 1, 2, 3};
                              return selected_byte_frequencies(a.c_str(), &v[0], &v[1], &v[2], &v[3]);
                          },
                          QN_FREQUENCY_READ_FAILED},
        read_failure_case{"randomness", 1,
                          [](const std::string &a, const std::string &) {
                              return static_cast<int32_t>(file_randomness(a.c_str(), 0));
                          },
                          QN_RANDOMNESS_READ_FAILED}),
    [](const ::testing::TestParamInfo<read_failure_case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace purgelib
