#include "shell/app_startup.h"
#include "cdm/cdm_classes.h"
#include "cdm/cdm_run_engines.h"
#include "pdm/pdm_classes.h"
#include "pdm/pdm_run_engines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_messages_window.h"
#include "dictionary_db/install_dialog.h"
#include "foundation/application.h"
#include "foundation/application_entry.h"
#include "foundation/bitmap_button.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/font_table.h"
#include "foundation/help_commands.h"
#include "foundation/message_boxes.h"
#include "foundation/object_pool.h"
#include "foundation/status_bar.h"
#include "foundation/template_variables.h"
#include "foundation/text_printing.h"
#include "foundation/three_d_frames.h"
#include "foundation/tool_bar.h"
#include "foundation/wmf_button.h"
#include "listview/datatbl.h"
#include "platform/kernel/file_replace.h"
#include "platform/user/one_instance.h"
#include "platform/windows.h"
#include "printing/report_model.h"
#include "repository/class_registry.h"
#include "repository/consolidate_object.h"
#include "repository/run_questions.h"
#include "resources/shell_ids.h"
#include "shell/command_targets.h"
#include "shell/connection_dialogs.h"
#include "shell/connection_settings.h"
#include "shell/dictionary_connection.h"
#include "shell/embedded_dictionary.h"
#include "shell/main_window.h"
#include "shell/models_dialog.h"
#include "shell/object_differences.h"
#include "shell/projects_dialog.h"
#include "shell/run_commands.h"
#include "shell/submodels_dialog.h"

namespace {

// A running copy takes a few seconds at most to show its window.
constexpr DWORD kRunningCopyWaitMs = 3000;

HINSTANCE g_listView = nullptr;
bool g_servicesConnected = false;

bool IsLoaded(HINSTANCE module) {
    return reinterpret_cast<ULONG_PTR>(module) > 32;
}

// The database layer reports to the Messages window and asks through the program's dialogs;
// set once, before the layer starts.
void ConnectDatabaseServices() {
    if (g_servicesConnected) {
        return;
    }
    g_servicesConnected = true;
    tq::ConnectDbToMessagesWindow();
    tq::UseDictionaryDialogs();
    tq::InstallUninstallHooks();
}

// The list dialogs of the dictionary's projects, models and sub-models.
void ConnectListDialogs() {
    tq::MainCommandTargets& targets = tq::CommandTargets();
    targets.showProjects = [](HWND window) { return static_cast<int>(ShowProjectsDialog(window)); };
    targets.showModels = [](HWND window) { return static_cast<int>(ShowModelsDialog(window, nullptr)); };
    targets.showSubModels = [](HWND window) {
        return static_cast<int>(ShowSubModelsDialog(window, nullptr, nullptr, nullptr));
    };
}

void LoadListViewLibrary() {
    g_listView = LoadLibrary(TQ_DATATBL_LIBRARY);
    if (!IsLoaded(g_listView)) {
        char text[128];
        std::snprintf(text, sizeof text, "Can not load %s", TQ_DATATBL_LIBRARY);
        MessageBox(nullptr, text, "Error", MB_ICONHAND | MB_TASKMODAL);
    }
}

// One copy runs per user (it answers the user's DDE peers), on whatever display it was
// started: a start that gives way says where that copy is, since it may be out of sight.
void SayACopyRuns(const tq::user::RunningCopy& running) {
    std::string where = running.pid != 0 ? "process " + std::to_string(running.pid) : "process unknown";
    where += running.display.empty() ? ", without a display" : ", display " + running.display;
    const char* done = !running.broughtFront ? "its window could not be brought to the front"
                       : running.restored    ? "it was restored and brought to the front there"
                                             : "it was brought to the front there";
    std::fprintf(stderr, "tqdict: a copy of this program is already running (%s); %s\n", where.c_str(), done);
}

// Why settings cannot be kept in their folder, for the user to mend: the folder cannot be
// made, is a file, or no file can be made in it. Empty when they can.
std::string SettingsFolderProblem() {
    const std::string dir = tq::SettingsDir();  // made when missing
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return "the folder " + dir + " cannot be made (" + (ec ? ec.message() : std::strerror(errno)) + ")";
    }
    if (!S_ISDIR(st.st_mode)) {
        return dir + (S_ISREG(st.st_mode) ? " is a file, not a folder" : " is not a folder");
    }
    // What keeping a setting does: a new file beside the others.
    const int probe = tq::OpenScratchFile(dir, ".settings-probe");
    if (probe < 0) {
        return "the folder " + dir + " cannot be written (" + std::strerror(errno) + ")";
    }
    ::close(probe);
    return {};
}

// Settings that cannot be kept are lost at exit without a word: said once, as the program starts.
void TellSettingsNotKept(HWND window) {
    const std::string why = SettingsFolderProblem();
    if (!why.empty()) {
        SetVariable("@REASON", VAR_TEXT, why.c_str());
        ShowErrorBox(window, IDS_SETTINGS_NOT_KEPT);
    }
}

// The connection of a fresh machine, or the one the settings ask for.
void ConnectAtStartup(HWND window) {
    LoadConnectionSettings(window);
    std::string why;
    const bool fresh = tq::SetUpEmbeddedDefault(&why);
    tq::KeepEmbeddedDictionaryInThisHome();
    // Without the dictionary of this computer the user may still reach another one.
    if (!why.empty()) {
        SetVariable("@REASON", VAR_TEXT, why.c_str());
        ShowErrorBox(window, IDS_NO_EMBEDDED_DICTIONARY);
    }
    if (fresh || !why.empty()) {
        EnsureConnected(window, FALSE, TRUE);
        return;
    }
    AutoConnectAtStartup(window);
}

}  // namespace

namespace tq {

void RegisterModelClasses(HWND window) {
    // The conceptual model's classes register first, then the physical model's.
    RegisterCdmClasses(window);
    RegisterPdmClasses(window);
    RegisterCdmRunEngines();
    RegisterPdmRunEngines();
}

void ResetAppStartupState() {
    if (IsLoaded(g_listView)) {
        FreeLibrary(g_listView);
    }
    g_listView = nullptr;
}

}  // namespace tq

int AppInitInstance(HINSTANCE instance, LPSTR) {
    tq::user::RunningCopy copy;
    if (!tq::user::ClaimOneInstance(tq::kInstanceLockName, kMainWindowClass, kRunningCopyWaitMs, &copy)) {
        SayACopyRuns(copy);
        return 0;
    }
    if (HWND running = FindWindow(kMainWindowClass, nullptr)) {
        if (IsIconic(running)) {
            OpenIcon(running);
        }
        BringWindowToTop(running);
        return 0;
    }
    if (!InitFontTables(0)) {
        return 0;
    }
    if (!RegisterBitmapButtonClass(instance) || !RegisterWmfButtonClass(instance) ||
        !RegisterFrameClass(instance) || !InitButtonFaceModule(instance) ||
        !RegisterStatusBarClass(instance) || !RegisterToolBarClass(instance)) {
        return 0;
    }
    InitButtonFaceDrawing();
    LoadDialogOptions();
    if (!RegisterMainWindowClass(instance)) {
        return 0;
    }
    LoadListViewLibrary();
    HWND window = CreateMainWindow();
    if (window == nullptr) {
        return 0;
    }
    if (tq::CommandTargets().startDdeServer != nullptr) {
        tq::CommandTargets().startDdeServer(window);
    }
    tq::RegisterModelClasses(window);
    tq::JoinRunDrivers();
    tq::SetObjectDisplayHandler(DisplayObjectDifferences);
    // The libraries' Help buttons open the program's help, as the Help menu does.
    tq::SetRunQuestionHelpHandler(ShowAppHelpTopic);
    tq::SetFileDialogHelpHandler(ShowAppHelpTopic);
    // The Messages window and the text dialogs print through the printing library.
    tq::SetTextDocumentPrinter(PrintTextDocument);
    ConnectDatabaseServices();
    ConnectListDialogs();
    InitDatabaseDrivers(window);
    TellSettingsNotKept(window);
    ConnectAtStartup(window);
    return 1;
}

int AppExitInstance(HWND window) {
    tq::ResetAppStartupState();
    HCURSOR cursor = SetWaitCursor();
    FreeClassRegistry();
    TermDatabaseDrivers(window);
    // A program started again in this process sets its window classes up anew.
    FreeWindowClassRegistry();
    ShutdownObjectPools();
    RestoreCursor(cursor);
    return 1;
}
