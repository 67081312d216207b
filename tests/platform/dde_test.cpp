// DDEML between real processes: the peer program's DDE server ("DOVIVA"/"Dictionary")
// and this test process as the client, each with its own message loop.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/user/dde/ddeml.h"
#include "platform/windows.h"
#include "tests/platform/peer_process.h"

namespace tq::test {
namespace {

class DdeTest : public PeerProcessTest {
protected:
    void SetUp() override {
        PeerProcessTest::SetUp();
        ASSERT_EQ(DdeInitialize(&inst_, Callback, APPCMD_CLIENTONLY, 0), static_cast<UINT>(DMLERR_NO_ERROR));
        service_ = Hsz("DOVIVA");
        topic_ = Hsz("Dictionary");
    }
    void TearDown() override {
        DdeUninitialize(inst_);
        PeerProcessTest::TearDown();
    }

    static HDDEDATA CALLBACK Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
        return nullptr;
    }

    HSZ Hsz(const char* text) { return DdeCreateStringHandle(inst_, text, CP_WINANSI); }

    pid_t StartServer(const std::string& name = "server", std::vector<std::string> args = {}) {
        pid_t pid = Start(name, "dde-server", std::move(args));
        EXPECT_TRUE(WaitForLine(LogPath(name), "ready"));
        return pid;
    }

    HCONV Connect() { return DdeConnect(inst_, service_, topic_, nullptr); }

    std::string Request(HCONV conv, const char* item, DWORD timeoutMs = 5000) {
        HDDEDATA data =
            DdeClientTransaction(nullptr, 0, conv, Hsz(item), CF_TEXT, XTYP_REQUEST, timeoutMs, nullptr);
        if (data == nullptr) {
            return "error " + std::to_string(DdeGetLastError(inst_));
        }
        std::string bytes(DdeGetData(data, nullptr, 0, 0), '\0');
        DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), 0);
        DdeFreeDataHandle(data);
        return bytes;
    }

    DWORD inst_ = 0;
    HSZ service_ = nullptr;
    HSZ topic_ = nullptr;
};

TEST_F(DdeTest, PokeRequestAndExecuteReachTheServerExactlyAndTheirAnswersComeBack) {
    StartServer();
    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr) << DdeGetLastError(inst_);

    // A poke's text carries no NUL: the length alone says where it ends.
    const char path[] = "C:\\MODELS\\A B.CDM";
    DWORD result = 0;
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(path)), std::strlen(path), conv,
                                   Hsz("CONSOLIDATE"), CF_TEXT, XTYP_POKE, 5000, &result),
              nullptr);
    EXPECT_EQ(result, static_cast<DWORD>(DDE_FACK));

    const std::string extracted = Request(conv, "EXTRACT -f=C:\\MODELS\\SALES.PDM -t:pdm -p='Sales Project'");
    EXPECT_EQ(extracted,
              std::string("answer to EXTRACT -f=C:\\MODELS\\SALES.PDM -t:pdm -p='Sales Project'") + '\0');

    char command[] = "[open(\"x\")]";
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<LPBYTE>(command), sizeof command, conv, nullptr, CF_TEXT,
                                   XTYP_EXECUTE, 5000, &result),
              nullptr);
    EXPECT_EQ(result, static_cast<DWORD>(DDE_FACK));

    // Negative answers: a request answered with no data, a poke not processed.
    EXPECT_EQ(Request(conv, "NEGATIVE"), "error " + std::to_string(DMLERR_NOTPROCESSED));
    char reject[] = "reject";
    EXPECT_EQ(DdeClientTransaction(reinterpret_cast<LPBYTE>(reject), 6, conv, Hsz("CONSOLIDATE"), CF_TEXT,
                                   XTYP_POKE, 5000, &result),
              nullptr);
    EXPECT_EQ(DdeGetLastError(inst_), static_cast<UINT>(DMLERR_NOTPROCESSED));
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(DdeDisconnect(conv));

    const std::string log = LogPath("server");
    EXPECT_TRUE(HasLine(log, "cb 1062 fmt=0 hsz1=Dictionary hsz2=DOVIVA data=-"));
    EXPECT_TRUE(HasLine(
        log, "cb 4090 fmt=1 hsz1=Dictionary hsz2=CONSOLIDATE data=433a5c4d4f44454c535c4120422e43444d"));
    EXPECT_TRUE(HasLine(log,
                        "cb 20b0 fmt=1 hsz1=Dictionary hsz2=EXTRACT -f=C:\\MODELS\\SALES.PDM -t:pdm "
                        "-p='Sales Project' data=-"));
    EXPECT_TRUE(HasLine(log, "cb 4050 fmt=0 hsz1=Dictionary hsz2=- data=5b6f70656e28227822295d00"));
    EXPECT_TRUE(WaitForLine(log, "cb 80c2"));  // the server hears of the disconnect
}

TEST_F(DdeTest, NoConversationWithAnotherTopicOrBeforeTheServerAccepts) {
    EXPECT_EQ(Connect(), nullptr);  // nobody serves yet
    EXPECT_EQ(DdeGetLastError(inst_), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));

    // The server refuses conversations while this file exists.
    const std::string refuse = LogPath("refuse");
    tq::test::WriteFile(refuse, "");
    StartServer("server", {refuse});
    EXPECT_EQ(Connect(), nullptr);
    EXPECT_EQ(DdeGetLastError(inst_), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));
    EXPECT_EQ(DdeConnect(inst_, service_, Hsz("Other"), nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(inst_), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));
    EXPECT_EQ(DdeConnect(inst_, Hsz("ELSEWHERE"), topic_, nullptr), nullptr);

    std::filesystem::remove(refuse);
    HCONV conv = DdeConnect(inst_, Hsz("doviva"), Hsz("DICTIONARY"), nullptr);  // names ignore case
    EXPECT_NE(conv, nullptr);
    // The filter kept the unknown service from the callback: only the topic tests reached it.
    EXPECT_EQ(CountLines(LogPath("server"), "cb 1062"), 3);
}

TEST_F(DdeTest, ASilentServerTimesOutAndItsLateAnswerIsDropped) {
    StartServer();
    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(Request(conv, "SILENT 1500", 300), "error " + std::to_string(DMLERR_DATAACKTIMEOUT));
    // The next answer is the next request's own, never the late one.
    EXPECT_EQ(Request(conv, "EXTRACT", 5000), std::string("answer to EXTRACT") + '\0');
}

pid_t g_victim = 0;

TEST_F(DdeTest, KillingTheServerDuringARequestEndsTheCallLongBeforeItsTimeout) {
    g_victim = StartServer();
    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr);
    // The client's own loop runs while it waits: its timer ends the server.
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        ::kill(g_victim, SIGKILL);
    });
    // Died, not timed out: the call ended when the server did.
    EXPECT_EQ(Request(conv, "SILENT 20000", 15000), "error " + std::to_string(DMLERR_SERVER_DIED));
    EXPECT_EQ(Request(conv, "EXTRACT"), "error " + std::to_string(DMLERR_NO_CONV_ESTABLISHED));
    EXPECT_TRUE(DdeDisconnect(conv));
}

TEST_F(DdeTest, AClientKilledDuringTheServersDialogLeavesTheServerServingTheNext) {
    StartServer();
    // The server's dialog stays open until this file exists.
    const std::string closeDialog = LogPath("close-dialog");
    const pid_t client = Start("client", "dde-client", {"DIALOG " + closeDialog, "20000"});
    ASSERT_TRUE(WaitForLine(LogPath("server"), "cb 20b0 fmt=1 hsz1=Dictionary hsz2=DIALOG " + closeDialog));
    // A client that comes while the dialog is up waits its turn: no callback runs inside another.
    const pid_t waiting = Start("waiting", "dde-queued-client", {"EXTRACT", "20000"});
    ASSERT_TRUE(WaitForLine(LogPath("waiting"), "waiting")) << "it never waited for its connect's answer";
    Kill(client);
    tq::test::WriteFile(closeDialog, "");
    ASSERT_TRUE(WaitForLine(LogPath("server"), "dialog closed"));
    EXPECT_EQ(WaitExit(waiting), 0);
    EXPECT_TRUE(HasLine(LogPath("waiting"), "answered"));
    const std::string log = ReadFile(LogPath("server"));
    EXPECT_LT(log.find("dialog closed"), log.find("cb 1062", log.find("hsz2=DIALOG"))) << log;

    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(Request(conv, "EXTRACT"), std::string("answer to EXTRACT") + '\0');
}

TEST_F(DdeTest, StringHandlesAreOnePerTextInAnyCaseAndHoldAtMost255Characters) {
    HSZ a = Hsz("Dictionary");
    HSZ b = Hsz("DICTIONARY");
    EXPECT_EQ(a, b);
    EXPECT_EQ(DdeCmpStringHandles(a, b), 0);
    EXPECT_NE(DdeCmpStringHandles(a, Hsz("Other")), 0);
    char text[20];
    EXPECT_EQ(DdeQueryString(inst_, b, text, sizeof text, CP_WINANSI), 10u);
    EXPECT_STREQ(text, "Dictionary");  // the text first given
    EXPECT_EQ(DdeQueryString(inst_, b, text, 5, CP_WINANSI), 4u);
    EXPECT_STREQ(text, "Dict");
    EXPECT_NE(Hsz(std::string(255, 'x').c_str()), nullptr);
    EXPECT_EQ(Hsz(std::string(256, 'x').c_str()), nullptr);
    EXPECT_EQ(DdeGetLastError(inst_), static_cast<UINT>(DMLERR_INVALIDPARAMETER));

    BYTE bytes[] = {'a', 0, 'b'};
    HDDEDATA data = DdeCreateDataHandle(inst_, bytes, 3, 0, nullptr, CF_TEXT, 0);
    DWORD size = 0;
    LPBYTE p = DdeAccessData(data, &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 3u);  // the length, not the first NUL
    EXPECT_EQ(p[2], 'b');
    EXPECT_TRUE(DdeFreeDataHandle(data));
    EXPECT_EQ(DdeAccessData(data, &size), nullptr);
}

}  // namespace
}  // namespace tq::test
