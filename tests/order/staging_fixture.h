#pragma once
// The staging box tests' world: the order dialogs' (accounts, instruments,
// the fake web service's order pages, answers for every modal box), an
// empty staging store, and one staging box shown on an open trading day.
#include <memory>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "order/TSRevOdrH.h"

namespace stagingtest {

using dialogtest::Pairs;

class StagingTest : public dialogtest::DialogTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh world for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
    }
    // Answers from scratch (the first rule matching a box answers it).
    void fresh_answers() {
        boxes.reset();
        boxes = std::make_unique<testsupport::BoxAnswers>();
    }
    // A new box (the old one freed), given the settings text and shown.
    TfrmTSRevOdrH* open_box(const std::string& setting = "");
    // Stages an order straight into RevInfo (group A and the ordinary
    // account unless the pairs say otherwise).
    void stage(const Pairs& pairs);
    // A fresh world with an agent's box open and active over one staged
    // order of each of the agent's accounts (2317 for kMix, 1101 for
    // kMixOther, group A).
    void open_agent_box_over_two_orders();
    // The cell of the column with that key.
    std::string cell(const std::string& key, int row) const;
    int rows() const { return box->data_rows(); }
    // The staging file's lines.
    std::vector<std::string> file_lines() const;
    // What the last message box with that caption said ("" when none).
    std::string last_box(const std::string& caption) const;
    // The panel filled with a whole-lot buy of the stock.
    void enter(const std::string& stock, const std::string& qty, const std::string& price);

    TfrmTSRevOdrH* box = nullptr;
};

}  // namespace stagingtest
