/*
 * Lets the user edit a text in a program of their own and takes the result back.
 * EditWithExternalEditor writes the text to a temporary file under a marker line, runs a modal
 * dialog that starts the editor and polls until its window is gone, then reads the file and
 * replaces the caller's handle. The path reaches the dialog through the shared state, so it must
 * be set before the dialog runs. OpenFileInEditor is separate: it launches the file editor and
 * does not wait.
 */
#include "foundation/external_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/application.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/directories.h"
#include "foundation/files/file_io.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/program_launcher.h"
#include "foundation/three_d_look.h"
#include "platform/kernel/file.h"
#include "platform/kernel/text.h"
#include "resources/text_editing_ids.h"

namespace {

constexpr UINT kWatchMs = 500;
// Written as the first line and required on return, so a file that lost it is refused instead of
// replacing the text.
constexpr std::string_view kMarker = EDITOR_MARKER;

// The file of the edit in progress; used on the one UI thread only.
struct ExternalEditorState {
    std::string path;  // program text, as the file layer hands it out
};

ExternalEditorState& State() {
    static ExternalEditorState state;
    return state;
}

// Removes the temporary file on every way out.
class TempFile {
public:
    explicit TempFile(std::string native) : native_(std::move(native)) {}
    // The result is ignored, since the editor may have removed the file already. Copying is
    // disabled because each copy would unlink the same path.
    ~TempFile() { ::unlink(native_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& native() const { return native_; }

private:
    std::string native_;
};

bool IsBlankText(std::string_view text) {
    // \x1a is Ctrl-Z, the old DOS end-of-file mark, and counts as blank here.
    return text.find_first_not_of(" \t\r\n\x1a") == std::string_view::npos;
}

bool WriteWhole(const std::string& native, const std::string& bytes) {
    // There is no O_CREAT, so the file must exist already, and O_NOFOLLOW makes the open fail if
    // its name has become a symbolic link.
    const int fd = ::open(native.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the data, so the loop goes on from done until all is written
        // or an error stops it.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Some write errors show up only at close, so its result counts too.
    return ::close(fd) == 0 && done == bytes.size();
}

// The whole file, one byte over the limit at most; nothing when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& native) {
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char chunk[65536];
    // The size is tested before each read, so an oversized file stops at the chunk that crosses
    // the limit, and TextFromEditorFile then refuses it.
    while (bytes.size() <= tq::kMaxEditedFileBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The caller owns the returned handle. The extra byte holds the terminator, so even an empty text
// gets a real block.
GlobalTextHandle NewTextHandle(const std::string& text) {
    GlobalTextHandle handle = AllocGlobalHandle(text.size() + 1);
    if (handle == nullptr)
        return nullptr;
    auto* block = static_cast<char*>(GlobalLock(handle));
    if (block == nullptr) {
        FreeGlobalHandle(handle);
        return nullptr;
    }
    std::memcpy(block, text.c_str(), text.size() + 1);
    GlobalUnlock(handle);
    return handle;
}

std::string TextOf(GlobalTextHandle handle) {
    if (handle == nullptr)
        return {};
    const auto* block = static_cast<const char*>(GlobalLock(handle));
    if (block == nullptr)
        return {};
    // The block size bounds the search for the terminator, because a block may be larger than its
    // text or lack a terminator.
    std::string text(block, strnlen(block, GlobalSize(handle)));
    GlobalUnlock(handle);
    return text;
}

void StartEditor(HWND dialog) {
    const EditorSettings& settings = tq::CurrentEditorSettings();
    HWND editor = LaunchProgram(dialog, "", settings.textEditorExe.c_str(), State().path.c_str());
    if (editor == nullptr) {
        // Ending with 0 makes EditWithExternalEditor leave the text alone.
        EndDialog(dialog, 0);
        return;
    }
    // The editor's window becomes the dialog's parameter, which WatchEditor reads at each tick; it
    // has to be attached before the timer starts.
    SetDialogParam(reinterpret_cast<LONG_PTR>(editor));
    AttachDialogParams(dialog);
    SetTimer(dialog, LAUNCH_WAIT_TIMER, kWatchMs, nullptr);
}

void WatchEditor(HWND dialog) {
    // The wait is for the window, not the process: while it exists, the timer simply ticks on.
    if (IsWindow(reinterpret_cast<HWND>(GetWindowParam(dialog))))
        return;
    KillTimer(dialog, LAUNCH_WAIT_TIMER);
    DetachWindowParams(dialog);
    EndDialog(dialog, 1);
}

}  // namespace

namespace tq {

std::string EditorFileFromText(std::string_view ansiText) {
    std::string lf;
    lf.reserve(ansiText.size());
    for (std::size_t i = 0; i < ansiText.size(); ++i) {
        // Only the CR of a CR LF pair is dropped; a lone CR stays. "a\r\nb" becomes "a\nb" below
        // the marker line.
        if (ansiText[i] == '\r' && i + 1 < ansiText.size() && ansiText[i + 1] == '\n')
            continue;
        lf += ansiText[i];
    }
    return std::string(kMarker) + "\n" + AnsiToUtf8(lf);
}

std::optional<std::string> TextFromEditorFile(std::string_view bytes) {
    // A zero byte would cut the text short once it is in a zero-terminated block, so such a file
    // is refused.
    if (bytes.size() > kMaxEditedFileBytes || bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::size_t lineEnd = bytes.find('\n');
    std::string_view first = bytes.substr(0, lineEnd);
    // Editors may end the marker line with CR or spaces. The cast keeps bytes from 0x80 up from
    // comparing as negative and being stripped.
    while (!first.empty() && static_cast<unsigned char>(first.back()) <= ' ')
        first.remove_suffix(1);
    if (first.substr(0, kMarker.size()) != kMarker)
        return std::nullopt;
    const std::string_view body =
        lineEnd == std::string_view::npos ? std::string_view() : bytes.substr(lineEnd + 1);
    // An editor may save in another encoding: a body that is not valid UTF-8 is taken as ANSI
    // unchanged.
    const std::string ansi = tq::IsValidUtf8(body) ? Utf8ToAnsi(body) : std::string(body);
    std::string text;
    text.reserve(ansi.size() + ansi.size() / 16);
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        // Restores CR LF without doubling a CR that is already there: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc".
        if (ansi[i] == '\n' && (i == 0 || ansi[i - 1] != '\r'))
            text += '\r';
        text += ansi[i];
    }
    return text;
}

}  // namespace tq

// Returns 1 only when *text was replaced; on 0 the caller's handle is untouched. After 1 it may be
// null, which stands for a blank text.
int EditWithExternalEditor(HWND parent, GlobalTextHandle* text) {
    if (text == nullptr)
        return 0;
    const EditorSettings& settings = tq::CurrentEditorSettings();
    if (!settings.useTextEditor || settings.textEditorExe.empty())
        return 0;
    char path[tq::kPathChars];
    // Declared outside the block so that the file lasts through the wait and the reading, and is
    // removed at whichever return follows.
    std::optional<TempFile> file;
    std::string written;
    {
        tq::WaitCursor cursor;
        // Created under its final name, private to the user, and never made twice.
        if (!tq::MakeTempFileNameWithExtension(path, "KVR", "txt"))
            return 0;
        file.emplace(tq::AnsiPathToNative(path));
        written = tq::EditorFileFromText(TextOf(*text));
        if (!WriteWhole(file->native(), written))
            return 0;
    }
    State().path = path;
    const int ran = RunEditorWaitDialog(parent);
    State().path.clear();
    if (!ran)
        return 0;
    std::optional<std::string> back;
    {
        tq::WaitCursor cursor;
        back = ReadWhole(file->native());
    }
    // An editor that removed the file leaves the text as it was.
    if (!back)
        return 0;
    // Compares raw bytes, so closing the editor without a change reports no edit.
    if (*back == written)
        return 0;
    std::optional<std::string> edited = tq::TextFromEditorFile(*back);
    if (!edited) {
        ShowErrorBox(parent, IDS_TEXT_FILE_FORMAT_ERROR);
        return 0;
    }
    // The old text goes only once the new one is safely in hand.
    GlobalTextHandle replacement = nullptr;
    if (!IsBlankText(*edited)) {
        replacement = NewTextHandle(*edited);
        if (replacement == nullptr)
            return 0;
    }
    if (*text != nullptr)
        FreeGlobalHandle(*text);
    *text = replacement;
    return 1;
}

int RunEditorWaitDialog(HWND parent) {
    // Only the 1 from WatchEditor counts as a finished edit; any other result becomes 0.
    return RunModalDialog(parent, EditorWaitDialogProc, IDD_EDITOR_WAIT) == 1 ? 1 : 0;
}

INT_PTR CALLBACK EditorWaitDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            // It ends when the editor does; a headless run lets it wait for that.
            tq::SetDialogEndsByItself(dialog);
            // Posted rather than called, so the editor starts only after WM_INITDIALOG has
            // returned.
            PostMessage(dialog, WM_COMMAND, 0, 0);
            return TRUE;
        case WM_COMMAND:
            // The parameter is 0 until an editor is attached, so a repeated command cannot start a
            // second one. Other command ids, Cancel among them, are swallowed and do not end the
            // wait.
            if (LOWORD(wParam) == 0 && GetWindowParam(dialog) == 0)
                StartEditor(dialog);
            return TRUE;
        case WM_TIMER:
            if (wParam == LAUNCH_WAIT_TIMER)
                WatchEditor(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

bool OpenFileInEditor(HWND window, LPCSTR path) {
    if (path == nullptr || *path == '\0')
        return false;
    const EditorSettings& settings = tq::CurrentEditorSettings();
    // True means that LaunchProgram returned a window; nothing here follows the editor or reads
    // the file back.
    return LaunchProgram(window, "", settings.fileEditorExe.c_str(), path) != nullptr;
}
