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
#include "tests/support/model_file_tables.h"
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

// Rows of a section that name an object in a column, and the dictionary rows they stand for:
// their own (`key` of `table`, by their number), or for a couple of columns the row of `owner`
// that names it in its column CCOL. `named` is the table's column for the object.
struct MovedRows {
    const char* section;
    const char* column;
    const char* table;
    const char* key;
    const char* named;
    const char* owner = nullptr;
};
// A dictionary row a moved row stands for, by its id.
struct MovedRow {
    const MovedRows* rows;
    std::string id;
};

// The rows of each kind that name the object `from` in the file now name `to`, with the state
// mark given: 2 (changed) as a modelling program marks them, 4 (deleted) as with the object they
// are moved onto.
inline std::vector<MovedRow> MoveRows(ModelFileTables& file, const std::vector<MovedRows>& kinds,
                                      const std::string& from, const std::string& to, const char* mark) {
    std::vector<MovedRow> moved;
    for (const MovedRows& k : kinds) {
        FileTable& t = *file.Find(k.section);
        for (TableRecord* row : t.rows) {
            if (ModelFileTables::Get(t, row, k.column) != from) {
                continue;
            }
            TableRecord* owner = row;
            if (k.owner != nullptr) {
                const std::string number = ModelFileTables::Get(t, row, "OID");
                owner = nullptr;
                for (TableRecord* o : file.Rows(k.owner)) {
                    owner = ModelFileTables::Get(*file.Find(k.owner), o, "CCOL") == number ? o : owner;
                }
                EXPECT_NE(owner, nullptr) << k.owner;
                if (owner == nullptr) {
                    continue;
                }
                ModelFileTables::Set(*file.Find(k.owner), owner, "@", mark);
            }
            moved.push_back(
                {&k, ModelFileTables::Get(*file.Find(k.owner ? k.owner : k.section), owner, "OID")});
            ModelFileTables::Set(t, row, k.column, to);
            ModelFileTables::Set(t, row, "@", mark);
        }
    }
    return moved;
}

// After the run: each moved row names `to` (its dictionary id) under its own id, or, moved
// onto an object the run deleted, is gone.
inline void ExpectMovedRows(const std::vector<MovedRow>& moved, long to, bool deleted) {
    for (const MovedRow& m : moved) {
        const std::string row =
            std::string("SELECT COUNT(*) FROM ") + m.rows->table + " WHERE " + m.rows->key + "=" + m.id;
        EXPECT_EQ(QueryNumber(row), deleted ? 0 : 1) << row;
        EXPECT_EQ(QueryNumber(row + " AND " + m.rows->named + "=" + std::to_string(to)), deleted ? 0 : 1)
            << row;
    }
}

}  // namespace tq::test
