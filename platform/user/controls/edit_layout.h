// The line layout of an edit control: where each displayed line of its text starts. Lines
// end at CR LF, and a wrapping field also breaks them at the last blank that fits (a word
// wider than the field is cut). A change of text lays out again only from the CR LF line it
// touched, so typing into a long text stays cheap.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/user/controls/control_support.h"
#include "platform/user/controls/wiped_text.h"

namespace tq::controls {

// How wide a field's characters are: its font's widths, its tab stops, and the password
// character that stands in for every character when one is set.
struct EditMeasure {
    const FontMetrics* fm = nullptr;
    int tabWidth = 0;  // 0: eight average characters
    char mask = 0;     // 0: the text shows as it is

    // The width of c drawn at x pixels from the line's start (a tab reaches its next stop).
    int CharWidth(unsigned char c, int x) const {
        if (mask != 0)
            return fm->widths[static_cast<unsigned char>(mask)];
        return c == '\t' ? TabWidth(x) : fm->widths[c];
    }
    int TextWidth(std::string_view text, size_t from, size_t to) const;

private:
    int TabWidth(int x) const;
};

// A CR LF line break starts at i.
bool IsBreakAt(const WipedText& text, size_t i);

class EditLines {
public:
    // The text changed from `from` on.
    void Changed(const WipedText& text, size_t from);
    // Everything must be laid out again (a new text, font, tab stops or margins).
    void ChangedAll() { validFrom_ = eraseFrom_ = 0; }
    // Lays out what changed. `wrapWidth` is the text area's width for a wrapping field, else 0.
    void Ensure(const WipedText& text, bool multiline, int wrapWidth, const EditMeasure& measure);

    size_t Count() const { return starts_.size(); }
    size_t operator[](size_t line) const { return starts_[line]; }
    // The line that holds the position.
    size_t LineOf(size_t pos) const;
    // Where the line's text ends, before its line break.
    size_t LineEnd(const WipedText& text, size_t line) const;
    // How many characters were looked at to lay lines out, for tests.
    size_t Measured() const { return measured_; }

private:
    void WrapLine(const char* text, size_t s, size_t end, int width, const EditMeasure& measure);

    static constexpr size_t kAll = static_cast<size_t>(-1);
    std::vector<size_t> starts_{0};
    size_t validFrom_ = kAll;  // laying out starts again here, at a CR LF line's start
    size_t eraseFrom_ = kAll;  // the starts before this are still right
    size_t laidSize_ = 0;      // the text's length when it was last laid out
    size_t measured_ = 0;
    int width_ = -1;
};

}  // namespace tq::controls
