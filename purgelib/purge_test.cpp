/*
 * Tests the purge calls against real files in a scratch folder, checking the bytes written, the
 * result code and what is left on disk. Many tests put a sys_recorder in place before the call: it
 * fixes the clock, logs the system calls as events and, through its fail hook, makes a chosen call
 * fail with a given errno. The log is then compared with expected pass sequences, or searched for
 * opens, flushes and unlinks. Other tests leave the system calls alone and use real links, FIFOs,
 * permissions, a forked child or a progress callback that moves folders while a purge runs. The
 * case tables hold the expected behaviour, so a changed code or pass order has to be changed there
 * too.
 */
#include "purgelib.h"

#include "reference_streams.h"
#include "scratch_dir.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <variant>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace purgelib {
namespace {

using testing::bytes;
using testing::call;
using testing::scratch_dir;
using testing::sys_event;
using testing::sys_recorder;

// Handed to the recorder as the engine's clock, so that the seed, and with it each random pass,
// can be computed in the test.
constexpr time_t fixed_clock = 1700000000;
// Being negative, it cannot collide with a pattern, since those are byte values from 0 to 255.
constexpr int32_t R = -1;  // a random pass in an expected sequence

// Rebuilds the seed the engine derives for a call: clock seconds plus the length of the path as
// passed, wrapping at 32 bits. A path of 20 characters gives 1700000020, so a test must use the
// very string it passes to the purge, not a shorter form of it.
uint32_t clock_seed(const std::string &path)
{
    return static_cast<uint32_t>(fixed_clock) + static_cast<uint32_t>(path.size());
}

// Appends whole copies, so the order within a sequence is kept: the four patterns nine times give
// 36 entries. Zero or fewer times gives an empty sequence.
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
    // Stops before the loop indexes past the shorter list. A failed ASSERT returns from this
    // helper only; the calling test carries on with its own checks.
    ASSERT_EQ(passes.size(), expected.size());
    size_t next_random = 0;
    for (size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        // next_random moves on only at a random pass. For 0xAA, 0x55, R, 0x0A, 0xF5, R the third
        // pass takes fill 0 and the sixth takes fill 1. Too short a fill list makes at() throw
        // instead of comparing with garbage.
        bytes want = expected[i] == R
                         ? testing::random_pass_bytes(static_cast<uint32_t>(random_fills.at(next_random++)), length)
                         : testing::repeated(static_cast<unsigned char>(expected[i]), length);
        EXPECT_EQ(passes[i].block_sizes, blocks);
        EXPECT_TRUE(passes[i].flushed_every_block);
        EXPECT_TRUE(passes[i].contiguous_from_zero);
        EXPECT_TRUE(passes[i].closed);
        // Compared inside EXPECT_TRUE, so a mismatch reports one false value and not a dump of two
        // long buffers.
        EXPECT_TRUE(passes[i].bytes == want);
    }
}

// The deletion comes after every block has reached the disk.
bool deleted_after_last_flush(const sys_recorder &rec)
{
    // Both indexes end at the last event of their kind. With no unlink recorded, unlink stays 0
    // and the result is false, so a missing deletion cannot pass as a well ordered one.
    size_t last_flush = 0, unlink = 0;
    for (size_t i = 0; i < rec.events.size(); ++i) {
        if (rec.events[i].kind == call::flush)
            last_flush = i;
        if (rec.events[i].kind == call::unlink)
            unlink = i;
    }
    return unlink > last_flush;
}

size_t random_count(const std::vector<int32_t> &sequence)
{
    return static_cast<size_t>(std::count(sequence.begin(), sequence.end(), R));
}

// 40000 bytes cut into 16384-byte blocks: two full ones make 32768, which leaves 7232 for the
// last.
const std::vector<int64_t> blocks_of_40000 = {16384, 16384, 7232};

// One purge type with its repetition count; passes lists the whole expected run, repetitions
// included. The name becomes part of the test's name, so it has to be unique in its table and made
// of letters, digits and underscores.
struct sequence_case {
    const char *name;
    int32_t type;
    int32_t repetitions;
    std::vector<int32_t> passes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Failure messages then show the case name instead of the raw bytes of the struct.
void PrintTo(const sequence_case &c, std::ostream *os) { *os << c.name; }

class PurgeTypes : public ::testing::TestWithParam<sequence_case> {};

// Runs one type from start to end and checks the recorded passes, then the deletion and the
// descriptors.
TEST_P(PurgeTypes, RunTheTypesPassesInOrderAndDelete)
{
    const sequence_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("secret.txt", testing::pattern(40000));
    sys_recorder rec;
    rec.clock = fixed_clock;

    // The 1 asks for deletion. The closing 0 and -1 leave the length as it is, so passes cover
    // 40000 bytes; the slack tests pass 1 and 4096 there to have it raised.
    ASSERT_EQ(qn_purge_file(file.c_str(), c.type, c.repetitions, 1, 0, -1), 0);

    // This call's random fills are checked against grouped_fills, while the pass-code call below
    // is checked against single_fills, so the two expectations are not interchangeable.
    expect_passes(rec, c.passes, testing::grouped_fills(clock_seed(file), random_count(c.passes)), 40000,
                  blocks_of_40000);
    EXPECT_FALSE(dir.exists("secret.txt"));
    // One opening has to serve the whole run, even the 54 passes of the longest case; reopening by
    // path for each pass would show up here as a higher count.
    EXPECT_EQ(rec.opens_for_writing(), 1);
    EXPECT_EQ(rec.count(call::unlink), 1);
    EXPECT_TRUE(deleted_after_last_flush(rec));
    EXPECT_TRUE(rec.all_closed());
}

// The order counts, not only the values: type 1 ends on 0xF5, and later tests recognise a fully
// overwritten file by that byte.
const std::vector<int32_t> patterns = {0xAA, 0x55, 0x0A, 0xF5};
const std::vector<int32_t> patterns_random = {0xAA, 0x55, R, 0x0A, 0xF5, R};

// Type 0 gives one random pass per repetition. The nine-times cases show that a repetition runs
// the whole sequence again, and does not repeat each pass nine times in place.
INSTANTIATE_TEST_SUITE_P(
    Engine, PurgeTypes,
    ::testing::Values(sequence_case{"random", 0, 1, {R}},
                      sequence_case{"random_three_times", 0, 3, {R, R, R}},
                      sequence_case{"patterns", 1, 1, patterns},
                      sequence_case{"patterns_and_random", 2, 1, patterns_random},
                      sequence_case{"patterns_nine_times", 1, 9, repeat(patterns, 9)},
                      sequence_case{"patterns_and_random_nine_times", 2, 9, repeat(patterns_random, 9)}),
    [](const ::testing::TestParamInfo<sequence_case> &info) { return std::string(info.param.name); });

// Checks the expected table and not the engine: 9 times 6 entries are 54, of which 9 times 2 are
// random. It guards the list that the nine-times case of type 2 is compared with.
TEST(PurgeTypes, NineRepetitionsOfTypeTwoAre54PassesOf18Random)
{
    auto passes = repeat(patterns_random, 9);
    EXPECT_EQ(passes.size(), 54u);
    EXPECT_EQ(random_count(passes), 18u);
}

// One value of the older call's pass code, with the passes it must lead to.
struct pass_code_case {
    const char *name;
    int32_t code;
    std::vector<int32_t> passes;
};

void PrintTo(const pass_code_case &c, std::ostream *os) { *os << c.name; }

class PassCodes : public ::testing::TestWithParam<pass_code_case> {};

// purge_file takes neither a repetition count nor a deletion flag, so the file must be gone for
// each code. The 5000 bytes fit in a single 16384-byte block, hence one block per pass.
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

// The cases sit at the edges of the code ranges. Codes 1, 3 and 99 run that many random passes;
// 100, 150 and 999 run one random pass and then the four patterns; 1000 and the negative codes
// come down to a single random pass. Code 0 writes nothing but still deletes.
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

// Types 3 and -1 would give -8 on their own, so a result of -1 proves that the path is checked
// before the type. The empty event log shows that the refusal comes before any recorded system
// call.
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
    // 3 is the first value above the valid types 0 to 2 and -1 the first below them. Deletion and
    // a raise from 3000 to 4096 bytes are both asked for, so a type check that came too late would
    // change or remove the file.
    for (int32_t type : {3, -1, 100, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(qn_purge_file(file.c_str(), type, 1, 1, 1, 4096), -8);
    }
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(dir.read("f"), content);
}

// A repetition count of zero or less, with and without deletion.
struct repetition_case {
    const char *name;
    int32_t repetitions;
    int32_t delete_after;
    bool file_remains;
};

void PrintTo(const repetition_case &c, std::ostream *os) { *os << c.name; }

class NoRepetitions : public ::testing::TestWithParam<repetition_case> {};

// No repetitions is a success and not an argument error: the result is 0 and only the deletion
// flag decides what happens to the file.
TEST_P(NoRepetitions, WriteNothing)
{
    const repetition_case &c = GetParam();
    scratch_dir dir;
    bytes content = testing::pattern(3000);
    std::string file = dir.write("f", content);
    sys_recorder rec;

    EXPECT_EQ(qn_purge_file(file.c_str(), 2, c.repetitions, c.delete_after, 1, 4096), 0);
    EXPECT_EQ(rec.count(call::write), 0);
    EXPECT_EQ(dir.exists("f"), c.file_remains);
    // The call asked for the length to be raised to a multiple of 4096, so unchanged content also
    // shows that without a pass the 3000-byte file is not extended.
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

// One byte is rounded up to 4096, and each of the four passes must cover that length, not just the
// first. As the file is kept, it stays 4096 bytes long and is filled with the last pattern.
TEST(PurgeSlack, RaisedLengthCarriesIntoLaterPassesAndStaysWhenKept)
{
    scratch_dir dir;
    std::string file = dir.write("f", "x");
    sys_recorder rec;

    ASSERT_EQ(qn_purge_file(file.c_str(), 1, 1, 0, 1, 4096), 0);

    expect_passes(rec, patterns, {}, 4096, {4096});
    EXPECT_EQ(dir.read("f"), testing::repeated(0xF5, 4096));
}

// Zero is already a multiple of 4096, so nothing is added and the twelve passes have no block to
// write. The file is still opened for writing once, and then deleted.
TEST(PurgeSlack, ZeroLengthFileGetsNoWriteAndIsDeleted)
{
    scratch_dir dir;
    std::string file = dir.write("f", "");
    sys_recorder rec;
    EXPECT_EQ(qn_purge_file(file.c_str(), 2, 2, 1, 1, 4096), 0);
    EXPECT_EQ(rec.count(call::write), 0);
    EXPECT_EQ(rec.opens_for_writing(), 1);
    EXPECT_FALSE(dir.exists("f"));
}

// A failure in the second pass ends the purge there: its code is the
// result, no third pass runs, and the file stays even when deletion was
// asked for, since it was not fully overwritten.
struct injected_case {
    const char *name;
    std::function<int32_t(const char *)> purge;
    call failing;
    // Counts from 1 and only the failing kind of call within the second pass: 2 with call::write
    // means that pass's second block write.
    int block;
    int32_t result;
    int first_byte;  // the file's first byte afterwards; -1 when random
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
    // The order of the conditions matters: calls goes up only for the right kind of event in pass
    // 2, because && stops earlier for others. Returning 0 lets the call go ahead; EIO makes it
    // fail.
    rec.fail = [&](const sys_event &e) {
        return e.kind == c.failing && e.pass == 2 && ++calls == c.block ? EIO : 0;
    };

    EXPECT_EQ(c.purge(file.c_str()), c.result);

    auto passes = rec.passes();
    // Later passes must not start: type 1 with three repetitions would run twelve, yet only two
    // may be recorded.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].block_sizes, blocks_of_40000);
    // The descriptor has to be closed on the failing path as well.
    EXPECT_TRUE(passes[1].closed);
    EXPECT_TRUE(rec.all_closed());
    EXPECT_EQ(rec.count(call::unlink), 0);
    ASSERT_TRUE(dir.exists("f"));
    if (c.first_byte >= 0) {
        EXPECT_EQ(dir.read("f").front(), c.first_byte);
    }
}

// The first byte shows how far the second pass came. If its first write fails, the 0xAA of pass
// one is still there; if its second write or third flush fails, block one already holds 0x55.
// Where the byte comes from a random pass, -1 skips the check.
INSTANTIATE_TEST_SUITE_P(
    Engine, SecondPassFailures,
    ::testing::Values(
        injected_case{"write_fails_type1_delete_asked",
                      [](const char *p) { return qn_purge_file(p, 1, 3, 1, 0, -1); }, call::write, 1, -3, 0xAA},
        injected_case{"write_fails_type1_kept", [](const char *p) { return qn_purge_file(p, 1, 1, 0, 0, -1); },
                      call::write, 2, -3, 0x55},
        injected_case{"flush_fails_type2_kept", [](const char *p) { return qn_purge_file(p, 2, 2, 0, 0, -1); },
                      call::flush, 3, -7, 0x55},
        injected_case{"flush_fails_type0_delete_asked",
                      [](const char *p) { return qn_purge_file(p, 0, 5, 1, 0, -1); }, call::flush, 1, -7, -1},
        injected_case{"write_fails_pass_code", [](const char *p) { return purge_file(p, 150, 0, -1); },
                      call::write, 1, -3, -1},
        injected_case{"flush_fails_pass_code", [](const char *p) { return purge_file(p, 7, 0, -1); },
                      call::flush, 2, -7, -1}),
    [](const ::testing::TestParamInfo<injected_case> &info) { return std::string(info.param.name); });

// An errno for the unlink and the result code it must be turned into.
struct unlink_case {
    const char *name;
    int error;
    int32_t result;
};

void PrintTo(const unlink_case &c, std::ostream *os) { *os << c.name; }

class DeletionErrors : public ::testing::TestWithParam<unlink_case> {};

// Without passes the deletion is the only step that can fail. The failed unlink leaves the file in
// place, so the second call meets the same file and must class the error in the same way.
TEST_P(DeletionErrors, AreClassed)
{
    scratch_dir dir;
    std::string file = dir.write("f", "data");
    sys_recorder rec;
    rec.fail = [&](const sys_event &e) { return e.kind == call::unlink ? GetParam().error : 0; };
    EXPECT_EQ(qn_purge_file(file.c_str(), 0, 0, 1, 0, -1), GetParam().result);
    EXPECT_EQ(purge_file(file.c_str(), 0, 0, -1), GetParam().result);
}

// These pairs follow the switch in deletion_failure. EIO, EISDIR and ENAMETOOLONG have no case of
// their own there and reach its default, -6.
INSTANTIATE_TEST_SUITE_P(Engine, DeletionErrors,
                         ::testing::Values(unlink_case{"ENOENT", ENOENT, -4}, unlink_case{"ENOTDIR", ENOTDIR, -4},
                                           unlink_case{"EACCES", EACCES, -5}, unlink_case{"EPERM", EPERM, -5},
                                           unlink_case{"EBUSY", EBUSY, -5}, unlink_case{"EROFS", EROFS, -5},
                                           unlink_case{"EIO", EIO, -6}, unlink_case{"EISDIR", EISDIR, -6},
                                           unlink_case{"ENAMETOOLONG", ENAMETOOLONG, -6}),
                         [](const ::testing::TestParamInfo<unlink_case> &info) {
                             return std::string(info.param.name);
                         });

// Real targets that cannot be overwritten are left exactly as they are,
// also when deletion was asked: -2. Only a file that is not there at all
// gives -4 when deletion was asked, since the deletion could not have found
// it either.
struct target_case {
    const char *name;
    // Makes the target and returns its path, or "" when it cannot be made here.
    std::function<std::string(scratch_dir &)> make;
    int32_t delete_after;
    int32_t result;
    // Whether the path itself is still there, as lstat sees it; for a link that means the link and
    // not the file it leads to.
    bool exists_after;
};

void PrintTo(const target_case &c, std::ostream *os) { *os << c.name; }

class UnwritableTargets : public ::testing::TestWithParam<target_case> {};

TEST_P(UnwritableTargets, ReportTheRightCodeAndStay)
{
    const target_case &c = GetParam();
    scratch_dir dir;
    bytes content = testing::pattern(5000);
    // Written before make runs, since some cases link to this file or use it as if it were a
    // folder.
    dir.write("target", content);
    std::string path = c.make(dir);
    if (path.empty())
        GTEST_SKIP() << "making a device node needs root";
    // lstat describes a link itself and does not follow it. For a missing path the struct stays
    // zeroed, which is harmless because it is compared only when the path should exist afterwards.
    struct stat before{};
    ::lstat(path.c_str(), &before);

    EXPECT_EQ(qn_purge_file(path.c_str(), 1, 1, c.delete_after, 0, -1), c.result);
    // purge_file deletes in any case, so its code can match only where deletion was asked for: a
    // missing file gives it -4, while the kept case expects -2. It can reuse the path because the
    // first call must have left it alone.
    if (c.delete_after) {
        EXPECT_EQ(purge_file(path.c_str(), 150, 0, -1), c.result);  // always deletes
    }

    struct stat after{};
    EXPECT_EQ(::lstat(path.c_str(), &after) == 0, c.exists_after);
    if (c.exists_after) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    // Catches a purge that went through the link and overwrote the file behind it.
    EXPECT_EQ(dir.read("target"), content);
}

std::string link_to_target(scratch_dir &d)
{
    std::filesystem::create_symlink(d.path("target"), d.path("link"));
    return d.path("link");
}

// Nothing has the read end open, so a blocking open for writing would hang the test instead of
// failing it.
std::string fifo(scratch_dir &d)
{
    EXPECT_EQ(::mkfifo(d.path("fifo").c_str(), 0600), 0);
    return d.path("fifo");
}

// Creating a device node needs privileges; the empty path returned on failure makes the test skip.
std::string null_device(scratch_dir &d)
{
    if (::mknod(d.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        return "";
    return d.path("null");
}

std::string folder(scratch_dir &d)
{
    std::filesystem::create_directory(d.path("sub"));
    return d.path("sub");
}

// The missing cases come in a pair: the same absent file gives -2 when it is to be kept and -4
// when deletion was asked for. Using a regular file as a folder fails with ENOTDIR, which
// failure_of classes as missing too. Links, folders, FIFOs and devices do exist, so they give -2
// either way.
INSTANTIATE_TEST_SUITE_P(
    Engine, UnwritableTargets,
    ::testing::Values(
        target_case{"missing_kept", [](scratch_dir &d) { return d.path("none"); }, 0, -2, false},
        target_case{"missing_delete_asked", [](scratch_dir &d) { return d.path("none"); }, 1, -4, false},
        target_case{"missing_folder_delete_asked", [](scratch_dir &d) { return d.path("none/f"); }, 1, -4, false},
        target_case{"below_a_file_delete_asked", [](scratch_dir &d) { return d.path("target") + "/x"; }, 1, -4,
                    false},
        target_case{"folder_delete_asked", folder, 1, -2, true},
        target_case{"link_kept", link_to_target, 0, -2, true},
        target_case{"link_delete_asked", link_to_target, 1, -2, true},
        target_case{"fifo_delete_asked", fifo, 1, -2, true},
        target_case{"device_delete_asked", null_device, 1, -2, true}),
    [](const ::testing::TestParamInfo<target_case> &info) { return std::string(info.param.name); });

// Whatever keeps a pass from opening the file for writing (permissions, a
// running program's executable, a read-only mount) leaves it in place with
// every byte, whether deletion was asked or not.
class RefusedOpens : public ::testing::TestWithParam<int> {};

TEST_P(RefusedOpens, LeaveTheFileInPlace)
{
    scratch_dir dir;
    bytes content = testing::pattern(40000);
    std::string file = dir.write("f", content);
    sys_recorder rec;
    int error = GetParam();
    // The engine opens the folder first, with O_PATH and no write access mode. Matching O_WRONLY
    // lets that open through and fails only the opening of the file itself.
    rec.fail = [error](const sys_event &e) {
        return e.kind == call::open && (e.flags & O_ACCMODE) == O_WRONLY ? error : 0;
    };

    EXPECT_EQ(qn_purge_file(file.c_str(), 1, 1, 1, 0, -1), QN_PURGE_OPEN_FAILED);
    EXPECT_EQ(purge_file(file.c_str(), 150, 0, -1), QN_PURGE_OPEN_FAILED);
    EXPECT_EQ(rec.count(call::unlink), 0);
    EXPECT_TRUE(rec.all_closed());
    EXPECT_EQ(dir.read("f"), content);
}

INSTANTIATE_TEST_SUITE_P(Engine, RefusedOpens, ::testing::Values(EACCES, EPERM, ETXTBSY, EROFS, EIO),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // strerrorname_np, a GNU extension, gives the symbol such as EACCES
                             // as the test name. It returns null for an unknown number, so the
                             // list may hold only real errno values.
                             return std::string(strerrorname_np(info.param));
                         });

TEST(PurgeProgress, ReportsEveryFlushedBlockAgainstTheTotalOfAllPasses)
{
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;

    ASSERT_EQ(qn_purge_file_progress(file.c_str(), 2, 2, 1, 1, 4096, sys_recorder::record_progress, &rec), 0);

    // 40000 rounded up to a multiple of 4096 is 40960, and two repetitions of the six passes of
    // type 2 are 12 passes, so the total is 491520 bytes.
    const int64_t total = 12 * 40960;
    int64_t done = 0;
    int reports = 0;
    for (size_t i = 0; i < rec.events.size(); ++i) {
        const sys_event &e = rec.events[i];
        if (e.kind != call::progress)
            continue;
        ++reports;
        // Keeps the two look-backs below inside the event list.
        ASSERT_GE(i, 2u);
        // A report must come directly after the flush of the block it counts, and that flush
        // directly after its write, so reported bytes have already been flushed.
        EXPECT_EQ(rec.events[i - 1].kind, call::flush);
        EXPECT_EQ(rec.events[i - 2].kind, call::write);
        done += rec.events[i - 2].size;
        // In a progress event offset holds the bytes done so far over all passes, and size holds
        // the total.
        EXPECT_EQ(e.offset, done);
        EXPECT_EQ(e.size, total);
    }
    // 40960 bytes are blocks of 16384, 16384 and 8192, so three reports for each of 12 passes.
    EXPECT_EQ(reports, 36);
    EXPECT_EQ(done, total);
}

// Folders and names changed while a purge runs. The file is opened once,
// so every pass writes the file that the path named when the call began,
// wherever it has gone since; the deletion goes through the folder that was
// opened and only when the name there is still that file. The files of the
// other folder are never touched.
struct change_case {
    // The two lists below name files relative to the scratch folder: those that must exist with
    // the given content, and those that must be gone.
    const char *name;
    std::function<void(const scratch_dir &)> change;  // made after the first pass
    int32_t delete_after;
    int32_t result;
    std::map<std::string, bytes> contents_after;
    std::vector<std::string> gone_after;
};

void PrintTo(const change_case &c, std::ostream *os) { *os << c.name; }

// The two files get different patterns of the same length, so their contents can be told apart
// after a swap.
const bytes first_content = testing::pattern(40000, 1);
const bytes other_content = testing::pattern(40000, 2);
const bytes overwritten = testing::repeated(0xF5, 40000);  // the last pattern of type 1

// Passed through the callback's context pointer. It must outlive the purge call, and done tells
// the test afterwards that the change was really made.
struct change_hook {
    std::function<void()> change;
    bool done = false;
};

void change_after_first_pass(int64_t bytes_done, int64_t, void *context)
{
    auto *hook = static_cast<change_hook *>(context);
    // The reports run 16384, 32768, 40000, 56384 and so on, so 40000 is reached exactly when the
    // first pass ends. The change happens inside the callback, before the second pass writes
    // anything.
    if (!hook->done && bytes_done == 40000) {
        hook->done = true;
        hook->change();
    }
}

// Afterwards the path sub/f leads to other/f, while the opened file is found as moved/f. A purge
// that went back to the path would hit the wrong file.
void swap_folder_for_link(const scratch_dir &d)
{
    std::filesystem::rename(d.path("sub"), d.path("moved"));
    std::filesystem::create_directory_symlink(d.path("other"), d.path("sub"));
}

// The purged file keeps its inode under the new name. Since it still exists, the new sub/f must
// get a different inode, which is what delete_target compares.
void replace_name(const scratch_dir &d)
{
    std::filesystem::rename(d.path("sub/f"), d.path("sub/f.moved"));
    d.write("sub/f", other_content);
}

class ChangesDuringAPurge : public ::testing::TestWithParam<change_case> {};

TEST_P(ChangesDuringAPurge, TouchOnlyTheFileFirstNamed)
{
    const change_case &c = GetParam();
    scratch_dir dir;
    std::filesystem::create_directory(dir.path("sub"));
    std::filesystem::create_directory(dir.path("other"));
    dir.write("sub/f", first_content);
    dir.write("other/f", other_content);
    change_hook hook{[&] { c.change(dir); }};

    EXPECT_EQ(qn_purge_file_progress(dir.path("sub/f").c_str(), 1, 1, c.delete_after, 0, -1,
                                     change_after_first_pass, &hook),
              c.result);

    // Without this check a hook that never fired would leave an ordinary purge, and some cases
    // could then pass without testing a change.
    EXPECT_TRUE(hook.done);
    for (const auto &[name, content] : c.contents_after) {
        EXPECT_TRUE(dir.read(name) == content) << name;
    }
    for (const std::string &name : c.gone_after) {
        EXPECT_FALSE(dir.exists(name)) << name;
    }
}

// A parent folder swapped for a link is the case that matters: the file
// that was opened is fully overwritten and then deleted through the folder
// it was opened in, so the call succeeds, and the other folder's file is
// untouched. A name that no longer refers to the overwritten file is not
// deleted: -6 when another file took the name, -4 when it is gone.
INSTANTIATE_TEST_SUITE_P(
    Engine, ChangesDuringAPurge,
    ::testing::Values(
        change_case{"parent_folder_swapped_for_a_link", swap_folder_for_link, 1, 0,
                    {{"other/f", other_content}}, {"moved/f"}},
        change_case{"parent_folder_swapped_for_a_link_kept", swap_folder_for_link, 0, 0,
                    {{"other/f", other_content}, {"moved/f", overwritten}}, {}},
        change_case{"name_taken_by_another_file", replace_name, 1, QN_PURGE_DELETE_FAILED,
                    {{"sub/f", other_content}, {"sub/f.moved", overwritten}, {"other/f", other_content}}, {}},
        change_case{"name_renamed_away",
                    [](const scratch_dir &d) { std::filesystem::rename(d.path("sub/f"), d.path("sub/f.moved")); },
                    1, QN_PURGE_DELETE_NOT_FOUND, {{"sub/f.moved", overwritten}}, {"sub/f"}}),
    [](const ::testing::TestParamInfo<change_case> &info) { return std::string(info.param.name); });

// The program's walks hold each folder open and name a file in it as
// /proc/self/fd/N/name, so that a folder swapped before the call redirects
// nothing: the folder part of such a path is followed to the held folder.
TEST(PurgeThroughHeldFolder, ProcSelfFdPathReachesTheHeldFolderAfterASwap)
{
    scratch_dir dir;
    std::filesystem::create_directory(dir.path("sub"));
    std::filesystem::create_directory(dir.path("other"));
    // Both folders hold both names, so a purge sent to the wrong folder would find a file there
    // and damage it, not merely fail.
    for (const char *name : {"kept", "gone"}) {
        dir.write(std::string("sub/") + name, first_content);
        dir.write(std::string("other/") + name, other_content);
    }
    // The folder has to be opened before the swap: the descriptor stays with the folder itself,
    // whatever its name leads to later.
    int held = ::open(dir.path("sub").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(held, 0);
    swap_folder_for_link(dir);
    // Resolving this entry leads to the held folder, now called moved, although the name sub
    // already leads to other.
    std::string base = "/proc/self/fd/" + std::to_string(held) + "/";

    EXPECT_EQ(qn_purge_file((base + "kept").c_str(), 1, 1, 0, 0, -1), 0);
    EXPECT_EQ(qn_purge_file((base + "gone").c_str(), 0, 1, 1, 0, -1), 0);
    ::close(held);

    EXPECT_TRUE(dir.read("moved/kept") == overwritten);
    EXPECT_FALSE(dir.exists("moved/gone"));
    EXPECT_TRUE(dir.read("other/kept") == other_content);
    EXPECT_TRUE(dir.read("other/gone") == other_content);
}

// An ordinary user's own files, purged by that user (a forked child that
// drops root): a pass only writes, so a file its owner may write but not
// read is purged; files the user may not write are left whole. A call
// without passes only deletes, which needs no permission on the file.
struct owner_case {
    const char *name;
    mode_t mode;
    int32_t repetitions;
    int32_t delete_after;
    int32_t result;
    bool overwritten;  // else untouched
    bool exists_after;
};

void PrintTo(const owner_case &c, std::ostream *os) { *os << c.name; }

class OrdinaryUser : public ::testing::TestWithParam<owner_case> {};

// Used as both user and group id. It must not be 0, as root passes over the permission bits under
// test.
constexpr uid_t ordinary_id = 65534;

// The purge's result from a child running as `ordinary_id`, or a text
// saying what went wrong.
std::variant<int32_t, std::string> purge_as_ordinary_user(const std::string &path, int32_t repetitions,
                                                          int32_t delete_after)
{
    // The result travels through a pipe because an exit status keeps only eight bits: -2 would
    // arrive as 254.
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return std::string("pipe failed");
    pid_t child = ::fork();
    // The child leaves through _exit, so it runs no destructors or GoogleTest clean-up that belong
    // to the parent, such as the scratch folder's.
    if (child == 0) {
        // A value that is no purge result, so the parent can tell that dropping root failed and
        // the purge was never tried.
        int32_t result = INT32_MIN;
        // The groups must be dropped before the user id: after setuid the process no longer has
        // the right to change them.
        if (::setgroups(0, nullptr) == 0 && ::setgid(ordinary_id) == 0 && ::setuid(ordinary_id) == 0)
            result = qn_purge_file(path.c_str(), 1, repetitions, delete_after, 0, -1);
        (void)!::write(channel[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its own write end by now. Were it still open, a child that died
    // without writing would leave the read below waiting for ever.
    int32_t result = INT32_MIN;
    ssize_t got = ::read(channel[0], &result, sizeof result);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A short read or an abnormal exit means that there is no result to trust; the child has been
    // reaped by then in either case.
    if (got != static_cast<ssize_t>(sizeof result) || !WIFEXITED(status))
        return std::string("the child did not report");
    if (result == INT32_MIN)
        return std::string("the child could not drop root");
    return result;
}

TEST_P(OrdinaryUser, PurgesWhatItMayWrite)
{
    const owner_case &c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing to an ordinary user needs root";
    scratch_dir dir;
    std::string file = dir.write("f", first_content);
    // Deleting a name needs write permission on its folder, so the user must own the folder as
    // well as the file.
    ASSERT_EQ(::chown(dir.root().c_str(), ordinary_id, ordinary_id), 0);
    ASSERT_EQ(::chown(file.c_str(), ordinary_id, ordinary_id), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);

    auto result = purge_as_ordinary_user(file, c.repetitions, c.delete_after);

    ASSERT_TRUE(std::holds_alternative<int32_t>(result)) << std::get<std::string>(result);
    EXPECT_EQ(std::get<int32_t>(result), c.result);
    ASSERT_EQ(dir.exists("f"), c.exists_after);
    if (c.exists_after) {
        // The child purges with type 1, so a full overwrite ends in 0xF5 throughout; a refused one
        // must leave the first content whole.
        EXPECT_TRUE(dir.read("f") == (c.overwritten ? overwritten : first_content));
    }
}

// Mode 0200 shows that writing needs no read permission. Mode 0000 fails when passes are asked
// for, but succeeds without them, because delete_only opens with O_PATH, which needs no permission
// on the file.
INSTANTIATE_TEST_SUITE_P(
    Engine, OrdinaryUser,
    ::testing::Values(owner_case{"write_only_purged", 0200, 1, 1, 0, true, false},
                      owner_case{"write_only_kept", 0200, 1, 0, 0, true, true},
                      owner_case{"read_write_purged", 0600, 1, 1, 0, true, false},
                      owner_case{"read_only_left_whole", 0400, 1, 1, QN_PURGE_OPEN_FAILED, false, true},
                      owner_case{"no_access_left_whole", 0000, 1, 1, QN_PURGE_OPEN_FAILED, false, true},
                      owner_case{"no_access_deleted_without_passes", 0000, 0, 1, 0, false, false}),
    [](const ::testing::TestParamInfo<owner_case> &info) { return std::string(info.param.name); });


namespace report_cases {

// What the extended call tells beside its code: the step that failed and
// the system's error of the call that failed there.
struct report_case {
    const char *name;
    // Called for each event; a non-zero return is the errno that the call fails with.
    std::function<int(const sys_event &)> fail;
    int32_t repetitions;
    int32_t delete_after;
    bool file_exists;
    int32_t result;
    int32_t step;
    int32_t error;
};

void PrintTo(const report_case &c, std::ostream *os) { *os << c.name; }

// The counter is static, so it lives on between calls and tests, and each open starts it again. As
// a purge opens its file once, before the first pass, this fails the second block of that pass,
// and does so again for the next purge.
int on_second_block_of(call kind, const sys_event &e, int error)
{
    static int seen = 0;
    if (e.kind == call::open)
        seen = 0;
    return e.kind == kind && ++seen == 2 ? error : 0;
}

class ExtendedReport : public ::testing::TestWithParam<report_case> {};

TEST_P(ExtendedReport, NamesTheStepAndTheSystemError)
{
    const report_case &c = GetParam();
    scratch_dir dir;
    // The missing cases only build the path and leave the file uncreated.
    std::string file = c.file_exists ? dir.write("f", testing::pattern(40000)) : dir.path("f");
    sys_recorder rec;
    rec.fail = c.fail;
    qn_purge_report report{};
    // The caller must set size before the call, since it tells the engine how much of the report
    // it may fill in.
    report.size = sizeof report;

    EXPECT_EQ(qn_purge_file_ex(file.c_str(), 1, c.repetitions, c.delete_after, 0, -1, nullptr, nullptr,
                               &report),
              c.result);
    EXPECT_EQ(report.size, sizeof report);
    EXPECT_EQ(report.result, c.result);
    EXPECT_EQ(report.failed_step, c.step);
    EXPECT_EQ(report.system_error, c.error) << strerrorname_np(report.system_error);
    EXPECT_EQ(report.changed, 0);
    EXPECT_TRUE(rec.all_closed());
    // The older call gives the same code for the same failure.
    if (c.file_exists && c.result != QN_PURGE_OK) {
        // Repeating the call works because a failed purge leaves the file in place. After a
        // success the file is gone, so there is nothing to repeat.
        EXPECT_EQ(qn_purge_file(file.c_str(), 1, c.repetitions, c.delete_after, 0, -1), c.result);
    }
}

bool opening_for_writing(const sys_event &e) { return e.kind == call::open && (e.flags & O_ACCMODE) == O_WRONLY; }

// In missing_delete_asked the code speaks of the deletion, but the step is QN_STEP_OPEN: the file
// was not found at the opening, and no deletion was tried. That is why the step is reported beside
// the code.
INSTANTIATE_TEST_SUITE_P(
    Engine, ExtendedReport,
    ::testing::Values(
        report_case{"purged", [](const sys_event &) { return 0; }, 2, 1, true, QN_PURGE_OK, QN_STEP_NONE, 0},
        report_case{"open_denied", [](const sys_event &e) { return opening_for_writing(e) ? EACCES : 0; }, 1, 1,
                    true, QN_PURGE_OPEN_FAILED, QN_STEP_OPEN, EACCES},
        report_case{"busy_executable", [](const sys_event &e) { return opening_for_writing(e) ? ETXTBSY : 0; },
                    1, 0, true, QN_PURGE_OPEN_FAILED, QN_STEP_OPEN, ETXTBSY},
        report_case{"missing_delete_asked", [](const sys_event &) { return 0; }, 1, 1, false,
                    QN_PURGE_DELETE_NOT_FOUND, QN_STEP_OPEN, ENOENT},
        report_case{"missing_kept", [](const sys_event &) { return 0; }, 1, 0, false, QN_PURGE_OPEN_FAILED,
                    QN_STEP_OPEN, ENOENT},
        report_case{"disk_full", [](const sys_event &e) { return on_second_block_of(call::write, e, ENOSPC); }, 1,
                    1, true, QN_PURGE_WRITE_FAILED, QN_STEP_WRITE, ENOSPC},
        report_case{"flush_fails", [](const sys_event &e) { return on_second_block_of(call::flush, e, EIO); }, 1,
                    1, true, QN_PURGE_FLUSH_FAILED, QN_STEP_FLUSH, EIO},
        report_case{"deletion_denied", [](const sys_event &e) { return e.kind == call::unlink ? EPERM : 0; }, 1,
                    1, true, QN_PURGE_DELETE_DENIED, QN_STEP_DELETE, EPERM}),
    [](const ::testing::TestParamInfo<report_case> &info) { return std::string(info.param.name); });

// The same report serves two calls, so each must set its fields afresh. The path /nowhere/f does
// not exist, so QN_PURGE_BAD_TYPE also shows that the type is refused before the file is looked
// for.
TEST(ExtendedReport, ArgumentFailuresHaveNoSystemError)
{
    qn_purge_report report{};
    report.size = sizeof report;
    EXPECT_EQ(qn_purge_file_ex("", 0, 1, 1, 0, -1, nullptr, nullptr, &report), QN_PURGE_EMPTY_PATH);
    EXPECT_EQ(report.failed_step, QN_STEP_ARGUMENTS);
    EXPECT_EQ(report.system_error, 0);
    EXPECT_EQ(qn_purge_file_ex("/nowhere/f", 3, 1, 1, 0, -1, nullptr, nullptr, &report), QN_PURGE_BAD_TYPE);
    EXPECT_EQ(report.failed_step, QN_STEP_ARGUMENTS);
    // The report is optional: with a null pointer the call still runs and returns its code.
    EXPECT_EQ(qn_purge_file_ex("/nowhere/f", 0, 1, 1, 0, -1, nullptr, nullptr, nullptr),
              QN_PURGE_DELETE_NOT_FOUND);
}

// A caller built against an earlier header hands a shorter report: only
// the fields it knows are written, and `size` says how much was. A later
// caller's longer report gets the fields this engine knows.
TEST(ExtendedReport, WritesOnlyWhatTheCallersSizeHolds)
{
    // The known part comes first, so a pointer to it is also the start of the longer report, as a
    // later caller would pass it.
    struct longer_report {
        qn_purge_report known;
        int32_t later_field;
    };
    // Only whole fields are filled in: a size of 10 holds the first two four-byte fields, and the
    // two bytes left over stay untouched, so 8 is given back. Sizes 0 and 3 cannot hold even the
    // size field, which therefore keeps the caller's value.
    struct case_ {
        uint32_t size;
        uint32_t filled;
    } cases[] = {{0, 0}, {3, 3}, {8, 8}, {10, 8}, {sizeof(qn_purge_report), sizeof(qn_purge_report)},
                 {sizeof(longer_report), sizeof(qn_purge_report)}};
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.size);
        longer_report report;
        // The marker byte makes stray writes visible. The size has to be set after this, or the
        // marker would overwrite it.
        std::memset(&report, 0x5A, sizeof report);
        report.known.size = c.size;
        EXPECT_EQ(qn_purge_file_ex("/nowhere/f", 0, 1, 0, 0, -1, nullptr, nullptr, &report.known),
                  QN_PURGE_OPEN_FAILED);
        EXPECT_EQ(report.known.size, c.filled);
        // The report is read as raw bytes so that the part after the known fields is checked too.
        // The scan starts no earlier than byte 4, because the test itself wrote the size field.
        const unsigned char *raw = reinterpret_cast<const unsigned char *>(&report);
        // Nothing past what was filled is touched (a size below 4 is not
        // even given back).
        for (size_t i = std::max<size_t>(c.filled, sizeof report.known.size); i < sizeof report; ++i)
            ASSERT_EQ(raw[i], 0x5A) << "byte " << i;
        // A field is checked only when the filled part reaches its end: result ends at byte 8, so
        // a caller with a size of 8 already gets the code.
        if (c.filled >= 8) {
            EXPECT_EQ(report.known.result, QN_PURGE_OPEN_FAILED);
        }
        if (c.filled >= 12) {
            EXPECT_EQ(report.known.system_error, ENOENT);
        }
    }
}

}  // namespace report_cases

}  // namespace
}  // namespace purgelib
