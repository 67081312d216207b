// Clipboard text between the program and other X programs: accents and line ends both
// ways, large texts, and a foreign owner that misbehaves.

#include <atomic>
#include <string>
#include <thread>

#include "platform/windows.h"
// Last: it brings Xlib's macros.
#include <X11/Xatom.h>

#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

// Another X program owning CLIPBOARD, answering from a thread with a connection of its own.
class ForeignOwner {
public:
    // Silent still holds the selection but drops each request, so a reader gets no reply at all,
    // not even a refusal.
    enum class Mode { Answer, Silent };

    ForeignOwner(const char* display, std::string bytes, Mode mode) : bytes_(std::move(bytes)), mode_(mode) {
        dpy_ = XOpenDisplay(display);
        window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        XSetSelectionOwner(dpy_, clipboard_, window_, CurrentTime);
        // The server has handled the change of owner before the constructor returns, so a test can
        // read the clipboard at once.
        XSync(dpy_, False);
        // Started last: from here until the join, Serve is the one that uses the connection.
        thread_ = std::thread([this] { Serve(); });
    }
    ~ForeignOwner() {
        stop_ = true;
        // Serve must have ended before the window and connection it uses are destroyed.
        thread_.join();
        XDestroyWindow(dpy_, window_);
        XCloseDisplay(dpy_);
    }

private:
    void Serve() {
        while (!stop_) {
            // Empties Xlib's own queue before polling, since events already read from the socket
            // would not wake poll.
            while (XPending(dpy_) > 0) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == SelectionRequest && mode_ == Mode::Answer) {
                    Answer(e.xselectionrequest);
                }
            }
            pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
            // The 10 ms limit lets the loop notice `stop_` when no event comes.
            poll(&fd, 1, 10);
        }
    }
    void Answer(const XSelectionRequestEvent& r) {
        XEvent n{};
        n.xselection.type = SelectionNotify;
        n.xselection.requestor = r.requestor;
        n.xselection.selection = r.selection;
        n.xselection.target = r.target;
        n.xselection.time = r.time;
        // None tells the requestor that the conversion was refused; it stays so for every target
        // but UTF8_STRING.
        n.xselection.property = None;
        if (r.target == utf8_) {
            // The property is written before the notification is sent, because the requestor reads
            // it as soon as it is notified.
            XChangeProperty(dpy_, r.requestor, r.property, utf8_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes_.data()),
                            static_cast<int>(bytes_.size()));
            n.xselection.property = r.property;
        }
        XSendEvent(dpy_, r.requestor, False, NoEventMask, &n);
        XFlush(dpy_);
    }

    std::string bytes_;
    Mode mode_;
    ::Display* dpy_ = nullptr;
    ::Window window_ = 0;
    Atom clipboard_ = 0, utf8_ = 0;
    // Set by the test's thread while Serve reads it on its own.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ClipboardTest : public DisplayTest {
protected:
    // What the program serves as UTF-8, read by another X client the way editors read it
    // (in increments when the program sends it so); the program runs its loop meanwhile.
    std::string ReadAsOtherProgram() {
        ::Window w = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 0, 0, 1, 1, 0, 0, 0);
        // Selected before the request, so that no property change of an incremental transfer is
        // missed.
        XSelectInput(peer_, w, PropertyChangeMask);
        const Atom clipboard = XInternAtom(peer_, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(peer_, "UTF8_STRING", False);
        const Atom incr = XInternAtom(peer_, "INCR", False);
        const Atom prop = XInternAtom(peer_, "TQ_TEST_PASTE", False);
        XConvertSelection(peer_, clipboard, utf8, prop, w, CurrentTime);
        XFlush(peer_);
        std::string out;
        XEvent e;
        bool notified = PumpUntil("the program to answer the request for its text",
                                  [&] { return XCheckTypedWindowEvent(peer_, w, SelectionNotify, &e) != 0; });
        // A refusal, like no answer, gives a marker that cannot be mistaken for an empty text.
        if (!notified || e.xselection.property == None) {
            XDestroyWindow(peer_, w);
            return "<nothing>";
        }
        auto take = [&](Atom* type) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* bytes = nullptr;
            // The length counts 32-bit units, so 1 << 24 allows 64 MiB in one read. Deleting the
            // property as it is read also tells an incremental sender that the next piece may
            // come.
            XGetWindowProperty(peer_, w, prop, 0, 1 << 24, True, AnyPropertyType, type, &format, &count,
                               &after, &bytes);
            std::string piece =
                format == 8 ? std::string(reinterpret_cast<char*>(bytes), count) : std::string();
            XFree(bytes);
            return piece;
        };
        Atom type = None;
        std::string first = take(&type);
        // With type INCR the property holds no text, only the announcement of pieces; `first` is
        // dropped, and its deletion in `take` starts the transfer.
        if (type != incr) {
            XDestroyWindow(peer_, w);
            return first;
        }
        for (;;) {
            XEvent p;
            if (!PumpUntil("the next piece of the text", [&] {
                    return XCheckTypedWindowEvent(peer_, w, PropertyNotify, &p) != 0 &&
                           p.xproperty.state == PropertyNewValue;
                })) {
                // Replaces the pieces gathered so far, so a broken transfer does not look like a
                // merely shorter text.
                out = "<stalled>";
                break;
            }
            std::string piece = take(&type);
            // A piece of zero length is how the sender marks the end.
            if (piece.empty()) {
                break;
            }
            out += piece;
        }
        XDestroyWindow(peer_, w);
        return out;
    }
};

TEST_F(ClipboardTest, TheProgramsTextReachesOtherProgramsAsUtf8WithLineFeeds) {
    // Windows-1252 bytes: FC is ü, E9 is é and 80 is the euro sign, which a Latin-1 conversion
    // would get wrong.
    const std::string text = "M\xFCller \xE9\r\nZeile 2 \x80";
    ASSERT_TRUE(SetClipboardText(nullptr, text.data(), text.size()));
    EXPECT_TRUE(presenter::OwnsClipboard());
    EXPECT_EQ(ReadAsOtherProgram(), "Müller é\nZeile 2 €");

    // Large enough to go in increments.
    std::string large;
    for (int i = 0; large.size() < 700000; ++i) {
        large += "Line " + std::to_string(i) + " \xE4\r\n";
    }
    ASSERT_TRUE(SetClipboardText(nullptr, large.data(), large.size()));
    const std::string read = ReadAsOtherProgram();
    std::string lf;
    for (int i = 0; lf.size() < read.size() && i < 1000000; ++i) {
        lf += "Line " + std::to_string(i) + " ä\n";
    }
    EXPECT_EQ(read.size(), lf.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print both long texts.
    EXPECT_TRUE(read == lf) << "the large text arrives whole";
}

TEST_F(ClipboardTest, AnotherProgramsTextArrivesAsWindows1252WithCrLf) {
    // The owner answers from its own thread, so it can serve the request while this thread is
    // inside GetClipboardText.
    ForeignOwner owner(std::getenv("DISPLAY"), "Grüße\nZeile 2 €\r\nEnde", ForeignOwner::Mode::Answer);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    std::string text;
    ASSERT_TRUE(GetClipboardText(nullptr, &text));
    // The lone LF gains a CR while the existing CR LF is not doubled. The literal is split because
    // the "e" after \xDF would be read as another hex digit.
    EXPECT_EQ(text,
              "Gr\xFC\xDF"
              "e\r\nZeile 2 \x80\r\nEnde");
    EXPECT_FALSE(presenter::OwnsClipboard());
}

// `bytes` is a std::string because one case holds a NUL; `expected` can be a plain C string as no
// result contains one.
struct ForeignCase {
    const char* name;
    std::string bytes;
    ForeignOwner::Mode mode;
    const char* expected;
};

TEST_F(ClipboardTest, ForeignTextThatIsBadPastesSafely) {
    // FF can start no sequence and a final C3 lacks its second byte, so each gives one "?"; CE A9
    // is a single character and gives one, not two. The NUL case passes its length, 5, or the
    // string would stop at "ab". The long text is 4194305 bytes, one more than 4 MiB.
    const ForeignCase cases[] = {
        {"invalid UTF-8 becomes ?",
         "a\xFF"
         "b\xC3",
         ForeignOwner::Mode::Answer, "a?b?"},
        {"characters outside Windows-1252 become ?", "x\xCE\xA9y", ForeignOwner::Mode::Answer, "x?y"},
        {"a NUL ends the text", std::string("ab\0cd", 5), ForeignOwner::Mode::Answer, "ab"},
        {"text over the cap pastes nothing", std::string((4u << 20) + 1, 'x'), ForeignOwner::Mode::Answer,
         ""},
        {"a silent owner pastes nothing", "never sent", ForeignOwner::Mode::Silent, ""},
    };
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForeignOwner owner(std::getenv("DISPLAY"), c.bytes, c.mode);
        // A freeze here hangs the test until its run is stopped, and so fails it.
        std::string text = "stale";
        // Pasting nothing still counts as success: the call returns true and must replace "stale"
        // with an empty text.
        ASSERT_TRUE(GetClipboardText(nullptr, &text));
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
}  // namespace tq::test
