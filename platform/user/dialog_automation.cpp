/*
 * Keeps two first-in, first-out queues of scripted answers, one for file dialogs and one for
 * colour dialogs, and clicks dialog controls by message. The Answer and Cancel functions append to
 * a queue and the Take functions remove its oldest entry; neither queue affects the other. Unused
 * answers stay until ClearCommonDialogAnswers drops them, and PendingCommonDialogAnswers describes
 * them without consuming them.
 */
#include "platform/user/dialog_automation.h"

#include <deque>

#include "platform/user/controls/button.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace tq::automation {
namespace {

struct Answers {
    std::deque<ScriptedFileAnswer> files;
    std::deque<ScriptedColorAnswer> colors;
};

Answers& A() {
    static Answers answers;
    return answers;
}

}  // namespace

bool ClickControl(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    if (control == nullptr || !IsWindowEnabled(control)) {
        return false;
    }
    // The click is sent, not posted, so the dialog's reaction to it has run by the time true is
    // returned.
    SendMessage(control, BM_CLICK, 0, 0);
    return true;
}

void AnswerNextFileDialog(const std::string& path) {
    A().files.push_back(ScriptedFileAnswer{false, path});
}
void CancelNextFileDialog() {
    A().files.push_back(ScriptedFileAnswer{true, {}});
}
void AnswerNextColorDialog(COLORREF color) {
    A().colors.push_back(ScriptedColorAnswer{false, color});
}
void CancelNextColorDialog() {
    A().colors.push_back(ScriptedColorAnswer{true, 0});
}

std::optional<ScriptedFileAnswer> TakeFileDialogAnswer() {
    if (A().files.empty()) {
        // Nothing scripted differs from a scripted cancel, which comes back as an answer with its
        // cancel flag set.
        return std::nullopt;
    }
    ScriptedFileAnswer answer = A().files.front();
    A().files.pop_front();
    return answer;
}

std::optional<ScriptedColorAnswer> TakeColorDialogAnswer() {
    if (A().colors.empty()) {
        return std::nullopt;
    }
    ScriptedColorAnswer answer = A().colors.front();
    A().colors.pop_front();
    return answer;
}

std::vector<std::string> PendingCommonDialogAnswers() {
    std::vector<std::string> out;
    for (const auto& f : A().files) {
        out.push_back(f.cancel ? std::string("file dialog cancel") : "file dialog answer \"" + f.path + "\"");
    }
    for (const auto& c : A().colors) {
        out.push_back(c.cancel ? std::string("colour dialog cancel")
                               : "colour dialog answer " + std::to_string(c.color));
    }
    return out;
}

void ClearCommonDialogAnswers() {
    A().files.clear();
    A().colors.clear();
}

}  // namespace tq::automation
