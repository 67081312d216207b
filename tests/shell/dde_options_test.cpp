// The options of a DDE extraction request, read as the modeller writes them and as a
// careless or hostile peer might.

#include "shell/dde_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tq::test {
namespace {

struct OptionsCase {
    const char* name;
    // A std::string and not a char pointer, so that an item can carry a NUL with text after it.
    std::string item;
    int result;
    std::string file;
    std::string project;
    std::string type;
    // Left out in the cases without a window option, which then expect 0.
    std::uint32_t window = 0;
};

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

const std::string kLongPath = "/models/" + Repeat('d', 187) + ".pdm";  // 200 characters
// One slash and kPathChars - 1 letters make kPathChars characters, which leaves no room for the
// terminator in a buffer of that size.
const std::string kTooLongPath = "/" + Repeat('x', kPathChars - 1);    // one past the limit

TEST(DdeOptionsTest, ReadsEachOptionAsTheModellerWritesIt) {
    // The widths show in the values: 40 letters of a project are cut to 30, and pdmx is cut to
    // three and raised to PDM. A window number too large for the range is held at 0x7FFFFFFF. The
    // item with a NUL gives its length, 13 + 1 + 5 = 19, because a plain literal would end at the
    // NUL.
    const OptionsCase cases[] = {
        {"example", R"(EXTRACT -f=C:\MODELS\SALES.PDM -t:pdm -p='Sales Project')", kExtractOptionsRead,
         R"(C:\MODELS\SALES.PDM)", "Sales Project", "PDM"},
        {"bare item", "EXTRACT", kExtractOptionsRead, "", "", ""},
        {"lower-case item", "extract -t=cdm", kExtractOptionsRead, "", "", "CDM"},
        {"upper-case letter", "EXTRACT -F=x /P:y", kExtractOptionsRead, "x", "y", ""},
        {"value after a blank sets nothing", "EXTRACT -f value -p", kExtractOptionsRead, "", "", ""},
        {"lone sign keeps the earlier options", "EXTRACT -t=pdm -f=/m/a.pdm -", kExtractOptionsStopped,
         "/m/a.pdm", "", "PDM"},
        {"unclosed quote runs to the end", "EXTRACT -p=\"Sales  Project -f=/x", kExtractOptionsRead, "",
         "Sales Project -f=/x", ""},
        {"closing quote skipped as a word", "EXTRACT -p=\"A B\" -t=c", kExtractOptionsRead, "", "A B", "C"},
        {"tabs and line ends are blanks", "EXTRACT\t-f=/a\r\n-p=P", kExtractOptionsRead, "/a", "P", ""},
        {"words and unknown letters ignored", "EXTRACT junk -x=1 -f= -p=Q", kExtractOptionsRead, "", "Q", ""},
        {"project and type cut to their widths", "EXTRACT -p=" + Repeat('p', 40) + " -t=pdmx",
         kExtractOptionsRead, "", Repeat('p', 30), "PDM"},
        {"type folded", "EXTRACT -t=\xe9tu", kExtractOptionsRead, "", "", "ETU"},
        {"window carried as a number", "EXTRACT -w=4711 -f=/a", kExtractOptionsRead, "/a", "", "", 4711},
        {"window number held in range", "EXTRACT -w=99999999999999999999", kExtractOptionsRead, "", "", "",
         0x7FFFFFFF},
        {"200-character path kept whole", "EXTRACT -f=" + kLongPath, kExtractOptionsRead, kLongPath, "", ""},
        {"path past the limit refused", "EXTRACT -f=" + kTooLongPath, kExtractPathTooLong, "", "", ""},
        {"text after a NUL is not read", std::string("EXTRACT -f=/a\0 -p=P", 19), kExtractOptionsRead, "/a",
         "", ""},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a field that no option sets compares as empty or 0.
        ExtractionRequest request{};
        // Set before the call and checked after it: the parser fills the options and has to leave
        // this field alone.
        request.fromDde = 1;
        EXPECT_EQ(ParseExtractOptions(c.item, &request), c.result);
        // Also checked when the result is not a full read: a path that is too long leaves the
        // field empty, while a lone sign keeps the path read before it.
        EXPECT_EQ(request.filePath, c.file);
        EXPECT_EQ(request.projectName, c.project);
        EXPECT_EQ(request.modelType, c.type);
        // The handle is only compared as a number; 4711 names no real window here.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(request.callerWindow), c.window);
        EXPECT_EQ(request.fromDde, 1);
    }
}

TEST(DdeOptionsTest, AnItemMatchesItsNameAloneOrBeforeABlank) {
    const struct {
        std::string item;
        bool matches;
    } cases[] = {
        {"EXTRACT", true}, {"extract", true}, {"Extract -f=/a", true},  {"EXTRACTION", false},
        {"EXTRAC", false}, {"", false},       {"EXTRACT\t-f=/a", true}, {std::string("EXTRACT\0X", 9), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchDdeItem(c.item, "EXTRACT"), c.matches) << c.item;
    }
}

}  // namespace
}  // namespace tq::test
