// Settings files that must survive a write (unreadable files, the temporary file,
// permissions) and lookups that read a file once yet see an edit made on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/ini_file.h"
#include "support/test_support.h"

using common::GetProfileInt;
using common::GetProfileString;
using common::WriteProfileString;

namespace {

const std::string kCommands =
    "[OPTION]\r\nAnalyse_DLT_LINE=2\r\n[Command]\r\ncmd1=1 newest draws\r\n"
    "cmd1_SQL1=select top 30 * from dlt order by qs desc\r\n";

// Names in the current folder other than the settings file: a write must leave
// no temporary file behind.
std::vector<std::string> OtherFiles(const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
}

// Runs the write in a child process without root's right to read any file.
bool WriteAsUnprivilegedUser(const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(WriteProfileString(path, "OPTION", "Analyse_DLT_LINE", "3") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3) << "cannot drop root's rights";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(IniSafety, WriteFailsAndKeepsAFileThatCannotBeReadWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a write as another user";
    // A file the writer may replace (the folder is open to all) but not read.
    {
        testsupport::CTempWorkDir dir;
        chmod(dir.Path().c_str(), 0777);
        testsupport::WriteFileBytes("Kestova.ini", kCommands);
        chmod("Kestova.ini", 0600);
        EXPECT_FALSE(WriteAsUnprivilegedUser("Kestova.ini"));
        EXPECT_EQ(testsupport::ReadFileBytes("Kestova.ini"), kCommands);
        EXPECT_TRUE(OtherFiles("Kestova.ini").empty());
    }
    // A file whose read fails with an I/O error: the link names a file that
    // opens but cannot be read. The link, and what it names, stay.
    {
        testsupport::CTempWorkDir dir;
        ASSERT_EQ(symlink("/proc/self/mem", "Kestova.ini"), 0);
        EXPECT_FALSE(WriteProfileString("Kestova.ini", "OPTION", "Analyse_DLT_LINE", "3"));
        struct stat st {};
        ASSERT_EQ(lstat("Kestova.ini", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_TRUE(OtherFiles("Kestova.ini").empty());
    }
    // A folder in the settings file's place.
    {
        testsupport::CTempWorkDir dir;
        std::filesystem::create_directory("Kestova.ini");
        EXPECT_FALSE(WriteProfileString("Kestova.ini", "OPTION", "Analyse_DLT_LINE", "3"));
        EXPECT_TRUE(std::filesystem::is_directory("Kestova.ini"));
        EXPECT_TRUE(OtherFiles("Kestova.ini").empty());
    }
}

TEST(IniSafety, WriteUsesAFreshTemporaryFileAndKeepsPermissionsAndLinks) {
    testsupport::CTempWorkDir dir;
    // Something already stands where a fixed temporary name would go.
    std::filesystem::create_directory("Kestova.ini.tmp");
    testsupport::WriteFileBytes("Kestova.ini", kCommands);
    chmod("Kestova.ini", 0640);
    ASSERT_TRUE(WriteProfileString("Kestova.ini", "OPTION", "Analyse_DLT_LINE", "3"));
    std::string expected = kCommands;
    expected.replace(expected.find("LINE=2"), 6, "LINE=3");
    EXPECT_EQ(testsupport::ReadFileBytes("Kestova.ini"), expected);
    struct stat st {};
    ASSERT_EQ(stat("Kestova.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(OtherFiles("Kestova.ini"), std::vector<std::string>{"Kestova.ini.tmp"});

    // A link to the settings file stays a link; the file it names is updated.
    std::filesystem::create_directory("real");
    std::filesystem::rename("Kestova.ini", "real/Kestova.ini");
    ASSERT_EQ(symlink("real/Kestova.ini", "Kestova.ini"), 0);
    ASSERT_TRUE(WriteProfileString("Kestova.ini", "OPTION", "Analyse_DLT_LINE", "2"));
    ASSERT_EQ(lstat("Kestova.ini", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(testsupport::ReadFileBytes("real/Kestova.ini"), kCommands);
}

TEST(IniSafety, LookupsSeeEveryEditMadeOnDisk) {
    testsupport::CTempWorkDir dir;
    testsupport::WriteFileBytes("k.ini", "[a]\r\nkey=1\r\n");
    EXPECT_EQ(GetProfileInt("k.ini", "a", "key", 0), 1);
    // The same size, at once: the time stamp may not have moved.
    testsupport::WriteFileBytes("k.ini", "[a]\r\nkey=2\r\n");
    EXPECT_EQ(GetProfileInt("k.ini", "a", "key", 0), 2);
    testsupport::WriteFileBytes("k.ini", "[a]\r\nkey=345\r\n");
    EXPECT_EQ(GetProfileInt("k.ini", "a", "key", 0), 345);
    ASSERT_TRUE(WriteProfileString("k.ini", "a", "key", "6"));
    EXPECT_EQ(GetProfileInt("k.ini", "a", "key", 0), 6);
    std::filesystem::remove("k.ini");
    EXPECT_EQ(GetProfileInt("k.ini", "a", "key", 7), 7);
    testsupport::WriteFileBytes("k.ini", "[A]\r\nKEY=8\r\n[a]\r\nkey=9\r\n");
    EXPECT_EQ(GetProfileInt("k.ini", "a", "key", 0), 8);  // the first of two like sections
    EXPECT_EQ(GetProfileString("k.ini", "b", "key", "none"), "none");
}
