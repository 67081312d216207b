/*
 * Checks what happens when a window or timer procedure throws for want of memory. The message
 * value that reaches the procedure picks the exception, so each route into a procedure can be
 * tried with the same few faults. The routes must turn a memory fault into a zero result, an error
 * code and one call of the installed handler, while another exception passes through to the
 * caller. The handler reports through a global counter, which is reset before each case.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "platform/kernel/out_of_memory.h"
#include "platform/windows.h"
#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

// A global because the handler is a plain function pointer, so its lambda cannot capture anything.
int g_told = 0;

// A window or timer procedure whose work needs more memory than there is.
void Overspend(UINT how) {
    if (how == 1)
        throw std::bad_alloc();
    // Asking for one more than max_size makes reserve throw before it allocates, so the machine's
    // real memory does not matter.
    if (how == 2)
        std::vector<char>().reserve(std::vector<char>().max_size() + 1);  // length_error
    throw std::runtime_error("a fault, not memory");
}

LRESULT CALLBACK GreedyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER)
        Overspend(static_cast<UINT>(wParam));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A timer procedure gets no wParam, so the timer's id chooses the fault.
void CALLBACK GreedyTimer(HWND, UINT, UINT_PTR id, DWORD) {
    Overspend(static_cast<UINT>(id));
}

class OutOfMemoryTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_told = 0;
        // The former handler is kept for TearDown, because the setting outlives the fixture.
        former = SetOutOfMemoryHandler([] { ++g_told; });
        WNDCLASS wc{};
        wc.lpfnWndProc = GreedyProc;
        wc.lpszClassName = "TestGreedy";
        RegisterClass(&wc);
        greedy = CreateWindow("TestGreedy", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr);
    }
    void TearDown() override {
        // The window goes before its class, since a class with living windows cannot be
        // unregistered.
        DestroyWindow(greedy);
        UnregisterClass("TestGreedy", nullptr);
        SetOutOfMemoryHandler(former);
        UserTest::TearDown();
    }
    HWND greedy = nullptr;
    OutOfMemoryHandler former = nullptr;
};

TEST_F(OutOfMemoryTest, EveryWayIntoAProcedureAnswersZeroSetsTheErrorAndTellsOnce) {
    struct Case {
        const char* way;
        UINT how;
    };
    const Case cases[] = {{"SendMessage", 1},     {"SendMessage", 2},     {"CallWindowProc", 1},
                          {"DispatchMessage", 1}, {"timer procedure", 1}, {"timer procedure", 2}};
    for (const Case& c : cases) {
        g_told = 0;
        SetLastError(0);
        const std::string way = c.way;
        // Starts at -1 so that the expected 0 must come from the call.
        LRESULT result = -1;
        if (way == "SendMessage") {
            result = SendMessage(greedy, WM_USER, c.how, 0);
        } else if (way == "CallWindowProc") {
            result = CallWindowProc(GreedyProc, greedy, WM_USER, c.how, 0);
        } else if (way == "DispatchMessage") {
            const MSG msg{greedy, WM_USER, c.how, 0, 0, {}};
            result = DispatchMessage(&msg);
        } else {
            SetTimer(greedy, c.how, 10, GreedyTimer);
            // The message is built by hand, so the test need not wait for the 10 ms timer. Its
            // lParam holds the procedure, which sends the dispatch there and not to GreedyProc.
            const MSG msg{greedy, WM_TIMER, c.how, reinterpret_cast<LPARAM>(&GreedyTimer), 0, {}};
            result = DispatchMessage(&msg);
            // Without this the timer could fire during a later case and add to the count.
            KillTimer(greedy, c.how);
        }
        EXPECT_EQ(result, 0) << way << " " << c.how;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << way << " " << c.how;
        EXPECT_EQ(g_told, 1) << way << " " << c.how;
        // The fault must cost one message, not the window.
        EXPECT_TRUE(IsWindow(greedy)) << way;
    }
}

TEST_F(OutOfMemoryTest, OtherFaultsAreNotTakenForMemory) {
    // The value 3 matches neither memory case, so Overspend ends in its runtime_error.
    EXPECT_THROW(SendMessage(greedy, WM_USER, 3, 0), std::runtime_error);
    EXPECT_EQ(g_told, 0);
}

}  // namespace
}  // namespace tq::test
