// Clipboard text through the X CLIPBOARD selection. The program serves its CF_TEXT as UTF-8
// with LF line ends (in increments when it is larger than one request); text another program
// owns is read as UTF-8 (or Latin-1 from an old owner) and becomes Windows-1252 with CR LF.
// A foreign owner is never trusted: a NUL ends its text, bad UTF-8 becomes '?', and an owner
// that sends too much or stays silent for about a second gives nothing, without freezing.

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <map>

#include "platform/kernel/text.h"
#include "platform/user/presenter.h"
#include "platform/user/x11_internal.h"

namespace {

using tq::x11::S;
using Clock = std::chrono::steady_clock;

// Foreign text beyond this pastes nothing: a model's names and definitions are far smaller.
constexpr size_t kForeignCap = 4u << 20;
constexpr auto kSilence = std::chrono::milliseconds(1000);

// A transfer in increments to one requestor's property.
struct Outgoing {
    ::Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::string data;
    size_t sent = 0;
    bool done = false;
};

struct ClipboardState {
    ::Window window = 0;  // owns the selection and receives foreign text
    std::map<std::pair<::Window, Atom>, Outgoing> outgoing;
};

ClipboardState& C() {
    static ClipboardState c;
    return c;
}

::Window SelectionWindow() {
    auto& s = S();
    if (C().window == 0) {
        XSetWindowAttributes a{};
        a.event_mask = PropertyChangeMask;
        C().window = XCreateWindow(s.dpy, RootWindow(s.dpy, s.screen), -10, -10, 1, 1, 0, CopyFromParent,
                                   InputOnly, CopyFromParent, CWEventMask, &a);
    }
    return C().window;
}

// Pieces stay well below the largest request, so that other programs' reads stay short.
size_t ChunkSize() {
    long max = XExtendedMaxRequestSize(S().dpy);
    if (max == 0) {
        max = XMaxRequestSize(S().dpy);
    }
    return std::min<size_t>(256u << 10, static_cast<size_t>(std::max(1024L, max * 4 - 1024)));
}

std::string ToLatin1(const std::string& ansi) {
    std::string out = ansi;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0) {
            c = '?';  // Windows-1252's extra characters are not Latin-1
        }
    }
    return out;
}

void Answer(const XSelectionRequestEvent& r, Atom property) {
    XEvent e{};
    e.xselection.type = SelectionNotify;
    e.xselection.requestor = r.requestor;
    e.xselection.selection = r.selection;
    e.xselection.target = r.target;
    e.xselection.property = property;
    e.xselection.time = r.time;
    XSendEvent(S().dpy, r.requestor, False, NoEventMask, &e);
}

void OnRequest(const XSelectionRequestEvent& r) {
    auto& s = S();
    const Atom property = r.property != None ? r.property : r.target;  // an old requestor
    if (r.selection != s.atoms.clipboard || !s.ownsClipboard) {
        Answer(r, None);
        return;
    }
    if (r.target == s.atoms.targets) {
        const Atom targets[] = {s.atoms.targets, s.atoms.utf8String, XA_STRING, s.atoms.text};
        XChangeProperty(s.dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 4);
        Answer(r, property);
        return;
    }
    std::string data;
    Atom type = 0;
    if (r.target == s.atoms.utf8String || r.target == s.atoms.text) {
        data = s.clipboardUtf8;
        type = s.atoms.utf8String;
    } else if (r.target == XA_STRING) {
        data = ToLatin1(tq::Utf8ToAnsi(s.clipboardUtf8));
        type = XA_STRING;
    } else {
        Answer(r, None);
        return;
    }
    if (data.size() <= ChunkSize()) {
        XChangeProperty(s.dpy, r.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        Answer(r, property);
        return;
    }
    // Too large for one request: the requestor takes it piece by piece, deleting the
    // property after each.
    XSelectInput(s.dpy, r.requestor, PropertyChangeMask);
    const long size = static_cast<long>(data.size());
    XChangeProperty(s.dpy, r.requestor, property, s.atoms.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    C().outgoing[{r.requestor, property}] = Outgoing{r.requestor, property, type, std::move(data), 0, false};
    Answer(r, property);
}

void OnPropertyDeleted(const XPropertyEvent& e) {
    auto it = C().outgoing.find({e.window, e.atom});
    if (it == C().outgoing.end() || e.state != PropertyDelete) {
        return;
    }
    Outgoing& o = it->second;
    const size_t n = std::min(ChunkSize(), o.data.size() - o.sent);
    XChangeProperty(S().dpy, o.requestor, o.property, o.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(o.data.data() + o.sent), static_cast<int>(n));
    o.sent += n;
    if (n == 0) {
        // The empty piece that ends the transfer has gone out.
        XSelectInput(S().dpy, o.requestor, NoEventMask);
        C().outgoing.erase(it);
    }
}

// Waits for an event of `type` on the selection window, leaving every other event queued.
bool WaitFor(int type, XEvent* e, Clock::time_point until) {
    auto& s = S();
    for (;;) {
        if (XCheckTypedWindowEvent(s.dpy, C().window, type, e)) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(s.dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
        XEventsQueued(s.dpy, QueuedAfterReading);
    }
}

// Reads and deletes the property; false when it is missing or its items are not bytes.
bool TakeProperty(Atom property, Atom* type, std::string* data) {
    auto& s = S();
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(s.dpy, C().window, property, 0, static_cast<long>(kForeignCap / 4 + 1), True,
                           AnyPropertyType, &actual, &format, &count, &after, &bytes) != Success) {
        return false;
    }
    const bool ok = actual != None && (format == 8 || actual == s.atoms.incr) && after == 0;
    if (ok && format == 8) {
        data->assign(reinterpret_cast<const char*>(bytes), count);
    }
    *type = actual;
    if (bytes != nullptr) {
        XFree(bytes);
    }
    return ok;
}

bool g_refused = false;  // the last request was answered with a refusal

// Asks the owner for the selection as `target`; false when nothing usable came.
bool ConvertBytes(Atom target, std::string* out) {
    auto& s = S();
    Atom type = None;
    const Atom property = s.atoms.property;
    XDeleteProperty(s.dpy, SelectionWindow(), property);
    XConvertSelection(s.dpy, s.atoms.clipboard, target, property, C().window, CurrentTime);
    XFlush(s.dpy);
    XEvent e;
    g_refused = false;
    if (!WaitFor(SelectionNotify, &e, Clock::now() + kSilence)) {
        return false;
    }
    if (e.xselection.property == None) {
        g_refused = true;
        return false;
    }
    std::string piece;
    if (!TakeProperty(property, &type, &piece)) {
        return false;
    }
    if (type != s.atoms.incr) {
        *out = std::move(piece);
        return out->size() <= kForeignCap;
    }
    // Increments: each new value is the next piece, an empty one ends it.
    out->clear();
    for (;;) {
        XEvent p;
        do {
            if (!WaitFor(PropertyNotify, &p, Clock::now() + kSilence)) {
                return false;
            }
        } while (p.xproperty.atom != property || p.xproperty.state != PropertyNewValue);
        if (!TakeProperty(property, &type, &piece)) {
            return false;
        }
        if (piece.empty()) {
            return true;
        }
        if (out->size() + piece.size() > kForeignCap) {
            XDeleteProperty(s.dpy, C().window, property);
            return false;
        }
        *out += piece;
    }
}

enum class Got { Text, Refused, Failed };

// The same with the reason: an owner that refuses a form may still give another.
Got Convert(Atom target, std::string* out) {
    out->clear();
    if (ConvertBytes(target, out)) {
        return Got::Text;
    }
    return g_refused ? Got::Refused : Got::Failed;
}

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string utf8;
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            utf8 += ch;
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

namespace tq::x11 {

bool HandleClipboardEvent(XEvent& e) {
    auto& s = S();
    switch (e.type) {
        case SelectionRequest:
            OnRequest(e.xselectionrequest);
            return true;
        case SelectionClear:
            if (e.xselectionclear.selection == s.atoms.clipboard) {
                s.ownsClipboard = false;
                s.clipboardUtf8.clear();
            }
            return true;
        case PropertyNotify:
            OnPropertyDeleted(e.xproperty);
            return true;
        default:
            return false;
    }
}

void ResetClipboard() {
    if (C().window != 0 && S().dpy != nullptr) {
        XDestroyWindow(S().dpy, C().window);
    }
    C() = ClipboardState{};
}

std::string ForeignTextToAnsi(const std::string& utf8) {
    // A NUL ends the text, as it ends CF_TEXT.
    const std::string ansi = tq::Utf8ToAnsi(std::string_view(utf8).substr(0, utf8.find('\0')));
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 16);
    for (size_t i = 0; i < ansi.size(); ++i) {
        if (ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r')) {
            out += '\r';
        }
        out += ansi[i];
    }
    return out;
}

}  // namespace tq::x11

namespace tq::presenter {

bool TakeClipboard(const std::string& text) {
    auto& s = S();
    if (s.dpy == nullptr) {
        return false;
    }
    std::string utf8 = tq::AnsiToUtf8(text.substr(0, text.find('\0')));
    std::string lf;
    lf.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) {
            lf += utf8[i];
        }
    }
    s.clipboardUtf8 = std::move(lf);
    XSetSelectionOwner(s.dpy, s.atoms.clipboard, SelectionWindow(), CurrentTime);
    s.ownsClipboard = XGetSelectionOwner(s.dpy, s.atoms.clipboard) == C().window;
    return s.ownsClipboard;
}

bool OwnsClipboard() {
    return S().dpy != nullptr && S().ownsClipboard;
}

bool ForeignClipboardHeld() {
    auto& s = S();
    return s.dpy != nullptr && !s.ownsClipboard && XGetSelectionOwner(s.dpy, s.atoms.clipboard) != None;
}

bool ForeignClipboardText(std::string* text) {
    auto& s = S();
    text->clear();
    if (!ForeignClipboardHeld()) {
        return false;
    }
    SelectionWindow();
    std::string raw;
    switch (Convert(s.atoms.utf8String, &raw)) {
        case Got::Text:
            *text = tq::x11::ForeignTextToAnsi(raw);
            return true;
        case Got::Failed:
            return false;
        case Got::Refused:
            break;
    }
    // An old owner that knows only Latin-1.
    if (Convert(XA_STRING, &raw) != Got::Text) {
        return false;
    }
    *text = tq::x11::ForeignTextToAnsi(Latin1ToUtf8(raw));
    return true;
}

}  // namespace tq::presenter
