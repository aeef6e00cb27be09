// Measures what one overwrite pass costs against the floor of its design.
// On one file (256 MiB by default) it times: a constant pass and a random
// pass through the engine, the floor (a bare loop of 16 KiB pwrite +
// fdatasync over the same file) and `shred -n1` as a peer, and prints each
// against the floor. The random generator's CPU time alone is measured too,
// to show it is lost in the I/O. Point it at a folder on the disk of
// interest; tmpfs makes every flush free and the figures meaningless.
#include "buffers.h"
#include "generators.h"
#include "overwrite_pass.h"
#include "purge_target.h"
#include "purgelib.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct sample {
    double wall = 0;
    double cpu = 0;
};

double cpu_seconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto secs = [](const timeval &tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

template <typename F>
sample measure(F &&run, int who = RUSAGE_SELF)
{
    double cpu0 = cpu_seconds(who);
    auto t0 = std::chrono::steady_clock::now();
    run();
    auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), cpu_seconds(who) - cpu0};
}

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "purgelib_bench: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void make_file(const std::string &path, int64_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        die("create");
    std::vector<unsigned char> chunk(1 << 20, 'x');
    for (int64_t done = 0; done < size; done += static_cast<int64_t>(chunk.size()))
        if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
            die("write");
    if (fsync(fd) != 0)
        die("fsync");
    close(fd);
}

void floor_loop(const std::string &path, int64_t size)
{
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        die("open");
    static unsigned char block[16384];
    std::memset(block, 0x55, sizeof block);
    for (int64_t off = 0; off < size; off += static_cast<int64_t>(sizeof block)) {
        if (pwrite(fd, block, sizeof block, off) != static_cast<ssize_t>(sizeof block))
            die("pwrite");
        if (fdatasync(fd) != 0)
            die("fdatasync");
    }
    close(fd);
}

// One pass as a purge call makes it: open the file the engine's way, one
// pass through that descriptor, close.
void engine_pass(const std::string &path, int32_t fill)
{
    purgelib::purge_target target;
    if (purgelib::open_target(path.c_str(), purgelib::target_use::overwrite, &target) != purgelib::target_open::opened)
        die("engine open");
    int32_t rc = purgelib::overwrite_pass(target.fd, fill, false, -1, nullptr);
    purgelib::close_target(&target);
    if (rc != 0) {
        std::fprintf(stderr, "purgelib_bench: pass failed with %d\n", rc);
        std::exit(1);
    }
}

void run_shred(const std::string &path)
{
    char *argv[] = {const_cast<char *>("shred"), const_cast<char *>("-n1"), const_cast<char *>(path.c_str()),
                    nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "shred", nullptr, nullptr, argv, environ) != 0)
        die("spawn shred");
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "purgelib_bench: shred failed\n");
        std::exit(1);
    }
}

sample median(std::vector<sample> runs)
{
    std::sort(runs.begin(), runs.end(), [](const sample &a, const sample &b) { return a.wall < b.wall; });
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    int64_t mib = argc > 2 ? std::atoll(argv[2]) : 256;
    int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    int64_t size = mib << 20;
    std::string path = folder + "/purgelib-bench.dat";

    struct statfs fs{};
    if (statfs(folder.c_str(), &fs) == 0 && fs.f_type == 0x01021994)
        std::fprintf(stderr, "warning: %s is tmpfs; flushes cost nothing there\n", folder.c_str());

    make_file(path, size);

    // Interleave the contenders round by round so that a slow spell of the
    // disk hits them all alike.
    std::vector<sample> floor_runs, constant_runs, random_runs, shred_runs;
    for (int r = 0; r < rounds; ++r) {
        floor_runs.push_back(measure([&] { floor_loop(path, size); }));
        constant_runs.push_back(measure([&] { engine_pass(path, 0xAA); }));
        random_runs.push_back(measure([&] { engine_pass(path, 12345); }));
        shred_runs.push_back(measure([&] { run_shred(path); }, RUSAGE_CHILDREN));
    }
    unlink(path.c_str());

    // CPU cost of the random bytes alone, for as many blocks as the file has.
    sample generator = measure([&] {
        purgelib::block_generator generator(12345);
        purgelib::block_buffer block;
        for (int64_t done = 0; done < size; done += purgelib::block_size)
            generator.fill(block.bytes, purgelib::block_size);
        // The block is never read; keep the compiler from dropping the work.
        asm volatile("" : : "r"(block.bytes) : "memory");
    });

    sample fl = median(floor_runs), co = median(constant_runs), ra = median(random_runs), sh = median(shred_runs);
    std::printf("file %lld MiB in %s, 16384-byte blocks, median of %d round(s)\n", static_cast<long long>(mib),
                folder.c_str(), rounds);
    std::printf("%-36s %9s %9s %9s %8s\n", "", "wall s", "MiB/s", "cpu s", "x floor");
    auto row = [&](const char *name, const sample &s) {
        std::printf("%-36s %9.2f %9.1f %9.2f %8.3f\n", name, s.wall, static_cast<double>(mib) / s.wall, s.cpu,
                    s.wall / fl.wall);
    };
    row("floor: pwrite 16 KiB + fdatasync", fl);
    row("engine constant pass", co);
    row("engine random pass", ra);
    row("shred -n1", sh);
    std::printf("%-36s %9.3f %9s %9.3f %8s\n", "random generator alone (cpu)", generator.wall, "", generator.cpu, "");
    std::printf("generator cpu / random pass wall: %.2f%%\n", 100.0 * generator.cpu / ra.wall);
    std::printf("goal: each engine pass within 1.05 x floor -> constant %s, random %s\n",
                co.wall <= 1.05 * fl.wall ? "met" : "MISSED", ra.wall <= 1.05 * fl.wall ? "met" : "MISSED");
    return 0;
}
