// File-system images for tests that must look at the raw bytes under a file
// system: make an image in a sparse file, attach it to a free loop device,
// mount it, and search the image afterwards. Each step is an object that
// undoes itself when destroyed, so a failing test still unmounts and
// detaches what it set up. Steps that the machine cannot do at all (no
// root, no loop devices, no such file system) report `unavailable` so that
// the caller can skip with the reason.
#ifndef PURGELIB_TESTING_LOOP_IMAGE_H
#define PURGELIB_TESTING_LOOP_IMAGE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace purgelib::testing {

struct step_result {
    bool ok = false;
    bool unavailable = false;  // the machine cannot do this; skip, do not fail
    std::string message;
};

// Runs mkfs.<type> on a new sparse image file of a size that the tool
// accepts for this type.
step_result make_filesystem_image(const std::string &type, const std::string &image);

class loop_device {
public:
    loop_device() = default;
    ~loop_device();
    loop_device(const loop_device &) = delete;
    loop_device &operator=(const loop_device &) = delete;

    step_result attach(const std::string &image);
    void detach();
    const std::string &path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

class mount_point {
public:
    mount_point() = default;
    ~mount_point();
    mount_point(const mount_point &) = delete;
    mount_point &operator=(const mount_point &) = delete;

    step_result mount(const std::string &device, const std::string &dir, const std::string &type,
                      const std::string &options = {});
    // Unmounts (flushing everything to the device); false if it had to fall
    // back to a lazy unmount.
    bool unmount();
    bool mounted() const { return !dir_.empty(); }

private:
    std::string dir_;
};

// How often each marker occurs in the file, looking only at its data
// regions (images are sparse).
std::map<std::string, int64_t> count_markers(const std::string &file,
                                             const std::vector<std::string> &markers);

}  // namespace purgelib::testing

#endif
