// The read-back reads the device, not the page cache. On a loop-mounted
// ext4 image, the bytes under a file are changed on the device itself (in
// the image file behind the loop device: the kernel refuses writes to a
// mounted block device) in the moment
// between the last pass's last flushed block and its read-back. At that
// moment the file's cached pages still hold the pass, so a read from the
// cache would match; the engine's read-back must see the device's bytes,
// keep the file and report a difference: with O_DIRECT, and with the
// fallback that drops the cached pages (O_DIRECT refused through the
// system-call table). Without the change the same purges match and delete.
// Needs root and loop devices; without them every case is skipped with the
// reason.
#include "purgelib.h"

#include "loop_image.h"
#include "scratch_dir.h"
#include "sys_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace purgelib {
namespace {

using testing::call;
using testing::loop_device;
using testing::mount_point;
using testing::scratch_dir;
using testing::step_result;
using testing::sys_event;
using testing::sys_recorder;

constexpr size_t file_size = 40000;
constexpr size_t device_block = 4096;
constexpr unsigned char last_fill = 0xF5;  // the last pass of purge type 1

// Where the file's first block lies on the device, in bytes; -1 when the
// file system does not say plainly.
int64_t first_block_on_device(const std::string &path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    alignas(struct fiemap) unsigned char request[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
    auto *map = reinterpret_cast<struct fiemap *>(request);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    int rc = ::ioctl(fd, FS_IOC_FIEMAP, map);
    ::close(fd);
    const struct fiemap_extent &e = map->fm_extents[0];
    constexpr uint32_t unclear = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_ENCODED |
                                 FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_NOT_ALIGNED;
    if (rc != 0 || map->fm_mapped_extents != 1 || e.fe_logical != 0 || (e.fe_flags & unclear) ||
        e.fe_physical % device_block != 0)
        return -1;
    return static_cast<int64_t>(e.fe_physical);
}

struct tamper_state {
    const sys_recorder *rec = nullptr;
    std::string image;  // behind the loop device, from its first byte
    int64_t physical = -1;
    bool tamper = false;
    bool done = false;
    std::string failure;
    bool cache_held_the_pass = false;
};

int engine_descriptor(const sys_recorder &rec)
{
    for (const sys_event &e : rec.events)
        if (e.kind == call::open && e.path == "f" && (e.flags & O_ACCMODE) != O_RDONLY)
            return e.fd;
    return -1;
}

// Runs after every flushed block; the last one of the last pass is the
// moment before the read-back.
void after_block(int64_t done, int64_t total, void *context)
{
    auto *state = static_cast<tamper_state *>(context);
    if (done != total || state->done)
        return;
    state->done = true;

    // What a read through the cache would give now.
    int fd = engine_descriptor(*state->rec);
    unsigned char cached[device_block];
    state->cache_held_the_pass = fd >= 0 && ::pread(fd, cached, sizeof cached, 0) == sizeof cached &&
                                 std::all_of(cached, cached + sizeof cached,
                                             [](unsigned char b) { return b == last_fill; });
    if (!state->tamper)
        return;
    unsigned char block[device_block];
    std::memset(block, 'T', sizeof block);
    int image = ::open(state->image.c_str(), O_WRONLY | O_CLOEXEC);
    if (image < 0 || ::pwrite(image, block, sizeof block, state->physical) != sizeof block ||
        ::fdatasync(image) != 0)
        state->failure = std::string("cannot write the image: ") + std::strerror(errno);
    if (image >= 0)
        ::close(image);
}

struct device_case {
    const char *name;
    bool direct;  // false: O_DIRECT refused, the cached pages dropped instead
    bool tamper;
};

void PrintTo(const device_case &c, std::ostream *os) { *os << c.name; }

class ReadBackFromDevice : public ::testing::TestWithParam<device_case> {};

TEST_P(ReadBackFromDevice, SeesTheDeviceNotTheCache)
{
    const device_case &c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop mounts need root; run the tests as root to check the read-back";

    scratch_dir dir;
    std::string image = dir.path("fs.img");
    std::string mnt = dir.path("mnt");
    std::filesystem::create_directory(mnt);
    step_result made = testing::make_filesystem_image("ext4", image);
    if (made.unavailable)
        GTEST_SKIP() << made.message;
    ASSERT_TRUE(made.ok) << made.message;
    loop_device loop;
    step_result attached = loop.attach(image);
    if (attached.unavailable)
        GTEST_SKIP() << "loop mounts are impossible here: " << attached.message;
    ASSERT_TRUE(attached.ok) << attached.message;
    mount_point m;
    step_result mounted = m.mount(loop.path(), mnt, "ext4");
    if (mounted.unavailable)
        GTEST_SKIP() << "loop mounts are impossible here: " << mounted.message;
    ASSERT_TRUE(mounted.ok) << mounted.message;

    std::string file = mnt + "/f";
    {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        testing::bytes content = testing::pattern(file_size);
        ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ASSERT_EQ(::fsync(fd), 0);
        ::close(fd);
    }
    tamper_state state;
    state.image = image;
    state.physical = first_block_on_device(file);
    state.tamper = c.tamper;
    ASSERT_GE(state.physical, 0) << "the file's place on the device is not known";

    qn_purge_report report{};
    report.size = sizeof report;
    report.verify = 1;
    int32_t result;
    {
        sys_recorder rec;
        rec.keep_data = false;
        if (!c.direct)
            rec.fail = [](const sys_event &e) {
                return e.kind == call::set_flags && (e.flags & O_DIRECT) ? EINVAL : 0;
            };
        state.rec = &rec;
        result = qn_purge_file_ex(file.c_str(), 1, 1, 1, 0, -1, after_block, &state, &report);
    }
    ASSERT_TRUE(state.done);
    ASSERT_TRUE(state.failure.empty()) << state.failure;
    EXPECT_TRUE(state.cache_held_the_pass) << "the premise: a cached read would have seen the pass";
    EXPECT_EQ(report.verify, 1);
    EXPECT_EQ(report.verify_direct, c.direct ? 1 : 0);
    if (c.tamper) {
        EXPECT_EQ(result, QN_PURGE_NOT_VERIFIED);
        EXPECT_EQ(report.verify_result, QN_VERIFY_DIFFERED);
        EXPECT_TRUE(std::filesystem::exists(file)) << "a file that did not read back was deleted";
    } else {
        EXPECT_EQ(result, QN_PURGE_OK);
        EXPECT_EQ(report.verify_result, QN_VERIFY_MATCHED);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_TRUE(m.unmount());
}

INSTANTIATE_TEST_SUITE_P(Engine, ReadBackFromDevice,
                         ::testing::Values(device_case{"direct_changed_underneath", true, true},
                                           device_case{"cache_dropped_changed_underneath", false, true},
                                           device_case{"direct_unchanged", true, false},
                                           device_case{"cache_dropped_unchanged", false, false}),
                         [](const ::testing::TestParamInfo<device_case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace purgelib
