/*
 * Runs overwrite_pass on real files in a scratch folder and checks both the resulting bytes and
 * the system calls that led to them. A sys_recorder, created once the file is prepared, groups the
 * calls into passes of blocks and can make a chosen call fail, fall short or be interrupted. Most
 * tests go through one_pass, which opens and closes the target as well, so refused paths and
 * closing after a failure are covered too; the random-pass test opens the target itself to run two
 * passes on one descriptor.
 */
#include "overwrite_pass.h"
#include "purge_target.h"

#include "reference_streams.h"
#include "scratch_dir.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace purgelib {
namespace {

using testing::bytes;
using testing::call;
using testing::scratch_dir;
using testing::sys_event;
using testing::sys_recorder;

// One pass through the engine's own opening of the file, as a purge call
// makes it.
int32_t one_pass(const std::string &path, int32_t fill, bool slack, int32_t cluster,
                 pass_progress *progress = nullptr)
{
    purge_target target;
    // Every outcome but opened becomes the one code, so a missing file and a refused link both
    // give -2.
    if (open_target(path.c_str(), target_use::overwrite, &target) != target_open::opened)
        return QN_PURGE_OPEN_FAILED;
    int32_t result = overwrite_pass(target.fd, fill, slack, cluster, progress);
    close_target(&target);
    return result;
}

struct length_case {
    const char *name;
    int64_t length;
    bool slack;
    // The cases without slack mostly hold -1 here, as the cluster size is not used then.
    int32_t cluster;
    std::vector<int64_t> blocks;
    int64_t final_length;
};

void PrintTo(const length_case &c, std::ostream *os) { *os << c.name; }

class PassLengths : public ::testing::TestWithParam<length_case> {};

TEST_P(PassLengths, WritesFlushedBlocksFromTheFirstByte)
{
    const length_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(static_cast<size_t>(c.length)));
    sys_recorder rec;

    ASSERT_EQ(one_pass(file, 0x55, c.slack, c.cluster), 0);

    auto passes = rec.passes();
    // An empty file must still count as one pass, with no blocks.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].block_sizes, c.blocks);
    EXPECT_TRUE(passes[0].contiguous_from_zero);
    EXPECT_TRUE(passes[0].flushed_every_block);
    EXPECT_TRUE(passes[0].closed);
    EXPECT_EQ(dir.read("f"), testing::repeated(0x55, static_cast<size_t>(c.final_length)));
}

// 40000 bytes split into 16384 + 16384 + 7232. With slack, 40000 leaves a tail of 3136 in clusters
// of 4096, so the length becomes 40000 + 4096 - 3136 = 40960 and the last block 8192. Cluster
// sizes outside 512 to 32768 are clamped, so 1 byte grows to 512 with a cluster of 100 and to
// 32768 with one of 65536.
INSTANTIATE_TEST_SUITE_P(
    Engine, PassLengths,
    ::testing::Values(
        length_case{"three_blocks", 40000, false, -1, {16384, 16384, 7232}, 40000},
        length_case{"one_past_a_block", 16385, false, -1, {16384, 1}, 16385},
        length_case{"exact_block", 16384, false, -1, {16384}, 16384},
        length_case{"empty", 0, false, -1, {}, 0},
        length_case{"empty_with_slack", 0, true, 4096, {}, 0},
        length_case{"slack_to_cluster", 1, true, 4096, {4096}, 4096},
        length_case{"slack_cluster_below_minimum", 1, true, 100, {512}, 512},
        length_case{"slack_cluster_above_maximum", 1, true, 65536, {16384, 16384}, 32768},
        length_case{"slack_cluster_not_power_of_two", 5001, true, 1000, {6000}, 6000},
        length_case{"slack_already_at_cluster_end", 8192, true, 4096, {8192}, 8192},
        length_case{"slack_over_blocks", 40000, true, 4096, {16384, 16384, 8192}, 40960},
        length_case{"no_slack_ignores_cluster", 1, false, 4096, {1}, 1}),
    [](const ::testing::TestParamInfo<length_case> &info) { return std::string(info.param.name); });

TEST(OverwritePass, RandomPassWritesTheGeneratorStreamAndRestartsItEachPass)
{
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;

    purge_target target;
    ASSERT_EQ(open_target(file.c_str(), target_use::overwrite, &target), target_open::opened);
    // 256 is the lowest fill that selects the generator; 255 would write a constant byte. Each
    // pass builds its own generator from the fill, so the second writes the same stream again
    // instead of continuing the first.
    EXPECT_EQ(overwrite_pass(target.fd, 256, false, -1, nullptr), 0);
    EXPECT_EQ(overwrite_pass(target.fd, 256, false, -1, nullptr), 0);
    close_target(&target);

    bytes expected = testing::random_pass_bytes(256, 40000);
    auto passes = rec.passes();
    ASSERT_EQ(passes.size(), 2u);
    for (const auto &pass : passes) {
        EXPECT_EQ(pass.block_sizes, (std::vector<int64_t>{16384, 16384, 7232}));
        EXPECT_EQ(pass.bytes, expected);
    }
    EXPECT_EQ(dir.read("f"), expected);
}

// Anything but a regular file reached without a link is refused before it
// is even opened for writing, and quickly: a FIFO without a reader must not
// hang.
struct special_case {
    const char *name;
    std::function<std::string(scratch_dir &)> make;
};

void PrintTo(const special_case &c, std::ostream *os) { *os << c.name; }

class RefusedTargets : public ::testing::TestWithParam<special_case> {};

TEST_P(RefusedTargets, GiveOpenFailureWithoutWriting)
{
    scratch_dir dir;
    // Several cases lead to this file through a link or an unusual path. A pass that got through
    // would turn its 5000 bytes into 8192 bytes of 0xAA, which the comparison at the end would
    // show.
    bytes target_content = testing::pattern(5000);
    dir.write("target", target_content);
    std::string path = GetParam().make(dir);
    sys_recorder rec;

    EXPECT_EQ(one_pass(path, 0xAA, true, 4096), -2);
    EXPECT_EQ(rec.opens_for_writing(), 0);
    EXPECT_EQ(rec.count(call::write), 0);
    EXPECT_TRUE(rec.all_closed());
    EXPECT_EQ(dir.read("target"), target_content);
}

std::string make_symlink(scratch_dir &dir, const std::string &to)
{
    // The link stores the text of its destination unresolved: a relative one is looked up from the
    // link's folder, and a missing one still makes a link.
    std::filesystem::create_symlink(to, dir.path("link"));
    return dir.path("link");
}

INSTANTIATE_TEST_SUITE_P(
    Engine, RefusedTargets,
    ::testing::Values(
        special_case{"link_to_file", [](scratch_dir &d) { return make_symlink(d, d.path("target")); }},
        special_case{"relative_link_to_file", [](scratch_dir &d) { return make_symlink(d, "target"); }},
        special_case{"dangling_link", [](scratch_dir &d) { return make_symlink(d, d.path("none")); }},
        special_case{"link_to_folder", [](scratch_dir &d) { return make_symlink(d, d.root().string()); }},
        special_case{"fifo",
                     [](scratch_dir &d) {
                         EXPECT_EQ(::mkfifo(d.path("fifo").c_str(), 0600), 0);
                         return d.path("fifo");
                     }},
        special_case{"socket",
                     [](scratch_dir &d) {
                         int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                         sockaddr_un addr{};
                         addr.sun_family = AF_UNIX;
                         std::string p = d.path("sock");
                         // copy adds no terminator; the zeroed address and the limit of one byte
                         // less than the array leave one in place.
                         p.copy(addr.sun_path, sizeof addr.sun_path - 1);
                         // Binding creates the socket's entry in the folder, and closing the
                         // descriptor leaves it there for the test to open.
                         EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
                         ::close(s);
                         return p;
                     }},
        special_case{"folder", [](scratch_dir &d) { return d.root().string(); }},
        special_case{"character_device", [](scratch_dir &) { return std::string("/dev/null"); }},
        special_case{"missing_file", [](scratch_dir &d) { return d.path("none"); }},
        special_case{"missing_folder", [](scratch_dir &d) { return d.path("none/target"); }},
        special_case{"below_a_file", [](scratch_dir &d) { return d.path("target") + "/target"; }},
        special_case{"ending_in_a_slash", [](scratch_dir &d) { return d.path("target") + "/"; }},
        special_case{"folder_by_its_dot", [](scratch_dir &d) { return d.path("."); }}),
    [](const ::testing::TestParamInfo<special_case> &info) { return std::string(info.param.name); });

struct failure_case {
    const char *name;
    call failing;
    int block;  // 1-based block whose call fails
    int32_t result;
    // A block whose write succeeded is listed even if its flush failed, so first_flush expects one
    // block and first_write none.
    std::vector<int64_t> blocks_done;
};

void PrintTo(const failure_case &c, std::ostream *os) { *os << c.name; }

class PassFailures : public ::testing::TestWithParam<failure_case> {};

TEST_P(PassFailures, StopAtTheFailingBlockAndClose)
{
    const failure_case &c = GetParam();
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;
    int calls = 0;
    // Counts only calls of the failing kind, as && stops before the increment for others. Each
    // block here takes one write and one flush, so the count equals the block's number; a nonzero
    // return is the error the call fails with.
    rec.fail = [&](const sys_event &e) { return e.kind == c.failing && ++calls == c.block ? EIO : 0; };

    EXPECT_EQ(one_pass(file, 0xAA, false, -1), c.result);
    auto passes = rec.passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].block_sizes, c.blocks_done);
    EXPECT_TRUE(passes[0].closed);
    EXPECT_TRUE(rec.all_closed());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, PassFailures,
    ::testing::Values(failure_case{"first_write", call::write, 1, -3, {}},
                      failure_case{"third_write", call::write, 3, -3, {16384, 16384}},
                      failure_case{"first_flush", call::flush, 1, -7, {16384}},
                      failure_case{"second_flush", call::flush, 2, -7, {16384, 16384}}),
    [](const ::testing::TestParamInfo<failure_case> &info) { return std::string(info.param.name); });

TEST(OverwritePass, ContinuesPartialWritesAndRetriesInterruptedCalls)
{
    scratch_dir dir;
    std::string file = dir.write("f", testing::pattern(40000));
    sys_recorder rec;
    // At 1000 bytes a write, a full block takes 17 writes, but must still be recorded as one
    // block.
    rec.write_chunk = 1000;
    rec.interrupt_first_attempt = true;

    // A random fill, because a continued write that took the wrong part of the block would go
    // unseen with a constant byte.
    ASSERT_EQ(one_pass(file, 300, false, -1), 0);

    auto passes = rec.passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].block_sizes, (std::vector<int64_t>{16384, 16384, 7232}));
    EXPECT_TRUE(passes[0].flushed_every_block);
    EXPECT_EQ(dir.read("f"), testing::random_pass_bytes(300, 40000));
}

// The file is sparse and the writes are only recorded, so this stays quick
// while the offsets still have to pass 2^31.
TEST(OverwritePass, ReachesTheLastByteOfFilesBeyondTwoGigabytes)
{
    scratch_dir dir;
    std::string file = dir.write("big", "x");
    // Shifted as int64_t, since 2^31 does not fit a 32-bit int. The extra 1000 bytes are a tail
    // that slack raises to 4096.
    const int64_t length = (int64_t{1} << 31) + 1000;
    ASSERT_EQ(::truncate(file.c_str(), length), 0);
    sys_recorder rec;
    rec.forward_writes = false;
    rec.forward_flushes = false;
    rec.keep_data = false;
    pass_progress progress;
    // The total is the length times the passes left, so the default 0 would leave it at 0.
    progress.passes_left = 1;

    ASSERT_EQ(one_pass(file, 0xAA, true, 4096, &progress), 0);

    auto passes = rec.passes();
    ASSERT_EQ(passes.size(), 1u);
    const auto &blocks = passes[0].block_sizes;
    // 2^31 / 16384 = 131072 full blocks, and one more for the tail.
    ASSERT_EQ(blocks.size(), 131073u);
    EXPECT_EQ(blocks.back(), 4096);
    EXPECT_TRUE(passes[0].contiguous_from_zero);
    EXPECT_TRUE(passes[0].flushed_every_block);
    EXPECT_EQ(progress.bytes_done, (int64_t{1} << 31) + 4096);
    EXPECT_EQ(progress.bytes_total, progress.bytes_done);
}

}  // namespace
}  // namespace purgelib
