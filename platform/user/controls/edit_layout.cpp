#include "platform/user/controls/edit_layout.h"

#include <algorithm>
#include <string>

namespace tq::controls {

int EditMeasure::CharWidth(unsigned char c, int x) const {
    if (mask != 0)
        return fm->widths[static_cast<unsigned char>(mask)];
    if (c == '\t') {
        const int tab = tabWidth > 0 ? tabWidth : 8 * fm->averageWidth;
        return tab - x % tab;
    }
    return fm->widths[c];
}

int EditMeasure::TextWidth(const WipedText& text, size_t from, size_t to) const {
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
    validFrom_ = std::min(validFrom_, LogicalLineStart(text, std::min(from, text.size())));
}

void EditLines::Ensure(const WipedText& t, bool multiline, int width, const EditMeasure& m) {
    if (width != width_) {
        width_ = width;
        validFrom_ = 0;
    }
    if (validFrom_ == kAll)
        return;
    if (!multiline) {
        starts_.assign(1, 0);
        validFrom_ = kAll;
        return;
    }
    size_t s = validFrom_;
    starts_.erase(std::lower_bound(starts_.begin(), starts_.end(), s), starts_.end());
    for (;;) {
        starts_.push_back(s);
        size_t end = t.find("\r\n", s);
        if (end == std::string::npos)
            end = t.size();
        if (width > 0) {
            size_t lineStart = s, breakAt = std::string::npos;
            int x = 0;
            for (size_t i = s; i < end; ++i) {
                const auto c = static_cast<unsigned char>(t[i]);
                int w = m.CharWidth(c, x);
                // Blanks hang past the edge; a word that does not fit goes to the next line.
                if (x + w > width && i > lineStart && c != ' ') {
                    lineStart = breakAt != std::string::npos ? breakAt : i;
                    breakAt = std::string::npos;
                    starts_.push_back(lineStart);
                    x = m.TextWidth(t, lineStart, i);
                    w = m.CharWidth(c, x);
                }
                x += w;
                if (c == ' ' || c == '\t')
                    breakAt = i + 1;
            }
        }
        if (end >= t.size())
            break;
        s = end + 2;
    }
    validFrom_ = kAll;
}

size_t EditLines::LineOf(size_t pos) const {
    return static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
}

size_t EditLines::LineEnd(const WipedText& text, size_t line) const {
    if (line + 1 >= starts_.size())
        return text.size();
    const size_t next = starts_[line + 1];
    return next >= 2 && IsBreakAt(text, next - 2) ? next - 2 : next;
}

}  // namespace tq::controls
