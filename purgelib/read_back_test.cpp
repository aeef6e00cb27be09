// The read-back of the last pass through the extended call: what it reads
// (the whole pass, never through the page cache), what it compares against
// (the pass's own bytes, constant or random), and what becomes of a file
// whose read-back differs or fails (kept, with the step and the reason).
// The recorder plays a device that drops writes, and fails single reads,
// the switch to O_DIRECT and the dropping of the cache.
#include "purgelib.h"

#include "read_back.h"
#include "scratch_dir.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace purgelib {
namespace {

using testing::bytes;
using testing::call;
using testing::scratch_dir;
using testing::sys_event;
using testing::sys_recorder;

qn_purge_report verify_report()
{
    qn_purge_report report{};
    report.size = sizeof report;
    report.verify = 1;
    return report;
}

// Every read of the file came either with O_DIRECT set on its descriptor
// or after the cached pages were dropped following the last write; and the
// reads, in order, covered the pass from its first byte to `length`.
struct reads_seen {
    bool past_the_cache = true;
    int64_t covered = 0;
    bool in_order = true;
    int count = 0;
};

reads_seen look_at_reads(const sys_recorder &rec)
{
    reads_seen seen;
    bool direct = false;
    bool dropped = false;
    for (const sys_event &e : rec.events) {
        switch (e.kind) {
        case call::write:
            dropped = false;
            break;
        case call::set_flags:
            direct = (e.flags & O_DIRECT) != 0;
            break;
        case call::advise:
            dropped = dropped || (e.flags == POSIX_FADV_DONTNEED && e.offset == 0 && e.size == 0);
            break;
        case call::read:
            ++seen.count;
            seen.past_the_cache = seen.past_the_cache && (direct || dropped);
            seen.in_order = seen.in_order && e.offset <= seen.covered;
            seen.covered = std::max(seen.covered, e.offset + e.size);
            break;
        default:
            break;
        }
    }
    return seen;
}

size_t index_of_last(const sys_recorder &rec, call kind)
{
    size_t at = SIZE_MAX;
    for (size_t i = 0; i < rec.events.size(); ++i)
        if (rec.events[i].kind == kind)
            at = i;
    return at;
}

size_t index_of_first(const sys_recorder &rec, call kind)
{
    for (size_t i = 0; i < rec.events.size(); ++i)
        if (rec.events[i].kind == kind)
            return i;
    return SIZE_MAX;
}

struct verified_case {
    const char *name;
    int32_t type;
    int32_t repetitions;
    size_t size;
    int32_t slack_cluster;  // 0: no slack
};

void PrintTo(const verified_case &c, std::ostream *os) { *os << c.name; }

class VerifiedPurge : public ::testing::TestWithParam<verified_case> {};

// The last pass of each purge type (random, the constant 0xF5, random
// after patterns) reads back as written, over lengths that end mid-block,
// cross the read-back's 1 MiB reads and carry slack.
TEST_P(VerifiedPurge, ReadsTheWholeLastPassPastTheCacheThenDeletes)
{
    const verified_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(c.size));
    sys_recorder rec;
    rec.keep_data = false;
    qn_purge_report report = verify_report();

    ASSERT_EQ(qn_purge_file_ex(file.c_str(), c.type, c.repetitions, 1, c.slack_cluster != 0,
                               c.slack_cluster, nullptr, nullptr, &report),
              QN_PURGE_OK);

    EXPECT_FALSE(dir.exists("f"));
    EXPECT_EQ(report.verify, 1);
    EXPECT_EQ(report.verify_result, QN_VERIFY_MATCHED);
    EXPECT_EQ(report.failed_step, QN_STEP_NONE);
    int64_t length = static_cast<int64_t>(c.size);
    if (c.slack_cluster != 0)
        length = (length + c.slack_cluster - 1) / c.slack_cluster * c.slack_cluster;
    reads_seen seen = look_at_reads(rec);
    EXPECT_TRUE(seen.past_the_cache);
    EXPECT_TRUE(seen.in_order);
    EXPECT_GE(seen.covered, length);
    EXPECT_EQ(seen.count > 0, length > 0);
    if (length > 0) {
        EXPECT_GT(index_of_first(rec, call::read), index_of_last(rec, call::write))
            << "read back before the last block was written";
        EXPECT_LT(index_of_last(rec, call::read), index_of_first(rec, call::unlink));
    }
    EXPECT_TRUE(rec.all_closed());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, VerifiedPurge,
    ::testing::Values(verified_case{"random_40000", 0, 1, 40000, 0},
                      verified_case{"patterns_40000", 1, 1, 40000, 0},
                      verified_case{"patterns_and_random_x2_slack", 2, 2, 40000, 4096},
                      verified_case{"random_3MiB_and_a_tail", 0, 1, (3u << 20) + 123, 0},
                      verified_case{"one_byte", 1, 1, 1, 0},
                      verified_case{"empty", 0, 1, 0, 0}),
    [](const ::testing::TestParamInfo<verified_case> &info) { return std::string(info.param.name); });

// A device that drops writes (every write reports success, nothing lands):
// the read-back finds the old contents, and the file stays as it was. The
// older calls never read back, so they keep their answer.
TEST(UnverifiedPurge, DroppedWritesKeepTheFileAndSaySo)
{
    for (int32_t delete_after : {1, 0}) {
        SCOPED_TRACE(delete_after);
        scratch_dir dir;
        bytes original = testing::pattern(40000);
        std::string file = dir.write("f", original);
        sys_recorder rec;
        rec.forward_writes = false;
        qn_purge_report report = verify_report();

        EXPECT_EQ(qn_purge_file_ex(file.c_str(), 1, 1, delete_after, 0, -1, nullptr, nullptr, &report),
                  QN_PURGE_NOT_VERIFIED);

        EXPECT_EQ(report.result, QN_PURGE_NOT_VERIFIED);
        EXPECT_EQ(report.failed_step, QN_STEP_VERIFY);
        EXPECT_EQ(report.system_error, 0);
        EXPECT_EQ(report.verify, 1);
        EXPECT_EQ(report.verify_result, QN_VERIFY_DIFFERED);
        EXPECT_EQ(report.changed, 0);
        ASSERT_TRUE(dir.exists("f"));
        EXPECT_TRUE(dir.read("f") == original);
        EXPECT_EQ(rec.count(call::unlink), 0);
        EXPECT_TRUE(rec.all_closed());
    }
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;
    rec.forward_writes = false;
    EXPECT_EQ(qn_purge_file(file.c_str(), 1, 1, 1, 0, -1), QN_PURGE_OK);
    EXPECT_EQ(rec.count(call::read), 0);
    EXPECT_FALSE(dir.exists("f"));
}

// A report that does not ask (or cannot: it ends before the field) gets no
// read-back, and the file is opened for writing only, as before.
TEST(UnverifiedPurge, NotAskedMeansNoReadBack)
{
    struct shorter_report {
        uint32_t size;
        int32_t result, system_error, failed_step, changed, lease_held;
    };
    for (bool shorter : {false, true}) {
        SCOPED_TRACE(shorter);
        scratch_dir dir;
        std::string file = dir.write("f", testing::pattern(40000));
        sys_recorder rec;
        qn_purge_report report{};
        std::memset(&report, 0x5A, sizeof report);
        report.size = shorter ? sizeof(shorter_report) : sizeof report;
        if (!shorter)
            report.verify = 0;
        ASSERT_EQ(qn_purge_file_ex(file.c_str(), 0, 1, 1, 0, -1, nullptr, nullptr, &report), QN_PURGE_OK);
        EXPECT_EQ(rec.count(call::read), 0);
        for (const sys_event &e : rec.events) {
            if (e.kind == call::open && e.path == "f") {
                EXPECT_EQ(e.flags & O_ACCMODE, O_WRONLY);
            }
        }
        if (shorter) {
            EXPECT_EQ(report.size, sizeof(shorter_report));
            EXPECT_EQ(report.verify, 0x5A5A5A5A) << "written past the caller's size";
        } else {
            EXPECT_EQ(report.verify, 0);
            EXPECT_EQ(report.verify_result, QN_VERIFY_NOT_DONE);
        }
    }
}

// Where the file system has no direct I/O (F_SETFL O_DIRECT gives EINVAL),
// or a direct read is refused for its alignment, the file is flushed and
// its cached pages dropped, and the read goes on plainly.
struct fallback_case {
    const char *name;
    std::function<int(const sys_event &)> fail;
};

void PrintTo(const fallback_case &c, std::ostream *os) { *os << c.name; }

class ReadBackFallback : public ::testing::TestWithParam<fallback_case> {};

TEST_P(ReadBackFallback, DropsTheCachedPagesAndReadsOn)
{
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern((2u << 20) + 5));
    sys_recorder rec;
    rec.keep_data = false;
    rec.fail = GetParam().fail;
    qn_purge_report report = verify_report();

    ASSERT_EQ(qn_purge_file_ex(file.c_str(), 0, 1, 1, 0, -1, nullptr, nullptr, &report), QN_PURGE_OK);

    EXPECT_EQ(report.verify_result, QN_VERIFY_MATCHED);
    EXPECT_EQ(report.verify_direct, 0);
    EXPECT_GE(rec.count(call::advise), 1);
    reads_seen seen = look_at_reads(rec);
    EXPECT_TRUE(seen.past_the_cache);
    EXPECT_GE(seen.covered, (2 << 20) + 5);
    EXPECT_FALSE(dir.exists("f"));
}

bool direct_switch(const sys_event &e) { return e.kind == call::set_flags && (e.flags & O_DIRECT) != 0; }

INSTANTIATE_TEST_SUITE_P(
    Engine, ReadBackFallback,
    ::testing::Values(fallback_case{"no_direct_io", [](const sys_event &e) { return direct_switch(e) ? EINVAL : 0; }},
                      fallback_case{"direct_read_refused_midway",
                                    [refused = std::make_shared<bool>(false)](const sys_event &e) {
                                        bool now = e.kind == call::read && e.offset == (1 << 20) && !*refused;
                                        *refused = *refused || now;
                                        return now ? EINVAL : 0;
                                    }}),
    [](const ::testing::TestParamInfo<fallback_case> &info) { return std::string(info.param.name); });

// A read-back that cannot be made proves nothing: the file stays, and the
// report names the reason.
struct failure_case {
    const char *name;
    std::function<int(const sys_event &)> fail;
    int error;
};

void PrintTo(const failure_case &c, std::ostream *os) { *os << c.name; }

class ReadBackFailure : public ::testing::TestWithParam<failure_case> {};

TEST_P(ReadBackFailure, KeepsTheFileWithTheReason)
{
    const failure_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;
    rec.fail = c.fail;
    qn_purge_report report = verify_report();

    EXPECT_EQ(qn_purge_file_ex(file.c_str(), 1, 1, 1, 0, -1, nullptr, nullptr, &report),
              QN_PURGE_NOT_VERIFIED);

    EXPECT_EQ(report.failed_step, QN_STEP_VERIFY);
    EXPECT_EQ(report.verify, 1);
    EXPECT_EQ(report.verify_result, QN_VERIFY_READ_FAILED);
    EXPECT_EQ(report.system_error, c.error) << strerrorname_np(report.system_error);
    ASSERT_TRUE(dir.exists("f"));
    EXPECT_TRUE(dir.read("f") == testing::repeated(0xF5, 40000)) << "the passes still ran";
    EXPECT_TRUE(rec.all_closed());
}

bool opening_to_read_and_write(const sys_event &e)
{
    return e.kind == call::open && (e.flags & O_ACCMODE) == O_RDWR;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ReadBackFailure,
    ::testing::Values(
        failure_case{"read_error", [](const sys_event &e) { return e.kind == call::read ? EIO : 0; }, EIO},
        failure_case{"direct_switch_refused", [](const sys_event &e) { return direct_switch(e) ? EPERM : 0; },
                     EPERM},
        failure_case{"cache_not_dropped",
                     [](const sys_event &e) { return direct_switch(e) ? EINVAL : e.kind == call::advise ? EIO : 0; },
                     EIO},
        // Mode 0200 for an ordinary user: writable, not readable.
        failure_case{"write_only_file",
                     [](const sys_event &e) { return opening_to_read_and_write(e) ? EACCES : 0; }, EACCES}),
    [](const ::testing::TestParamInfo<failure_case> &info) { return std::string(info.param.name); });

// The module alone: a file that ends before the pass's length differs, and
// so does one changed in its very last byte.
TEST(ReadBackPass, ComparesToTheLastByteAndTheFullLength)
{
    scratch_dir dir;
    bytes pass = testing::repeated(0xAA, 20000);
    std::string file = dir.write("f", pass);
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_back_pass(fd, 0xAA, 20000).result, read_back_result::matched);
    EXPECT_EQ(read_back_pass(fd, 0xAA, 20001).result, read_back_result::differed);
    EXPECT_EQ(read_back_pass(fd, 0x55, 20000).result, read_back_result::differed);
    ASSERT_EQ(::pwrite(fd, "\xAB", 1, 19999), 1);
    EXPECT_EQ(read_back_pass(fd, 0xAA, 20000).result, read_back_result::differed);
    EXPECT_EQ(read_back_pass(fd, 0xAA, 19999).result, read_back_result::matched);
    // The flags the descriptor had are given back.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_DIRECT, 0);
    ::close(fd);
}

}  // namespace
}  // namespace purgelib
