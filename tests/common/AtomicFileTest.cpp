/*
 * Tests whole-file replacement: writing through a symlink, dropping or failing a write, an
 * unwritable folder, and cleanup of leftover temporaries. Each test builds files in a TempFolder,
 * then checks the target's content and the exact list of folder entries, so any stray temporary
 * shows up as an extra name. The file-size-limit case and the dead-pid case use fork, which keeps
 * the rlimit change and the reaped process id inside a child.
 */
#include "common/AtomicFile.h"
#include "tests/config/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A pid that surely runs no process now: a child that has exited and been reaped.
pid_t finishedPid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    // The child is reaped before its id is returned, so a temporary named with this id stands for
    // a writer whose process has ended.
    return child;
}

// Writing through a symlink must replace the file it points to, not the link, and must keep the
// 0640 mode set beforehand.
TEST(AtomicFile, ReplacesWholeAndKeepsPermissionsAndLinks) {
    TempFolder folder;
    const fs::path real = folder.write("real.ini", "old");
    ::chmod(real.c_str(), 0640);
    const fs::path link = folder.root() / "link.ini";
    fs::create_symlink(real, link);

    ASSERT_TRUE(AtomicFile::writeWhole(link, "new content"));
    // If the link itself had been replaced by a regular file, this check would fail and real.ini
    // would still hold "old".
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readText(folder.root() / "real.ini"), "new content");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // Only the permission bits are compared, because st_mode also carries the file type.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Exactly these two names remain, so no temporary is left beside the target after a successful
    // write.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST(AtomicFile, UncommittedOrFailedWritesLeaveTheOldFileAndNoTemporary) {
    TempFolder folder;
    const fs::path target = folder.write("a.ini", "old");
    {
        // The scope ends without commit(), so the destructor alone has to drop the temporary and
        // leave the target as it was.
        AtomicFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("half"));
        EXPECT_TRUE(fs::exists(file.temporary()));
    } // destroyed without commit
    EXPECT_EQ(test::readText(folder.root() / "a.ini"), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"a.ini"});

    // A write cut short by the file-size limit fails, and so does the commit.
    const pid_t child = ::fork();
    // This runs only in the child. With SIGXFSZ ignored, going past RLIMIT_FSIZE makes the write
    // fail instead of killing the process, and 10000 bytes exceed the 4096-byte limit.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AtomicFile file(target);
        const std::string big(10000, 'x');
        const bool wrote = file.open() && file.write(big);
        // commit() is still called after the failed write, and it must also report failure.
        const bool committed = file.commit();
        ::_exit(!wrote && !committed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child's own expectations are not visible here, so its result comes back in the exit
    // status: 0 means both write and commit failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::readText(folder.root() / "a.ini"), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"a.ini"});
}

TEST(AtomicFile, UnwritableFolderFailsWithoutTouchingTheTarget) {
    if (::geteuid() == 0) {
        // root writes into read-only folders; use a folder that does not exist instead
        EXPECT_FALSE(AtomicFile::writeWhole("/nonexistent-kv-folder/x.ini", "x"));
        return;
    }
    TempFolder folder;
    const fs::path target = folder.write("ro/a.ini", "old");
    ::chmod(target.parent_path().c_str(), 0500);
    // Mode 0500 lets the folder be listed and entered, but no file can be created in it, so no
    // temporary can be made.
    EXPECT_FALSE(AtomicFile::writeWhole(target, "new"));
    ::chmod(target.parent_path().c_str(), 0700);
    EXPECT_EQ(test::readText(folder.root() / "ro/a.ini"), "old");
}

TEST(AtomicFile, NextWriteRemovesTemporariesOfProcessesThatAreGone) {
    TempFolder folder;
    const fs::path target = folder.write("a.ini", "old");
    // Temporaries are named ".<target>.<pid>.<n>.tmp". This one carries the pid of a process that
    // has ended, so it counts as a crash leftover.
    const std::string dead = ".a.ini." + std::to_string(finishedPid()) + ".3.tmp";
    // The test's parent process is running, so this temporary belongs to a live writer and has to
    // survive.
    const std::string alive = ".a.ini." + std::to_string(::getppid()) + ".0.tmp";
    folder.write(dead, "left by a crash");
    folder.write(alive, "another writer at work");
    // Names that only look alike are someone else's files.
    folder.write(".a.ini.bak", "x");
    // This matches the pattern but names b.ini, not a.ini, so it is not a.ini's leftover.
    folder.write(".b.ini.1.0.tmp", "x");

    ASSERT_TRUE(AtomicFile::writeWhole(target, "new"));
    EXPECT_EQ(test::readText(folder.root() / "a.ini"), "new");
    // Only the dead writer's temporary is removed; the live one and the look-alikes stay.
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{alive, ".a.ini.bak", ".b.ini.1.0.tmp", "a.ini"}));
}

} // namespace
} // namespace kv
