/*
 * Checks the string list's text forms, its name=value access, its sorted mode and its file
 * handling, with a short test of the pointer list at the end. The delimited-text tests run tables
 * through SetDelimitedText and DelimitedText, and the second table also parses its output again,
 * so a change to quoting or splitting has to keep both directions in step. Delimiter, strictness,
 * sorting and duplicate handling are settings on the list that affect later calls, so the order of
 * statements matters within a test. Contents are compared as plain vectors made by items.
 */
#include "platform/Classes.h"
#include "platform/Files.h"

#include "support/test_home.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Goes through Count and the index operator alone, so comparisons see the strings in list order
// and ignore attached objects.
std::vector<std::string> items(const TStringList& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
    return out;
}

using Items = std::vector<std::string>;

struct ParseCase {
    const char* text;
    char delimiter;
    bool strict;
    Items expected;
};

// Empty text gives no items, while a pair of quotes gives one empty item. A closing quote ends its
// item even without a delimiter, so "ab"cd,e gives ab, cd, e; a quote that never closes takes the
// rest of the text.
TEST(DelimitedText, ParsesAsTheVcl) {
    const ParseCase cases[] = {
            {"a,b,c", ',', false, {"a", "b", "c"}},
            {"a,,b", ',', false, {"a", "", "b"}},
            {",a", ',', false, {"", "a"}},
            {"a,", ',', false, {"a", ""}},  // a trailing delimiter adds one empty item
            {"a,b,,", ',', false, {"a", "b", "", ""}},
            {"", ',', false, {}},
            {"\"\"", ',', false, {""}},
            {"\"a,b\",c", ',', false, {"a,b", "c"}},
            {"\"say \"\"hi\"\"\",x", ',', false, {"say \"hi\"", "x"}},
            {"\"unterminated,x", ',', false, {"unterminated,x"}},
            {"\"ab\"cd,e", ',', false, {"ab", "cd", "e"}},
            // Not strict: blanks and control characters split too, and blanks
            // around delimiters are dropped.
            {"a b,c", ',', false, {"a", "b", "c"}},
            {"  a , b  ", ',', false, {"a", "b"}},
            {"a\tb", ',', false, {"a", "b"}},
            {"\"a b\" c", ',', false, {"a b", "c"}},
            // Strict: only the delimiter splits; blanks are kept.
            {"a b,c", ',', true, {"a b", "c"}},
            {" a , b ", ',', true, {" a ", " b "}},
            {"a,", ',', true, {"a", ""}},
            {"\"x;y\";z", ';', true, {"x;y", "z"}},
            {"1|2||3|", '|', true, {"1", "2", "", "3", ""}},
            {"中文,資料", ',', true, {"中文", "資料"}},
    };
    for (const ParseCase& c : cases) {
        TStringList l;
        // Both settings must be in place before the text is set, since parsing uses them.
        l.Delimiter = c.delimiter;
        l.StrictDelimiter = c.strict;
        l.SetDelimitedText(c.text);
        EXPECT_EQ(items(l), c.expected) << "text [" << c.text << "] strict " << c.strict;
    }
}

TEST(DelimitedText, CommaTextIgnoresTheDelimiterSettings) {
    TStringList l;
    l.Delimiter = ';';
    l.StrictDelimiter = true;
    l.SetCommaText("a b;c,d");
    // Comma text splits at commas and blanks whatever the settings: the blank separates a from
    // b;c, and the semicolon is an ordinary character. It therefore needs no quotes when written
    // back.
    EXPECT_EQ(items(l), (Items{"a", "b;c", "d"}));
    EXPECT_EQ(l.CommaText(), "a,b;c,d");
}

struct BuildCase {
    Items list;
    char delimiter;
    bool strict;
    const char* expected;
};

// An item is quoted if it holds the delimiter, a quote or, when not strict, a blank. A single
// empty item must be written as a pair of quotes, because empty text would read back as no items
// at all; between delimiters an empty item needs none.
TEST(DelimitedText, BuildsQuotedTextThatParsesBack) {
    const BuildCase cases[] = {
            {{"a", "b"}, ',', false, "a,b"},
            {{"a b", "c"}, ',', false, "\"a b\",c"},
            {{"a,b"}, ',', false, "\"a,b\""},
            {{"say \"hi\""}, ',', false, "\"say \"\"hi\"\"\""},
            {{""}, ',', false, "\"\""},  // one empty item
            {{"a", "", "b"}, ',', false, "a,,b"},
            {{"", ""}, ',', false, ","},
            {{}, ',', false, ""},
            {{"a b", "c"}, ',', true, "a b,c"},  // strict: blanks need no quotes
            {{"x;y", "z"}, ';', true, "\"x;y\";z"},
    };
    for (const BuildCase& c : cases) {
        TStringList l;
        l.Delimiter = c.delimiter;
        l.StrictDelimiter = c.strict;
        for (const std::string& s : c.list) l.Add(s);
        EXPECT_EQ(l.DelimitedText(), c.expected);
        TStringList back;
        back.Delimiter = c.delimiter;
        back.StrictDelimiter = c.strict;
        back.SetDelimitedText(l.DelimitedText());
        // Two empty items written as "," read back as two (the trailing rule).
        EXPECT_EQ(items(back), c.list) << c.expected;
    }
}

TEST(StringListText, LineBreaks) {
    TStringList l;
    // All three kinds of line break end a line, and the break after d adds no empty item. A break
    // in the middle that follows another does give one, as the next text shows.
    l.SetText("a\r\nb\nc\rd\r\n");
    EXPECT_EQ(items(l), (Items{"a", "b", "c", "d"}));
    l.SetText("a\r\n\r\nb");
    EXPECT_EQ(items(l), (Items{"a", "", "b"}));
    // Text writes CR LF after each line, also after the last, which had no break when it was set.
    EXPECT_EQ(l.Text(), "a\r\n\r\nb\r\n");
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Text(), "");
}

TEST(StringListValues, NamesValuesAndDeletingByEmptyValue) {
    TStringList l;
    l.SetText("ID=A123\nname=x=y\nplain\nEmpty=");
    EXPECT_EQ(l.Values("id"), "A123");  // names match without regard to case
    // The first equals sign splits name from value, so the rest of "x=y" belongs to the value.
    EXPECT_EQ(l.Values("NAME"), "x=y");
    EXPECT_EQ(l.Values("plain"), "");
    EXPECT_EQ(l.Names(1), "name");
    // A line without an equals sign has no name; it reads as empty and does not throw.
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(1), "x=y");
    EXPECT_EQ(l.IndexOfName("empty"), 3);
    // Changes the line where it stands; a name not found is appended instead, as "new" is below.
    l.SetValues("ID", "B9");
    EXPECT_EQ(l[0], "ID=B9");
    l.SetValues("new", "1");
    EXPECT_EQ(l[l.Count() - 1], "new=1");
    // Setting an empty value removes the line. "Empty=" could exist only because SetText took it
    // as it was.
    l.SetValues("name", "");
    EXPECT_EQ(l.IndexOfName("name"), -1);
}

TEST(StringListSorted, DuplicatesAndFind) {
    TStringList l;
    l.SetSorted(true);
    for (const char* s : {"2330", "1101", "2317", "1101"}) l.Add(s);
    EXPECT_EQ(items(l), (Items{"1101", "2317", "2330"}));  // dupIgnore drops the second 1101
    int at = -1;
    EXPECT_TRUE(l.Find("2317", at));
    EXPECT_EQ(at, 1);
    // A failed search still sets the index: 2000 belongs between 1101 and 2317, so 1.
    EXPECT_FALSE(l.Find("2000", at));
    EXPECT_EQ(at, 1);  // where it would go
    EXPECT_EQ(l.IndexOf("2330"), 2);
    // A sorted list picks the position itself; inserting at a given one could break the order that
    // Find depends on.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);

    l.Duplicates = dupError;
    EXPECT_THROW(l.Add("2330"), EStringListError);
    // The refused item must not have been added before the exception.
    EXPECT_EQ(l.Count(), 3);

    l.Duplicates = dupAccept;
    l.Add("2317");
    EXPECT_EQ(items(l), (Items{"1101", "2317", "2317", "2330"}));
    EXPECT_TRUE(l.Find("2317", at));
    EXPECT_EQ(at, 1);  // the first of equal items

    // Case: not case-sensitive by default.
    TStringList c;
    c.SetSorted(true);
    c.Add("abc");
    // With duplicates ignored, Add returns the index of the item already there.
    EXPECT_EQ(c.Add("ABC"), 0);
    EXPECT_EQ(c.Count(), 1);
    c.SetCaseSensitive(true);
    c.Add("ABC");
    // Now the two differ, and ABC comes first since capitals have the lower codes.
    EXPECT_EQ(items(c), (Items{"ABC", "abc"}));
}

TEST(StringListSorted, SortingAnExistingListAndObjects) {
    TStringList l;
    // Only the addresses matter; they stand for objects attached to the strings.
    int x = 1, y = 2;
    l.AddObject("b", &x);
    l.AddObject("a", &y);
    l.Add("c");
    // Turning sorting on reorders what is already there, and each object must move with its
    // string: &y goes with "a" to index 0.
    l.SetSorted(true);
    EXPECT_EQ(items(l), (Items{"a", "b", "c"}));
    EXPECT_EQ(l.Objects(0), &y);
    EXPECT_EQ(l.Objects(1), &x);
    EXPECT_EQ(l.IndexOfObject(&x), 1);
}

TEST(StringListErrors, IndexOutOfRangeThrows) {
    TStringList l;
    l.Add("a");
    EXPECT_THROW(l[1], EStringListError);
    EXPECT_THROW(l.Delete(-1), EStringListError);
    // Insert allows an index up to the count, here 1, while reading and deleting need an existing
    // item.
    EXPECT_THROW(l.Insert(3, "x"), EStringListError);
    l.Insert(1, "b");  // at the end is allowed
    EXPECT_EQ(items(l), (Items{"a", "b"}));
    l.Delete(0);
    EXPECT_EQ(items(l), (Items{"b"}));
}

TEST(StringListFiles, SavesLinuxTextAndLoadsAnyLineBreaks) {
    const std::string path = platform::path_under_base("list.txt");
    TStringList l;
    l.Add("第一行");
    l.Add("");
    l.Add("x");
    l.SaveToFile(path);
    std::string raw;
    ASSERT_TRUE(platform::read_file(path, raw));
    // Files get a single LF per line, unlike Text with its CR LF.
    EXPECT_EQ(raw, "第一行\n\nx\n");

    // Starts with a UTF-8 byte order mark, which loading must drop or the first item would not
    // equal "one". The hex escape ends at the o; a word starting with a to f would be swallowed by
    // it.
    ASSERT_TRUE(platform::atomic_write(path, "\xEF\xBB\xBFone\r\ntwo\rthree"));
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(items(back), (Items{"one", "two", "three"}));

    EXPECT_THROW(back.LoadFromFile(platform::path_under_base("missing.txt")), EFOpenError);
    // Nothing can be created under /proc, so this fails even for root.
    EXPECT_THROW(l.SaveToFile("/proc/no/such/place.txt"), EFCreateError);
}

TEST(PointerList, AddRemoveAndBounds) {
    int a = 0, b = 0;
    TList l;
    l.Add(&a);
    l.Add(nullptr);
    l.Add(&b);
    // The null entry counts as an item until Pack removes it, so &b is at 2 here and at 1
    // afterwards.
    EXPECT_EQ(l.IndexOf(&b), 2);
    l.Pack();
    EXPECT_EQ(l.Count(), 2);
    // Returns the index the item had.
    EXPECT_EQ(l.Remove(&a), 0);
    EXPECT_EQ(l.First(), &b);
    EXPECT_THROW(l.Items(5), EListError);
}

}  // namespace
