// Model files with one whole value line (fuzz/value_lines.h) deleted or repeated, and what a
// run over each must give: either the damaged-file box with nothing kept, or every object as the
// whole file gives it, less rows left aside with a warning. Never a value that the file holds in
// another column.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/value_lines.h"
#include "platform/user/automation.h"
#include "platform/user/message_box.h"

namespace tq::test {

using tq::fuzz::ValueLine;
using tq::fuzz::WholeValueLines;

// What a run over a damaged copy showed.
struct SweptRun {
    bool reachedCommit = false;     // the run asked whether to commit: `rows` is what it held
    std::vector<std::string> rows;  // the dictionary's rows at that question
    bool formatBox = false;         // "Unknown file format !" shown
    std::string messages;           // the Messages window
};

// A consolidation of a copy as a new model, run by `consolidate` up to its question whether to
// commit: there `rows` reads the dictionary and the answer No rolls the run back, so that one
// dictionary serves every copy. The caller adds the Messages window's text.
inline SweptRun RunToCommitQuestion(const std::function<std::vector<std::string>()>& rows,
                                    const std::function<void()>& consolidate) {
    automation::ClearPrompts();
    automation::AllowUnusedAnswers();
    SweptRun seen;
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("Unknown file format", IDOK);
    automation::OnMessageBox("Do you want to commit", [&] {
        seen.reachedCommit = true;
        seen.rows = rows();
        return IDNO;
    });
    consolidate();
    for (const automation::Prompt& p : automation::Prompts()) {
        seen.formatBox = seen.formatBox || p.text.find("Unknown file format") != std::string::npos;
    }
    automation::ClearAnswers();
    return seen;
}

// Deletes, then repeats, every `step`-th whole value line of `file` and hands each copy to
// `run`; checks each outcome against `whole`, the rows the undamaged file gives.
inline void SweepValueLines(const std::string& file, const std::vector<std::string>& whole, std::size_t step,
                            const std::function<SweptRun(const std::string& bytes)>& run) {
    const std::vector<ValueLine> lines = WholeValueLines(file);
    ASSERT_GT(lines.size(), 20u);
    const std::set<std::string> kept(whole.begin(), whole.end());
    int refused = 0, leftAside = 0;
    for (std::size_t n = 0; n < lines.size(); n += step) {
        const ValueLine& l = lines[n];
        const std::string line = file.substr(l.begin, l.end - l.begin);
        for (const bool repeated : {false, true}) {
            const std::string damaged = tq::fuzz::WithValueLine(file, l, repeated);
            SCOPED_TRACE((repeated ? "repeated line " : "deleted line ") + std::to_string(n) + " of " +
                         l.table + ": " + line.substr(0, line.size() - 2));
            const SweptRun seen = run(damaged);
            if (!seen.reachedCommit) {
                EXPECT_TRUE(seen.formatBox) << seen.messages;
                ++refused;
                continue;
            }
            EXPECT_FALSE(seen.formatBox) << seen.messages;
            for (const std::string& row : seen.rows) {
                EXPECT_TRUE(kept.contains(row)) << "stored: " << row << "\n" << seen.messages;
            }
            if (seen.rows.size() != whole.size()) {
                EXPECT_NE(seen.messages.find("is left aside"), std::string::npos) << seen.messages;
                ++leftAside;
            }
        }
    }
    // In a small file nearly every lost or added line reaches a table's end inside a row; the
    // copies that go through show that the rest is read as it stands.
    EXPECT_GT(refused, 0);
    (void)leftAside;
}

}  // namespace tq::test
