// Every writer that puts new content in place of a user's file goes through the one file
// replacement: cut off at any step, the old file stays whole and nothing is left beside it;
// a new file follows the umask and a replaced one keeps its mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/bitmaps.h"
#include "foundation/directories.h"
#include "foundation/files/file_io.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file_replace.h"
#include "platform/kernel/profile.h"
#include "platform/user/automation.h"
#include "tests/support/test_env.h"

namespace {

using tq::test_hooks::ReplaceStep;

// Lists the bare names of all entries in the directory, so a temporary left beside the target
// shows up as an extra element. The iteration order is unspecified, which does no harm while the
// tests expect exactly one name.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// Changes one key, so on the old INI text it turns Name=old into Name=new; with no file there it
// has to create one.
bool WriteIni(const std::string& path) {
    return WritePrivateProfileString("Model", "Name", "new", path.c_str()) != FALSE;
}

bool WriteModelFile(const std::string& path) {
    char name[tq::kPathChars];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    FileStream* stream = OpenFileStream(nullptr, name, kFileCreate);
    if (!stream)
        return false;
    WriteTextLine("new model", stream, 1, 1);
    // Success is judged by the close alone; the result of writing the line isn't looked at.
    return CloseFileStream(stream) == 1;
}

bool WriteSavedText(const std::string& path) {
    // The answer is queued only if the file exists, because an answer nobody uses would still be
    // pending in TearDown and fail the test.
    if (std::filesystem::exists(path))
        tq::automation::AnswerMessageBox("already exists", IDYES);
    char text[] = "line one\r\nline two\r\n";
    return SaveTextFile(nullptr, text, path.c_str()) == 1;
}

bool WritePng(const std::string& path) {
    // No initial bits are given, so the pixel values are undefined; the tests may compare the
    // result with the old text but not with a fixed image.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    const bool ok = tq::gdi::SaveBitmapPng(bitmap, path);
    DeleteObject(bitmap);
    return ok;
}

bool WriteBmp(const std::string& path) {
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    const bool ok = WriteBmpFile(nullptr, path.c_str(), bitmap, nullptr) == 1;
    DeleteObject(bitmap);
    return ok;
}

bool WriteMetafile(const std::string& path) {
    HDC recorder = CreateMetaFile(nullptr);
    Rectangle(recorder, 0, 0, 10, 10);
    HMETAFILE picture = CloseMetaFile(recorder);
    HMETAFILE saved = CopyMetaFile(picture, path.c_str());
    DeleteMetaFile(picture);
    // The copy has its own handle, so both it and the source are deleted; a null copy is the
    // failure result.
    if (saved)
        DeleteMetaFile(saved);
    return saved != nullptr;
}

bool WritePdf(const std::string& path) {
    // The target path goes in as the output port, which is why the output name in DOCINFO stays
    // null.
    HDC printer = CreateDC(TQ_PDF_DRIVER, "PDF", path.c_str(), nullptr);
    DOCINFO info{sizeof(DOCINFO), "Model", nullptr, nullptr, 0};
    bool ok = StartDoc(printer, &info) > 0 && StartPage(printer) > 0;
    ok = ok && Rectangle(printer, 10, 10, 100, 100) && EndPage(printer) > 0;
    // EndDoc stands left of && so that it runs even after an earlier call failed, while ok still
    // carries that failure into the result.
    ok = EndDoc(printer) > 0 && ok;
    DeleteDC(printer);
    return ok;
}

// A null box means that no answer is queued for that stage.
struct Writer {
    const char* name;
    std::function<bool(const std::string&)> write;
    // Boxes the file layer shows when it cannot open the file or cannot finish it.
    const char* boxOnOpen = nullptr;
    const char* boxOnFinish = nullptr;
};

class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override { tq::automation::ClearAnswers(); }
    void TearDown() override {
        // The hooks outlast the fixture object, and both tests end with named temporaries switched
        // on, so they are reset here for whatever runs next.
        tq::test_hooks::FailFileReplacementAt(ReplaceStep::kNone);
        tq::test_hooks::UseNamedTemporaries(false);
        // An answer still queued means that an expected message box never came up.
        EXPECT_EQ(tq::automation::PendingAnswers(), std::vector<std::string>{});
    }
};

const Writer kWriters[] = {
    {"INI", WriteIni},
    {"model file", WriteModelFile, "Can't open the file", "Unable to write"},
    {"saved text", WriteSavedText, "Can't open the file", "Unable to write"},
    {"bitmap", WriteBmp, "Can't open the file", "Unable to write"},
    {"metafile", WriteMetafile},
    {"PNG", WritePng},
    {"PDF", WritePdf},
};

TEST_F(FileReplacementTest, EveryWriterCutOffAtAnyStepLeavesTheOldFile) {
    const ReplaceStep steps[] = {ReplaceStep::kCreate, ReplaceStep::kWrite, ReplaceStep::kSync,
                                 ReplaceStep::kRename};
    // Valid INI text, so WriteIni has a key to replace, and different from what the writers
    // produce, so the final inequality check means something.
    const std::string old = "[Model]\r\nName=old\r\n";
    // With a temporary that has no name, and with a named one as where a file system refuses
    // unnamed files.
    for (const bool named : {false, true})
        for (const Writer& w : kWriters) {
            tq::test_hooks::UseNamedTemporaries(named);
            const std::string dir = tq::test::MakeScratchDir();
            const std::string path = dir + "/kept";
            // Written once for all four steps: each failed attempt must leave it intact for the
            // next one.
            tq::test::WriteFile(path, old);
            for (const ReplaceStep step : steps) {
                SCOPED_TRACE(std::string(w.name) + " cut off at step " +
                             std::to_string(static_cast<int>(step)));
                // Only kCreate fails at opening; kWrite, kSync and kRename show up when the file
                // is finished. For the bitmap writer that gives "Can't open the file" once, then
                // "Unable to write" three times.
                const char* box = step == ReplaceStep::kCreate ? w.boxOnOpen : w.boxOnFinish;
                if (box)
                    tq::automation::AnswerMessageBox(box, IDOK);
                tq::test_hooks::FailFileReplacementAt(step);
                EXPECT_FALSE(w.write(path));
                tq::test_hooks::FailFileReplacementAt(ReplaceStep::kNone);
                EXPECT_EQ(tq::test::ReadFile(path), old);
                EXPECT_EQ(Names(dir), std::vector<std::string>{"kept"});
            }
            SCOPED_TRACE(w.name);
            // With no failure set, the same writer must succeed on the same path. This shows that
            // the refusals above came from the hook and that they left nothing that blocks a later
            // write.
            EXPECT_TRUE(w.write(path));
            EXPECT_NE(tq::test::ReadFile(path), old);
            EXPECT_EQ(Names(dir), std::vector<std::string>{"kept"});
        }
}

TEST_F(FileReplacementTest, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
    struct Case {
        mode_t umask;
        mode_t existing;  // 0: a new file
        mode_t expected;
    };
    // New files start from 0666 less the umask: 0666 with 022 gives 0644, with 077 gives 0600. The
    // last two cases tell keeping from recomputing: 0664 under 077 would otherwise drop to 0600,
    // and 0600 under 022 would widen to 0644.
    const Case cases[] = {
        {022, 0, 0644}, {077, 0, 0600}, {002, 0, 0664}, {077, 0664, 0664}, {022, 0600, 0600},
    };
    for (const bool named : {false, true})
        for (const Writer& w : kWriters) {
            tq::test_hooks::UseNamedTemporaries(named);
            const std::string dir = tq::test::MakeScratchDir();
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(w.name) + (named ? ", named temporary" : "") + ", umask 0" +
                             std::to_string(c.umask) + ", existing " + std::to_string(c.existing));
                const std::string path = dir + "/file";
                // Cases share one path, so the previous case's file and its mode must go first;
                // removing a missing file is no error.
                std::filesystem::remove(path);
                if (c.existing != 0) {
                    tq::test::WriteFile(path, "old");
                    // Set explicitly, since the mode of a freshly created file would depend on the
                    // umask in force.
                    ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
                }
                // The umask belongs to the whole process. It is restored before the assertion
                // below, which returns from the test on failure and would otherwise leave, say,
                // 077 in force for later tests.
                const mode_t before = ::umask(c.umask);
                const bool written = w.write(path);
                ::umask(before);
                ASSERT_TRUE(written);
                struct stat st {};
                ASSERT_EQ(::stat(path.c_str(), &st), 0);
                // The mask drops the file type bits and keeps the permissions along with setuid,
                // setgid and sticky, so a stray special bit fails too.
                EXPECT_EQ(st.st_mode & 07777, c.expected);
                EXPECT_EQ(Names(dir), std::vector<std::string>{"file"});
            }
        }
}

}  // namespace
