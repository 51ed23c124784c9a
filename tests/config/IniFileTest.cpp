/*
 * Tests IniFile as an INI editor that keeps the text it does not change. value() returns a key's
 * raw text after '=' from the first section of that name, ignoring case and blanks around names.
 * setValue rewrites only the bytes it must, keeping comments, line endings and a byte-order mark.
 * read and readOrEmpty load a file, and write replaces it whole while keeping its permissions and
 * any symbolic link.
 */
#include "config/IniFile.h"
#include "tests/config/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kv {
namespace {

// A named INI text with the section and key to look up; expected is the exact raw value, or "" for
// an absent key.
struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    // Everything after the first '=' up to the line ending is returned, leading blank and " ;"
    // included. Only the first section of a name and its first matching key count, so a second [A]
    // is never searched. Lines end at CRLF, at LF or, in a CR-only file, at CR; a lone CR
    // elsewhere and a CR just before CRLF stay in the value.
    EXPECT_EQ(IniFile(c.text).value(c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"Plain", "[A]\r\nk= 1 ;\r\n", "A", "k", " 1 ;"},
        ReadCase{"NamesIgnoreCase", "[g_sensor]\nz_value=x\n", "G_Sensor", "Z_VALUE", "x"},
        ReadCase{"BlanksAroundNames", "  [ A ]  \n  k\t = v\n", "A", "k", " v"},
        ReadCase{"AbsentKey", "[A]\nk=1\n", "A", "m", ""},
        ReadCase{"AbsentSection", "[A]\nk=1\n", "B", "k", ""},
        ReadCase{"KeyOfAnotherSection", "[A]\nk=1\n[B]\n", "B", "k", ""},
        ReadCase{"KeyBeforeAnySection", "k=1\n[A]\n", "A", "k", ""},
        ReadCase{"FirstKeyCounts", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        ReadCase{"FirstSectionCounts", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "1"},
        ReadCase{"SectionWithoutTheKey", "[A]\n[B]\nk=2\n[A]\nk=1\n", "A", "k", ""},
        ReadCase{"CommentIsNoKey", "[A]\n;k=1\n", "A", ";k", ""},
        ReadCase{"EmptyValue", "[A]\nk=\n", "A", "k", ""},
        ReadCase{"LastLineWithoutEnding", "[A]\r\nk=v", "A", "k", "v"},
        ReadCase{"EqualsInValue", "[A]\nk=a=b\n", "A", "k", "a=b"},
        ReadCase{"ByteOrderMarkBeforeTheFirstSection",
                 "\xEF\xBB\xBF[G_Sensor]\r\nZ_Value= 0.50 ;\r\n", "G_Sensor", "Z_Value", " 0.50 ;"},
        ReadCase{"CrOnlyLines", "[A]\rk=1\rm=2\r[B]\rm=3", "A", "m", "2"},
        ReadCase{"LoneCrInsideAValue", "[A]\nk=a\rb\n", "A", "k", "a\rb"},
        ReadCase{"CrBeforeCrLf", "[A]\r\nk=a\r\r\n", "A", "k", "a\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// readBack is set for cases where setValue stores less than it was given.
struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
    const char* readBack = nullptr; // what value() gives afterwards; `value` when null
    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class IniWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    IniFile ini(c.before);
    ini.setValue(c.section, c.key, c.value);
    // After setValue the text must match exactly, the value must read back, and reparsing the new
    // text must reproduce the same bytes.
    EXPECT_EQ(ini.text(), c.after);
    EXPECT_EQ(ini.value(c.section, c.key), c.readBack ? c.readBack : c.value);
    // The text reads back as the same file.
    EXPECT_EQ(IniFile(ini.text()).text(), c.after);
}

// Replacing keeps the key text up to '=' and swaps the rest, so "KEY = 1" becomes "KEY =2". A new
// key goes after the section's last key line, ahead of any blank or comment lines before the next
// section; a new section goes at the end. Added lines use the file's ending, or CRLF for an empty
// file, and an unterminated last line gets an ending first. Values are cut at the first line break
// the file would read, so "a\r\n[B]" stores "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(
        WriteCase{"ReplaceInPlace", "; c\r\n[A]\r\nk= 1 ;\r\nother=x\r\n", "A", "k", " 2 ;",
                  "; c\r\n[A]\r\nk= 2 ;\r\nother=x\r\n"},
        WriteCase{"ReplaceKeepsTheKeysSpelling", "[a]\nKEY = 1\n", "A", "key", "2",
                  "[a]\nKEY =2\n"},
        WriteCase{"AppendToItsSection", "[A]\nk=1\n\n[B]\nm=2\n", "A", "n", "3",
                  "[A]\nk=1\nn=3\n\n[B]\nm=2\n"},
        WriteCase{"AppendToEmptySection", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
        WriteCase{"CommentStaysWithTheNextSection", "[A]\nk=1\n; about B\n[B]\n", "A", "n", "2",
                  "[A]\nk=1\nn=2\n; about B\n[B]\n"},
        WriteCase{"AppendSectionCrLf", "[A]\r\nk=1\r\n", "B", "m", "2",
                  "[A]\r\nk=1\r\n[B]\r\nm=2\r\n"},
        WriteCase{"AppendSectionLf", "[A]\nk=1\n", "B", "m", "2", "[A]\nk=1\n[B]\nm=2\n"},
        WriteCase{"NoFinalLineEnding", "[A]\r\nk=1", "A", "n", "2", "[A]\r\nk=1\r\nn=2\r\n"},
        WriteCase{"NewFileIsCrLf", "", "A", "k", "v", "[A]\r\nk=v\r\n"},
        WriteCase{"MixedEndingsStay", "[A]\r\nk=1\n", "A", "k", "2", "[A]\r\nk=2\n"},
        WriteCase{"ValueCutAtLineBreak", "", "A", "k", "a\r\n[B]", "[A]\r\nk=a\r\n", "a"},
        WriteCase{"ValueCutAtLf", "[A]\n", "A", "k", "a\n[B]", "[A]\nk=a\n", "a"},
        WriteCase{"LoneCrInsideAValueKept", "[A]\nk=1\n", "A", "k", "a\rb", "[A]\nk=a\rb\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "a", "K", "2",
                  "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
        WriteCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", "A", "k", "v", "\xEF\xBB\xBF[A]\r\nk=v\r\n"},
        WriteCase{"CrOnlyFileKeepsCrEndings", "[A]\rk=1\r[B]\rm=2", "A", "n", "3",
                  "[A]\rk=1\rn=3\r[B]\rm=2"},
        WriteCase{"CrOnlyFileCutsAtCr", "[A]\rk=1\r", "A", "k", "a\rb", "[A]\rk=a\r", "a"},
        WriteCase{"LastLineEndingInCrKeepsIt", "[A]\nk=v\r", "B", "m", "2",
                  "[A]\nk=v\r\r\n[B]\nm=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, ALineEndingAddedAfterACrKeepsTheCrInTheValue) {
    // The ending added after a line that ends in a lone CR is CRLF even in an LF file, so the CR
    // stays in k's value instead of merging with a new LF into one ending.
    IniFile ini("[A]\nk=v\r");
    ini.setValue("B", "m", "2");
    EXPECT_EQ(IniFile(ini.text()).value("A", "k"), "v\r");
}

// Mode 0640 survives the rewrite, and entries() shows no temporary file left next to the target.
TEST(IniFile, WritesTheFileWholeAndKeepsItsPermissions) {
    test::TempFolder folder;
    const auto path = folder.write("Setup/s.ini", "; keep\r\n[A]\r\nk=1\r\n");
    ::chmod(path.c_str(), 0640);

    IniFile ini = IniFile::readOrEmpty(path);
    ini.setValue("A", "k", "2");
    ini.setValue("B", "m", "3");
    ASSERT_TRUE(ini.write(path));

    EXPECT_EQ(test::readText(path), "; keep\r\n[A]\r\nk=2\r\n[B]\r\nm=3\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"Setup", "Setup/s.ini"}));
}

// Writing through a symbolic link updates its target and leaves the link itself in place.
TEST(IniFile, WritesThroughASymbolicLink) {
    test::TempFolder folder;
    const auto target = folder.write("real.ini", "[A]\nk=1\n");
    const auto link = folder.root() / "link.ini";
    std::filesystem::create_symlink(target, link);

    IniFile ini = IniFile::readOrEmpty(link);
    ini.setValue("A", "k", "2");
    ASSERT_TRUE(ini.write(link));

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::readText(target), "[A]\nk=2\n");
}

// Both writes report failure, the blocking file and folder are unchanged, and nothing else appears
// in the folder.
TEST(IniFile, AFailedWriteReportsFailureAndLeavesNoTrace) {
    test::TempFolder folder;
    const auto blocker = folder.write("plain-file", "not a folder");
    std::filesystem::create_directories(folder.root() / "dir.ini");
    const IniFile ini("[A]\r\nk=1\r\n");

    // A path below a regular file cannot be created, not even by root.
    EXPECT_FALSE(ini.write(blocker / "s.ini"));
    // A folder in the way cannot be replaced by the file.
    EXPECT_FALSE(ini.write(folder.root() / "dir.ini"));

    EXPECT_EQ(test::readText(blocker), "not a folder");
    EXPECT_TRUE(std::filesystem::is_directory(folder.root() / "dir.ini"));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dir.ini", "plain-file"}));
}

// read fails for a missing path or a folder but succeeds on an empty file; readOrEmpty turns a
// failed read into empty text.
TEST(IniFile, AnUnreadableFileHasNoKeys) {
    test::TempFolder folder;
    EXPECT_FALSE(IniFile::read(folder.root() / "missing.ini"));
    EXPECT_FALSE(IniFile::read(folder.root()));
    EXPECT_EQ(IniFile::readOrEmpty(folder.root() / "missing.ini").text(), "");
    EXPECT_TRUE(IniFile::read(folder.write("empty.ini", "")));
}

} // namespace
} // namespace kv
