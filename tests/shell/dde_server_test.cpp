// The program as the modeller's DDE server: the peer program plays the modeller in a process
// of its own, while this process runs the program's start-up and pumps its messages. The run
// drivers are recording stand-ins that answer as scripted.

#include "shell/dde_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dde_client.h"
#include "foundation/files/file_io.h"
#include "foundation/messages/messages_window.h"
#include "resources/messages_window_ids.h"
#include "resources/shell_ids.h"
#include "shell/command_targets.h"
#include "tests/shell/dde_peer_client.h"
#include "tests/shell/shell_fixture.h"

extern char** environ;

namespace tq::test {
namespace {

// What the stand-in drivers saw and how they answer.
struct Recorded {
    int extractCalls = 0;
    int consolidateCalls = 0;
    ExtractionRequest extraction{};
    ConsolidationRequest consolidation{};
    int result = 1;
    std::string finalName;  // written back by the extraction when not empty
};
// The run drivers are plain functions with no context argument, so what they record lives here.
// SetUp resets it for each test. Within a test the counts add up over several transactions.
Recorded g_rec;

// Copies the request before writing the final name back, so g_rec.extraction holds the path as the
// server passed it. With a result of 0 or an empty finalName the caller's path stays untouched,
// and the server's answer then shows its own path.
int RecordExtraction(HWND, ExtractionRequest* request) {
    ++g_rec.extractCalls;
    g_rec.extraction = *request;
    if (g_rec.result != 0 && !g_rec.finalName.empty()) {
        lstrcpyn(request->filePath, g_rec.finalName.c_str(), sizeof request->filePath);
    }
    return g_rec.result;
}

int RecordConsolidation(HWND, ConsolidationRequest* request) {
    ++g_rec.consolidateCalls;
    g_rec.consolidation = *request;
    return g_rec.result;
}

class DdeServerTest : public ShellFixture {
public:
    // Public, like Poke, because CommandWithADialog is a free function and reaches both through
    // g_test.
    std::string Request(const std::string& item, const std::string& topic = "Dictionary") {
        return client_->Request(item, topic);
    }
    std::string Poke(const std::string& item, const std::string& bytes) { return client_->Poke(item, bytes); }

protected:
    // The recording drivers go in before Start, so no transaction can reach the real ones. The
    // running flag comes last, because the server refuses connections until it is set.
    void SetUp() override {
        ShellFixture::SetUp();
        client_.emplace(root_);
        g_rec = Recorded{};
        savedDrivers_ = DdeCommandTargets();
        DdeCommandTargets() = DdeRunDrivers{RecordExtraction, RecordConsolidation};
        WriteAppIniString("DefaultDtbs", "nowhere");  // starts without asking anything
        window_ = Start();
        ASSERT_NE(window_, nullptr);
        SetApplicationRunning(1);
    }
    // A test may already have shut the program down, so Exit runs only while the window still
    // exists. The real drivers come back after that, when the program can no longer start a run.
    void TearDown() override {
        if (IsWindow(window_)) {
            EXPECT_EQ(Exit(window_), 0);
        }
        SetApplicationRunning(0);
        DdeCommandTargets() = savedDrivers_;
        client_.reset();
        ShellFixture::TearDown();
    }

    // Gives an empty string when there is no messages dialog, and at most 4095 characters of its
    // text otherwise.
    static std::string Messages() {
        char text[4096] = {};
        if (HWND dialog = GetMessagesDialog()) {
            GetWindowText(GetDlgItem(dialog, IDC_MESSAGES_EDIT), text, sizeof text);
        }
        return text;
    }

    HWND window_ = nullptr;
    DdeRunDrivers savedDrivers_;
    // Optional because it is built from root_, after the base set-up has run.
    std::optional<dde_peer::Client> client_;
};

const std::string kNotProcessed = "error " + std::to_string(DMLERR_NOTPROCESSED);

TEST_F(DdeServerTest, ARequestRunsTheExtractionWithItsOptionsAndIsAnsweredWithTheFinalName) {
    g_rec.finalName = "/models/sales 2.pdm";
    // One request covers the option forms: a colon or an equals sign before the value, quotes
    // around a name with a space, and a lower-case type that arrives as PDM. The final \\x00 is
    // the peer's printed form of the terminating NUL, four visible characters and not a zero byte.
    EXPECT_EQ(Request("EXTRACT -f=/models/sales.pdm -t:pdm -p='Sales Project' -w=4711"),
              "connected\nanswered /models/sales 2.pdm\\x00\n");
    ASSERT_EQ(g_rec.extractCalls, 1);
    EXPECT_EQ(g_rec.extraction.fromDde, 1);
    EXPECT_STREQ(g_rec.extraction.filePath, "/models/sales.pdm");
    EXPECT_STREQ(g_rec.extraction.modelType, "PDM");
    EXPECT_STREQ(g_rec.extraction.projectName, "Sales Project");
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(g_rec.extraction.callerWindow), 4711u);

    // A relative name is made absolute, as the peer cannot know this program's folder.
    g_rec.finalName.clear();
    EXPECT_EQ(Request("extract -f=rel/a.cdm"),
              "connected\nanswered " + std::filesystem::current_path().string() + "/rel/a.cdm\\x00\n");

    // An extraction that fails or is cancelled answers no data.
    g_rec.result = 0;
    EXPECT_EQ(Request("EXTRACT"), "connected\n" + kNotProcessed + "\n");
    EXPECT_EQ(g_rec.extractCalls, 3);
    // The bare item still reached the driver, as the third call, with an empty path because no -f
    // was given.
    EXPECT_STREQ(g_rec.extraction.filePath, "");
}

TEST_F(DdeServerTest, APokeIsAcknowledgedOnlyWhenTheConsolidationReportsSuccess) {
    const std::string longName = "/m/" + std::string(193, 'n') + ".cdm";  // 200 characters
    // The path buffer's size less its terminator.
    const std::string fullName = "/m/" + std::string(kPathChars - 8, 'n') + ".cdm";
    // In each row, answer is what the peer prints and path is what the driver must receive. The
    // longest accepted name has 3 + (kPathChars - 8) + 4 = kPathChars - 1 characters, which leaves
    // one place for the NUL. The row with a NUL gives its length of 13 (8 + 1 + 4), since a plain
    // literal would end at the NUL and lose the junk.
    const struct {
        const char* name;
        std::string data;
        int result;
        std::string answer;
        std::string path;
    } cases[] = {
        {"success", "/m/a b.cdm", 1, "acknowledged", "/m/a b.cdm"},
        {"committed but the file not rewritten", "/m/a.cdm", 0, kNotProcessed, "/m/a.cdm"},
        {"a NUL ends the name", std::string("/m/a.cdm\0junk", 13), 1, "acknowledged", "/m/a.cdm"},
        {"200 characters kept whole", longName, 1, "acknowledged", longName},
        {"a name that fills the path kept whole", fullName, 1, "acknowledged", fullName},
    };
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_rec.result = c.result;
        EXPECT_EQ(Poke("CONSOLIDATE", c.data), "connected\n" + c.answer + "\n");
        // The record is not reset between rows, so the count must rise by exactly one per poke,
        // including the row whose driver reports failure.
        EXPECT_EQ(g_rec.consolidateCalls, ++calls);
        EXPECT_EQ(g_rec.consolidation.fromDde, 1);
        EXPECT_EQ(g_rec.consolidation.callerWindow, nullptr);
        EXPECT_EQ(g_rec.consolidation.filePath, c.path);
    }
}

TEST_F(DdeServerTest, OutsideInputThatCannotNameAFileRunsNothing) {
    // Kilobytes of bytes without a NUL: read to their length and refused, never cut.
    std::string binary(6000, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        // The values run from 1 to 255 and start again at 1 (i = 254 gives 255, i = 255 gives 1),
        // so no byte is a NUL that would end the name early.
        binary[i] = static_cast<char>(1 + i % 255);
    }
    EXPECT_EQ(Poke("CONSOLIDATE", binary), "connected\n" + kNotProcessed + "\n");
    EXPECT_NE(Messages().find("does not fit a file name"), std::string::npos) << Messages();
    // One character more than a path holds with its terminator.
    ClearMessagesWindow();
    // 3 + (kPathChars - 7) + 4 makes kPathChars characters, with no place left for the NUL. The
    // window was cleared first, or the search below would find the message of the binary poke.
    EXPECT_EQ(Poke("CONSOLIDATE", "/m/" + std::string(kPathChars - 7, 'n') + ".cdm"),
              "connected\n" + kNotProcessed + "\n");
    EXPECT_NE(Messages().find("does not fit a file name"), std::string::npos) << Messages();
    // Unknown items, and the request's item poked.
    EXPECT_EQ(Poke("EXTRACT", "/m/a.cdm"), "connected\n" + kNotProcessed + "\n");
    EXPECT_EQ(Poke("CONSOLIDATE2", "/m/a.cdm"), "connected\n" + kNotProcessed + "\n");
    EXPECT_EQ(Request("EXTRACTION -f=/m/a.pdm"), "connected\n" + kNotProcessed + "\n");
    EXPECT_EQ(Request("CONSOLIDATE"), "connected\n" + kNotProcessed + "\n");
    EXPECT_EQ(Request("\x01\xff" + std::string(250, 'x')), "connected\n" + kNotProcessed + "\n");
    EXPECT_EQ(g_rec.extractCalls + g_rec.consolidateCalls, 0);
}

TEST_F(DdeServerTest, OnlyTheDictionaryTopicIsServedAndOnlyOnceStartUpHasCompleted) {
    // The window and the server exist here, so the refusal comes from the flag alone.
    SetApplicationRunning(0);
    EXPECT_EQ(Request("EXTRACT"), "not connected\n");
    SetApplicationRunning(1);
    EXPECT_EQ(Request("EXTRACT", "Other"), "not connected\n");
    EXPECT_EQ(Request("EXTRACT", ""), "not connected\n");  // a wild connect
    // Called directly to check the callback's own return: a null result offers no service and
    // topic pairs to a client that asks for all of them.
    EXPECT_EQ(DdeServerCallback(XTYP_WILDCONNECT, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), nullptr);
    // The topic matches in any case. No file was named and the driver changes nothing, so the
    // answer is an empty string, just its NUL.
    EXPECT_EQ(Request("EXTRACT", "dictionary"), "connected\nanswered \\x00\n");
    EXPECT_EQ(g_rec.extractCalls, 1);
}

// The menu command that runs while the modeller asks: its dialog's loop dispatches DDE.
DdeServerTest* g_test = nullptr;
std::string g_duringCommand;

// Runs inside WM_COMMAND, so both transactions arrive while the command is still in progress.
int CommandWithADialog(HWND) {
    g_duringCommand = g_test->Poke("CONSOLIDATE", "/m/a.cdm");
    g_duringCommand += g_test->Request("EXTRACT -f=/m/a.pdm");
    return 1;
}

TEST_F(DdeServerTest, ATransactionDuringAMenuCommandIsAnsweredBusyAndStartsNothing) {
    g_test = this;
    const MainCommandTargets saved = CommandTargets();
    CommandTargets().showProjects = CommandWithADialog;
    SendMessage(window_, WM_COMMAND, IDM_PROJECTS, 0);
    CommandTargets() = saved;
    // The two answers differ because a DDE poke can return a busy flag, while a request can return
    // only data or nothing, which the client sees as not processed.
    EXPECT_EQ(g_duringCommand,
              "connected\nerror " + std::to_string(DMLERR_BUSY) + "\nconnected\n" + kNotProcessed + "\n");
    EXPECT_EQ(g_rec.extractCalls + g_rec.consolidateCalls, 0);

    // Once the command is over, the same poke runs.
    EXPECT_EQ(Poke("CONSOLIDATE", "/m/a.cdm"), "connected\nacknowledged\n");
}

TEST_F(DdeServerTest, NothingAnswersAfterShutDown) {
    // Shuts down within the test, so TearDown finds no window and skips its own Exit.
    EXPECT_EQ(Exit(window_), 0);
    EXPECT_EQ(GetDdeInstance(), 0u);
    EXPECT_EQ(Request("EXTRACT"), "not connected\n");
    EXPECT_EQ(Poke("CONSOLIDATE", "/m/a.cdm"), "not connected\n");
    EXPECT_EQ(g_rec.extractCalls + g_rec.consolidateCalls, 0);
}

}  // namespace
}  // namespace tq::test
