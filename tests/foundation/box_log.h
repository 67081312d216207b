// The message boxes a test step shows, answered by automation as a person would.
#pragma once

#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/user/message_box.h"

namespace tq::test {

// Runs `step` with every message box answered with `answer`; gives the boxes it showed.
template <typename Step>
std::vector<tq::automation::Prompt> BoxesShownBy(Step step, int answer = IDOK) {
    namespace automation = tq::automation;
    automation::ClearPrompts();
    for (int i = 0; i < 16; ++i)
        automation::AnswerMessageBox("", answer);
    step();
    // Its answers stand ready for whatever boxes come: those left over may go unused.
    automation::AllowUnusedAnswers();
    automation::ClearAnswers();
    std::vector<automation::Prompt> boxes;
    for (const auto& prompt : automation::Prompts())
        if (prompt.kind == "MessageBox")
            boxes.push_back(prompt);
    return boxes;
}

// The same, as "caption: text" lines.
template <typename Step>
std::string BoxTextsShownBy(Step step, int answer = IDOK) {
    std::string all;
    for (const auto& box : BoxesShownBy(step, answer))
        all += box.caption + ": " + box.text + "\n";
    return all;
}

}  // namespace tq::test
