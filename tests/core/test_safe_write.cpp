// The one file writer every part uses: it replaces whole or not at all, keeps
// the file's mode and owner, never writes through a planted link, and leaves
// no temporary file behind on any failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/safe_write.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `work` in a child process, as `nobody` when `unprivileged`, with a file
// size limit of `sizeLimit` bytes when it is not zero; the child's exit status
// is work's result.
bool InChild(bool unprivileged, rlim_t sizeLimit, const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        if (unprivileged && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (sizeLimit) {
            // A write past the limit fails with EFBIG as on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {
                sizeLimit, sizeLimit
            };
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        }
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3) << "cannot set up the child";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(SafeWrite, ReplacesWholeKeepsModeAndReplacesAPlantedLink) {
    testsupport::CTempWorkDir dir;
    std::string error;
    // A new file gets the usual mode; a rewrite keeps the mode it was given.
    ASSERT_TRUE(common::ReplaceFileContents("report.txt", "first", &error)) << error;
    EXPECT_EQ(testsupport::ReadFileBytes("report.txt"), "first");
    chmod("report.txt", 0640);
    ASSERT_TRUE(common::ReplaceFileContents("report.txt", "second\r\n", &error)) << error;
    EXPECT_EQ(testsupport::ReadFileBytes("report.txt"), "second\r\n");
    struct stat st {};
    ASSERT_EQ(stat("report.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link planted under the name is replaced by the file; what it named stays.
    testsupport::WriteFileBytes("other.txt", "not mine");
    ASSERT_EQ(symlink("other.txt", "planted.txt"), 0);
    ASSERT_TRUE(common::ReplaceFileContents("planted.txt", "report", &error)) << error;
    EXPECT_EQ(testsupport::ReadFileBytes("other.txt"), "not mine");
    ASSERT_EQ(lstat("planted.txt", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(testsupport::ReadFileBytes("planted.txt"), "report");
    EXPECT_EQ(NamesIn("."), (std::vector<std::string>{"other.txt", "planted.txt", "report.txt"}));
}

TEST(SafeWrite, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    // A folder in the file's place.
    {
        testsupport::CTempWorkDir dir;
        fs::create_directory("draws.txt");
        std::string error;
        EXPECT_FALSE(common::ReplaceFileContents("draws.txt", "rows", &error));
        EXPECT_NE(error.find("cannot replace draws.txt"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_directory("draws.txt"));
        EXPECT_EQ(NamesIn("."), std::vector<std::string>{"draws.txt"});
    }
    // No space left: the write stops part way, the old contents stay.
    {
        testsupport::CTempWorkDir dir;
        testsupport::WriteFileBytes("draws.txt", "old rows");
        EXPECT_FALSE(InChild(false, 4096, [] {
            return common::ReplaceFileContents("draws.txt", std::string(100000, 'x'));
        }));
        EXPECT_EQ(testsupport::ReadFileBytes("draws.txt"), "old rows");
        EXPECT_EQ(NamesIn("."), std::vector<std::string>{"draws.txt"});
    }
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a write as another user";
    // A folder the writer may not change: the temporary file cannot be made.
    {
        testsupport::CTempWorkDir dir;
        testsupport::WriteFileBytes("draws.txt", "old rows");
        chmod("draws.txt", 0666);
        chmod(dir.Path().c_str(), 0555);
        std::string error;
        EXPECT_FALSE(InChild(true, 0, [&] {
            const bool ok = common::ReplaceFileContents("draws.txt", "new rows", &error);
            return ok || error.find("cannot create a file in .") == std::string::npos;
        }));
        chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(testsupport::ReadFileBytes("draws.txt"), "old rows");
        EXPECT_EQ(NamesIn("."), std::vector<std::string>{"draws.txt"});
    }
}

TEST(SafeWrite, ANewFileNeverReplacesOneThatExists) {
    testsupport::CTempWorkDir dir;
    testsupport::WriteFileBytes("Kestova.ini", "mine");
    {
        common::CAtomicFile file("Kestova.ini");
        ASSERT_TRUE(file.Open() && file.Write("sample"));
        EXPECT_EQ(file.CommitNew(), common::CAtomicFile::NewResult::Kept);
    }
    {
        common::CAtomicFile file("Pellumo.ini");
        ASSERT_TRUE(file.Open() && file.Write("sample"));
        EXPECT_EQ(file.CommitNew(), common::CAtomicFile::NewResult::Written);
    }
    {
        // Given up before it is committed: nothing stays.
        common::CAtomicFile file("never.txt");
        ASSERT_TRUE(file.Open() && file.Write("half"));
    }
    EXPECT_EQ(testsupport::ReadFileBytes("Kestova.ini"), "mine");
    EXPECT_EQ(testsupport::ReadFileBytes("Pellumo.ini"), "sample");
    EXPECT_EQ(NamesIn("."), (std::vector<std::string>{"Kestova.ini", "Pellumo.ini"}));
}
