// Runs over a file that deletes an object and keeps what hangs on it as extracted, for the
// conceptual and physical model tests: every confirmation answered alike and kept, and what
// the run must have said and left in the dictionary.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "resources/repository_ids.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/messages_text.h"
#include "tests/support/run_statement_counts.h"

namespace tq::test {

// Every confirmation of the run answered with the button; the texts asked go to *asked.
inline void AnswerEveryConfirmation(std::vector<std::string>* asked, int button) {
    automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [asked, button](HWND dialog) {
        char text[512] = "";
        GetWindowText(GetDlgItem(dialog, IDC_CONFIRM_TEXT), text, sizeof text);
        asked->push_back(text);
        automation::PressButton(dialog, button);
    });
}

// One object deleted in the file, found by a column's value: its code, or a query (with # for
// the model's id) for its number.
struct DeletionCase {
    const char* what;
    const char* table;
    const char* column;
    std::string value;
    // What the run must say: each part, the number of times given.
    std::vector<std::pair<std::string, std::size_t>> lines;
    std::string query;  // what the model then holds, with # for its id
    long expected;
};

// After the case's run, with the Messages window's text: its lines, a dictionary that holds
// every invariant, and the model's count.
inline void ExpectDeletionRun(const DeletionCase& c, const std::string& lines, long model) {
    for (const auto& [part, times] : c.lines) {
        EXPECT_EQ(CountInText(lines, part), times) << part << "\n" << lines;
    }
    EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
    EXPECT_EQ(QueryNumber(WithModel(c.query, model)), c.expected) << c.query;
}

}  // namespace tq::test
