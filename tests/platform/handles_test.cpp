// Every kind of handle comes from one space: a handle is accepted only by the functions of
// its own kind, and a handle whose object is gone is refused by all of them.
#include "platform/kernel/handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/system.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace {

using tq::kernel::HandleKind;
using Value = std::uintptr_t;

// As and Of convert between typed handles and plain integers without changing a bit. That lets a
// test pass a handle of one kind to a function of another, which the handle types would otherwise
// forbid.
template <class H>
H As(Value v) {
    return reinterpret_cast<H>(v);
}
template <class H>
Value Of(H h) {
    return reinterpret_cast<Value>(h);
}

// Gives the GetProcAddress probe a name to find in the built-in library; the function itself is
// not called.
INT_PTR Answer() {
    return 42;
}

// One non-destructive call per kind that succeeds only for a live handle it accepts.
struct Probe {
    // Kind::acceptedBy refers to probes by this exact text, so renaming a probe means changing the
    // sets in Kinds() too.
    const char* name;
    std::function<bool(Value)> accepts;
};

// Each lambda turns its function's own way of failing into false, for example INVALID_FILE_SIZE or
// GMEM_INVALID_HANDLE. GetMapMode and SetBkMode are both here because they tell two kinds of DC
// apart: a memory DC passes both, a metafile DC only SetBkMode.
std::vector<Probe> Probes() {
    return {
        {"IsWindow", [](Value v) { return IsWindow(As<HWND>(v)) != FALSE; }},
        {"IsMenu", [](Value v) { return IsMenu(As<HMENU>(v)) != FALSE; }},
        {"CopyAcceleratorTable", [](Value v) { return CopyAcceleratorTable(As<HACCEL>(v), nullptr, 0) > 0; }},
        {"CursorName", [](Value v) { return *tq::CursorName(As<HCURSOR>(v)) != '\0'; }},
        {"GetObjectType", [](Value v) { return GetObjectType(As<HGDIOBJ>(v)) != 0; }},
        {"GetMapMode", [](Value v) { return GetMapMode(As<HDC>(v)) != 0; }},
        {"SetBkMode", [](Value v) { return SetBkMode(As<HDC>(v), OPAQUE) != 0; }},
        {"GetMetaFileBitsEx", [](Value v) { return GetMetaFileBitsEx(As<HMETAFILE>(v), 0, nullptr) != 0; }},
        {"GetFileSize", [](Value v) { return GetFileSize(As<HANDLE>(v), nullptr) != INVALID_FILE_SIZE; }},
        {"FindNextFile",
         [](Value v) {
             // The search matches a single file, so even a live handle has no next one and the
             // call returns FALSE. The error code decides: anything other than
             // ERROR_INVALID_HANDLE means that the handle was recognised.
             WIN32_FIND_DATA data{};
             return !FindNextFile(As<HANDLE>(v), &data) && GetLastError() != ERROR_INVALID_HANDLE;
         }},
        {"HeapAlloc",
         [](Value v) {
             // The byte is freed again before answering, so the probe leaves nothing behind in a
             // live heap.
             void* p = HeapAlloc(As<HANDLE>(v), 0, 1);
             HeapFree(As<HANDLE>(v), 0, p);
             return p != nullptr;
         }},
        {"GlobalFlags", [](Value v) { return GlobalFlags(As<HGLOBAL>(v)) != GMEM_INVALID_HANDLE; }},
        {"GetProcAddress", [](Value v) { return GetProcAddress(As<HMODULE>(v), "Answer") != nullptr; }},
        {"LockResource", [](Value v) { return LockResource(As<HGLOBAL>(v)) != nullptr; }},
    };
}

// One live object of a kind: how to make it, end it, and which probes take its handle.
struct Kind {
    const char* name;
    // Makes a new object or gets a shared one, and returns its handle as a number; the tests take
    // 0 as failure.
    std::function<Value()> make;
    // Returns true only if the handle was live and its object was ended. It is null for the kinds
    // that are not destroyed here, so it must be tested before it is called.
    std::function<bool(Value)> destroy;
    // Probes not listed here have to refuse the handle, so a new probe that accepts an existing
    // kind must be added to that kind's set.
    std::set<std::string> acceptedBy;
};

// Supplies the table of kinds on top of the window support in UserTest. It is a member function
// because making a window needs the fixture's MakeTop.
class HandleSpaceTest : public tq::test::UserTest {
protected:
    std::string dir = tq::test::MakeScratchDir();

    // Prepares the library and the file that some entries rely on, then returns the table. The
    // lambdas run after this function has returned, so they hold the file path by value; the
    // window entry holds this and must not outlive the fixture.
    std::vector<Kind> Kinds() {
        // Registered in capitals but loaded below in lower case, so the module entry also depends
        // on the name lookup ignoring case.
        tq::RegisterBuiltinLibrary("TQHANDLES.DLL", {{"Answer", &Answer}});
        const std::string file = dir + "/data.bin";
        tq::test::WriteFile(file, "x");
        // Some entries end in a special way. A metafile DC is closed into a metafile, which is
        // then deleted, so a dead DC fails through the null that closing gives. GlobalFree signals
        // success by returning null, hence the comparison with nullptr.
        return {
            {"window",
             [this] { return Of(MakeTop()); },
             [](Value v) { return DestroyWindow(As<HWND>(v)) != 0; },
             {"IsWindow"}},
            {"menu",
             [] { return Of(CreateMenu()); },
             [](Value v) { return DestroyMenu(As<HMENU>(v)) != 0; },
             {"IsMenu"}},
            {"accelerator table",
             [] {
                 // One entry is enough for CopyAcceleratorTable to count 1, which its probe needs
                 // to be above 0.
                 ACCEL a{FVIRTKEY, 'A', 1};
                 return Of(CreateAcceleratorTable(&a, 1));
             },
             [](Value v) { return DestroyAcceleratorTable(As<HACCEL>(v)) != 0; },
             {"CopyAcceleratorTable"}},
            {"pen",
             [] { return Of(CreatePen(PS_SOLID, 1, 0)); },
             [](Value v) { return DeleteObject(As<HGDIOBJ>(v)) != 0; },
             {"GetObjectType"}},
            {"memory DC",
             [] { return Of(CreateCompatibleDC(nullptr)); },
             [](Value v) { return DeleteDC(As<HDC>(v)) != 0; },
             {"GetMapMode", "SetBkMode"}},
            {"metafile DC",
             [] { return Of(CreateMetaFile(nullptr)); },
             [](Value v) { return DeleteMetaFile(CloseMetaFile(As<HDC>(v))) != 0; },
             {"SetBkMode"}},
            {"metafile",
             [] { return Of(CloseMetaFile(CreateMetaFile(nullptr))); },
             [](Value v) { return DeleteMetaFile(As<HMETAFILE>(v)) != 0; },
             {"GetMetaFileBitsEx"}},
            {"file",
             [file] {
                 return Of(CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
             },
             [](Value v) { return CloseHandle(As<HANDLE>(v)) != 0; },
             {"GetFileSize"}},
            {"file search",
             [file] {
                 WIN32_FIND_DATA data{};
                 // The full file name is the pattern, so this first call already takes the only
                 // match and leaves none for the probe.
                 return Of(FindFirstFile(file.c_str(), &data));
             },
             [](Value v) { return FindClose(As<HANDLE>(v)) != 0; },
             {"FindNextFile"}},
            {"heap",
             [] { return Of(HeapCreate(0, 0, 0)); },
             [](Value v) { return HeapDestroy(As<HANDLE>(v)) != 0; },
             {"HeapAlloc"}},
            {"moveable memory",
             [] { return Of(GlobalAlloc(GHND, 16)); },
             [](Value v) { return GlobalFree(As<HGLOBAL>(v)) == nullptr; },
             {"GlobalFlags"}},
            {"module", [] { return Of(LoadLibrary("tqhandles.dll")); }, nullptr, {"GetProcAddress"}},
            {"cursor", [] { return Of(LoadCursor(nullptr, IDC_ARROW)); }, nullptr, {"CursorName"}},
            {"resource",
             [] { return Of(FindResource(nullptr, MAKEINTRESOURCE(61001), RT_DIALOG)); },
             nullptr,
             {"LockResource"}},
        };
    }
};

// Tries every probe on a handle of every kind, while that handle is live.
TEST_F(HandleSpaceTest, AHandleIsAcceptedOnlyByTheFunctionsOfItsOwnKind) {
    const std::vector<Probe> probes = Probes();
    for (const Kind& kind : Kinds()) {
        const Value h = kind.make();
        ASSERT_NE(h, 0u) << kind.name;
        for (const Probe& probe : probes) {
            // Works in both directions: a listed probe must accept and an unlisted one must
            // refuse. For a memory DC that means true from GetMapMode and SetBkMode and false from
            // the other twelve.
            EXPECT_EQ(probe.accepts(h), kind.acceptedBy.count(probe.name) == 1)
                << "a " << kind.name << " handle given to " << probe.name;
        }
        if (kind.destroy) {
            // Ending the object after the probes also shows that none of them destroyed it on the
            // way.
            EXPECT_TRUE(kind.destroy(h)) << kind.name;
        }
    }
}

TEST_F(HandleSpaceTest, AFileHandleIsNoWindowAndAWindowHandleIsNoFile) {
    const std::string path = dir + "/f.txt";
    HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HWND window = MakeTop();
    ASSERT_NE(window, nullptr);

    // Of followed by As passes the very same value under another handle type.
    EXPECT_FALSE(IsWindow(As<HWND>(Of(file))));
    EXPECT_FALSE(DestroyWindow(As<HWND>(Of(file))));
    EXPECT_FALSE(SetWindowText(As<HWND>(Of(file)), "x"));

    DWORD done = 0;
    EXPECT_FALSE(WriteFile(As<HANDLE>(Of(window)), "x", 1, &done, nullptr));
    // Read straight after the failed call, because a later call may set another error.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(As<HANDLE>(Of(window))));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Neither call harmed the other object.
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(WriteFile(file, "x", 1, &done, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(DestroyWindow(window));
}

// The hard case is a stale handle whose slot has a new occupant: finding something in the slot is
// not enough, the value must also belong to the object that is there now.
TEST_F(HandleSpaceTest, ADestroyedHandleOfEachKindIsRefusedEvenAfterItsSlotIsUsedAgain) {
    const std::vector<Probe> probes = Probes();
    // Not const, because two more kinds are added below. Their empty acceptedBy sets are not read
    // here, as this test expects every probe to refuse.
    std::vector<Kind> kinds = Kinds();
    // Hooks and modules freed to nothing have no probe of their own but end the same way.
    kinds.push_back({"message hook",
                     [] {
                         return Of(SetWindowsHookEx(
                             WH_MSGFILTER, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0));
                     },
                     [](Value v) { return UnhookWindowsHookEx(As<HHOOK>(v)) != 0; },
                     {}});
    kinds.push_back({"loaded library",
                     [] { return Of(LoadLibrary("libm.so.6")); },
                     [](Value v) { return FreeLibrary(As<HMODULE>(v)) != 0; },
                     {}});
    for (const Kind& kind : kinds) {
        if (!kind.destroy)
            continue;  // lives as long as the process
        // The order matters: the first object must be gone before the second is made, or its slot
        // could not be used again.
        const Value old = kind.make();
        ASSERT_NE(old, 0u) << kind.name;
        ASSERT_TRUE(kind.destroy(old)) << kind.name;
        const Value again = kind.make();  // most likely in the slot just freed
        ASSERT_NE(again, 0u) << kind.name;
        EXPECT_NE(again, old) << kind.name;
        for (const Probe& probe : probes) {
            // The second object is still alive here, so a lookup that ignored the difference
            // between the two values would wrongly succeed.
            EXPECT_FALSE(probe.accepts(old))
                << "a destroyed " << kind.name << " handle given to " << probe.name;
        }
        // Destroying the old handle again must fail and must also leave the new object alone,
        // which the next line proves by destroying that one successfully.
        EXPECT_FALSE(kind.destroy(old)) << "a " << kind.name << " destroyed twice";
        EXPECT_TRUE(kind.destroy(again)) << kind.name;
    }
}

TEST_F(HandleSpaceTest, WindowManagerHandlesFitThirtyOneBitsAndTheRestNeedMore) {
    HWND window = MakeTop();
    HMENU menu = CreateMenu();
    HGDIOBJ pen = CreatePen(PS_SOLID, 1, 0);
    HGLOBAL block = GlobalAlloc(GHND, 4);
    // These values must survive being stored in 32 bits, so they lie from 0x10000 to 0x7FFFFFFF.
    // Bit 31 has to be clear: 0x80000000 read as a signed LONG would widen to 0xFFFFFFFF80000000,
    // another value.
    for (Value narrow : {Of(window), Of(menu), Of(LoadCursor(nullptr, IDC_ARROW))}) {
        EXPECT_GT(narrow, 0xFFFFu);  // never a resource ordinal, control id or HWND_BROADCAST
        EXPECT_LT(narrow, Value{1} << 31);
        // A window handle that went through a 32-bit field, signed or not, is the same handle.
        EXPECT_EQ(static_cast<Value>(static_cast<LONG_PTR>(static_cast<LONG>(narrow))), narrow);
    }
    for (Value wide : {Of(pen), Of(block)}) {
        // At least one bit above the low 32 is set, so cutting the value always changes it and the
        // loss can be noticed.
        EXPECT_GE(wide, Value{1} << 32);
        // Cut to 32 bits it names nothing.
        const Value cut = static_cast<DWORD>(wide);
        EXPECT_EQ(GetObjectType(As<HGDIOBJ>(cut)), 0u);
        EXPECT_EQ(GlobalFlags(As<HGLOBAL>(cut)), GMEM_INVALID_HANDLE);
    }
    DeleteObject(pen);
    GlobalFree(block);
    DestroyMenu(menu);
    DestroyWindow(window);
}

TEST(HandleSpace, ValuesThatWereNeverHandedOutAreRefusedByEveryKind) {
    // A live object has to exist, because several of the junk values are derived from its handle.
    const Value live = tq::kernel::AddHandle(HandleKind::DdeData, std::make_shared<int>(7));
    ASSERT_NE(live, 0u);
    // The values near live differ from it by a small step, by one high bit, or by the loss of the
    // high half. The last one is an ordinary address, that of the array itself. The cut value only
    // counts as junk because handles of this kind need more than 32 bits.
    const Value junk[] = {0,
                          ~Value{0},  // INVALID_HANDLE_VALUE
                          1,
                          COLOR_WINDOW + 1,
                          0xFFFF,  // HWND_BROADCAST
                          live + 32,
                          live - 32,
                          live + (Value{1} << 32),
                          static_cast<DWORD>(live),
                          reinterpret_cast<Value>(&junk)};
    for (Value v : junk) {
        // Goes through the numbers 0 to 31 whether or not a kind has that number; PeekHandle has
        // to answer null either way.
        for (int kind = 0; kind < 32; ++kind) {
            EXPECT_EQ(tq::kernel::PeekHandle(v, static_cast<HandleKind>(kind)), nullptr)
                << v << " as kind " << kind;
        }
        EXPECT_EQ(tq::kernel::KindOfHandle(v), HandleKind::None) << v;
    }
    // The same handle is still found under its own kind and refused under another, so the refusals
    // above do not come from an empty space.
    EXPECT_EQ(tq::kernel::KindOfHandle(live), HandleKind::DdeData);
    EXPECT_EQ(tq::kernel::PeekHandle(live, HandleKind::DdeString), nullptr);
    EXPECT_NE(tq::kernel::RemoveHandle(live, HandleKind::DdeData), nullptr);
}

// Each round removes its handle before the next one is added, so a single slot could serve all of
// them. With 3 generations to a slot, 12 rounds have to move on through at least four slots.
TEST(HandleSpace, ASlotWhoseGenerationsAreUsedUpRetiresSoNoValueComesBack) {
    const HandleKind kind = HandleKind::DdeConversation;
    tq::kernel::test_hooks::LimitHandleGenerations(kind, 3);
    std::set<Value> seen;
    for (int i = 0; i < 12; ++i) {
        const Value h = tq::kernel::AddHandle(kind, std::make_shared<int>(i));
        ASSERT_NE(h, 0u);
        // insert reports false in second when the value is already in the set, which catches any
        // repeat among the twelve.
        EXPECT_TRUE(seen.insert(h).second) << "value " << h << " handed out twice";
        ASSERT_NE(tq::kernel::RemoveHandle(h, kind), nullptr);
    }
    for (Value old : seen) {
        EXPECT_EQ(tq::kernel::PeekHandle(old, kind), nullptr);
    }
    // The limit is state shared by the whole process, so it is reset for the tests that run later.
    tq::kernel::test_hooks::LimitHandleGenerations(kind, 0);
}

// Handles are looked up without the kind's lock: a lookup on one thread while another
// thread grows the same kind by many chunks, and frees and reuses slots, still finds its own
// object and never another occupant of a slot it once held.
TEST(HandleSpace, LookupsOnOneThreadHoldWhileAnotherGrowsAndReusesTheKind) {
    const HandleKind kind = HandleKind::DdeData;
    auto mine = std::make_shared<int>(7);
    const Value held = tq::kernel::AddHandle(kind, mine);
    // Added and removed before the thread starts, so its slot is free for the other thread to take
    // while the old value is being looked up.
    const Value gone = tq::kernel::AddHandle(kind, std::make_shared<int>(8));
    ASSERT_NE(tq::kernel::RemoveHandle(gone, kind), nullptr);
    std::atomic<bool> done{false};
    std::thread grower([&] {
        std::vector<Value> made;
        // The first round makes the kind grow to 20000 more live handles; once they are released,
        // the later rounds can reuse those slots with new values.
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 20000; ++i)
                made.push_back(tq::kernel::AddHandle(kind, std::make_shared<int>(i)));
            for (Value v : made)
                tq::kernel::RemoveHandle(v, kind);
            made.clear();
        }
        done = true;
    });
    long lookups = 0;
    // The second condition forces at least one pass, even if the other thread finishes before this
    // loop begins.
    while (!done || lookups == 0) {
        // Compares addresses, not contents: another object holding 7 would not pass.
        ASSERT_EQ(tq::kernel::PeekHandle(held, kind), mine.get());
        ASSERT_EQ(tq::kernel::PeekHandle(gone, kind), nullptr);
        ++lookups;
    }
    grower.join();
    // RemoveHandle gives back the stored shared pointer, which must still be the one put in at the
    // start.
    EXPECT_EQ(tq::kernel::RemoveHandle(held, kind), mine);
}

// Memory running out while the space grows is a failed call with ERROR_NOT_ENOUGH_MEMORY,
// never an exception through a C-style function; releasing needs no memory at all, so
// handles still go back and their slots serve the next calls.
TEST(HandleSpace, RunningOutOfMemoryFailsTheCallAndReleasingStillWorks) {
    struct Case {
        const char* name;
        HandleKind kind;
        std::function<Value()> make;
        std::function<bool(Value)> release;
    };
    const Case cases[] = {
        {"GlobalAlloc", HandleKind::GlobalMemory, [] { return Of(GlobalAlloc(GHND, 16)); },
         [](Value v) { return GlobalFree(As<HGLOBAL>(v)) == nullptr; }},
        {"CreateSolidBrush", HandleKind::GdiObject, [] { return Of(CreateSolidBrush(RGB(1, 2, 3))); },
         [](Value v) { return DeleteObject(As<HGDIOBJ>(v)) != FALSE; }},
        {"CreateMenu", HandleKind::Menu, [] { return Of(CreateMenu()); },
         [](Value v) { return DestroyMenu(As<HMENU>(v)) != FALSE; }},
    };
    // Also ends the fill loop below if the expected failure never comes.
    constexpr std::size_t kBound = 1u << 20;  // more than the slots earlier calls left free
    for (const Case& c : cases) {
        // Stays in force for this kind until the call with 0 further down, so both the filling and
        // the releasing run without room to grow.
        tq::kernel::test_hooks::FailHandleSpaceGrowth(c.kind, 1 << 30);
        // The slots left free are used up first; the next call needs room that is not there.
        std::vector<Value> made;
        // Cleared so that the error checked below must come from the calls in the loop.
        SetLastError(0);
        Value v = 0;
        // The size is tested first, so on reaching the bound no further object is made and v keeps
        // its last nonzero value, which the next check then reports.
        while (made.size() < kBound && (v = c.make()) != 0)
            made.push_back(v);
        EXPECT_EQ(v, 0u) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << c.name;
        for (Value h : made)
            EXPECT_TRUE(c.release(h)) << c.name;
        // Growth is still blocked, so each success must come from a released slot. Every object is
        // released at once, so one free slot is enough for a round.
        for (std::size_t i = 0; i < made.size(); ++i) {
            const Value again = c.make();
            EXPECT_NE(again, 0u) << c.name << ": a released slot serves again";
            EXPECT_TRUE(c.release(again)) << c.name;
        }
        tq::kernel::test_hooks::FailHandleSpaceGrowth(c.kind, 0);
        std::vector<Value> grown;
        // Makes one object more than fitted before: if 100 had fitted, this makes 101, and the
        // last one needs new room. Since it runs at least once, grown is never empty when back()
        // is read.
        for (std::size_t i = 0; i <= made.size(); ++i)
            grown.push_back(c.make());
        EXPECT_NE(grown.back(), 0u) << c.name << ": with memory back the space grows";
        for (Value h : grown)
            c.release(h);
    }
}

}  // namespace
