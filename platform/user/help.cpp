/*
 * Turns a help request into an HTML page in a folder named after the help file and hands that page
 * to the desktop opener. WinHelp logs the request, then stops if it is a quit or no display can be
 * attached. Otherwise PageOf picks the page and SpawnProgram starts xdg-open with it. A missing
 * page or opener is told in a message box and gives FALSE.
 */
#include "platform/user/help.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/kernel/module.h"
#include "platform/kernel/system.h"
#include "platform/user/message_box.h"
#include "platform/user/presenter.h"

namespace tq::help {
namespace {

std::vector<Request>& Log() {
    static std::vector<Request> log;
    return log;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramFolder() {
    char path[4096] = {};
    const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
    // A length that fills the whole buffer means the path may be cut, so it is dropped and the
    // folder becomes ".".
    std::string text(path, n < sizeof path ? n : 0);
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

// "dir/NAME.hlp" -> "dir/NAME"; a relative name is the program's.
std::string FolderOf(const std::string& helpFile) {
    std::string path = helpFile;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (path.empty() || path[0] != '/') {
        path = ProgramFolder() + "/" + path;
    }
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // Only a dot after the last slash starts an extension: "/opt/app.d/guide" stays whole, while
    // "/opt/app.d/guide.hlp" loses ".hlp".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.resize(dot);
    }
    return path;
}

}  // namespace

const std::vector<Request>& Requests() {
    return Log();
}

void ClearRequests() {
    Log().clear();
}

std::string PageOf(const std::string& helpFile, UINT command, ULONG_PTR data) {
    const std::string folder = FolderOf(helpFile);
    if (command == HELP_CONTEXT) {
        const std::string page = folder + "/" + std::to_string(data) + ".html";
        if (IsFile(page)) {
            return page;
        }
    }
    const std::string contents = folder + "/index.html";
    return IsFile(contents) ? contents : std::string();
}

}  // namespace tq::help

BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    if (helpFile == nullptr) {
        return FALSE;
    }
    // Logged before the early returns below, so Requests also shows quits and requests made
    // without a display.
    tq::help::Log().push_back({helpFile, command, data});
    if (command == HELP_QUIT || !tq::presenter::Attach()) {
        return TRUE;
    }
    const std::string page = tq::help::PageOf(helpFile, command, data);
    if (page.empty()) {
        const std::string text = std::string("Cannot find the help file ") + helpFile + ".";
        MessageBox(window, text.c_str(), "Help", MB_OK | MB_ICONHAND);
        return FALSE;
    }
    // The page is one argument to the opener: nothing in its name reaches a shell.
    if (tq::SpawnProgram({"xdg-open", page}) >= 32) {
        return TRUE;
    }
    // Without an opener the person can still read the page: the box says where it is.
    const std::string text =
        "No program to show help pages (xdg-open) was found. The page is the file " + page + ".";
    MessageBox(window, text.c_str(), "Help", MB_OK | MB_ICONINFORMATION);
    return FALSE;
}
