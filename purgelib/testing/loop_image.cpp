/*
 * Formats an image file with mkfs, binds it to a loop device, mounts that device, and counts byte
 * strings in a file such as the image. The steps are joined by plain strings: the image path goes
 * to attach, and the device path it yields goes to mount. Each step answers with a step_result
 * made by one of three small helpers, or filled in by hand when mkfs itself fails. A mount_point
 * declared after its loop_device is destroyed first, so the unmount comes before the detach. Count
 * markers after the unmount, when cached writes have reached the image.
 */
#include "loop_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace purgelib::testing {

namespace {

// Takes the error as a number because callers save errno before clean-up calls that may change it.
step_result failed(const std::string &what, int error)
{
    step_result r;
    r.message = what + ": " + std::strerror(error);
    return r;
}

step_result unavailable(const std::string &why)
{
    step_result r;
    r.unavailable = true;
    r.message = why;
    return r;
}

step_result success()
{
    step_result r;
    r.ok = true;
    return r;
}

bool program_exists(const std::string &name)
{
    for (const char *dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
        if (::access((std::string(dir) + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs a program without a shell; its output is dropped. Returns the exit
// status, or -1 when it could not run.
int run_quietly(const std::vector<std::string> &argv, const std::vector<std::string> &extra_env)
{
    // These pointers borrow the strings in `argv`, which must stay unchanged until the spawn
    // returns. The null entry marks the end of the list.
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // A private copy gives the writable character storage that the spawn interface asks for. `env`
    // points into it, so it must not grow or go away before the spawn.
    std::vector<std::string> env_storage(extra_env);
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    for (auto &e : env_storage)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // posix_spawnp returns the error number directly, and `pid` is meaningful only when it returns
    // 0.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait; waiting again collects the child instead of leaving a
    // zombie.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A program killed by a signal has no exit status and is reported as -1, like one that never
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

step_result make_filesystem_image(const std::string &type, const std::string &image)
{
    std::string tool = "mkfs." + type;
    if (!program_exists(tool))
        return unavailable(tool + " is not installed");

    // One image size with its command line and extra environment. Attempts run in order until one
    // exits with 0.
    struct attempt {
        int64_t size;
        std::vector<std::string> args;
        std::vector<std::string> env;
    };
    std::vector<attempt> attempts;
    if (type == "ext4") {
        attempts.push_back({16 << 20, {tool, "-q", "-F", "-b", "4096", image}, {}});
    } else if (type == "xfs") {
        // xfsprogs refuses file systems under 300 MB unless it runs for a
        // file-system test suite; a small image keeps this test quick.
        attempts.push_back({16 << 20, {tool, "-q", "-f", image},
                            {"TEST_DIR=1", "TEST_DEV=1", "QA_CHECK_FS=1"}});
        // Reached only when the 16 MB attempt exits with an error; 320 << 20 is 335,544,320 bytes.
        attempts.push_back({int64_t{320} << 20, {tool, "-q", "-f", image}, {}});
    } else if (type == "btrfs") {
        attempts.push_back({128 << 20, {tool, "-q", "-f", image}, {}});
    } else {
        return unavailable("no recipe for " + type);
    }

    for (const attempt &a : attempts) {
        // O_TRUNC drops whatever a failed earlier attempt wrote, and ftruncate then extends the
        // empty file as one hole, so each mkfs starts on zeros.
        int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return failed("create " + image, errno);
        int rc = ::ftruncate(fd, a.size);
        // Saved before close, which may overwrite errno.
        int error = errno;
        ::close(fd);
        if (rc != 0)
            return failed("size " + image, error);
        if (run_quietly(a.args, a.env) == 0)
            return success();
    }
    step_result r;
    r.message = tool + " failed on " + image;
    return r;
}

loop_device::~loop_device() { detach(); }

step_result loop_device::attach(const std::string &image)
{
    int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0)
        return unavailable(std::string("no loop devices here (/dev/loop-control: ") + std::strerror(errno) + ")");
    // Failing to open the image is a real failure, unlike a missing loop driver, because the image
    // is the caller's own file.
    int image_fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (image_fd < 0) {
        int error = errno;
        ::close(control);
        return failed("open " + image, error);
    }
    // This answer stands if all 20 attempts lose the race for a device.
    step_result result = unavailable("no free loop device");
    // Another process may take the device we were offered; ask again then.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The kernel only names a free device here and does not reserve it. LOOP_SET_FD below
        // makes the claim and reports EBUSY if another process came first.
        int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            result = unavailable(std::string("LOOP_CTL_GET_FREE: ") + std::strerror(errno));
            break;
        }
        std::string device = "/dev/loop" + std::to_string(number);
        int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            result = unavailable("open " + device + ": " + std::strerror(errno));
            break;
        }
        if (::ioctl(fd, LOOP_SET_FD, image_fd) != 0) {
            int error = errno;
            ::close(fd);
            if (error == EBUSY)
                continue;
            result = unavailable("LOOP_SET_FD " + device + ": " + std::strerror(error));
            break;
        }
        // Autoclear frees the device by itself once nothing holds it, even
        // if this process dies before it detaches.
        loop_info64 info{};
        // The status is read first so that setting it back changes just the autoclear flag. An
        // error here is tolerated, since detach frees the device explicitly.
        if (::ioctl(fd, LOOP_GET_STATUS64, &info) == 0) {
            info.lo_flags |= LO_FLAGS_AUTOCLEAR;
            ::ioctl(fd, LOOP_SET_STATUS64, &info);
        }
        // The descriptor stays open because an autoclear device is released when its last holder
        // closes it. The image descriptor can go, as the driver keeps its own reference to the
        // file.
        fd_ = fd;
        path_ = device;
        result = success();
        break;
    }
    ::close(image_fd);
    ::close(control);
    return result;
}

void loop_device::detach()
{
    // Makes a second call harmless, such as the destructor running after an explicit detach.
    if (fd_ < 0)
        return;
    ::ioctl(fd_, LOOP_CLR_FD, 0);
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

mount_point::~mount_point() { unmount(); }

step_result mount_point::mount(const std::string &device, const std::string &dir, const std::string &type,
                               const std::string &options)
{
    if (::mount(device.c_str(), dir.c_str(), type.c_str(), 0, options.empty() ? nullptr : options.c_str()) != 0) {
        int error = errno;
        std::string what = "mount -t " + type + " " + device + " " + dir;
        // Missing privileges or a file system unknown to the kernel count as unavailable; other
        // errors are failures.
        if (error == EPERM || error == EACCES || error == ENODEV)
            return unavailable(what + ": " + std::strerror(error));
        return failed(what, error);
    }
    // Set only after success, because a non-empty `dir_` is what marks the object as mounted.
    dir_ = dir;
    return success();
}

bool mount_point::unmount()
{
    if (dir_.empty())
        return true;
    ::sync();
    // EBUSY means something still uses the mount. Fifty tries 100 ms apart wait about five
    // seconds; another error ends the loop at once.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::umount2(dir_.c_str(), 0) == 0) {
            dir_.clear();
            return true;
        }
        if (errno != EBUSY)
            break;
        ::usleep(100000);
    }
    ::umount2(dir_.c_str(), MNT_DETACH);
    // Cleared after the lazy unmount too, so the destructor does not try again.
    dir_.clear();
    return false;
}

std::map<std::string, int64_t> count_markers(const std::string &file, const std::vector<std::string> &markers)
{
    std::map<std::string, int64_t> counts;
    size_t longest = 0;
    for (const auto &m : markers) {
        // Each marker gets an entry up front, so one without a match appears as 0 and not as a
        // missing key.
        counts[m] = 0;
        longest = std::max(longest, m.size());
    }
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return counts;
    std::vector<char> chunk(1 << 20);
    off_t data = 0;
    // SEEK_DATA fails once no data follows, which ends the loop.
    while ((data = ::lseek(fd, data, SEEK_DATA)) >= 0) {
        // The end of the file counts as a hole, so the last region is bounded too.
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            break;
        // Read the region in chunks that overlap by one marker length, and
        // count a match only where it starts in the new part of the chunk.
        size_t carried = 0;
        off_t pos = data;
        while (pos < hole) {
            size_t want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(chunk.size() - carried), hole - pos));
            ssize_t n = ::pread(fd, chunk.data() + carried, want, pos);
            if (n <= 0)
                break;
            size_t filled = carried + static_cast<size_t>(n);
            std::string_view view(chunk.data(), filled);
            // A match counts only if it ends beyond the carried bytes, since one that ends inside
            // them was counted last time. With 7 bytes carried, an 8-byte marker at 0 ends at 8
            // and counts, while a 5-byte marker at 2 ends at 7 and does not. Searching on from `at
            // + 1` also finds overlapping matches.
            for (const auto &m : markers) {
                for (size_t at = view.find(m); at != std::string_view::npos; at = view.find(m, at + 1))
                    if (at + m.size() > carried)
                        ++counts[m];
            }
            // One byte less than the longest marker is enough to complete a match split between
            // two reads. The cap covers a first read shorter than that.
            carried = std::min(longest > 0 ? longest - 1 : 0, filled);
            // Source and target can overlap after a short read, hence memmove.
            std::memmove(chunk.data(), chunk.data() + filled - carried, carried);
            pos += n;
        }
        data = hole;
    }
    ::close(fd);
    return counts;
}

}  // namespace purgelib::testing
