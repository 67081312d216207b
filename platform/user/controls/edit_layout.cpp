#include "platform/user/controls/edit_layout.h"

#include <algorithm>
#include <string>

namespace tq::controls {

int EditMeasure::TabWidth(int x) const {
    const int tab = tabWidth > 0 ? tabWidth : 8 * fm->averageWidth;
    return tab - x % tab;
}

int EditMeasure::TextWidth(std::string_view text, size_t from, size_t to) const {
    int x = 0;
    for (size_t i = from; i < to; ++i)
        x += CharWidth(static_cast<unsigned char>(text[i]), x);
    return x;
}

bool IsBreakAt(const WipedText& text, size_t i) {
    return i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n';
}

namespace {

// The start of the CR LF line that holds pos.
size_t LogicalLineStart(const WipedText& text, size_t pos) {
    for (size_t i = pos; i >= 2; --i) {
        if (text[i - 1] == '\n' && text[i - 2] == '\r')
            return i;
    }
    return 0;
}

}  // namespace

void EditLines::Changed(const WipedText& text, size_t from) {
    from = std::min(from, text.size());
    // Lines added after the whole laid-out text leave its last line as it was: a line wraps by
    // its own text alone. A log grows this way a line at a time.
    if (validFrom_ == kAll && from == laidSize_ && IsBreakAt(text, from)) {
        eraseFrom_ = from + 1;
        validFrom_ = from + 2;
        return;
    }
    const size_t start = LogicalLineStart(text, from);
    validFrom_ = std::min(validFrom_, start);
    eraseFrom_ = std::min(eraseFrom_, start);
}

// Breaks the CR LF line [s, end) where it passes `width`. A log appends lines one by one,
// so this loop runs for every character written: it reads the widths through locals.
void EditLines::WrapLine(const char* t, size_t s, size_t end, int width, const EditMeasure& m) {
    const int* widths = m.fm->widths;
    const bool masked = m.mask != 0;
    const int maskWidth = masked ? widths[static_cast<unsigned char>(m.mask)] : 0;
    if (!masked) {
        // Most lines fit: widths only grow along a line, so one that fits whole has no break.
        int total = 0;
        size_t i = s;
        for (; i < end; ++i) {
            const auto c = static_cast<unsigned char>(t[i]);
            if (c == '\t')
                break;
            total += widths[c];
        }
        if (i == end && total <= width)
            return;
    }
    size_t lineStart = s, breakAt = std::string::npos;
    int x = 0;
    for (size_t i = s; i < end; ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        int w = masked ? maskWidth : c == '\t' ? m.CharWidth(c, x) : widths[c];
        // Blanks hang past the edge; a word that does not fit goes to the next line.
        if (x + w > width && i > lineStart && c != ' ') {
            lineStart = breakAt != std::string::npos ? breakAt : i;
            breakAt = std::string::npos;
            starts_.push_back(lineStart);
            x = m.TextWidth(std::string_view(t, end), lineStart, i);
            w = m.CharWidth(c, x);
        }
        x += w;
        if (c == ' ' || c == '\t')
            breakAt = i + 1;
    }
}

void EditLines::Ensure(const WipedText& t, bool multiline, int width, const EditMeasure& m) {
    if (width != width_) {
        width_ = width;
        validFrom_ = eraseFrom_ = 0;
    }
    if (validFrom_ == kAll)
        return;
    laidSize_ = t.size();
    if (!multiline) {
        starts_.assign(1, 0);
        validFrom_ = eraseFrom_ = kAll;
        return;
    }
    size_t s = validFrom_;
    const size_t keepBefore = std::min(eraseFrom_, s);
    if (!starts_.empty() && starts_.back() >= keepBefore)  // a line appended at the end erases nothing
        starts_.erase(std::lower_bound(starts_.begin(), starts_.end(), keepBefore), starts_.end());
    const char* text = t.data();
    const size_t size = t.size();
    for (;;) {
        starts_.push_back(s);
        size_t end = t.find("\r\n", s);
        if (end == std::string::npos)
            end = size;
        measured_ += end - s;
        if (width > 0)
            WrapLine(text, s, end, width, m);
        if (end >= size)
            break;
        s = end + 2;
    }
    validFrom_ = eraseFrom_ = kAll;
}

size_t EditLines::LineOf(size_t pos) const {
    if (pos >= starts_.back())
        return starts_.size() - 1;  // the caret of a growing log, on its last line
    return static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
}

size_t EditLines::LineEnd(const WipedText& text, size_t line) const {
    if (line + 1 >= starts_.size())
        return text.size();
    const size_t next = starts_[line + 1];
    return next >= 2 && IsBreakAt(text, next - 2) ? next - 2 : next;
}

}  // namespace tq::controls
