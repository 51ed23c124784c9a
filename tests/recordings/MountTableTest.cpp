/*
 * Checks that MountTable reads mount points from mountinfo-style text, and answers which listed
 * mount a path lies under. The \040 escape in the text stands for a space, and a trailing "/" on
 * the query still matches.
 */
#include "recordings/MountTable.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Fields per line: mount ID, parent ID, major:minor, root, mount point, options, "-", file system
// type, source. Only the fifth field is a mount point.
constexpr const char* kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "40 28 8:17 / /media/user/MY\\040CARD rw,nosuid - vfat /dev/sdb1 rw\n"
    "41 28 8:33 / /media/card rw - vfat /dev/sdc1 rw\n";

TEST(MountTable, ParsesMountInfo) {
    const MountTable table = MountTable::fromMountInfo(kMountInfo);
    EXPECT_TRUE(table.isMountPoint("/"));
    EXPECT_TRUE(table.isMountPoint("/proc"));
    EXPECT_TRUE(table.isMountPoint("/media/user/MY CARD"));
    EXPECT_TRUE(table.isMountPoint("/media/card/"));
    EXPECT_FALSE(table.isMountPoint("/media"));
    EXPECT_FALSE(table.isMountPoint("/media/card/Video"));
    EXPECT_FALSE(table.isMountPoint("media/card"));
}

// Answers always end in "/". The deepest enclosing mount wins, "card2" is not under "card", and
// paths with ".." or no leading "/" fall back to root.
TEST(MountTable, MountPointOf) {
    const MountTable table({"/media/card", "/media/card/inner"});
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"/media/card/Video/drf0_1.mp4", "/media/card/"},
        {"/media/card", "/media/card/"},
        {"/media/card/inner/x", "/media/card/inner/"},
        {"/media/card2/x", "/"},
        {"/media/card/../other", "/"},
        {"/home/u", "/"},
        {"relative/path", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.mountPointOf(c.path), c.root) << c.path;
    }
}

// Only root is assumed to exist on the machine running the test.
TEST(MountTable, SystemTableHoldsRoot) {
    EXPECT_TRUE(MountTable::fromSystem().isMountPoint("/"));
}

} // namespace
} // namespace kv
