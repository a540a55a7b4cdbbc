/*
 * Runs TIniFile against real files and checks how it reads them, what a rewrite leaves alone, and
 * how several objects or threads share one file. The fixture prepares an ini directory before each
 * test but no file, so a test either lays down exact bytes with write() or starts with the file
 * absent. Many tests then compare raw() with the expected bytes, which shows line endings,
 * comments and a byte order mark that the reading methods would hide. Some keep an object open
 * while the file changes beneath it, so its calls have to follow the disk and not a copy taken at
 * opening.
 */
#include "platform/Classes.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"

#include "support/test_home.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class IniFileTest : public testing::Test {
protected:
    void SetUp() override {
        // Clearing comes first, so that the directory made next is still there when the test runs.
        testsupport::clear_test_home();
        ForceDirectories(platform::path_under_base("ini"));
        path = platform::path_under_base("ini/common.ini");
    }
    // A failed ASSERT returns from this helper only, so the test is marked as failed but goes on
    // with its next line.
    void write(const std::string& text) { ASSERT_TRUE(platform::atomic_write(path, text)); }
    std::string raw() const {
        std::string s;
        platform::read_file(path, s);
        return s;
    }
    std::string path;
};

TEST_F(IniFileTest, ReadsWithProfileRules) {
    write("; comment\r\n"
          "[Server]\r\n"
          "  IP  =  10.0.0.1  \r\n"
          "Port=8080\r\n"
          "Name=\" quoted \"\r\n"
          "Single='x'\r\n"
          "Half=\"x\r\n"
          "Empty=\r\n"
          "Hex=0x10\r\n"
          "Flag=True\r\n"
          "Rate=1.25\r\n"
          "IP=second\r\n"
          "[server]\r\n"
          "Extra=ignored\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("SERVER", "ip", "?"), "10.0.0.1");    // case-insensitive, trimmed, first wins
    EXPECT_EQ(ini.ReadString("Server", "Name", "?"), " quoted ");  // surrounding quotes stripped
    EXPECT_EQ(ini.ReadString("Server", "Single", "?"), "x");
    // A quote at one end only is not a pair and stays part of the value.
    EXPECT_EQ(ini.ReadString("Server", "Half", "?"), "\"x");
    // A key that is present with nothing after the equals sign gives an empty string; the default
    // is for missing keys.
    EXPECT_EQ(ini.ReadString("Server", "Empty", "?"), "");
    EXPECT_EQ(ini.ReadString("Server", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nope", "IP", "def"), "def");
    EXPECT_EQ(ini.ReadString("Server", "Extra", "def"), "def");  // only the first section of a name
    EXPECT_EQ(ini.ReadInteger("Server", "Port", 0), 8080);
    EXPECT_EQ(ini.ReadInteger("Server", "Hex", 0), 16);
    EXPECT_EQ(ini.ReadInteger("Server", "IP", 7), 7);
    // Booleans are read as integers, so 8080 counts as true because it is not zero.
    EXPECT_TRUE(ini.ReadBool("Server", "Port", false));
    EXPECT_FALSE(ini.ReadBool("Server", "Flag", false));  // not an integer: the default
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Server", "Rate", 0), 1.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Server", "IP", -1), -1);
    EXPECT_TRUE(ini.ValueExists("server", "PORT"));
    EXPECT_FALSE(ini.ValueExists("server", "nothing"));

    TStringList keys;
    ini.ReadSection("server", keys);
    // The repeated IP line is counted again, which makes ten; Extra, under the second header of
    // the same name, is not.
    EXPECT_EQ(keys.Count(), 10);
    EXPECT_EQ(keys[0], "IP");
    TStringList values;
    ini.ReadSectionValues("Server", values);
    EXPECT_EQ(values[0], "IP=10.0.0.1");
    EXPECT_EQ(values[2], "Name= quoted ");
    EXPECT_EQ(values[9], "IP=10.0.0.1");  // a repeated key shows the value a lookup gives
    TStringList sections;
    ini.ReadSections(sections);
    ASSERT_EQ(sections.Count(), 1);
    EXPECT_EQ(sections[0], "Server");
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    TIniFile ini(platform::path_under_base("ini/none.ini"));
    EXPECT_EQ(ini.ReadString("A", "B", "d"), "d");
    EXPECT_FALSE(ini.SectionExists("A"));
    TStringList l;
    // Left in the list on purpose: ReadSections has to empty it even when there is no file to
    // read.
    l.Add("stale");
    ini.ReadSections(l);
    EXPECT_EQ(l.Count(), 0);
}

TEST_F(IniFileTest, WritesGoToDiskInPlaceAndAtTheEndOfTheirSection) {
    write("[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(path);
    // "a" and "X" match [A] and x without regard to case, and only the value changes, from 1 to
    // 10.
    ini.WriteString("a", "X", "10");   // an existing key keeps its place and spelling
    // The new line lands above the blank line that parts [A] from [B], not below it.
    ini.WriteString("A", "new", "3");  // a new key goes after the section's last key
    ini.WriteInteger("C", "z", -4);    // a new section goes at the end
    ini.WriteBool("C", "on", true);
    EXPECT_EQ(raw(), "[A]\nx=10\nnew=3\n\n[B]\ny=2\n[C]\nz=-4\non=1\n");

    // Another object on the same file sees every write at once.
    TIniFile other(path);
    EXPECT_EQ(other.ReadInteger("c", "Z", 0), -4);
    EXPECT_TRUE(other.ReadBool("C", "on", false));

    other.WriteFloat("C", "r", 2.5);
    // ini was opened before other wrote this key, so a value cached at opening would give the
    // default 0 here.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("C", "r", 0), 2.5);
}

TEST_F(IniFileTest, KeepsCommentsAndUnknownLinesOnRewrite) {
    write("; settings\n[A]\n; about x\nx=1\nodd line\n");
    TIniFile ini(path);
    // "odd line" has no equals sign and so is no key, yet it has to survive along with the
    // comments.
    ini.WriteString("A", "x", "2");
    EXPECT_EQ(raw(), "; settings\n[A]\n; about x\nx=2\nodd line\n");
}

TEST_F(IniFileTest, RewriteKeepsTheFilesByteOrderMarkAsItWas) {
    write("\xEF\xBB\xBF[A]\nx=1\n");
    TIniFile ini(path);
    // The mark stands directly before "[A]", so it has to be skipped for the header to be
    // recognised.
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    ini.WriteString("A", "x", "2");
    EXPECT_EQ(raw(), "\xEF\xBB\xBF[A]\nx=2\n");
    ini.EraseSection("A");
    EXPECT_EQ(raw(), "\xEF\xBB\xBF");

    write("[A]\nx=1\n");
    // The same object wrote a file with a mark just before. Whether to write one therefore depends
    // on the file as it is now, not on what the object saw earlier.
    ini.WriteString("A", "x", "3");
    EXPECT_EQ(raw(), "[A]\nx=3\n") << "no mark is added";
}

TEST_F(IniFileTest, DeleteKeyEraseSectionAndExistence) {
    write("[A]\nx=1\ny=2\n[Empty]\n[B]\nz=3\n[a]\nw=4\n");
    TIniFile ini(path);
    EXPECT_FALSE(ini.SectionExists("Empty"));  // a section without keys does not exist (VCL)
    EXPECT_TRUE(ini.SectionExists("b"));
    ini.DeleteKey("a", "X");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
    // Reading uses only the first section of a name, but erasing takes every one; otherwise the
    // w=4 of [a] would come to light as the section's content.
    ini.EraseSection("A");  // both sections of that name
    EXPECT_EQ(raw(), "[Empty]\n[B]\nz=3\n");
    // Removing what is not there neither throws nor alters the file.
    ini.DeleteKey("Nope", "x");
    ini.EraseSection("Nope");
    EXPECT_EQ(raw(), "[Empty]\n[B]\nz=3\n");
}

TEST_F(IniFileTest, ADamagedHeaderEndsTheSectionAboveAndCrLfStays) {
    struct Case {
        const char* header;
        bool answers_to_b;  // whether it is still the header of [B]
    };
    // One missing bracket or blanks around the name still leave a header for B. Other text before
    // the name does not, but such a line still ends section A.
    const Case cases[] = {{"[B", true}, {"B]", true}, {" B ] ", true}, {"x[B]", false}, {"{B]", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // The damaged header and the key below it, which must come through each write to A byte
        // for byte.
        const std::string b = std::string(c.header) + "\r\ny=2\r\n";
        write("[A]\r\nx=1\r\n" + b);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("A", "y", "none"), "none") << "the key under the damaged header is not A's";
        EXPECT_EQ(ini.ReadString("B", "y", "none"), c.answers_to_b ? "2" : "none");
        ini.WriteString("A", "new", "3");
        EXPECT_EQ(raw(), "[A]\r\nx=1\r\nnew=3\r\n" + b) << "A's new key stays above the header";
        // A y already exists under the damaged header; A must get a line of its own and leave that
        // one at 2.
        ini.WriteString("A", "y", "4");
        EXPECT_EQ(raw(), "[A]\r\nx=1\r\nnew=3\r\ny=4\r\n" + b);
        // Where this key goes depends on whether the header still answers to B, so the test reads
        // it back by name and does not compare the whole file.
        ini.WriteString("B", "z", "5");
        EXPECT_EQ(ini.ReadString("B", "z", ""), "5");
        EXPECT_EQ(ini.ReadString("A", "z", "none"), "none");
        const std::string text = raw();
        // Every line feed must follow a carriage return, in added lines too. The text starts with
        // "[A]", so no line feed is at index 0 and at - 1 stays in range.
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
            ASSERT_EQ(text[at - 1], '\r') << text;
    }
    // A file in LF keeps LF.
    write("[A]\nx=1\n");
    TIniFile ini(path);
    ini.WriteString("A", "x", "2");
    EXPECT_EQ(raw(), "[A]\nx=2\n");
}

TEST_F(IniFileTest, AValueCannotAddLinesOfItsOwn) {
    TIniFile ini(path);
    ini.WriteString("User", "name", "evil\n[Server]\nIP=6.6.6.6");
    EXPECT_EQ(ini.ReadString("Server", "IP", "none"), "none");
    // Each line break has become one space, so the whole text stays on the line of its key and no
    // [Server] header comes into being.
    EXPECT_EQ(ini.ReadString("User", "name", ""), "evil [Server] IP=6.6.6.6");
}

TEST_F(IniFileTest, FileNameMatchesWithoutRegardToCase) {
    write("[A]\nx=1\n");
    TIniFile ini(platform::path_under_base("INI/COMMON.INI"));
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    ini.WriteString("A", "y", "2");
    EXPECT_EQ(raw(), "[A]\nx=1\ny=2\n");  // the existing file was rewritten, no second file
    // This catches a second file in the same directory; the raw() check above catches a write that
    // went to a separate INI directory.
    EXPECT_EQ(platform::list_files(platform::path_under_base("ini"), "*").size(), 1u);
}

TEST_F(IniFileTest, WriteFailureIsReported) {
    // Nothing can be created under /proc, even by root, so the write fails whoever runs the test.
    // The constructor stands outside EXPECT_THROW and must not throw itself.
    TIniFile ini("/proc/version-not-writable/x.ini");
    EXPECT_THROW(ini.WriteString("A", "b", "c"), EIniFileException);
}

// Four threads, each with its own TIniFile, add 25 keys to a section of their own in one file.
// Reading, changing and saving must be one step across all objects on that file; a thread that
// saved an older copy would drop another's key, and a count would fall below 25.
TEST_F(IniFileTest, ConcurrentWritersLoseNoKeys) {
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([this, t] {
            TIniFile ini(path);
            for (int i = 0; i < 25; ++i) ini.WriteInteger("S" + std::to_string(t), "k" + std::to_string(i), i);
        });
    for (auto& w : workers) w.join();
    TIniFile ini(path);
    for (int t = 0; t < 4; ++t) {
        TStringList keys;
        ini.ReadSection("S" + std::to_string(t), keys);
        EXPECT_EQ(keys.Count(), 25);
    }
}

}  // namespace
