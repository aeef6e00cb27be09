/*
 * Checks the two name probes by their return codes and by what is left in a scratch folder, since
 * a successful probe really creates the file and must remove it again.
 */
#include "purgelib.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace purgelib {
namespace {

using testing::scratch_dir;

size_t entries(const scratch_dir &dir)
{
    auto it = std::filesystem::directory_iterator(dir.root());
    return static_cast<size_t>(std::distance(it, std::filesystem::directory_iterator()));
}

TEST(NewFileCreatable, ProbesWithoutLeavingAFile)
{
    scratch_dir dir;
    EXPECT_EQ(new_file_creatable(dir.path("new").c_str()), 1);
    EXPECT_EQ(entries(dir), 0u);
}

TEST(NewFileCreatable, ExistingNamesAreNotTouched)
{
    scratch_dir dir;
    std::string file = dir.write("old", "keep me");
    // An exclusive create does not follow a link at the end of the path, so a dangling link counts
    // as taken; nowhere would appear if it were followed.
    std::filesystem::create_symlink(dir.path("nowhere"), dir.path("dangling"));
    EXPECT_EQ(new_file_creatable(file.c_str()), 0);
    EXPECT_EQ(new_file_creatable(dir.path("dangling").c_str()), 0);
    EXPECT_EQ(new_file_creatable(dir.root().c_str()), 0);
    EXPECT_EQ(dir.read("old"), testing::bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    EXPECT_FALSE(dir.exists("nowhere"));
}

TEST(NewFileCreatable, OtherFailuresGiveMinusOne)
{
    scratch_dir dir;
    dir.write("file", "x");
    EXPECT_EQ(new_file_creatable(dir.path("missing/new").c_str()), -1);
    EXPECT_EQ(new_file_creatable(dir.path("file/new").c_str()), -1);
    EXPECT_EQ(new_file_creatable(""), -1);
}

TEST(NewFilepathExtension, FirstFreeNumberAfterThePath)
{
    scratch_dir dir;
    EXPECT_EQ(new_filepath_extension(dir.path("file.").c_str()), 1);
    EXPECT_EQ(entries(dir), 0u);
    for (const char *name : {"file.1", "file.2", "file.3", "file.5"})
        dir.write(name, "x");
    // file.4 is the first gap, although file.5 is taken. The number is added without a separator,
    // so the next call tries file1, which is free.
    EXPECT_EQ(new_filepath_extension(dir.path("file.").c_str()), 4);
    EXPECT_EQ(new_filepath_extension(dir.path("file").c_str()), 1);
    EXPECT_EQ(entries(dir), 4u);
}

TEST(NewFilepathExtension, NothingFoundGivesZero)
{
    scratch_dir dir;
    // All 999 candidates fail here because the folder is missing; the empty and null paths return
    // before any probe.
    EXPECT_EQ(new_filepath_extension(dir.path("missing/file.").c_str()), 0);
    EXPECT_EQ(new_filepath_extension(""), 0);
    EXPECT_EQ(new_filepath_extension(nullptr), 0);
}

}  // namespace
}  // namespace purgelib
