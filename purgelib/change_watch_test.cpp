// Other programs writing to a file while the engine purges it: the file must
// be kept and the call must say so. The writers are threads of this test
// with descriptors of their own, which the kernel treats as it treats
// another program's: an appending log writer, a truncation, a write in
// place after the last block, and (where the kernel grants the engine a
// write lease) a program that opens the file only once the purge is under
// way. Readers and openers that give up are no change.
#include "purgelib.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

namespace purgelib {
namespace {

using testing::scratch_dir;

// 256 KiB in 16 blocks; type 1 three times is 12 passes, 192 flushed blocks:
// long enough for a writer every few milliseconds to be there.
constexpr size_t file_size = 256 * 1024;

struct call_result {
    int32_t code;
    qn_purge_report report;
};

struct callback_state {
    std::function<void(int64_t done, int64_t total)> on_block;
};

void forward(int64_t done, int64_t total, void *context)
{
    auto *state = static_cast<callback_state *>(context);
    if (state && state->on_block)
        state->on_block(done, total);
}

call_result purge_ex(const std::string &file, bool delete_after, callback_state *state)
{
    call_result r{};
    r.report.size = sizeof r.report;
    r.code = qn_purge_file_ex(file.c_str(), 1, 3, delete_after ? 1 : 0, 0, -1, forward, state, &r.report);
    return r;
}

int open_or_die(const std::string &file, int flags)
{
    int fd = ::open(file.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        ADD_FAILURE() << "open " << file << ": " << std::strerror(errno);
    return fd;
}

// Writers that had the file open before the purge began: the kernel grants
// no lease then, so these are caught by length and times alone.
enum class writer { appends, truncates, writes_in_place_after_last_block };

struct writer_case {
    const char *name;
    writer kind;
    bool new_call;
    bool delete_after;
};

void PrintTo(const writer_case &c, std::ostream *os) { *os << c.name; }

class WriterAlreadyThere : public ::testing::TestWithParam<writer_case> {};

TEST_P(WriterAlreadyThere, KeepsTheFileAndSaysItChanged)
{
    const writer_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("app.log", testing::pattern(file_size));
    int other = open_or_die(file, c.kind == writer::appends ? O_WRONLY | O_APPEND : O_WRONLY);
    ASSERT_GE(other, 0);

    std::atomic<bool> started{false}, stop{false};
    std::thread appender;
    callback_state state;
    state.on_block = [&](int64_t done, int64_t total) {
        if (!started.exchange(true)) {
            if (c.kind == writer::appends) {
                appender = std::thread([&] {
                    while (!stop) {
                        ASSERT_EQ(::write(other, "a line of the log\n", 18), 18);
                        std::this_thread::sleep_for(std::chrono::milliseconds(3));
                    }
                });
            } else if (c.kind == writer::truncates) {
                ASSERT_EQ(::ftruncate(other, file_size / 2), 0);
            }
        }
        if (c.kind == writer::writes_in_place_after_last_block && done == total) {
            ASSERT_EQ(::pwrite(other, "new", 3, 0), 3);
        }
    };

    int32_t code;
    qn_purge_report report{};
    if (c.new_call) {
        call_result r = purge_ex(file, c.delete_after, &state);
        code = r.code;
        report = r.report;
    } else {
        code = qn_purge_file_progress(file.c_str(), 1, 3, c.delete_after ? 1 : 0, 0, -1, forward, &state);
    }
    stop = true;
    if (appender.joinable())
        appender.join();
    ::close(other);

    EXPECT_TRUE(dir.exists("app.log"));
    if (c.new_call) {
        EXPECT_EQ(code, QN_PURGE_CHANGED);
        EXPECT_EQ(report.result, QN_PURGE_CHANGED);
        EXPECT_EQ(report.changed, 1);
        EXPECT_EQ(report.failed_step, QN_STEP_WATCH);
        EXPECT_EQ(report.system_error, 0);
        EXPECT_EQ(report.lease_held, 0);
    } else {
        // The older calls keep their codes: a pass that did not hold.
        EXPECT_EQ(code, QN_PURGE_WRITE_FAILED);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, WriterAlreadyThere,
    ::testing::Values(writer_case{"appender", writer::appends, true, true},
                      writer_case{"appender_file_kept_anyway", writer::appends, true, false},
                      writer_case{"appender_older_call", writer::appends, false, true},
                      writer_case{"truncation", writer::truncates, true, true},
                      writer_case{"truncation_older_call", writer::truncates, false, true},
                      writer_case{"write_in_place_after_last_block", writer::writes_in_place_after_last_block,
                                  true, true}),
    [](const ::testing::TestParamInfo<writer_case> &info) { return std::string(info.param.name); });

// Whether this kernel and file system grant a write lease on a file opened
// for writing by nobody else.
bool leases_granted(const scratch_dir &dir)
{
    std::string probe = dir.write("probe", "x");
    int fd = ::open(probe.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool granted = ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return granted;
}

enum class opener { writer, reader, non_blocking_writer };

struct opener_case {
    const char *name;
    opener kind;
    int32_t result;
    bool kept;
    int32_t lease_held;
};

void PrintTo(const opener_case &c, std::ostream *os) { *os << c.name; }

class OpenerDuringThePurge : public ::testing::TestWithParam<opener_case> {};

// The opener arrives after the first block. A writer that gets the file
// changes nothing in its length (it writes in place), so only the lease can
// see it; a reader is let in; an opener that gives up at once (another
// purge of the same file opens without waiting) never wrote.
TEST_P(OpenerDuringThePurge, IsSeenByTheLease)
{
    const opener_case &c = GetParam();
    scratch_dir dir;
    if (!leases_granted(dir))
        GTEST_SKIP() << "the kernel grants no write lease here; the length and time checks are tested above";
    std::string file = dir.write("shared.db", testing::pattern(file_size));

    std::atomic<bool> opening{false};
    std::atomic<int> open_error{0};
    std::thread other;
    callback_state state;
    state.on_block = [&](int64_t, int64_t) {
        if (other.joinable() || opening)
            return;
        other = std::thread([&] {
            opening = true;
            int flags = c.kind == opener::reader ? O_RDONLY
                        : c.kind == opener::writer ? O_WRONLY
                                                   : O_WRONLY | O_NONBLOCK;
            // Waits, as any program's open does, until the engine lets its
            // lease go.
            int fd = ::open(file.c_str(), flags | O_CLOEXEC);
            if (fd < 0) {
                open_error = errno;
                return;
            }
            char byte = 'w';
            if (c.kind == opener::reader)
                (void)!::read(fd, &byte, 1);
            else
                (void)!::pwrite(fd, &byte, 1, 0);
            ::close(fd);
        });
        while (!opening)
            std::this_thread::yield();
        if (c.kind == opener::non_blocking_writer)
            other.join();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };

    call_result r = purge_ex(file, true, &state);
    if (other.joinable())
        other.join();

    EXPECT_EQ(r.code, c.result);
    EXPECT_EQ(r.report.changed, c.result == QN_PURGE_CHANGED ? 1 : 0);
    EXPECT_EQ(r.report.lease_held, c.lease_held);
    EXPECT_EQ(dir.exists("shared.db"), c.kept);
    EXPECT_EQ(open_error, c.kind == opener::non_blocking_writer ? EWOULDBLOCK : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, OpenerDuringThePurge,
    ::testing::Values(opener_case{"writer", opener::writer, QN_PURGE_CHANGED, true, 0},
                      opener_case{"reader", opener::reader, QN_PURGE_OK, false, 0},
                      opener_case{"non_blocking_writer", opener::non_blocking_writer, QN_PURGE_OK, false, 1}),
    [](const ::testing::TestParamInfo<opener_case> &info) { return std::string(info.param.name); });

// Nobody else: the lease is held throughout and the file is purged.
TEST(OpenerDuringThePurge, NoneMeansPurged)
{
    scratch_dir dir;
    std::string file = dir.write("quiet.txt", testing::pattern(file_size));
    call_result r = purge_ex(file, true, nullptr);
    EXPECT_EQ(r.code, QN_PURGE_OK);
    EXPECT_EQ(r.report.changed, 0);
    EXPECT_EQ(r.report.lease_held, leases_granted(dir) ? 1 : 0);
    EXPECT_FALSE(dir.exists("quiet.txt"));
}

}  // namespace
}  // namespace purgelib
