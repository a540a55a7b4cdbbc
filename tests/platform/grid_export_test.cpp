// Export of a grid to CSV and HTML, read back.
#include "platform/Grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The variable is tested first because a std::string must not be built from a null pointer.
std::string home() { return std::getenv("VANTORIA_HOME") ? std::getenv("VANTORIA_HOME") : "/tmp"; }

// Binary mode keeps the line ends and Big5 bytes as written. A file that cannot be opened gives an
// empty string.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class GridExport : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setColCount(4);
        grid.setRowCount(4);
        // Indexed row first, while setCells takes the column first. The texts hold what CSV has to
        // quote or keep: commas, quotes, a line break, outer spaces and an empty cell.
        const char* cells[4][4] = {
                {"代號", "名稱", "hidden", "成交"},
                {"2330", "台積電", "x", "1,050.00"},
                {"0050", "say \"hi\", ok", "y", ""},
                {"9999", "two\nlines", "z", " padded "},
        };
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) grid.setCells(c, r, cells[r][c]);
        grid.HideColumn(2);
    }
    TAdvStringGrid grid{nullptr};
};

TEST_F(GridExport, CsvLeavesHiddenColumnsOutAndReadsBackTheSameTexts) {
    const std::string path = home() + "/board.csv";
    ASSERT_TRUE(grid.SaveToCSV(path));
    const std::string text = read_all(path);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "代號,名稱,成交");
    EXPECT_NE(text.find("\"say \"\"hi\"\", ok\""), std::string::npos);

    TAdvStringGrid back(nullptr);
    // Starting from one cell, the counts below must come from the file. The line break inside
    // "two\nlines" must not add a fifth row.
    back.setColCount(1);
    back.setRowCount(1);
    ASSERT_TRUE(back.LoadFromCSV(path));
    ASSERT_EQ(back.RowCount(), 4);
    ASSERT_EQ(back.ColCount(), 3);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(back.Cells(0, r), grid.Cells(0, r));
        EXPECT_EQ(back.Cells(1, r), grid.Cells(1, r));
        // Hiding a column does not renumber the grid: the price is still column 3 there, but
        // column 2 in the file.
        EXPECT_EQ(back.Cells(2, r), grid.Cells(3, r));
    }
}

TEST_F(GridExport, Big5CsvReadsBackAsUtf8) {
    const std::string path = home() + "/board950.csv";
    grid.ExportBig5 = true;
    ASSERT_TRUE(grid.SaveToCSV(path));
    EXPECT_EQ(read_all(path).substr(0, 4), "\xA5\x4E\xB8\xB9");  // 代號 in Big5
    TAdvStringGrid back(nullptr);
    // The reading grid needs the same flag to turn the Big5 bytes back into UTF-8.
    back.ExportBig5 = true;
    ASSERT_TRUE(back.LoadFromCSV(path));
    EXPECT_EQ(back.Cells(1, 1), "台積電");
}

TEST_F(GridExport, HtmlHasEscapedTextsColoursAndMerges) {
    grid.setColors(1, 1, clRed);
    grid.OnGetCellColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
        if (ARow == 2 && ACol == 3) ABrush->Color = clYellow;
        if (ARow == 1) AFont->Color = clBlue;
    };
    grid.MergeCells(0, 3, 2, 1);
    const std::string path = home() + "/board.htm";
    ASSERT_TRUE(grid.SaveToHTML(path));
    const std::string html = read_all(path);
    EXPECT_NE(html.find("<table"), std::string::npos);
    EXPECT_NE(html.find("</table>"), std::string::npos);
    EXPECT_NE(html.find("say &quot;hi&quot;, ok"), std::string::npos);
    // Two sources meet in this cell: the red background is the stored colour, the blue font comes
    // from the event.
    EXPECT_NE(html.find("bgcolor=\"#FF0000\"><font color=\"#0000FF\">台積電"), std::string::npos);
    EXPECT_NE(html.find("bgcolor=\"#FFFF00\""), std::string::npos);
    EXPECT_NE(html.find("colspan=\"2\""), std::string::npos);
    EXPECT_EQ(html.find("hidden"), std::string::npos);
    EXPECT_EQ(html.find("two\nlines</font></td><td"), std::string::npos);  // the covered cell is not written
}

TEST_F(GridExport, AFileThatCannotBeWrittenOrReadIsReportedAsFalse) {
    // A plain file stands where a folder is needed, so nothing can be created below it, whatever
    // the user's rights.
    const std::string blocker = home() + "/a_file";
    std::ofstream(blocker) << "not a folder";
    EXPECT_FALSE(grid.SaveToCSV(blocker + "/x.csv"));
    EXPECT_FALSE(grid.SaveToHTML(blocker + "/x.htm"));
    EXPECT_FALSE(grid.LoadFromCSV(home() + "/missing.csv"));
    // A failed load must leave the grid's cells as they were.
    EXPECT_EQ(grid.Cells(0, 1), "2330");
}

}  // namespace
