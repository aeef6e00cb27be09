// Looks under the file system: files full of a unique marker are written to
// a loop-mounted image and flushed, then purged through the shipped engine
// (or, as a control, merely unlinked); after unmounting, the raw image must
// hold no copy of a purged file's marker while the control's marker is still
// there. Needs root and loop devices; without them every case is skipped
// with the reason.
#include "purgelib.h"

#include "loop_image.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgelib {
namespace {

using testing::count_markers;
using testing::loop_device;
using testing::mount_point;
using testing::scratch_dir;
using testing::step_result;

constexpr size_t marker_file_size = 200000 + 123;  // several blocks, ends mid-cluster

struct purge_case {
    const char *name;
    // Purges `path` (the cluster size is the file system's); returns the code.
    std::function<int32_t(const char *path, int32_t cluster)> purge;
    bool purged;  // false: the control, merely unlinked
};

// The program's walks name a file as /proc/self/fd/N/name of a folder they
// hold open; that form must purge as well as a plain path.
int32_t purge_through_held_folder(const char *path)
{
    std::filesystem::path file(path);
    int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return -100;
    std::string held = "/proc/self/fd/" + std::to_string(folder) + "/" + file.filename().string();
    int32_t result = qn_purge_file(held.c_str(), 2, 1, 1, 0, -1);
    ::close(folder);
    return result;
}

const std::vector<purge_case> purge_cases = {
    {"type0_random", [](const char *p, int32_t) { return qn_purge_file(p, 0, 1, 1, 0, -1); }, true},
    {"type1_patterns", [](const char *p, int32_t) { return qn_purge_file(p, 1, 1, 1, 0, -1); }, true},
    {"type2_patterns_random", [](const char *p, int32_t) { return qn_purge_file(p, 2, 1, 1, 0, -1); }, true},
    {"type0_slack", [](const char *p, int32_t c) { return qn_purge_file(p, 0, 1, 1, 1, c); }, true},
    {"type1_slack_kept", [](const char *p, int32_t c) { return qn_purge_file(p, 1, 1, 0, 1, c); }, true},
    {"type2_x2_slack", [](const char *p, int32_t c) { return qn_purge_file(p, 2, 2, 1, 1, c); }, true},
    {"pass_code_150", [](const char *p, int32_t c) { return purge_file(p, 150, 1, c); }, true},
    {"held_folder_path", [](const char *p, int32_t) { return purge_through_held_folder(p); }, true},
    {"control_unlink", [](const char *p, int32_t) { return ::unlink(p) == 0 ? 0 : -100; }, false},
};

struct fs_case {
    const char *name;
    const char *type;
    const char *options;
    bool overwrites_in_place;  // false: only record what survives
    bool no_copy_on_write = false;  // files made in a folder marked +C
};

void PrintTo(const fs_case &c, std::ostream *os) { *os << c.name; }

std::string make_marker(const std::string &fs, const std::string &name)
{
    std::random_device rd;
    char nonce[17];
    std::snprintf(nonce, sizeof nonce, "%08x%08x", rd(), rd());
    return "<QNMARK " + fs + " " + name + " " + nonce + ">";
}

void write_marker_file(const std::string &path, const std::string &marker)
{
    std::string content;
    while (content.size() < marker_file_size)
        content += marker;
    content.resize(marker_file_size);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

// New files in the folder inherit the flag (chattr +C), so btrfs writes
// their blocks in place as long as no snapshot shares them.
void mark_no_copy_on_write(const std::string &folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    flags |= FS_NOCOW_FL;
    EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
}

class Forensic : public ::testing::TestWithParam<fs_case> {};

TEST_P(Forensic, PurgedContentLeavesTheRawImage)
{
    const fs_case &fs = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop mounts need root; run the tests as root to check " << fs.type;

    scratch_dir dir;
    std::string image = dir.path("fs.img");
    std::string mnt = dir.path("mnt");
    std::filesystem::create_directory(mnt);

    step_result made = testing::make_filesystem_image(fs.type, image);
    if (made.unavailable)
        GTEST_SKIP() << made.message;
    ASSERT_TRUE(made.ok) << made.message;

    loop_device loop;
    step_result attached = loop.attach(image);
    if (attached.unavailable)
        GTEST_SKIP() << "loop mounts are impossible here: " << attached.message;
    ASSERT_TRUE(attached.ok) << attached.message;

    std::vector<std::string> markers;
    for (const purge_case &c : purge_cases)
        markers.push_back(make_marker(fs.name, c.name));

    {
        mount_point m;
        step_result mounted = m.mount(loop.path(), mnt, fs.type, fs.options);
        if (mounted.unavailable)
            GTEST_SKIP() << "loop mounts are impossible here: " << mounted.message;
        ASSERT_TRUE(mounted.ok) << mounted.message;
        if (fs.no_copy_on_write) {
            ASSERT_NO_FATAL_FAILURE(mark_no_copy_on_write(mnt));
        }
        for (size_t i = 0; i < purge_cases.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(write_marker_file(mnt + "/" + purge_cases[i].name, markers[i]));
        ASSERT_TRUE(m.unmount());
    }
    // Before anything is purged every marker must be readable in the image,
    // or the test could not tell a purge from a marker that never landed.
    auto before = count_markers(image, markers);
    for (const auto &marker : markers)
        ASSERT_GT(before[marker], 0) << marker << " never reached the image";

    std::vector<int32_t> results;
    int32_t cluster = 0;
    {
        mount_point m;
        step_result mounted = m.mount(loop.path(), mnt, fs.type, fs.options);
        ASSERT_TRUE(mounted.ok) << mounted.message;
        struct statvfs vfs;
        ASSERT_EQ(::statvfs(mnt.c_str(), &vfs), 0);
        cluster = static_cast<int32_t>(vfs.f_frsize);
        for (const purge_case &c : purge_cases)
            results.push_back(c.purge((mnt + "/" + c.name).c_str(), cluster));

        struct stat st;
        ASSERT_EQ(::stat((mnt + "/type1_slack_kept").c_str(), &st), 0);
        EXPECT_EQ(st.st_size % cluster, 0) << "slack purge raises the length to the cluster end";
        EXPECT_GT(st.st_size, static_cast<off_t>(marker_file_size));
        ASSERT_TRUE(m.unmount());
    }
    loop.detach();
    auto after = count_markers(image, markers);

    std::printf("%-16s %-22s %6s %14s %13s\n", "fs", "case", "result", "copies before", "copies after");
    for (size_t i = 0; i < purge_cases.size(); ++i) {
        const purge_case &c = purge_cases[i];
        std::printf("%-16s %-22s %6d %14lld %13lld\n", fs.name, c.name, results[i],
                    static_cast<long long>(before[markers[i]]), static_cast<long long>(after[markers[i]]));
        RecordProperty(std::string(c.name) + "_copies_after", static_cast<int>(after[markers[i]]));
        EXPECT_EQ(results[i], 0) << c.name;
        if (!fs.overwrites_in_place)
            continue;
        if (c.purged) {
            EXPECT_EQ(after[markers[i]], 0) << c.name << ": purged content is still in the image";
        } else {
            EXPECT_GT(after[markers[i]], 0) << c.name << ": an unlinked file's content should remain";
        }
    }
    std::printf("cluster size %d\n", cluster);
}

// ext4 and xfs overwrite a file's blocks in place, which is what the engine
// relies on. btrfs copies on write: the cases run there too so that the
// output records what it keeps, but nothing is promised for it.
INSTANTIATE_TEST_SUITE_P(Engine, Forensic,
                         ::testing::Values(fs_case{"ext4", "ext4", "", true}, fs_case{"xfs", "xfs", "", true},
                                           fs_case{"btrfs", "btrfs", "", false},
                                           fs_case{"btrfs_nodiscard", "btrfs", "nodiscard", false},
                                           fs_case{"btrfs_nocow", "btrfs", "", false, true}),
                         [](const ::testing::TestParamInfo<fs_case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace purgelib
