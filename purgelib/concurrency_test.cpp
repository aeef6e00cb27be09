// Calls on different files run on several threads at once must each give
// exactly what the same call gives alone: the purged bytes are checked
// against the independent reference generators, the statistics against the
// results of the same calls made one at a time.
#include "overwrite_pass.h"
#include "purgelib.h"

#include "reference_streams.h"
#include "scratch_dir.h"
#include "sys_calls.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace purgelib {
namespace {

using testing::bytes;
using testing::scratch_dir;

constexpr time_t fixed_clock = 1700000000;
constexpr int thread_count = 4;

// Fills the pointer only when one is given and returns the same value, as the C time() does, so
// the seeds come out the same on each run.
time_t fixed_time(time_t *out)
{
    if (out)
        *out = fixed_clock;
    return fixed_clock;
}

// Pins the clock that seeds the purge calls, for the life of the object.
class pinned_clock {
public:
    // The call table is shared by all threads, so the object must be built before the first thread
    // starts and outlive the last join. The destructor puts back the whole table, not just the
    // clock.
    pinned_clock() { sys.time = fixed_time; }
    ~pinned_clock() { sys = real_sys; }
};

// Exactly one thread writes each job. The result starts at 1, so a job that never ran fails the
// later check for 0.
struct purge_job {
    std::string name;
    size_t length;
    int32_t type;         // 0 twice or 2 once: two random passes either way
    int32_t repetitions;
    bool slack;
    int64_t bytes_done = 0;
    int64_t bytes_total = 0;
    int32_t result = 1;
};

void record_progress(int64_t done, int64_t total, void *context)
{
    auto *job = static_cast<purge_job *>(context);
    job->bytes_done = done;
    job->bytes_total = total;
}

TEST(Concurrency, PurgesOfDifferentFilesOnSeveralThreadsWriteEachFilesOwnStream)
{
    scratch_dir dir;
    pinned_clock clock;
    std::vector<purge_job> jobs;
    for (int i = 0; i < 6 * thread_count; ++i) {
        // Names of different lengths give each file its own clock seed.
        std::string name = "f" + std::string(static_cast<size_t>(i), 'x');
        // The 1 is added after the remainder, so no file is empty: i = 0 gives 1 byte, i = 18
        // gives 73782 % 70000 + 1 = 3783.
        size_t length = 1 + static_cast<size_t>(i) * 4099 % 70000;
        bool type0 = i % 2 == 0;
        jobs.push_back({name, length, type0 ? 0 : 2, type0 ? 2 : 1, i % 3 == 0});
        dir.write(name, testing::pattern(length, static_cast<uint32_t>(i)));
    }

    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Thread 1 takes jobs 1, 5, 9 and so on, so no job is shared and no lock is needed.
            // The vector must not grow meanwhile, since the callback holds a pointer into it.
            for (size_t i = static_cast<size_t>(t); i < jobs.size(); i += thread_count) {
                purge_job &job = jobs[i];
                job.result = qn_purge_file_progress(dir.path(job.name).c_str(), job.type, job.repetitions, 0,
                                                    job.slack, 4096, record_progress, &job);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();

    for (const purge_job &job : jobs) {
        SCOPED_TRACE(job.name);
        std::string path = dir.path(job.name);
        // The seed adds the length of the whole path, not just the name, so this must be the same
        // path string the purge was given.
        uint32_t seed = static_cast<uint32_t>(fixed_clock) + static_cast<uint32_t>(path.size());
        // Each pass overwrites the one before, so only the second random fill can be compared with
        // what is on the disk.
        int32_t last_fill = testing::grouped_fills(seed, 2).back();
        size_t written = static_cast<size_t>(pass_length(static_cast<int64_t>(job.length), job.slack, 4096));
        EXPECT_EQ(job.result, 0);
        EXPECT_TRUE(dir.read(job.name) == testing::random_pass_bytes(static_cast<uint32_t>(last_fill), written));
        // Progress counts all passes, not only the random ones: a 4100-byte pass made six times
        // must total 24600.
        int64_t passes = job.type == 0 ? 2 : 6;
        EXPECT_EQ(job.bytes_total, static_cast<int64_t>(written) * passes);
        EXPECT_EQ(job.bytes_done, job.bytes_total);
    }
}

struct statistics {
    int32_t difference = 0;
    int32_t counts[4] = {0x00, 0x55, 0xAA, 0xFF};
    int32_t frequency_result = 1;
    int32_t distinct = 0;
    double randomness = 0;

    // The randomness is compared exactly, without a tolerance, because the same input must give
    // the same double on any thread.
    bool operator==(const statistics &) const = default;
};

statistics statistics_of(const std::string &first, const std::string &second, const bytes &data)
{
    statistics s;
    s.difference = compare_files(first.c_str(), second.c_str());
    s.frequency_result =
        selected_byte_frequencies(first.c_str(), &s.counts[0], &s.counts[1], &s.counts[2], &s.counts[3]);
    s.distinct = num_different_bytes(data.data(), static_cast<int32_t>(data.size()));
    s.randomness = file_randomness(first.c_str(), 0);
    return s;
}

TEST(Concurrency, StatisticsOnSeveralThreadsAgreeWithTheSameCallsAlone)
{
    scratch_dir dir;
    struct pair {
        std::string first, second;
        bytes data;
        statistics alone;
    };
    std::vector<pair> pairs;
    for (int t = 0; t < thread_count; ++t) {
        bytes data = testing::pattern(40000 + static_cast<size_t>(t) * 5000, static_cast<uint32_t>(t + 7));
        bytes changed = data;
        // Flipping all bits changes the byte whatever it was. The largest offset, 27017, lies well
        // inside the shortest file of 40000 bytes.
        changed[static_cast<size_t>(t) * 9000 + 17] ^= 0xFF;
        std::string first = dir.write("a" + std::to_string(t), data);
        std::string second = dir.write("b" + std::to_string(t), changed);
        statistics alone = statistics_of(first, second, data);
        // Checks the baseline itself; otherwise the threads could agree with a wrong answer.
        ASSERT_EQ(alone.difference, t * 9000 + 17);
        pairs.push_back({first, second, data, alone});
    }

    std::latch start(thread_count);
    // Sized before the threads start, so each one appends only to its own inner vector and the
    // outer one never moves.
    std::vector<std::vector<statistics>> seen(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            const pair &p = pairs[static_cast<size_t>(t)];
            start.arrive_and_wait();
            for (int round = 0; round < 20; ++round)
                seen[static_cast<size_t>(t)].push_back(statistics_of(p.first, p.second, p.data));
        });
    }
    for (auto &thread : threads)
        thread.join();

    for (int t = 0; t < thread_count; ++t) {
        SCOPED_TRACE(t);
        for (const statistics &s : seen[static_cast<size_t>(t)])
            EXPECT_TRUE(s == pairs[static_cast<size_t>(t)].alone);
    }
}

}  // namespace
}  // namespace purgelib
