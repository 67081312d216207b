// Names, paths, text lines, wrapped and hex texts, open modes and whole files, on real files in
// a scratch folder. A file-size limit stands in for a full disk, so a failed write is shown
// to keep the old file and to be reported.

#include "foundation/files/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory_block.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_replace.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/user/automation.h"
#include "platform/user/message_box.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/folder_listing.h"
#include "tests/support/test_env.h"

namespace {

using tq::test::MakeScratchDir;

// An unreadable working folder gives an empty string, which makes the comparisons with it fail
// visibly.
std::string Cwd() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

// Lists the names in a folder without the two dot entries. Tests use it to show that a failed or
// abandoned write leaves no extra file behind. The first name comes with the opening call, hence
// the loop that tests at its end.
std::vector<std::string> ListFolder(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((dir + "/*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFile(find, &data));
    FindClose(find);
    return names;
}

// Each test gets its own scratch folder, because a new fixture object is made for every test.
// Message boxes are answered from a queue filled in advance.
class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override { tq::automation::ClearAnswers(); }
    // An answer left in the queue means an expected box was not shown, so this check turns each
    // ExpectBox into a requirement.
    void TearDown() override { EXPECT_EQ(tq::automation::PendingAnswers(), std::vector<std::string>{}); }
    // The box the next step must show, answered with OK.
    static void ExpectBox(const char* textPart) { tq::automation::AnswerMessageBox(textPart, IDOK); }
    std::string dir = MakeScratchDir();
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string Read(const std::string& name) const { return tq::test::ReadFile(Path(name)); }
    void Write(const std::string& name, const std::string& bytes) const {
        tq::test::WriteFile(Path(name), bytes);
    }

    // Opens a stream on a file of the scratch folder.
    FileStream* Open(const std::string& name, int mode) const {
        // The path goes over in a writable buffer of the full path size, which has to hold the
        // scratch folder and the name together.
        char path[tq::kPathChars];
        std::strcpy(path, Path(name).c_str());
        return OpenFileStream(nullptr, path, mode);
    }
    // Runs the body on a newly created file and returns the bytes on disk. They are read after the
    // close, because a created file takes its final name only then.
    std::string WriteWith(const std::string& name, const std::function<void(FileStream*)>& body) const {
        FileStream* stream = Open(name, kFileCreate);
        EXPECT_NE(stream, nullptr);
        if (!stream)
            return {};
        body(stream);
        EXPECT_EQ(CloseFileStream(stream), 1);
        return Read(name);
    }
    static std::string Text(HGLOBAL handle) {
        if (!handle)
            return "<none>";
        auto* p = static_cast<const char*>(GlobalLock(handle));
        // The search for the end is bounded by the block size, so a block without a closing NUL is
        // not read past its end.
        std::string text(p, strnlen(p, GlobalSize(handle)));
        GlobalUnlock(handle);
        FreeGlobalHandle(handle);
        return text;
    }
};

TEST_F(FileIoTest, NormalizesNamesWithoutCuttingThem) {
    const std::string here = Cwd();
    // The extension is added only where the name has none: "notes." gets no second dot, and the
    // dot that starts ".profile" does not count. Wildcards, an empty name and paths that end as a
    // folder are refused.
    struct Case {
        std::string in;
        const char* extension;
        int ok;
        std::string out;
    } cases[] = {
        {"customers.model.cdm", nullptr, 1, here + "/customers.model.cdm"},
        {"notes", "txt", 1, here + "/notes.txt"},
        {"notes.", "txt", 1, here + "/notes.txt"},
        {"notes.md", "txt", 1, here + "/notes.md"},
        {".profile", "txt", 1, here + "/.profile.txt"},
        {"/a/b/../c/m.cdm", "cdm", 1, "/a/c/m.cdm"},
        {"a*b.cdm", nullptr, 0, ""},
        {"what?.cdm", nullptr, 0, ""},
        {"", nullptr, 0, ""},
        {"/a/..", nullptr, 0, ""},
        {"/a/b/", "txt", 0, ""},
        {"/" + std::string(tq::kPathChars, 'x'), nullptr, 0, ""},  // too long: refused, never cut
    };
    for (const auto& c : cases) {
        // The spare ten bytes let the over-long case be passed in whole: a slash and kPathChars
        // letters plus the NUL still fit, so the refusal comes from the function and not from the
        // test's buffer.
        std::vector<char> path(tq::kPathChars + 10);
        if (c.in.size() < path.size())
            std::strcpy(path.data(), c.in.c_str());
        EXPECT_EQ(NormalizeFileName(path.data(), c.extension), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(std::string(path.data()), c.out) << c.in;
        }
    }
}

TEST_F(FileIoTest, SplitsAndJoinsPaths) {
    char drive = 'X', directory[tq::kPathChars], name[tq::kPathChars], out[tq::kPathChars];
    // The drive starts as 'X' and must be set to 0, as these paths have no drive. The directory
    // keeps its final slash, so directory and name joined give the input again.
    EXPECT_EQ(SplitPath("/home/u/m.cdm", &drive, directory, name), 1);
    EXPECT_EQ(drive, 0);
    EXPECT_STREQ(directory, "/home/u/");
    EXPECT_STREQ(name, "m.cdm");
    SplitPath("/m.cdm", nullptr, directory, name);
    EXPECT_STREQ(directory, "/");

    // Exactly one slash separates the parts, whether the directory brings it or not. An empty
    // directory adds none, so the name stays relative.
    struct Join {
        const char* directory;
        const char* name;
        const char* out;
    } joins[] = {{"/a/", "b", "/a/b"}, {"/a", "b", "/a/b"}, {"/", "b", "/b"}, {"", "b", "b"}};
    for (const auto& j : joins) {
        EXPECT_EQ(JoinPath(out, j.directory, j.name), 1);
        EXPECT_STREQ(out, j.out);
    }
    EXPECT_EQ(BuildPath(out, 0, "/home/u/", "m.cdm"), 1);
    EXPECT_STREQ(out, "/home/u/m.cdm");
    // A relative directory is completed with the working folder, unlike in the join above.
    EXPECT_EQ(BuildPath(out, 0, "sub", "m"), 1);
    EXPECT_EQ(std::string(out), Cwd() + "/sub/m");

    EXPECT_EQ(GetPathFileName(out, "/x/y/z.pdm"), 1);
    EXPECT_STREQ(out, "z.pdm");
    EXPECT_EQ(GetPathDrive("/x"), 0);
    char path[] = "/x/y/";
    RemoveTrailingBackslash(path);
    EXPECT_STREQ(path, "/x/y");
    // The root is its own slash, and removing it would leave an empty path.
    char root[] = "/";
    RemoveTrailingBackslash(root);
    EXPECT_STREQ(root, "/");
}

TEST_F(FileIoTest, ExtensionsAreTheTextAfterTheLastDot) {
    struct Case {
        // The short form keeps at most three characters, while the comparison uses the whole
        // extension and ignores case. So x.json gives "jso" but matches "json" only. An empty
        // question asks whether there is any extension at all.
        const char* path;
        const char* ext3;
        int has;
        const char* asked;
        int matches;
    } cases[] = {
        {"x.model.cdm", "cdm", 1, "CDM", 1}, {"x.json", "jso", 1, "jso", 0},  // the whole extension counts
        {"x.json", "jso", 1, "json", 1},     {"/a.b/file", "", 0, "b", 0},
        {".profile", "", 0, "profile", 0},
    };
    for (const auto& c : cases) {
        // Room for three characters and the NUL.
        char out[4];
        EXPECT_EQ(GetFileExtension(out, c.path), c.has) << c.path;
        EXPECT_STREQ(out, c.ext3) << c.path;
        EXPECT_EQ(HasFileExtension(c.path, ""), c.has) << c.path;
        EXPECT_EQ(HasFileExtension(c.path, c.asked), c.matches) << c.path << " " << c.asked;
    }

    // Only the last dot of the name itself counts: "DIR.X" is left alone and "a.tar.gz" becomes
    // "a.tar.cdm". An empty extension removes the old one together with its dot.
    struct Replace {
        const char* in;
        const char* extension;
        const char* out;
    } replaces[] = {
        {"/d/DIR.X/FILE", "cdm", "/d/DIR.X/FILE.cdm"},
        {"FILE.TXT", "", "FILE"},
        {"a.tar.gz", "cdm", "a.tar.cdm"},
        {"m.model.cdm", "cns", "m.model.cns"},
        {".profile", "txt", ".profile.txt"},
    };
    for (const auto& r : replaces) {
        char path[tq::kPathChars];
        std::strcpy(path, r.in);
        EXPECT_EQ(ReplaceFileExtension(path, r.extension), 1);
        EXPECT_STREQ(path, r.out);
    }
    char empty[4] = "";
    // There is no name to put an extension on, so the call is refused.
    EXPECT_EQ(ReplaceFileExtension(empty, "txt"), 0);
}

TEST_F(FileIoTest, ChangesDirectoriesWithoutDrives) {
    const std::string before = Cwd();
    EXPECT_EQ(ChangeDirectory((dir + "/").c_str()), 1);
    char out[tq::kPathChars];
    ASSERT_NE(GetCurrentDirUpper(out), nullptr);
    char real[4096];
    // The working folder is reported with links resolved, so the expected text has to be resolved
    // too.
    ASSERT_TRUE(::realpath(dir.c_str(), real));
    EXPECT_STREQ(out, real);  // never upper-cased: Linux names are case-sensitive
    EXPECT_EQ(GetCurrentDriveLetter(), 0);
    EXPECT_EQ(SetCurrentDrive('D'), 0);
    EXPECT_EQ(ChangeDirectory(Path("missing").c_str()), 0);
    EXPECT_EQ(MakeDirectory(Path("made").c_str()), 1);
    // A folder that already exists counts as a failure.
    EXPECT_EQ(MakeDirectory(Path("made").c_str()), 0);
    // Later tests build expected paths from the working folder, so it has to be put back.
    ASSERT_EQ(ChangeDirectory(before.c_str()), 1);
}

// The third argument of the line writers asks for the conversion to OEM and the fourth, where
// present, for the line end. Without conversion the byte E8 goes out as it is, and of the 300
// letters 252 are written.
TEST_F(FileIoTest, TextLinesEndInCrLfAndCarryOemText) {
    std::string bytes = WriteWith("lines.txt", [](FileStream* s) {
        EXPECT_EQ(WriteTextLine("Mod\xe8le", s, 1, 1), 1);  // è in 1252 is 0x8A in code page 850
        EXPECT_EQ(WriteTextLine("raw\xe8", s, 0, 1), 1);
        EXPECT_EQ(WriteTextLine(std::string(300, 'x').c_str(), s, 0, 1), 1);
        EXPECT_EQ(WriteCharLine('c', s, 0, 1), 1);
        // Written without a line end, so the Ctrl-Z follows the digits directly and the last line
        // has no CR LF.
        EXPECT_EQ(WriteNumberLine(-42, s, 0), 1);
        EXPECT_EQ(WriteCtrlZ(s), 1);
    });
    EXPECT_EQ(bytes, "Mod\x8ale\r\nraw\xe8\r\n" + std::string(252, 'x') + "\r\nc\r\n-42\x1a");

    FileStream* s = Open("lines.txt", kFileRead);
    ASSERT_NE(s, nullptr);
    char line[1100];
    EXPECT_EQ(ReadTextLine(s, line, 1024, 1), 6);
    EXPECT_STREQ(line, "Mod\xe8le");
    EXPECT_EQ(ReadTextLine(s, line, 1024, 0), 4);
    // A limit of -1 still returns the full 252 characters, so the caller's buffer must be large
    // enough by itself.
    EXPECT_EQ(ReadTextLine(s, line, -1, 0), 252);
    EXPECT_EQ(ReadTextLine(s, line, 1024, 0), 1);
    EXPECT_EQ(ReadTextLine(s, line, 1024, 0), 3);
    EXPECT_STREQ(line, "-42");
    EXPECT_EQ(tq::IsStreamAtEnd(s), 1);  // Ctrl-Z ends a text stream
    EXPECT_EQ(ReadTextLine(s, line, 1024, 0), 0);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(CloseFileStream(s), 1);

    // In a binary stream Ctrl-Z is an ordinary byte and does not end the stream.
    s = Open("lines.txt", kFileRead + kFileBinary);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i)
        ReadTextLine(s, line, 1024, 0);
    EXPECT_EQ(ReadTextLine(s, line, 1024, 0), 3);  // "-42" then Ctrl-Z, trimmed as a control character
    EXPECT_EQ(tq::IsStreamAtEnd(s), 1);
    CloseFileStream(s);
}

TEST_F(FileIoTest, ReadsLinesInPiecesAndTrimsTheirEnds) {
    Write("r.txt", "0123456789\r\nab \t\r\n\r\nlast\rline\n");
    FileStream* s = Open("r.txt", kFileRead);
    ASSERT_NE(s, nullptr);
    char line[64];
    // A limit of 0 has no room even for the NUL. It consumes nothing, as the next read still
    // starts at the first digit.
    EXPECT_EQ(ReadTextLine(s, line, 0, 0), 0);
    // The limit includes the NUL, so 5 gives four characters. The rest of the line stays in the
    // stream and is returned by the next read.
    EXPECT_EQ(ReadTextLine(s, line, 5, 0), 4);
    EXPECT_STREQ(line, "0123");
    EXPECT_EQ(ReadTextLine(s, line, 64, 0), 6);
    EXPECT_STREQ(line, "456789");
    EXPECT_EQ(ReadTextLine(s, line, 64, 0), 2);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(ReadTextLine(s, line, 64, 0), 0);  // an empty line
    // An empty line and the end of the stream both return 0, so a reading loop has to ask for the
    // end separately.
    EXPECT_EQ(tq::IsStreamAtEnd(s), 0);
    EXPECT_EQ(ReadTextLine(s, line, 64, 0), 9);  // a lone CR is no line end
    EXPECT_STREQ(line, "last\rline");
    EXPECT_EQ(tq::IsStreamAtEnd(s), 1);
    CloseFileStream(s);
}

// The line rules, one character at a time: what a whole line keeps, whether it was cut, the
// backslashes ending it and where the stream stands after it.
struct LineModel {
    // Held by reference, so the text must outlive the model.
    const std::string& bytes;
    // True for a text stream, where CR LF ends a line and Ctrl-Z ends the stream. In a binary
    // stream only LF ends a line.
    bool text;
    std::size_t pos = 0;
    bool ended = false;

    // A Ctrl-Z that comes next is consumed and remembered in ended, so later calls stay at the end
    // even if bytes follow it.
    bool AtEnd() {
        if (ended || pos >= bytes.size())
            return true;
        if (text && bytes[pos] == '\x1a') {
            ++pos;
            ended = true;
            return true;
        }
        return false;
    }
    // Builds the whole line first and derives the rest from it, so the marks are those of the real
    // line end even when the caller's limit cuts the line earlier.
    std::string Read(int max, tq::LineEnd* end) {
        std::string whole;
        while (!ended && pos < bytes.size()) {
            const char c = bytes[pos++];
            if (text && c == '\x1a') {
                ended = true;
                break;
            }
            // A CR is dropped only together with the LF after it. A CR before anything else stays
            // in the line.
            if (text && c == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
                ++pos;
                break;
            }
            if (c == '\n')
                break;
            whole += c;
        }
        // Control characters and the blank are trimmed, but a NUL is not. Bytes from 0x80 up are
        // not trimmed either, whether char is signed or not.
        auto junk = [](char c) { return c >= 1 && c <= 32; };
        std::size_t trimmed = whole.size();
        while (trimmed > 0 && junk(whole[trimmed - 1]))
            --trimmed;
        // At most two backslashes before the trimmed blanks are marks, and further ones belong to
        // the text.
        int marks = 0;
        while (marks < 2 && trimmed > static_cast<std::size_t>(marks) && whole[trimmed - 1 - marks] == '\\')
            ++marks;
        std::string kept = whole.substr(0, static_cast<std::size_t>(max - 1));
        // Compared before trimming, so a line counts as cut even when only trailing blanks were
        // lost.
        end->cut = whole.size() > kept.size();
        end->nul = whole.find('\0') != std::string::npos;
        end->marks = marks;
        // Counts the marks that lie inside the kept piece. For "ab" with two backslashes and a
        // limit of 4, three characters are kept and the marks begin at 2, so one of them is kept.
        end->marksKept = static_cast<int>(
            std::clamp<long>(static_cast<long>(kept.size()) - static_cast<long>(trimmed - marks), 0, marks));
        // Trimmed once more because the cut can fall just after a blank inside the line.
        while (!kept.empty() && junk(kept.back()))
            kept.pop_back();
        return kept;
    }
};

// Lines are looked through where they lie in what was read ahead: across the edges of what
// is read at a time (a CR before the next LF, backslashes, Ctrl-Z), in text and binary streams
// and for every buffer size, each line, its marks, its NULs, its OEM conversion and the
// position after it are what the character rules give.
TEST_F(FileIoTest, WholeLinesFollowTheCharacterRulesAcrossReadAheadEdges) {
    const std::size_t edge = 64 * 1024;
    // Places the first part so that it ends exactly on the edge and the second begins right after
    // it.
    auto across = [&](const std::string& before, const std::string& after) {
        std::string filler;
        // The margin of 40 is more than the 33 bytes of one filler line, so the remainder computed
        // next stays positive and the unsigned subtraction cannot wrap.
        while (filler.size() + 40 < edge - before.size())
            filler += "filler line of the scratch file\r\n";
        filler += std::string(edge - before.size() - filler.size(), 'f');
        return filler + before + after + "\r\ntail\\\r\n";
    };
    std::vector<std::string> files = {
        across("ab\r", "\nnext"),    across("ab\r", "x\r\n"),       across("ab\r", "\x1a rest"),
        across("ab\r", "\r\nx"),     across("ab\\", "\\\r\nx"),     across("ab\\\\", " \t\r\n"),
        across("ab", "\ncd"),        across("\\ \\", "\\\\\\\r\n"), across(std::string(300, 'x'), "\\\\\r\n"),
        across("", "\r\r\n\x00z\n"), across("a\x1a", "b\r\n"),
    };
    // Plain text is looked through many bytes at a time: a NUL or a byte to convert from OEM
    // counts wherever it lies in a line.
    std::string oneOff;
    // Covers each position in each length from 1 to 40, so a scan that handles bytes in groups is
    // tested at every offset in a group and in the leftover bytes.
    for (int length = 1; length <= 40; ++length) {
        for (int at = 0; at < length; ++at) {
            for (char odd : {'\x82', '\0'}) {
                std::string text(static_cast<std::size_t>(length), 'a');
                text[static_cast<std::size_t>(at)] = odd;
                oneOff += text + "\r\n";
            }
        }
    }
    files.push_back(oneOff);
    // The seed is fixed, so a failing line number means the same line in the next run.
    std::mt19937 random(17);
    // The letters are few and mostly special, with the backslash twice, so that pairs such as CR
    // LF or two marks come up often.
    const char alphabet[] = {'a', 'b', '\\', '\\', ' ', '\t', '\r', '\n', '\x1a', '\0', '\xe9'};
    for (int k = 0; k < 3; ++k) {
        // Long enough to pass three edges with lines on both sides.
        std::string bytes(3 * edge + 1000, ' ');
        for (char& c : bytes)
            c = alphabet[random() % sizeof alphabet];
        files.push_back(bytes);
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        Write("edge.txt", files[f]);
        for (int mode : {int{kFileRead}, kFileRead + kFileBinary}) {
            // A limit of 1 leaves room for the NUL alone: every line comes back empty, yet the
            // marks and the position must still be right.
            for (int max : {1, 2, 16, 256}) {
                const int fromOem = max >= 16 ? 1 : 0;
                SCOPED_TRACE("file " + std::to_string(f) + " mode " + std::to_string(mode) + " max " +
                             std::to_string(max));
                FileStream* s = Open("edge.txt", mode);
                ASSERT_NE(s, nullptr);
                LineModel model{files[f], mode == kFileRead};
                std::vector<char> line(static_cast<std::size_t>(max));
                int lines = 0;
                bool same = true;
                // Stops at the first difference, since after it the stream and the model may stand
                // at different places and each further line would fail too.
                while (same && !model.AtEnd()) {
                    same = tq::IsStreamAtEnd(s) == 0;
                    tq::LineEnd want{}, got{};
                    const std::string text = model.Read(max, &want);
                    std::string oem = text;
                    if (fromOem)
                        OemToCharBuff(oem.data(), oem.data(), static_cast<DWORD>(oem.size()));
                    const int n = tq::ReadWholeLine(s, line.data(), max, fromOem, &got);
                    // The text is compared by the returned length and not as a C string, because a
                    // line may hold NULs.
                    same = same && std::string(line.data(), static_cast<std::size_t>(n)) == oem &&
                           got.cut == want.cut && got.nul == want.nul && got.marks == want.marks &&
                           got.marksKept == want.marksKept &&
                           GetStreamPosition(s) == static_cast<long>(model.pos);
                    EXPECT_TRUE(same) << "line " << lines << " '" << text << "' at " << model.pos;
                    ++lines;
                }
                // Skipped after a mismatch, so one error is not reported twice.
                EXPECT_TRUE(!same || tq::IsStreamAtEnd(s)) << "after " << lines << " lines";
                CloseFileStream(s);
            }
        }
    }
}

// Every line of a text file ends in CR LF: one that the file (or Ctrl-Z) ends first is cut
// short there, and says so; a binary stream knows no such lines.
TEST_F(FileIoTest, ALineTheFileEndsBeforeItsEndIsTold) {
    // The last line reads as "last" in each case and the flags differ. A lone CR is trimmed from
    // the text but still leaves the line unended.
    struct Case {
        const char* what;
        std::string bytes;
        int mode;
        bool unended;
    };
    const Case cases[] = {
        {"a last line with its CR LF", "one\r\nlast\r\n", kFileRead, false},
        {"a last line without it", "one\r\nlast", kFileRead, true},
        {"a last line ended by CR alone", "one\r\nlast\r", kFileRead, true},
        {"a last line ended by Ctrl-Z", "one\r\nlast\x1a", kFileRead, true},
        {"Ctrl-Z after the last CR LF", "one\r\nlast\r\n\x1a", kFileRead, false},
        {"a binary stream's last line", "one\r\nlast", kFileRead + kFileBinary, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("u.txt", c.bytes);
        FileStream* s = Open("u.txt", c.mode);
        ASSERT_NE(s, nullptr);
        char line[16];
        tq::LineEnd first{}, last{};
        tq::ReadWholeLine(s, line, sizeof line, 0, &first);
        // The first line has its CR LF in each case, so neither flag may be set by what comes
        // after it.
        EXPECT_FALSE(first.unended || first.strayEnd);
        EXPECT_EQ(tq::ReadWholeLine(s, line, sizeof line, 0, &last), 4);
        EXPECT_STREQ(line, "last");
        EXPECT_EQ(last.unended, c.unended);
        EXPECT_EQ(last.strayEnd, c.unended);
        EXPECT_EQ(tq::IsStreamAtEnd(s), 1);
        CloseFileStream(s);
    }
}

TEST_F(FileIoTest, PositionsAreMarkedAndRestored) {
    Write("p.txt", "one\r\ntwo\r\nthree\r\n");
    FileStream* s = Open("p.txt", kFileRead);
    ASSERT_NE(s, nullptr);
    char line[16];
    ReadTextLine(s, line, 16, 0);
    // The mark is a byte offset that includes the line end: "one" with CR LF takes 5 bytes.
    EXPECT_EQ(MarkStreamPosition(s), 5);
    ReadTextLine(s, line, 16, 0);
    ReadTextLine(s, line, 16, 0);
    EXPECT_EQ(tq::IsStreamAtEnd(s), 1);
    // Restoring also has to clear the end state reached by reading the last line, or the next read
    // would return nothing.
    EXPECT_EQ(RestoreStreamPosition(s), 1);
    ReadTextLine(s, line, 16, 0);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(GetStreamPosition(s), 10);
    EXPECT_EQ(SetStreamPosition(s, 0), 1);
    ReadTextLine(s, line, 16, 0);
    EXPECT_STREQ(line, "one");
    CloseFileStream(s);
}

// Scratch files of the temporary folder, made unnamed or (where the file system refuses
// that) under a name that goes at once.
class TempFileStreamTest : public FileIoTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        FileIoTest::SetUp();
        // The parameter selects how the scratch files are made, so both ways must pass the same
        // tests.
        tq::test_hooks::UseNamedTemporaries(GetParam());
        const char* saved = std::getenv("TMPDIR");
        // Copied before the variable is changed, because the pointer from getenv may no longer
        // hold the old value after that.
        savedTmp_ = saved ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set is removed again rather than set to an empty value, which
        // other code could read differently.
        if (savedTmp_)
            ::setenv("TMPDIR", savedTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        tq::test_hooks::UseNamedTemporaries(false);
        FileIoTest::TearDown();
    }

private:
    std::optional<std::string> savedTmp_;
};

// Each stream holds its own bytes, and nothing of it is in the folder, while it is open or after.
TEST_P(TempFileStreamTest, HoldTheirBytesAndLeaveNoName) {
    FileStream* a = tq::CreateTempFileStream("VOVX");
    FileStream* b = tq::CreateTempFileStream("VOV");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Checked while both streams are open, when a file with a name would be visible.
    EXPECT_EQ(tq::test::FilesIn(dir), std::vector<std::string>{});
    ASSERT_EQ(WriteTextLine("/BEGIN_TABLE X", a, 0, 1), 1);
    const char raw[] = {'\x01', '\xFF', 'z'};
    // The bytes go out without a line end or conversion, so they must appear unchanged after the
    // CR LF of the line.
    ASSERT_EQ(tq::WriteStreamBytes(a, raw, sizeof raw), 1);
    ASSERT_EQ(WriteTextLine("other", b, 0, 1), 1);
    DWORD size = 0;
    // Returns everything from the start, although the stream stands at its end after the writes.
    HGLOBAL contents = tq::ReadStreamContents(a, &size);
    ASSERT_NE(contents, nullptr);
    // Built from the reported size, since the content is not plain text.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(contents)), size),
              "/BEGIN_TABLE X\r\n\x01\xFFz");
    GlobalUnlock(contents);
    FreeGlobalHandle(contents);
    // The stream is left at its end, and can be read again from its start.
    EXPECT_EQ(tq::IsStreamAtEnd(a), 1);
    ASSERT_EQ(SetStreamPosition(a, 0), 1);
    char line[32];
    ReadTextLine(a, line, sizeof line, 0);
    EXPECT_STREQ(line, "/BEGIN_TABLE X");
    // The second stream had the same folder and a similar prefix, so this shows that the two do
    // not share a file.
    ASSERT_EQ(SetStreamPosition(b, 0), 1);
    ReadTextLine(b, line, sizeof line, 0);
    EXPECT_STREQ(line, "other");
    tq::AbandonFileStream(a);
    tq::AbandonFileStream(b);
    EXPECT_EQ(tq::test::FilesIn(dir), std::vector<std::string>{});
}

// A process killed outright while it holds a scratch file leaves nothing in the folder.
TEST_P(TempFileStreamTest, KilledHolderLeavesNothing) {
    // The child is killed without any chance to clean up, so the folder can be empty afterwards
    // only if the name was already gone while the file was in use.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileStream* held = tq::CreateTempFileStream("VOV");
        // The child leaves through _exit, because returning would let it run the remaining tests
        // as a second test process.
        if (held == nullptr || WriteTextLine("/BEGIN_TABLE QELSYMB", held, 0, 1) != 1)
            _exit(3);
        // Flushes the C library's buffers, so written data is not merely waiting in memory when
        // the kill comes.
        std::fflush(nullptr);
        ::raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Being ended by the signal is required, which tells the intended kill from the exit codes 3
    // and 4.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(tq::test::FilesIn(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(UnnamedOrNamed, TempFileStreamTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // These names become part of the test names, so they hold letters
                             // only.
                             return param.param ? "NamedWhereRefused" : "Unnamed";
                         });

// Returns the lines ended by CR LF and drops bytes after the last one: "a\r\nb" gives just "a". A
// missing final line end therefore shows up as a missing line.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

TEST_F(FileIoTest, LongTextsWrapAndReadBackEqual) {
    std::string words;
    // Ten words of 59 letters with blanks between them make 599 characters, enough for several
    // lines.
    for (int i = 0; i < 10; ++i)
        words += (i ? " " : "") + std::string(59, static_cast<char>('a' + i));
    // One backslash at the end of a line stands for a line break in the text, and two mean that
    // the line was only wrapped. So 500 letters become 240, 240 and 20, and they join again
    // without a break.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        std::string back;
    } cases[] = {
        {"no break characters",
         std::string(500, 'z'),
         {std::string(240, 'z') + "\\\\", std::string(240, 'z') + "\\\\", std::string(20, 'z')},
         std::string(500, 'z')},
        {"two lines", "first\r\nsecond", {"first\\", "second"}, "first\r\nsecond"},
        {"trailing breaks and backslashes", "end\r\n\\\r\n", {"end"}, "end"},
        {"lone LF", "up\ndown", {"up\\", "down"}, "up\r\ndown"},
        {"empty", "", {""}, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The writer may shorten the text it is given, so it gets a copy and the case stays as
        // written.
        std::string mutableText = c.text;
        std::string bytes = WriteWith(
            "w.txt", [&](FileStream* s) { EXPECT_EQ(WriteWrappedText(mutableText.data(), s, 1, 1), 1); });
        EXPECT_EQ(Lines(bytes), c.lines);
        FileStream* s = Open("w.txt", kFileRead);
        EXPECT_EQ(Text(ReadWrappedText(s, 1)), c.back);
        CloseFileStream(s);
    }

    // 59-character words: each line ends just before a blank, which starts the next one.
    std::string text = words;
    std::string bytes =
        WriteWith("words.txt", [&](FileStream* s) { WriteWrappedText(text.data(), s, 0, 1); });
    auto lines = Lines(bytes);
    ASSERT_GE(lines.size(), 3u);
    // Four words and three blanks make 239 characters. The blank after them starts the next line,
    // because at a line's end it would be trimmed when read.
    EXPECT_EQ(lines[0], words.substr(0, 239) + "\\\\");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].ends_with("\\\\")) << i;
        // Up to 240 characters of text and the two marks.
        EXPECT_LE(lines[i].size(), 242u);
        EXPECT_EQ(lines[i + 1][0], ' ') << i;
    }
    FileStream* s = Open("words.txt", kFileRead);
    EXPECT_EQ(Text(ReadWrappedText(s, 0)), words);
    CloseFileStream(s);
}

// Another tool may write longer lines than ours: a wrapped text keeps the first 255 characters
// of each, reads its marks at its real end, and the value after it stays in its place.
TEST_F(FileIoTest, LongWrappedTextLinesAreReadWholeAndTheNextValueStaysInPlace) {
    struct Case {
        int chars;          // of the first line, its marks left out
        const char* mark;   // ending the first line
        const char* joint;  // between the kept piece and the next line's text; null: no next line
    } cases[] = {
        {254, "", nullptr},  {255, "", nullptr},  {300, "", nullptr},  {600, "", nullptr},
        {255, "\\", "\r\n"}, {300, "\\", "\r\n"}, {600, "\\", "\r\n"}, {255, "\\\\", ""},
        {300, "\\\\", ""},   {600, "\\\\", ""},   {300, "\\\\\\", ""}, {10, "\\\\\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chars) + c.mark);
        // Repeating letters make a wrong cut position visible in the comparison, which one
        // repeated letter would hide.
        std::string first;
        for (int i = 0; i < c.chars; ++i)
            first += static_cast<char>('a' + i % 26);
        Write("long.txt", first + c.mark + "\r\n" + (c.joint ? "tail\r\n" : "") + "next\r\n");
        FileStream* s = Open("long.txt", kFileRead);
        // Two marks at most end a line; a backslash before them is text.
        const std::size_t marks = std::strlen(c.mark);
        // With three backslashes the first is text: 10 letters give 11 kept characters, while
        // after 300 letters it lies beyond the limit of 255 and is lost.
        const std::string kept = (first + std::string(marks > 2 ? marks - 2 : 0, '\\')).substr(0, 255);
        EXPECT_EQ(Text(ReadWrappedText(s, 0)), c.joint ? kept + c.joint + "tail" : kept);
        char line[16];
        // If the reader stopped at its limit, this read would return the rest of the long line and
        // each later value would shift.
        ReadTextLine(s, line, 16, 0);
        EXPECT_STREQ(line, "next");
        CloseFileStream(s);
    }
}

TEST_F(FileIoTest, WrappedTextCutsTheCallersTrailingBreaksAndWritesNothingSpecialWithoutMarks) {
    char text[] = "one\r\ntwo\r\n\\";
    std::string bytes = WriteWith("t.txt", [&](FileStream* s) { WriteWrappedText(text, s, 0, 0); });
    // The trailing break and backslash are cut in the caller's own buffer, not just in what is
    // written.
    EXPECT_STREQ(text, "one\r\ntwo");
    EXPECT_EQ(bytes, "one\r\ntwo\r\n");
    bytes = WriteWith("n.txt", [](FileStream* s) {
        // A missing text or handle still writes an empty line, so a reader that counts values
        // stays in step.
        WriteWrappedText(nullptr, s, 0, 1);
        WriteWrappedTextHandle(nullptr, s, 0, 1);
    });
    EXPECT_EQ(bytes, "\r\n\r\n");
    // The four copied bytes bring no NUL of their own, so the text relies on the rest of the eight
    // bytes to end it.
    HGLOBAL handle = AllocGlobalHandle(8);
    std::memcpy(GlobalLock(handle), "ab\r\n", 4);
    GlobalUnlock(handle);
    bytes = WriteWith("h.txt", [&](FileStream* s) { EXPECT_EQ(WriteWrappedTextHandle(handle, s, 0, 1), 1); });
    EXPECT_EQ(bytes, "ab\r\n");
    // The block was shortened as well and still belongs to the caller, and Text frees it.
    EXPECT_EQ(Text(handle), "ab");
}

TEST_F(FileIoTest, HexLinesRoundTrip) {
    // One byte more than the 120 that fill a line, so the block needs a second line with a single
    // byte.
    std::vector<unsigned char> bytes(121);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 0x80);
    std::string file = WriteWith("hex.txt", [&](FileStream* s) {
        EXPECT_EQ(WriteHexLines(s, bytes.data(), static_cast<DWORD>(bytes.size()), 1), 1);
        EXPECT_EQ(WriteHexLines(s, bytes.data(), 0, 1), 1);  // nothing at all
        WriteTextLine("next", s, 0, 1);
    });
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u);
    // 120 bytes give 240 digits, and the backslash says that the block goes on.
    EXPECT_EQ(lines[0].size(), 241u);
    EXPECT_EQ(lines[0].substr(0, 4), "8087");
    EXPECT_EQ(lines[0].back(), '\\');
    EXPECT_EQ(lines[1].size(), 2u);

    FileStream* s = Open("hex.txt", kFileRead);
    HGLOBAL block = ReadHexBlock(s);
    ASSERT_NE(block, nullptr);
    // The size must be exact, since the block carries no other record of its length.
    ASSERT_EQ(GlobalSize(block), bytes.size());
    EXPECT_EQ(std::memcmp(GlobalLock(block), bytes.data(), bytes.size()), 0);
    GlobalUnlock(block);
    FreeGlobalHandle(block);
    char line[16];
    ReadTextLine(s, line, 16, 0);
    EXPECT_STREQ(line, "next");
    CloseFileStream(s);

    // With the last argument 0 the digits are written without marks or line ends, two for each of
    // the 121 bytes.
    file = WriteWith("run.txt", [&](FileStream* out) { WriteHexLines(out, bytes.data(), 121, 0); });
    EXPECT_EQ(file.size(), 242u);  // one unbroken run of digits
    EXPECT_EQ(file.find('\\'), std::string::npos);

    Write("odd.txt", "0A1\r\n");  // upper case and a lone last digit
    s = Open("odd.txt", kFileRead);
    block = ReadHexBlock(s);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(GlobalSize(block), 2u);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    // Digits are paired from the left, so the single 1 at the end becomes a byte of its own with
    // the value 1, not 0x10.
    EXPECT_EQ(p[0], 0x0a);
    EXPECT_EQ(p[1], 0x01);
    GlobalUnlock(block);
    FreeGlobalHandle(block);
    EXPECT_EQ(ReadHexBlock(s), nullptr);  // at the end
    CloseFileStream(s);
}

// Another tool may write longer runs of digits than ours: a line is read whole, and the
// value after the block stays in its place.
TEST_F(FileIoTest, LongHexLinesAreReadWholeAndTheNextValueStaysInPlace) {
    struct Case {
        int digits;        // in the first line
        const char* mark;  // ending the first line
        // Two digits make a byte: 300 digits give 150, and the continuation "ff00" adds 2.
        std::size_t bytes;
    } cases[] = {
        {300, "\\", 150 + 2},
        {600, "\\", 300 + 2},
        {600, "", 300},
        {254, "\\", 127 + 2},
    };
    for (const Case& c : cases) {
        std::string first;
        for (int i = 0; i < c.digits; ++i)
            first += "0123456789abcdef"[i % 16];
        const bool continued = *c.mark != 0;
        Write("long.txt", first + c.mark + "\r\n" + (continued ? "ff00\r\n" : "") + "next\r\n");
        FileStream* s = Open("long.txt", kFileRead);
        HGLOBAL block = ReadHexBlock(s);
        ASSERT_NE(block, nullptr) << c.digits;
        EXPECT_EQ(GlobalSize(block), c.bytes) << c.digits << c.mark;
        auto* p = static_cast<unsigned char*>(GlobalLock(block));
        EXPECT_EQ(p[0], 0x01);
        if (continued) {
            // The first byte of the second line must follow the long line directly, which shows
            // that no digits were lost or added between them.
            EXPECT_EQ(p[c.bytes - 2], 0xff) << c.digits;
        }
        GlobalUnlock(block);
        FreeGlobalHandle(block);
        char line[16];
        ReadTextLine(s, line, 16, 0);
        EXPECT_STREQ(line, "next") << c.digits << c.mark;
        CloseFileStream(s);
    }
}

TEST_F(FileIoTest, ReadTextToEndJoinsTheRemainingLines) {
    Write("all.txt", "skip\r\nline one\nline two  \r\n\r\nlast");
    FileStream* s = Open("all.txt", kFileRead);
    char line[16];
    ReadTextLine(s, line, 16, 0);
    char* text = ReadTextToEnd(s, 0);
    ASSERT_NE(text, nullptr);
    // Reading starts at the current position, so "skip" is missing. Blanks at line ends are
    // trimmed, a lone LF is joined as CR LF, the empty line is kept and nothing is added after the
    // last line.
    EXPECT_STREQ(text, "line one\r\nline two\r\n\r\nlast");
    FreeBlock(text);
    CloseFileStream(s);
}

TEST_F(FileIoTest, OpenModesFollowTheirCodes) {
    Write("f.txt", "abcdef");
    char path[tq::kPathChars];
    std::strcpy(path, Path("missing.txt").c_str());
    // Four opens are refused below and three boxes are expected for them.
    for (int i = 0; i < 3; ++i)
        ExpectBox("Can't open the file");
    EXPECT_EQ(OpenFileStream(nullptr, path, kFileRead), nullptr);
    EXPECT_EQ(OpenFileStream(nullptr, path, kFileWriteExisting), nullptr);
    EXPECT_EQ(OpenFileStream(nullptr, path, 4), nullptr);  // no such mode
    EXPECT_EQ(OpenFileHandle(nullptr, path, kFileRead), nullptr);

    FileStream* s = Open("f.txt", kFileWriteExisting);
    ASSERT_NE(s, nullptr);
    // Two characters without a line end replace "ab" and leave the other four bytes alone.
    WriteTextLine("XY", s, 0, 0);
    CloseFileStream(s);
    EXPECT_EQ(Read("f.txt"), "XYcdef");  // written from the start, not emptied

    std::strcpy(path, Path("f.txt").c_str());
    HANDLE h = OpenFileHandle(nullptr, path, kFileReadWrite + kFileBinary);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetFileHandleSize(h), 6u);
    // Two bytes before the end of six is offset 4, so the next write replaces "ef" and the size
    // stays 6.
    EXPECT_EQ(SeekFileHandle(h, -2, FILE_END), 4);
    EXPECT_EQ(WriteFileBytes(h, "ZZ", 2), 1);
    // Writing no bytes returns 0, the same result as a failed write.
    EXPECT_EQ(WriteFileBytes(h, "ZZ", 0), 0);
    EXPECT_EQ(SeekFileHandle(h, 0, FILE_BEGIN), 0);
    char buffer[8] = {};
    // Fewer bytes than asked for are no error, and the count tells how many came. The zeroed
    // buffer supplies the NUL for the comparison.
    EXPECT_EQ(ReadFileBytes(h, buffer, 8), 6u);
    EXPECT_STREQ(buffer, "XYcdZZ");
    EXPECT_EQ(CloseFileHandle(h), 1);
    EXPECT_EQ(GetFileHandleSize(nullptr), 0u);
    // A handle that was not opened by this library must be refused, not used.
    EXPECT_EQ(WriteFileBytes(reinterpret_cast<HANDLE>(0x1234), "x", 1), 0);
}

TEST_F(FileIoTest, ReadWriteStreamsSwitchBetweenReadingAndWriting) {
    Write("rw.txt", "one\r\ntwo\r\nthree\r\n");
    FileStream* s = Open("rw.txt", kFileReadWrite);
    ASSERT_NE(s, nullptr);
    char line[16];
    ReadTextLine(s, line, 16, 0);
    EXPECT_STREQ(line, "one");
    // The write has to start at byte 5, just after the line that was read, and not where the
    // reading ahead stopped.
    EXPECT_EQ(WriteTextLine("TWO", s, 0, 0), 1);  // overwrites in place
    EXPECT_EQ(ReadTextLine(s, line, 16, 0), 0);   // the rest of that line
    ReadTextLine(s, line, 16, 0);
    EXPECT_STREQ(line, "three");
    EXPECT_EQ(CloseFileStream(s), 1);
    EXPECT_EQ(Read("rw.txt"), "one\r\nTWO\r\nthree\r\n");

    s = Open("scratch.txt", kFileCreate);
    WriteTextLine("written", s, 0, 1);
    EXPECT_EQ(tq::IsStreamAtEnd(s), 1);
    // A created stream can be read back before it is closed, once it is set to its start.
    SetStreamPosition(s, 0);
    ReadTextLine(s, line, 16, 0);
    EXPECT_STREQ(line, "written");
    EXPECT_EQ(CloseFileStream(s), 1);
}

TEST_F(FileIoTest, CreateModeReplacesTheOldFileOnlyWhenClosed) {
    Write("model.cdm", "old");
    ::chmod(Path("model.cdm").c_str(), 0640);
    FileStream* s = Open("model.cdm", kFileCreate);
    ASSERT_NE(s, nullptr);
    WriteTextLine("new", s, 0, 1);
    // Until the close, readers of the name see the old content, because the new bytes go to a
    // private file.
    EXPECT_EQ(Read("model.cdm"), "old");
    EXPECT_EQ(CloseFileStream(s), 1);
    EXPECT_EQ(Read("model.cdm"), "new\r\n");
    struct stat st {};
    ::stat(Path("model.cdm").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its permissions

    s = Open("model.cdm", kFileCreate);
    WriteTextLine("half", s, 0, 1);
    // Abandoning discards the new content, where closing would have put it in place of the old
    // file.
    tq::AbandonFileStream(s);
    EXPECT_EQ(Read("model.cdm"), "new\r\n");
    EXPECT_EQ(ListFolder(dir), std::vector<std::string>{"model.cdm"});  // no private file left

    // Through a link, the file it leads to is replaced and the link stays.
    ASSERT_EQ(::symlink(Path("model.cdm").c_str(), Path("link.cdm").c_str()), 0);
    s = Open("link.cdm", kFileCreate);
    WriteTextLine("linked", s, 0, 1);
    CloseFileStream(s);
    // Uses lstat because stat would follow the link and describe the file behind it.
    struct stat link {};
    ::lstat(Path("link.cdm").c_str(), &link);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(Read("model.cdm"), "linked\r\n");
}

TEST_F(FileIoTest, AReadOnlyFileIsNotReplaced) {
    Write("ro.cdm", "keep");
    ::chmod(Path("ro.cdm").c_str(), 0444);
    // One box for the stream and one for the whole-file write, since both refuse the file.
    ExpectBox("Can't open the file");
    ExpectBox("Can't open the file");
    EXPECT_EQ(Open("ro.cdm", kFileCreate), nullptr);
    char path[tq::kPathChars];
    // Replacing a file by renaming needs rights on the folder and not on the file, so the file's
    // own read-only mode has to be respected explicitly.
    std::strcpy(path, Path("ro.cdm").c_str());
    EXPECT_EQ(WriteWholeFile(nullptr, path, "x", 1), 0);
    EXPECT_EQ(Read("ro.cdm"), "keep");
}

// A model file or text is a regular file: a named pipe, whose open or reads would wait for a
// writer, or a folder is refused at once in every mode, with the box that names it.
TEST_F(FileIoTest, WhatIsNoRegularFileIsRefusedAtOnceInEveryMode) {
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
    for (const int mode : {kFileRead, kFileReadWrite, kFileWriteExisting, kFileCreate}) {
        SCOPED_TRACE(mode);
        // Opening a pipe normally waits for its other end. The watchdog keeps a waiting open from
        // hanging the test run and records that it waited.
        tq::test::FifoWatchdog pipe(Path("pipe"), std::chrono::seconds(5));
        ASSERT_TRUE(pipe.Made());
        ExpectBox("Can't open the file");
        FileStream* s = Open("pipe", mode);
        // Called right after the open, so time spent on the checks is not counted as waiting.
        pipe.Done();
        EXPECT_EQ(s, nullptr);
        EXPECT_FALSE(pipe.Waited()) << "the open waited for the pipe's other end";
        if (s != nullptr) {
            tq::AbandonFileStream(s);
        }
        ExpectBox("Can't open the file");
        s = Open("folder", mode);
        EXPECT_EQ(s, nullptr);
        if (s != nullptr) {
            tq::AbandonFileStream(s);
        }
    }
}

// Writes beyond a small file-size limit fail as on a full disk.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is set, because its default action ends the process.
    // Ignored, it lets the write return an error instead. The limit holds for each file the
    // process writes while the object lives.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores in the reverse order, so the signal stays ignored until the limit is gone.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

TEST_F(FileIoTest, AFailedWriteKeepsTheOldFileAndIsReported) {
    Write("whole.bin", "old whole");
    Write("stream.txt", "old stream");
    std::string big(100000, 'b');
    ExpectBox("Unable to write this file to disk !");
    ExpectBox("Unable to write this file to disk !");
    {
        // The block ends the limit before the files are checked, so the checks and any report they
        // write are not affected.
        FileSizeLimit limit(4096);
        EXPECT_EQ(
            WriteWholeFile(nullptr, Path("whole.bin").c_str(), big.data(), static_cast<DWORD>(big.size())),
            0);
        FileStream* s = Open("stream.txt", kFileCreate);
        ASSERT_NE(s, nullptr);
        int ok = 1;
        // A hundred lines of 202 bytes go far beyond 4096. Buffering may delay the error, so the
        // loop accepts success or failure and the close must report it.
        for (int i = 0; i < 100 && ok; ++i)
            ok = WriteTextLine(std::string(200, 's').c_str(), s, 0, 1);
        EXPECT_EQ(CloseFileStream(s), 0) << "a write beyond the limit must fail";
    }
    EXPECT_EQ(Read("whole.bin"), "old whole");
    EXPECT_EQ(Read("stream.txt"), "old stream");
    auto names = ListFolder(dir);
    // Only the two old files remain, so the private files of both failed writes were removed.
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(FileIoTest, WholeFilesRoundTrip) {
    // The length is given because the bytes contain a NUL that would otherwise end the string
    // early.
    const std::string bytes("a\0b\xff", 4);
    EXPECT_EQ(WriteWholeFile(nullptr, Path("w.bin").c_str(), bytes.data(), 4), 1);
    EXPECT_EQ(Read("w.bin"), bytes);
    DWORD size = 0;
    auto* block = static_cast<char*>(ReadWholeFile(nullptr, Path("w.bin").c_str(), &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(block, 4), bytes);
    // The block has a NUL after the reported size, so a text can be used directly. It is not
    // counted in the size.
    EXPECT_EQ(block[4], '\0');
    FreeBlock(block);

    EXPECT_EQ(WriteWholeFile(nullptr, Path("empty.bin").c_str(), "", 0), 1);
    // An empty file also gives null, but no box is queued for it. The missing file below shows
    // one.
    EXPECT_EQ(ReadWholeFile(nullptr, Path("empty.bin").c_str(), &size), nullptr);
    ExpectBox("Can't open the file");
    EXPECT_EQ(ReadWholeFile(nullptr, Path("missing.bin").c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
