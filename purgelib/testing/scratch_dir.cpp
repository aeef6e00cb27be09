/*
 * Makes a uniquely named folder under the system's temporary directory and reads and writes whole
 * files in it. Failed set-up, reads and writes throw, while errors during the final removal are
 * dropped. Two free functions make file contents.
 */
#include "scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace purgelib::testing {

scratch_dir::scratch_dir()
{
    // mkdtemp replaces the six X characters in place, so it needs this writable copy.
    std::string base = (std::filesystem::temp_directory_path() / "purgelib-XXXXXX").string();
    if (::mkdtemp(base.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = base;
}

scratch_dir::~scratch_dir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string scratch_dir::write(const std::string &name, const bytes &content) const
{
    std::string file = path(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(content.data()), static_cast<std::streamsize>(content.size()));
    // A failed open also makes the write fail, so it is caught here.
    if (!out)
        throw std::runtime_error("cannot write " + file);
    return file;
}

std::string scratch_dir::write(const std::string &name, const std::string &content) const
{
    return write(name, bytes(content.begin(), content.end()));
}

bytes scratch_dir::read(const std::string &name) const
{
    std::ifstream in(path(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path(name));
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool scratch_dir::exists(const std::string &name) const
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still exists.
    return ::lstat(path(name).c_str(), &st) == 0;
}

bytes repeated(unsigned char value, size_t count) { return bytes(count, value); }

bytes pattern(size_t count, uint32_t seed)
{
    bytes out(count);
    uint32_t state = seed;
    for (auto &b : out) {
        state = state * 1103515245u + 12345u;
        // The low byte of the state would repeat every 256 steps; these bits do not. Seed 1 starts
        // with byte 198.
        b = static_cast<unsigned char>(state >> 16);
    }
    return out;
}

}  // namespace purgelib::testing
