// A private folder for one test, removed with everything in it at the end.
#ifndef PURGELIB_TESTING_SCRATCH_DIR_H
#define PURGELIB_TESTING_SCRATCH_DIR_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace purgelib::testing {

using bytes = std::vector<unsigned char>;

class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;

    const std::filesystem::path &root() const { return root_; }
    std::string path(const std::string &name) const { return (root_ / name).string(); }
    std::string write(const std::string &name, const bytes &content) const;
    std::string write(const std::string &name, const std::string &content) const;
    bytes read(const std::string &name) const;
    bool exists(const std::string &name) const;

private:
    std::filesystem::path root_;
};

bytes repeated(unsigned char value, size_t count);
// Bytes that differ from block to block, so that misplaced blocks show.
bytes pattern(size_t count, uint32_t seed = 1);

}  // namespace purgelib::testing

#endif
