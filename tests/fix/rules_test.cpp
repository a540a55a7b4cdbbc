// The rules fix applies to what the archiver lists, before anything is
// unpacked.
#include "fix/repair.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(FixRules, AnEntryMustLandAsAPlainFileInTheFolder) {
    struct Case {
        const char* name;
        char type;
        const char* refusal;  // a part of the reason; "" when the entry may be unpacked
    };
    const Case cases[] = {
            {"Vantoria", '-', ""},
            {"bin/sub/a.dll", '-', ""},
            {"./a.txt", '-', ""},
            {"a//b", '-', ""},
            {"...", '-', ""},
            {"bin", 'd', ""},
            {"bin/", 'd', ""},
            {"../x", '-', "climbs out"},
            {"a/../../x", '-', "climbs out"},
            {"a/..", '-', "climbs out"},
            {"../", 'd', "climbs out"},
            {"/etc/passwd", '-', "absolute"},
            {"/tmp/", 'd', "absolute"},
            {"a/", '-', "no file name"},
            {"a/.", '-', "no file name"},
            {".", '-', "no file name"},
            {"", '-', "no file name"},
            {"lnk", 'l', "symbolic link"},
            {"hard", 'h', "hard link"},
            {"tty", 'c', "device"},
            {"disk", 'b', "device"},
            {"fifo", 'p', "pipe"},
            {"sock", 's', "socket"},
            {"odd", '?', "not a plain file"},
    };
    for (const Case& c : cases) {
        const QString why = fix::entry_refusal({c.name, c.name, QChar(c.type)});
        if (*c.refusal == '\0')
            EXPECT_TRUE(why.isEmpty()) << c.name << " " << c.type << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.contains(c.refusal)) << c.name << " " << c.type << ": \"" << why.toStdString() << "\"";
    }
}

TEST(FixRules, ListedNamesAreDecodedFromTheArchiversEscapes) {
    struct Case {
        QByteArray listed;
        std::optional<QString> name;
    };
    const Case cases[] = {
            {"bin/a b.txt", QString("bin/a b.txt")},
            {"back\\\\slash", QString("back\\slash")},
            {"tab\\there", QString("tab\there")},
            {"new\\nline\\r", QString("new\nline\r")},
            {"caf\\303\\251", QString::fromUtf8("caf\xc3\xa9")},
            {"caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
            {"\\101\\10x", QString("A10x")},  // an octal escape has three digits
            {"ends\\", QString("ends\\")},
            {"big5 \\244\\244", std::nullopt},
            {"raw \xff", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fix::decode_listed_name(c.listed), c.name) << c.listed.toStdString();
}

TEST(FixRules, TheArchiveIsFixRarInAnyLetterCase) {
    struct Case {
        QStringList files;
        QStringList folders;
        const char* found;
    };
    const Case cases[] = {
            {{"fix.rar"}, {}, "fix.rar"},
            {{"Fix.Rar", "other.rar"}, {}, "Fix.Rar"},
            {{"fix.rar", "Fix.Rar", "FIX.RAR"}, {}, "FIX.RAR"},
            {{"fix.rar.part", "xfix.rar", "fix.zip"}, {}, ""},
            {{}, {"FIX.RAR"}, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& f : c.files) QFile(dir.filePath(f)).open(QIODevice::WriteOnly);
        for (const QString& d : c.folders) QDir(dir.path()).mkdir(d);
        const QString found = fix::find_archive(dir.path());
        EXPECT_EQ(found, *c.found ? dir.filePath(c.found) : QString()) << c.files.join(",").toStdString();
    }
}

TEST(FixRules, OnlyPlainFilesAreNamedForExtractionAndAsLiterals) {
    const std::vector<fix::ArchiveEntry> entries{
            {"bin", "bin", 'd'}, {"bin/a*b?[c]", "bin/a*b?[c]", '-'}, {"back\\\\slash", "back\\slash", '-'}};
    const QStringList args = fix::extraction_arguments("/w/FIX.RAR", entries);
    const qsizetype names = args.indexOf("--") + 1;
    ASSERT_GT(names, 0);
    EXPECT_EQ(args.mid(names), (QStringList{"bin/a\\*b\\?\\[c\\]", "back\\\\slash"}));
    EXPECT_TRUE(args.mid(0, names).contains("/w/FIX.RAR"));
}

}  // namespace
