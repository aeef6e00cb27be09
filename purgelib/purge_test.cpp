#include "purgelib.h"

#include "reference_streams.h"
#include "scratch_dir.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace purgelib {
namespace {

using testing::bytes;
using testing::call;
using testing::scratch_dir;
using testing::sys_event;
using testing::sys_recorder;

constexpr time_t fixed_clock = 1700000000;
constexpr int32_t R = -1;  // a random pass in an expected sequence

uint32_t clock_seed(const std::string &path)
{
    return static_cast<uint32_t>(fixed_clock) + static_cast<uint32_t>(path.size());
}

std::vector<int32_t> repeat(const std::vector<int32_t> &sequence, int times)
{
    std::vector<int32_t> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), sequence.begin(), sequence.end());
    return out;
}

// Checks every recorded pass against the expected fills (random passes take
// the next of `random_fills`), block by block and byte by byte.
void expect_passes(const sys_recorder &rec, const std::vector<int32_t> &expected,
                   const std::vector<int32_t> &random_fills, size_t length,
                   const std::vector<int64_t> &blocks)
{
    auto passes = rec.passes();
    ASSERT_EQ(passes.size(), expected.size());
    size_t next_random = 0;
    for (size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        bytes want = expected[i] == R
                         ? testing::random_pass_bytes(static_cast<uint32_t>(random_fills.at(next_random++)), length)
                         : testing::repeated(static_cast<unsigned char>(expected[i]), length);
        EXPECT_EQ(passes[i].block_sizes, blocks);
        EXPECT_TRUE(passes[i].flushed_every_block);
        EXPECT_TRUE(passes[i].contiguous_from_zero);
        EXPECT_TRUE(passes[i].closed);
        EXPECT_TRUE(passes[i].bytes == want);
    }
}

size_t random_count(const std::vector<int32_t> &sequence)
{
    return static_cast<size_t>(std::count(sequence.begin(), sequence.end(), R));
}

const std::vector<int64_t> blocks_of_40000 = {16384, 16384, 7232};

struct sequence_case {
    const char *name;
    int32_t type;
    int32_t repetitions;
    std::vector<int32_t> passes;
};

void PrintTo(const sequence_case &c, std::ostream *os) { *os << c.name; }

class PurgeTypes : public ::testing::TestWithParam<sequence_case> {};

TEST_P(PurgeTypes, RunTheTypesPassesInOrderAndDelete)
{
    const sequence_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("secret.txt", testing::pattern(40000));
    sys_recorder rec;
    rec.clock = fixed_clock;

    ASSERT_EQ(qn_purge_file(file.c_str(), c.type, c.repetitions, 1, 0, -1), 0);

    expect_passes(rec, c.passes, testing::grouped_fills(clock_seed(file), random_count(c.passes)), 40000,
                  blocks_of_40000);
    EXPECT_FALSE(dir.exists("secret.txt"));
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.back().kind, call::unlink);
    EXPECT_TRUE(rec.all_closed());
}

const std::vector<int32_t> patterns = {0xAA, 0x55, 0x0A, 0xF5};
const std::vector<int32_t> patterns_random = {0xAA, 0x55, R, 0x0A, 0xF5, R};

INSTANTIATE_TEST_SUITE_P(
    Engine, PurgeTypes,
    ::testing::Values(sequence_case{"random", 0, 1, {R}},
                      sequence_case{"random_three_times", 0, 3, {R, R, R}},
                      sequence_case{"patterns", 1, 1, patterns},
                      sequence_case{"patterns_and_random", 2, 1, patterns_random},
                      sequence_case{"patterns_nine_times", 1, 9, repeat(patterns, 9)},
                      sequence_case{"patterns_and_random_nine_times", 2, 9, repeat(patterns_random, 9)}),
    [](const ::testing::TestParamInfo<sequence_case> &info) { return std::string(info.param.name); });

TEST(PurgeTypes, NineRepetitionsOfTypeTwoAre54PassesOf18Random)
{
    auto passes = repeat(patterns_random, 9);
    EXPECT_EQ(passes.size(), 54u);
    EXPECT_EQ(random_count(passes), 18u);
}

struct pass_code_case {
    const char *name;
    int32_t code;
    std::vector<int32_t> passes;
};

void PrintTo(const pass_code_case &c, std::ostream *os) { *os << c.name; }

class PassCodes : public ::testing::TestWithParam<pass_code_case> {};

TEST_P(PassCodes, RunTheCodedPassesAndAlwaysDelete)
{
    const pass_code_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(5000));
    sys_recorder rec;
    rec.clock = fixed_clock;

    ASSERT_EQ(purge_file(file.c_str(), c.code, 0, -1), 0);

    expect_passes(rec, c.passes, testing::single_fills(clock_seed(file), random_count(c.passes)), 5000,
                  {5000});
    EXPECT_FALSE(dir.exists("f"));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, PassCodes,
    ::testing::Values(pass_code_case{"zero_only_deletes", 0, {}},
                      pass_code_case{"one", 1, {R}},
                      pass_code_case{"three", 3, {R, R, R}},
                      pass_code_case{"ninety_nine", 99, std::vector<int32_t>(99, R)},
                      pass_code_case{"hundred", 100, {R, 0xAA, 0x55, 0x0A, 0xF5}},
                      pass_code_case{"one_fifty", 150, {R, 0xAA, 0x55, 0x0A, 0xF5}},
                      pass_code_case{"nine_ninety_nine", 999, {R, 0xAA, 0x55, 0x0A, 0xF5}},
                      pass_code_case{"thousand", 1000, {R}},
                      pass_code_case{"minus_one", -1, {R}},
                      pass_code_case{"most_negative", INT32_MIN, {R}}),
    [](const ::testing::TestParamInfo<pass_code_case> &info) { return std::string(info.param.name); });

TEST(PurgeArguments, EmptyPathComesFirstForBothCalls)
{
    sys_recorder rec;
    EXPECT_EQ(qn_purge_file("", 3, 1, 1, 0, -1), -1);
    EXPECT_EQ(qn_purge_file(nullptr, -1, 1, 1, 0, -1), -1);
    EXPECT_EQ(purge_file("", 150, 0, -1), -1);
    EXPECT_EQ(purge_file(nullptr, 150, 0, -1), -1);
    EXPECT_TRUE(rec.events.empty());
}

TEST(PurgeArguments, UnknownTypeLeavesTheFileAloneEvenWhenDeletionIsAsked)
{
    scratch_dir dir;
    bytes content = testing::pattern(3000);
    std::string file = dir.write("f", content);
    sys_recorder rec;
    for (int32_t type : {3, -1, 100, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(qn_purge_file(file.c_str(), type, 1, 1, 1, 4096), -8);
    }
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(dir.read("f"), content);
}

struct repetition_case {
    const char *name;
    int32_t repetitions;
    int32_t delete_after;
    bool file_remains;
};

void PrintTo(const repetition_case &c, std::ostream *os) { *os << c.name; }

class NoRepetitions : public ::testing::TestWithParam<repetition_case> {};

TEST_P(NoRepetitions, WriteNothing)
{
    const repetition_case &c = GetParam();
    scratch_dir dir;
    bytes content = testing::pattern(3000);
    std::string file = dir.write("f", content);
    sys_recorder rec;

    EXPECT_EQ(qn_purge_file(file.c_str(), 2, c.repetitions, c.delete_after, 1, 4096), 0);
    EXPECT_EQ(rec.count(call::open), 0);
    EXPECT_EQ(dir.exists("f"), c.file_remains);
    if (c.file_remains) {
        EXPECT_EQ(dir.read("f"), content);
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, NoRepetitions,
                         ::testing::Values(repetition_case{"zero_and_delete", 0, 1, false},
                                           repetition_case{"zero_and_keep", 0, 0, true},
                                           repetition_case{"negative_and_delete", -5, 1, false}),
                         [](const ::testing::TestParamInfo<repetition_case> &info) {
                             return std::string(info.param.name);
                         });

TEST(PurgeSlack, RaisedLengthCarriesIntoLaterPassesAndStaysWhenKept)
{
    scratch_dir dir;
    std::string file = dir.write("f", "x");
    sys_recorder rec;

    ASSERT_EQ(qn_purge_file(file.c_str(), 1, 1, 0, 1, 4096), 0);

    expect_passes(rec, patterns, {}, 4096, {4096});
    EXPECT_EQ(dir.read("f"), testing::repeated(0xF5, 4096));
}

TEST(PurgeSlack, ZeroLengthFileGetsNoWriteAndIsDeleted)
{
    scratch_dir dir;
    std::string file = dir.write("f", "");
    sys_recorder rec;
    EXPECT_EQ(qn_purge_file(file.c_str(), 2, 2, 1, 1, 4096), 0);
    EXPECT_EQ(rec.count(call::write), 0);
    EXPECT_EQ(rec.count(call::open), 12);
    EXPECT_FALSE(dir.exists("f"));
}

// A failure in the second pass ends the purge there: its code is the
// result, no third pass opens the file, and deletion still happens when
// asked for.
struct injected_case {
    const char *name;
    std::function<int32_t(const char *)> purge;
    call failing;
    int block;
    bool deleted;
    int32_t result;
};

void PrintTo(const injected_case &c, std::ostream *os) { *os << c.name; }

class SecondPassFailures : public ::testing::TestWithParam<injected_case> {};

TEST_P(SecondPassFailures, EndThePurgeWithTheirCode)
{
    const injected_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;
    int calls = 0;
    rec.fail = [&](const sys_event &e) {
        return e.kind == c.failing && e.pass == 2 && ++calls == c.block ? EIO : 0;
    };

    EXPECT_EQ(c.purge(file.c_str()), c.result);

    auto passes = rec.passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].block_sizes, blocks_of_40000);
    EXPECT_TRUE(passes[1].closed);
    EXPECT_TRUE(rec.all_closed());
    EXPECT_EQ(rec.count(call::unlink), c.deleted ? 1 : 0);
    EXPECT_EQ(dir.exists("f"), !c.deleted);
    if (!c.deleted) {
        EXPECT_EQ(dir.read("f").front(), 0x55);  // second pass's first block landed
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, SecondPassFailures,
    ::testing::Values(
        injected_case{"write_fails_type1_deleted", [](const char *p) { return qn_purge_file(p, 1, 3, 1, 0, -1); },
                      call::write, 1, true, -3},
        injected_case{"write_fails_type1_kept", [](const char *p) { return qn_purge_file(p, 1, 1, 0, 0, -1); },
                      call::write, 2, false, -3},
        injected_case{"flush_fails_type2_kept", [](const char *p) { return qn_purge_file(p, 2, 2, 0, 0, -1); },
                      call::flush, 3, false, -7},
        injected_case{"flush_fails_type0_deleted", [](const char *p) { return qn_purge_file(p, 0, 5, 1, 0, -1); },
                      call::flush, 1, true, -7},
        injected_case{"write_fails_pass_code", [](const char *p) { return purge_file(p, 150, 0, -1); },
                      call::write, 1, true, -3},
        injected_case{"flush_fails_pass_code", [](const char *p) { return purge_file(p, 7, 0, -1); },
                      call::flush, 2, true, -7}),
    [](const ::testing::TestParamInfo<injected_case> &info) { return std::string(info.param.name); });

struct unlink_case {
    const char *name;
    int error;
    int32_t result;
};

void PrintTo(const unlink_case &c, std::ostream *os) { *os << c.name; }

class DeletionErrors : public ::testing::TestWithParam<unlink_case> {};

TEST_P(DeletionErrors, AreClassed)
{
    scratch_dir dir;
    std::string file = dir.write("f", "data");
    sys_recorder rec;
    rec.fail = [&](const sys_event &e) { return e.kind == call::unlink ? GetParam().error : 0; };
    EXPECT_EQ(qn_purge_file(file.c_str(), 0, 0, 1, 0, -1), GetParam().result);
    EXPECT_EQ(purge_file(file.c_str(), 0, 0, -1), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Engine, DeletionErrors,
                         ::testing::Values(unlink_case{"ENOENT", ENOENT, -4}, unlink_case{"ENOTDIR", ENOTDIR, -4},
                                           unlink_case{"EACCES", EACCES, -5}, unlink_case{"EPERM", EPERM, -5},
                                           unlink_case{"EBUSY", EBUSY, -5}, unlink_case{"EROFS", EROFS, -5},
                                           unlink_case{"EIO", EIO, -6}, unlink_case{"EISDIR", EISDIR, -6},
                                           unlink_case{"ENAMETOOLONG", ENAMETOOLONG, -6}),
                         [](const ::testing::TestParamInfo<unlink_case> &info) {
                             return std::string(info.param.name);
                         });

// Real targets that cannot be overwritten: the open failure is the result
// unless the deletion asked for also fails, whose code then wins.
struct target_case {
    const char *name;
    std::function<std::string(scratch_dir &)> make;
    int32_t delete_after;
    int32_t result;
    bool gone;
};

void PrintTo(const target_case &c, std::ostream *os) { *os << c.name; }

class UnwritableTargets : public ::testing::TestWithParam<target_case> {};

TEST_P(UnwritableTargets, ReportTheRightCode)
{
    const target_case &c = GetParam();
    scratch_dir dir;
    bytes content = testing::pattern(5000);
    dir.write("target", content);
    std::string path = c.make(dir);

    EXPECT_EQ(qn_purge_file(path.c_str(), 1, 1, c.delete_after, 0, -1), c.result);

    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st) != 0, c.gone);
    EXPECT_EQ(dir.read("target"), content);
}

std::string link_to_target(scratch_dir &d)
{
    std::filesystem::create_symlink(d.path("target"), d.path("link"));
    return d.path("link");
}

INSTANTIATE_TEST_SUITE_P(
    Engine, UnwritableTargets,
    ::testing::Values(
        target_case{"missing_kept", [](scratch_dir &d) { return d.path("none"); }, 0, -2, true},
        target_case{"missing_deleted", [](scratch_dir &d) { return d.path("none"); }, 1, -4, true},
        target_case{"below_a_file", [](scratch_dir &d) { return d.path("target") + "/x"; }, 1, -4, true},
        target_case{"folder", [](scratch_dir &d) {
                        std::filesystem::create_directory(d.path("sub"));
                        return d.path("sub");
                    }, 1, -6, false},
        target_case{"link_kept", link_to_target, 0, -2, false},
        target_case{"link_removed_target_untouched", link_to_target, 1, -2, true},
        target_case{"fifo_removed", [](scratch_dir &d) {
                        ::mkfifo(d.path("fifo").c_str(), 0600);
                        return d.path("fifo");
                    }, 1, -2, true}),
    [](const ::testing::TestParamInfo<target_case> &info) { return std::string(info.param.name); });

TEST(PurgeProgress, ReportsEveryFlushedBlockAgainstTheTotalOfAllPasses)
{
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;

    ASSERT_EQ(qn_purge_file_progress(file.c_str(), 2, 2, 1, 1, 4096, sys_recorder::record_progress, &rec), 0);

    const int64_t total = 12 * 40960;
    int64_t done = 0;
    int reports = 0;
    for (size_t i = 0; i < rec.events.size(); ++i) {
        const sys_event &e = rec.events[i];
        if (e.kind != call::progress)
            continue;
        ++reports;
        ASSERT_GE(i, 2u);
        EXPECT_EQ(rec.events[i - 1].kind, call::flush);
        EXPECT_EQ(rec.events[i - 2].kind, call::write);
        done += rec.events[i - 2].size;
        EXPECT_EQ(e.offset, done);
        EXPECT_EQ(e.size, total);
    }
    EXPECT_EQ(reports, 36);
    EXPECT_EQ(done, total);
}

}  // namespace
}  // namespace purgelib
