// The program's DDE instance and its client operations, against the peer program's DDE
// server ("DOVIVA"/"Dictionary") running as a real process.

#include "foundation/dde_client.h"

#include <gtest/gtest.h>

#include "tests/platform/peer_process.h"

namespace tq::test {
namespace {

class DdeClientTest : public PeerProcessTest {
protected:
    void TearDown() override {
        ExitDdeClient();
        PeerProcessTest::TearDown();
    }
};

TEST_F(DdeClientTest, TheInstanceIsMadeOnceAndEndedOnce) {
    EXPECT_EQ(InitDdeClient(nullptr, nullptr, APPCMD_CLIENTONLY), 1);  // no callback: nothing done
    EXPECT_EQ(GetDdeInstance(), 0u);

    EXPECT_EQ(InitDdeClient(nullptr, DefaultDdeCallback, APPCMD_CLIENTONLY), 1);
    const DWORD first = GetDdeInstance();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(InitDdeClient(nullptr, DefaultDdeCallback, APPCMD_CLIENTONLY), 1);
    EXPECT_EQ(GetDdeInstance(), first);

    EXPECT_EQ(ExitDdeClient(), 1);
    EXPECT_EQ(GetDdeInstance(), 0u);
    EXPECT_EQ(ExitDdeClient(), 1);
    EXPECT_EQ(DdeConnectTo(nullptr, "DOVIVA", "Dictionary"), nullptr);  // no instance, no conversation
}

TEST_F(DdeClientTest, ACommandReachesTheServerWithItsNul) {
    Start("server", "dde-server");
    ASSERT_TRUE(WaitForLine(LogPath("server"), "ready"));
    ASSERT_EQ(InitDdeClient(nullptr, DefaultDdeCallback, APPCMD_CLIENTONLY), 1);

    EXPECT_EQ(DdeConnectTo(nullptr, "DOVIVA", "Other"), nullptr);
    HCONV conversation = DdeConnectTo(nullptr, "doviva", "DICTIONARY");  // names compare without case
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(DdeExecuteText(nullptr, conversation, "[open(\"x\")]", 5000), 1);
    EXPECT_EQ(DdeExecuteText(nullptr, nullptr, "[open(\"x\")]", 5000), 0);
    EXPECT_TRUE(DdeDisconnect(conversation));

    EXPECT_TRUE(
        HasLine(LogPath("server"), "cb 4050 fmt=0 hsz1=Dictionary hsz2=- data=5b6f70656e28227822295d00"));
}

}  // namespace
}  // namespace tq::test
