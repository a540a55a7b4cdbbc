/*
 * Exercises path building, reading, writing, moving and searching of files against a real folder
 * tree, expecting Windows habits such as backslashes and names matched without regard to case. The
 * fixture tests start from a cleared home folder, build their files through atomic_write, then
 * check the results by reading back, listing and measuring. The listings matter as much as the
 * contents: an exact count shows that no second spelling or temporary file was left beside the
 * target. The wildcard and safe-name tables need no files and run without the fixture.
 */
#include "platform/Files.h"

#include "support/test_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
    // A plain join that keeps the given spelling, so a differently cased name reaches the called
    // function unresolved. base_folder() is asked again on each call.
    static std::string under(const std::string& rel) { return platform::base_folder() + "/" + rel; }
    // ASSERT_TRUE returns from this helper alone: after a failed write the calling test still runs
    // on, with the failure recorded.
    static void put(const std::string& rel, const std::string& data) {
        ASSERT_TRUE(platform::atomic_write(under(rel), data));
    }
    // ASSERT macros need a void function, so a failed read is recorded with EXPECT_TRUE and the
    // string is returned as it stands.
    static std::string get(const std::string& rel) {
        std::string s;
        EXPECT_TRUE(platform::read_file(under(rel), s)) << rel;
        return s;
    }
};

TEST(SafePath, RefusesNamesThatLeaveTheFolderOrMatchSeveralFiles) {
    // Two dots in a row are refused even inside a name, where they climb nowhere: "a..b" fails
    // while "a.b.c" passes. Non-ASCII names are accepted.
    const std::pair<const char*, bool> cases[] = {
            {"2330", true},     {"2330.txt", true}, {"台積電.dat", true},   {"a.b.c", true},
            {"", false},        {".", false},       {"..", false},          {"../etc", false},
            {"a..b", false},    {"a/b", false},     {"/etc/passwd", false}, {"a\\b", false},
            {"..\\ini", false}, {"*.txt", false},   {"file?", false},       {"line\nbreak", false},
    };
    for (const auto& [name, ok] : cases) {
        platform::SafePath p = platform::safe_path_under("TICK", name);
        EXPECT_EQ(p.ok, ok) << "[" << name << "]";
        if (ok)
            EXPECT_EQ(p.path, platform::base_folder() + "/TICK/" + name);
        else
            EXPECT_FALSE(p.why.empty()) << name;
    }
    // The length 3 is needed: built from the bare literal, the string would end at the NUL and be
    // the harmless name "a".
    EXPECT_FALSE(platform::safe_path_under("TICK", std::string("a\0b", 3)).ok);  // a NUL would cut the name
    // The folder argument may be nested and has its backslash turned into a slash, whereas a
    // backslash in the name argument is refused.
    EXPECT_EQ(platform::safe_path_under("TECH\\DAILY", "x").path, platform::base_folder() + "/TECH/DAILY/x");
}

TEST_F(FilesTest, BaseFolderFollowsTheEnvironment) {
    const std::string home = platform::base_folder();
    EXPECT_EQ(home, testsupport::test_home());
    EXPECT_EQ(platform::path_under_base(".\\ini\\uid.ini"), home + "/ini/uid.ini");
    const std::string saved = home;
    setenv("VANTORIA_HOME", "", 1);
    EXPECT_EQ(platform::base_folder(), platform::executable_folder());
    // The environment belongs to the whole process, so the old value must be back before another
    // test asks for the base folder. The checks in between use EXPECT, which does not return early
    // and skip this.
    setenv("VANTORIA_HOME", saved.c_str(), 1);
    EXPECT_EQ(platform::base_folder(), saved);
    EXPECT_TRUE(FileExists(platform::executable_path()));
}

TEST_F(FilesTest, ExistingNamesMatchWithoutRegardToCase) {
    put("ini/Indy_group.dat", "data");
    EXPECT_TRUE(FileExists(under("ini/INDY_GROUP.DAT")));
    EXPECT_TRUE(FileExists(under("INI/indy_group.dat")));
    EXPECT_TRUE(DirectoryExists(under("Ini")));
    // The result carries the spelling found on disk, not the one asked for: INDY_GROUP.DAT comes
    // back as Indy_group.dat.
    EXPECT_EQ(platform::path_under_base("ini\\INDY_GROUP.DAT"), under("ini/Indy_group.dat"));
    EXPECT_EQ(FileSizeOf(under("INI/INDY_GROUP.DAT")), 4);
    std::string s;
    EXPECT_TRUE(platform::read_file(under("ini/indy_GROUP.dat"), s));
    // Rewriting replaces the existing file instead of adding a second one.
    ASSERT_TRUE(platform::atomic_write(under("ini/INDY_GROUP.DAT"), "new"));
    EXPECT_EQ(get("ini/Indy_group.dat"), "new");
    // On a file system that tells case apart, a write under the upper-case spelling would have
    // made this 2.
    EXPECT_EQ(platform::list_files(under("ini"), "*").size(), 1u);
    // A new file keeps the name as written.
    put("ini/NewFile.TXT", "x");
    EXPECT_EQ(platform::list_files(under("ini"), "new*.txt")[0].Name, "NewFile.TXT");
    EXPECT_TRUE(DeleteFile(under("INI/newfile.txt")));
    EXPECT_FALSE(FileExists(under("ini/NewFile.TXT")));
}

TEST_F(FilesTest, AtomicWriteLeavesNoTemporaryAndKeepsTheOldFileOnFailure) {
    put("cache/a.txt", "old");
    ASSERT_TRUE(platform::atomic_write(under("cache/a.txt"), "new content"));
    EXPECT_EQ(get("cache/a.txt"), "new content");
    EXPECT_EQ(platform::list_files(under("cache"), "*").size(), 1u);

    // A folder where the file should go: the rename fails, nothing is left behind.
    ASSERT_TRUE(ForceDirectories(under("cache/dir.txt")));
    std::string why;
    EXPECT_FALSE(platform::atomic_write(under("cache/dir.txt"), "x", &why));
    EXPECT_FALSE(why.empty());
    // The two entries are a.txt and the folder dir.txt, so the third argument lets folders into
    // the list. A leftover temporary would make it 3.
    EXPECT_EQ(platform::list_files(under("cache"), "*", true).size(), 2u);

    // Missing folders are created.
    EXPECT_TRUE(platform::atomic_write(under("deep/er/file"), ""));
    EXPECT_TRUE(FileExists(under("deep/er/file")));
    // An empty file has size 0, which keeps it distinct from a missing one, reported as -1.
    EXPECT_EQ(FileSizeOf(under("deep/er/file")), 0);
}

TEST_F(FilesTest, CopyRenameDeleteAndFolders) {
    put("a.txt", "A");
    put("b.txt", "B");
    EXPECT_FALSE(CopyFile(under("a.txt"), under("b.txt"), true));  // refuses to overwrite
    EXPECT_EQ(get("b.txt"), "B");
    EXPECT_TRUE(CopyFile(under("a.txt"), under("b.txt"), false));
    EXPECT_EQ(get("b.txt"), "A");
    EXPECT_FALSE(CopyFile(under("missing"), under("c.txt"), false));
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_FALSE(FileExists(under("c.txt")));

    EXPECT_FALSE(RenameFile(under("a.txt"), under("b.txt")));  // target exists
    EXPECT_TRUE(RenameFile(under("a.txt"), under("c.txt")));
    EXPECT_FALSE(FileExists(under("a.txt")));
    EXPECT_EQ(get("c.txt"), "A");

    EXPECT_TRUE(ForceDirectories(under("x/y/z")));
    // Asking for folders that already exist counts as success.
    EXPECT_TRUE(ForceDirectories(under("x/y/z")));
    EXPECT_FALSE(RemoveDir(under("x/y")));  // not empty
    EXPECT_TRUE(RemoveDir(under("x/y/z")));
    EXPECT_FALSE(DirectoryExists(under("x/y/z")));
    EXPECT_FALSE(DeleteFile(under("x")));  // a folder is no file
    EXPECT_FALSE(DeleteFile(under("nothing")));
    // The folder x is still there, since just its innermost folder was removed; the answer is
    // false because it is not a file.
    EXPECT_FALSE(FileExists(under("x")));
    EXPECT_EQ(FileSizeOf(under("nothing")), -1);
}

TEST_F(FilesTest, AMoveNeverReplacesAFileAtTheTarget) {
    const std::string home = platform::base_folder();
    ASSERT_TRUE(platform::atomic_write(home + "/a.log", "new"));
    ASSERT_TRUE(platform::atomic_write(home + "/b.log", "old"));
    EXPECT_FALSE(platform::move_file_no_replace(home + "/a.log", home + "/b.log"));
    std::string text;
    ASSERT_TRUE(platform::read_file(home + "/b.log", text));
    EXPECT_EQ(text, "old");
    // A refused move has to leave both ends alone: the target keeps its text and the source is
    // still in place.
    EXPECT_TRUE(FileExists(home + "/a.log"));

    EXPECT_TRUE(platform::move_file_no_replace(home + "/a.log", home + "/c.log"));
    EXPECT_FALSE(FileExists(home + "/a.log"));
    ASSERT_TRUE(platform::read_file(home + "/c.log", text));
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(platform::move_file_no_replace(home + "/missing.log", home + "/d.log"));
}

TEST_F(FilesTest, LastWriteTimeSurvivesACopy) {
    put("t.txt", "x");
    const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 5, 7, 0);
    ASSERT_TRUE(SetFileLastWrite(under("t.txt"), when));
    // In this format nn stands for minutes and mm for the month. Comparing text down to the second
    // keeps fractions of a TDateTime out of the check.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", FileLastWrite(under("T.TXT"))), "2024/02/29 13:05:07");
    // The folder bak does not exist yet, so the copy also has to create it.
    ASSERT_TRUE(CopyFile(under("t.txt"), under("bak/t.txt"), true));
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", FileLastWrite(under("bak/t.txt"))), "2024/02/29 13:05:07");
    EXPECT_EQ(FileLastWrite(under("none")).Val, -1.0);
}

TEST_F(FilesTest, FindFirstListsMatchesWithoutRegardToCase) {
    put("TICK/2330.txt", "1");
    put("TICK/2317.TXT", "22");
    put("TICK/1101.dat", "333");
    put("TICK/.hidden.txt", "");
    // A folder whose name fits *.txt, to show that the attribute filter and not the mask keeps it
    // out of the first search.
    ASSERT_TRUE(ForceDirectories(under("TICK/sub.txt")));

    std::vector<std::string> names;
    TSearchRec rec;
    // FindFirst and FindNext return 0 as long as rec holds a match. With faArchive the dot file
    // and the folder are left out, though both fit the mask.
    for (int r = FindFirst(under("tick/*.txt"), faArchive, rec); r == 0; r = FindNext(rec))
        names.push_back(rec.Name + ":" + std::to_string(rec.Size));
    FindClose(rec);
    EXPECT_EQ(names, (std::vector<std::string>{"2317.TXT:2", "2330.txt:1"}));

    names.clear();
    for (int r = FindFirst(under("TICK/*"), faAnyFile, rec); r == 0; r = FindNext(rec))
        names.push_back(rec.Name + ((rec.Attr & faDirectory) ? "/" : ""));
    FindClose(rec);
    // The order is by name, not by creation (2330.txt was written first), and the entries "." and
    // ".." do not appear.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.txt", "1101.dat", "2317.TXT", "2330.txt", "sub.txt/"}));

    EXPECT_NE(FindFirst(under("TICK/*.none"), faAnyFile, rec), 0);
    EXPECT_NE(FindFirst(under("NOFOLDER/*"), faAnyFile, rec), 0);
}

TEST(Wildcards, MatchLikeWindows) {
    // Each row is mask, name, expected result. A trailing ".*" also fits a name without a dot, so
    // "2330.*" takes "2330" but not "23301.kd". The mask must cover the whole name: "x*y*z" fails
    // on "xaybza" because of the last letter.
    const std::tuple<const char*, const char*, bool> cases[] = {
            {"*", "anything", true},       {"*.txt", "a.TXT", true}, {"*.txt", "a.txt.bak", false},
            {"a?c", "abc", true},          {"a?c", "ac", false},     {"*_DEBUG*.log", "20240229_DEBUG_x.log", true},
            {"*.*", "noext", true},        {"2330*", "2330", true},  {"x*y*z", "xaybz", true},
            {"x*y*z", "xaybza", false},    {"2330.*", "2330", true}, {"2330.*", "2330.kd", true},
            {"2330.*", "23301.kd", false},
    };
    for (const auto& [mask, name, ok] : cases)
        EXPECT_EQ(platform::wildcard_match(mask, name), ok) << mask << " " << name;
}

}  // namespace
