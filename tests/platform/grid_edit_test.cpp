// Working a grid with the mouse and the in-place editor: edit rights asked
// first, validation able to refuse, check boxes and buttons, click events.
#include "platform/Grids.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// Holds a 4 by 4 grid without fixed columns, so column 0 can be worked like the others while row 0
// stays the header. Cells, CellRect and the helpers here take column before row; several of the
// grid's events pass the row first.
class GridEdit : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setColCount(4);
        grid.setRowCount(4);
        grid.setFixedCols(0);
        grid.SetBounds(0, 0, 400, 200);
        grid.setOptions(grid.Options() << goEditing);
        grid.setCells(1, 1, "100");
    }

    // Sends one mouse event to the viewport, whose coordinates CellRect uses. The default of -1
    // for the point means the middle of the cell; otherwise it is an offset from the cell's top
    // left corner.
    void mouse(QEvent::Type type, int c, int r, Qt::MouseButton b = Qt::LeftButton, QPoint at = {-1, -1}) {
        TRect rc = grid.CellRect(c, r);
        QPointF p = at.x() >= 0 ? QPointF(rc.Left + at.x(), rc.Top + at.y())
                                : QPointF((rc.Left + rc.Right) / 2.0, (rc.Top + rc.Bottom) / 2.0);
        // Qt's buttons argument tells what is held after the event, so a release has to pass
        // NoButton there while still naming the button that caused it.
        QMouseEvent e(type, p, p, b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
        QApplication::sendEvent(grid.viewportWidget(), &e);
    }
    void click(int c, int r, Qt::MouseButton b = Qt::LeftButton, QPoint at = {-1, -1}) {
        mouse(QEvent::MouseButtonPress, c, r, b, at);
        mouse(QEvent::MouseButtonRelease, c, r, b, at);
    }

    TAdvStringGrid grid{nullptr};
};

TEST_F(GridEdit, OnCanEditCellIsAskedBeforeAnEditorOpens) {
    std::vector<std::pair<int, int>> asked;
    bool allow = false;
    grid.OnCanEditCell = [&](TObject*, int ARow, int ACol, bool& CanEdit) {
        asked.push_back({ARow, ACol});
        CanEdit = allow;
    };
    EXPECT_FALSE(grid.EditCell(1, 1));
    EXPECT_FALSE(grid.EditorMode());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(1, 1));

    allow = true;
    ASSERT_TRUE(grid.EditCell(1, 1));
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.EditorText(), "100");
    grid.setEditorText("250");
    // Closing the editor this way commits its text to the cell, unlike CancelEdit.
    grid.HideInplaceEdit();
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(grid.Cells(1, 1), "250");

    // Without goEditing nothing is asked and nothing opens.
    asked.clear();
    // The handler would still allow the edit here, so the refusal can come from the missing option
    // alone.
    grid.setOptions(grid.Options() >> goEditing);
    EXPECT_FALSE(grid.EditCell(1, 1));
    EXPECT_TRUE(asked.empty());
}

TEST_F(GridEdit, CellValidateRefusingKeepsTheOldValueAndMayRewriteAnAcceptedOne) {
    // Value and Valid are both written back to the grid. "12a" has a non-digit, so Valid is false
    // and the cell keeps "100"; "30" passes and is stored as "+30".
    grid.OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) {
        Valid = !Value.empty() && Value.find_first_not_of("0123456789") == std::string::npos;
        if (Valid) Value = "+" + Value;
    };
    ASSERT_TRUE(grid.EditCell(1, 1));
    grid.setEditorText("12a");
    grid.HideInplaceEdit();
    EXPECT_EQ(grid.Cells(1, 1), "100");

    ASSERT_TRUE(grid.EditCell(1, 1));
    grid.setEditorText("30");
    grid.HideInplaceEdit();
    EXPECT_EQ(grid.Cells(1, 1), "+30");

    // Escape cancels without asking.
    ASSERT_TRUE(grid.EditCell(1, 1));
    grid.setEditorText("77");
    grid.CancelEdit();
    // Had the handler run, the text 77 would have passed and the cell would read "+77".
    EXPECT_EQ(grid.Cells(1, 1), "+30");
}

TEST_F(GridEdit, DoubleClickOpensTheEditorOnAnEditableCellAndFiresOnDblClickCell) {
    std::vector<std::pair<int, int>> dbl;
    grid.OnDblClickCell = [&](TObject*, int ARow, int ACol) { dbl.push_back({ARow, ACol}); };
    grid.OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol == 1; };
    // Column 2 is refused by OnCanEditCell, yet the double click is still reported: the event does
    // not depend on the edit right.
    mouse(QEvent::MouseButtonDblClick, 2, 2);
    EXPECT_FALSE(grid.EditorMode());
    mouse(QEvent::MouseButtonDblClick, 1, 1);
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_EQ(dbl, (std::vector<std::pair<int, int>>{{2, 2}, {1, 1}}));
}

TEST_F(GridEdit, CheckBoxClickTogglesOnlyWhenTheCellMayBeEdited) {
    grid.AddCheckBox(0, 1, false);
    grid.AddCheckBox(0, 2, true);
    std::vector<std::string> log;
    // This event passes column before row, the reverse of OnCanEditCell. State is the value after
    // the toggle, hence "=on" for a box that began unchecked.
    grid.OnCheckBoxClick = [&](TObject*, int ACol, int ARow, bool State) {
        log.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + (State ? "=on" : "=off"));
    };
    grid.OnCanEditCell = [](TObject*, int ARow, int, bool& CanEdit) { CanEdit = ARow == 1; };
    click(0, 1, Qt::LeftButton, {8, 10});  // on the box at the left of the cell
    click(0, 2, Qt::LeftButton, {8, 10});
    // The return value says whether the cell has a box; its state comes through the reference.
    // Starting s2 at false means that true can come just from the grid.
    bool s1 = false, s2 = false;
    ASSERT_TRUE(grid.GetCheckBoxState(0, 1, s1));
    ASSERT_TRUE(grid.GetCheckBoxState(0, 2, s2));
    EXPECT_TRUE(s1);
    EXPECT_TRUE(s2);  // refused: unchanged
    EXPECT_EQ(log, (std::vector<std::string>{"0,1=on"}));
    EXPECT_TRUE(grid.SetCheckBoxState(0, 1, false));
    EXPECT_FALSE(grid.SetCheckBoxState(3, 3, true));  // no box there
}

TEST_F(GridEdit, ButtonClickReportsTheCellUntilTheButtonIsRemoved) {
    // The button is given the size of the whole cell, so the click at the cell's middle lands on
    // it.
    grid.AddButton(3, 2, grid.ColWidths(3), grid.DefaultRowHeight(), "改價");
    std::vector<std::pair<int, int>> pressed;
    grid.OnButtonClick = [&](TObject*, int ACol, int ARow) { pressed.push_back({ACol, ARow}); };
    click(3, 2);
    EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{3, 2}}));
    grid.RemoveButton(3, 2);
    click(3, 2);
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(GridEdit, ClicksReportRowThenColumnAndMoveTheSelectionBeforeOnMouseDown) {
    std::vector<std::string> log;
    // The row is read while the event runs, so the "down" entries show whether the selection had
    // already moved by then.
    grid.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        log.push_back("down row=" + std::to_string(grid.Row()));
    };
    grid.OnClickCell = [&](TObject*, int ARow, int ACol) {
        log.push_back("click " + std::to_string(ARow) + "," + std::to_string(ACol));
    };
    grid.OnRightClickCell = [&](TObject*, int ARow, int ACol) {
        log.push_back("right " + std::to_string(ARow) + "," + std::to_string(ACol));
    };
    click(2, 3);
    // The log expects "down row=3" here although row 2 is clicked: a right click reports its cell
    // but leaves the selection where it was.
    click(1, 2, Qt::RightButton);
    click(1, 0);  // the header reports too, without moving the selection
    EXPECT_EQ(log, (std::vector<std::string>{"down row=3", "click 3,2", "down row=3", "right 2,1", "down row=3",
                                             "click 0,1"}));
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);
}

TEST_F(GridEdit, DraggingAHeaderEdgeResizesTheColumnWithGoColSizingOnly) {
    // With sorting on, a header press could be taken as a sort or a click; the drag below must
    // cause neither.
    grid.SortSettings.Show = true;
    int clicks = 0;
    grid.OnClickCell = [&](TObject*, int, int) { ++clicks; };
    auto drag = [&](int from_x, int to_x) {
        QPointF a(from_x, 5), b(to_x, 5);
        QMouseEvent press(QEvent::MouseButtonPress, a, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // A move is caused by no button, so the first argument is NoButton, while the second says
        // that the left one is still held.
        QMouseEvent move(QEvent::MouseMove, b, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, b, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewportWidget(), &press);
        QApplication::sendEvent(grid.viewportWidget(), &move);
        QApplication::sendEvent(grid.viewportWidget(), &release);
    };
    const int edge = grid.CellRect(1, 0).Right;
    drag(edge, edge + 30);
    // Without the option the width stays 64, so the same edge position serves for the second drag,
    // which gives 64 + 30 = 94.
    EXPECT_EQ(grid.ColWidths(1), 64);
    grid.setOptions(grid.Options() << goColSizing);
    // Counted after the first drag, because without goColSizing that one may pass for an ordinary
    // header click.
    const int before = clicks;
    drag(edge, edge + 30);
    EXPECT_EQ(grid.ColWidths(1), 94);
    EXPECT_EQ(clicks, before);  // no click, no sort
}

TEST_F(GridEdit, TypingOnAnEditableCellStartsEditingWithTheKey) {
    grid.setRow(1);
    grid.setCol(1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
    QApplication::sendEvent(grid.widget(), &key);
    ASSERT_TRUE(grid.EditorMode());
    // The key's text replaces the old content: "7", not "1007".
    EXPECT_EQ(grid.EditorText(), "7");
    grid.HideInplaceEdit();
    EXPECT_EQ(grid.Cells(1, 1), "7");
}

}  // namespace
