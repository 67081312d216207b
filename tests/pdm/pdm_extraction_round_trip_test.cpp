// The hand-written physical model file through consolidation and extraction on
// every backend: the extraction holds every object, parent and text of the
// original, and an extraction consolidated again extracts to the same file;
// compared with the dictionary it shows no change, and each edit of it shows
// under its label, the dictionary left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdm/pdm_extraction.h"
#include "repository/run_drivers.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/pdm/model_file_sections.h"
#include "tests/pdm/pdm_run_fixture.h"

namespace tq::test {
namespace {

const std::vector<std::string> kClassSections = {
    "QELDOMN", "QELTABL", "QELCOLN", "QELREFR", "QELCCOL", "QELCREF", "QELINDX", "QELCIDX",
    "QELAKEY", "QELCKEY", "QELTRGR", "QELPROC", "QELVIEW", "QELRULE", "QELTSPC", "QELSTOR",
};
// Columns that name another object of the file by its number.
const std::set<std::string> kParentColumns = {"TABL", "TABL1", "TABL2", "DOMN", "REFR", "CCOL",
                                              "COLN", "COLN1", "COLN2", "INDX", "AKEY"};

// A file's class sections with every object number replaced by what names the
// object (its section and code, or for objects without one, their parents),
// state bits and numbers left out, rows sorted: what a file says of the model,
// whatever its numbering.
std::map<std::string, std::vector<std::string>> Canonical(const std::vector<FileSection>& sections) {
    std::map<std::string, std::string> label;  // number -> what names it
    auto resolve = [&](const std::string& number) {
        auto it = label.find(number);
        return number == "0" || number.empty() ? std::string("-")
               : it == label.end()             ? "?" + number
                                               : it->second;
    };
    std::map<std::string, std::vector<std::string>> out;
    for (const FileSection& s : sections) {
        if (std::find(kClassSections.begin(), kClassSections.end(), s.name) == kClassSections.end()) {
            continue;
        }
        const bool numbered = s.columns.size() > 2 && s.columns[1] == "OID";
        const std::string key = numbered ? s.columns[2] : "";
        for (const auto& row : s.rows) {
            std::string text;
            for (const std::string& column : s.columns) {
                if (column == "@" || column == "OID" || column == key || column == "NUMR" ||
                    column == "MODL") {
                    continue;
                }
                std::string value = row.at(column);
                if (kParentColumns.count(column)) {
                    value = resolve(value);
                } else if (column == "LOBJ") {
                    std::istringstream lines(value);
                    std::string line, joined;
                    while (std::getline(lines, line)) {
                        if (!line.empty() && line.back() == '\r') {
                            line.pop_back();
                        }
                        joined += resolve(line) + ";";
                    }
                    value = joined;
                }
                text += column + "=" + value + " ";
            }
            out[s.name].push_back(text);
            if (numbered) {
                const auto code = row.find("CODE");
                const auto name = row.find("NAME");
                std::string own = code != row.end() && !code->second.empty()   ? code->second
                                  : name != row.end() && !name->second.empty() ? name->second
                                                                               : "(" + text + ")";
                label[row.at("OID")] = s.name + ":" + own;
            }
        }
        std::sort(out[s.name].begin(), out[s.name].end());
    }
    return out;
}

// The file's sections but the columns that a new extraction changes on purpose.
std::vector<FileSection> WithoutStamps(std::vector<FileSection> sections) {
    for (FileSection& s : sections) {
        for (auto& row : s.rows) {
            if (s.name == "QELMODL") {
                row.erase("CDAT");
                row.erase("MDAT");
                row.erase("EDAT");
            } else if (s.name == "GXEDTS") {
                row.erase("EDTN");
            }
        }
    }
    return sections;
}

class PdmExtractionRoundTripTest : public PdmRunTest {
protected:
};

TEST_P(PdmExtractionRoundTripTest, AnExtractionHoldsTheWholeModelAndComesBackTheSame) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const std::string b = Path("b.pdm"), c = Path("c.pdm");
    ASSERT_EQ(Extract(b), 1) << Messages();
    const auto original = ReadModelFileSections(Full());
    const auto extracted = ReadModelFileSections(b);
    EXPECT_EQ(Canonical(extracted), Canonical(original));
    for (const char* section : {"GXEDTS", "GXFRMT", "GXVALD", "QELREDO", "QELSUBM", "QELSUBO", "QELCNST"}) {
        ASSERT_NE(FindSection(extracted, section), nullptr) << section;
        EXPECT_EQ(FindSection(extracted, section)->rows.size(), FindSection(original, section)->rows.size())
            << section;
    }
    // The 4GL sections stand before the redo log.
    const auto names = SectionNames(extracted);
    EXPECT_LT(std::find(names.begin(), names.end(), "GXVALD"),
              std::find(names.begin(), names.end(), "QELREDO"));
    const FileSection* model = FindSection(extracted, "QELMODL");
    EXPECT_EQ(model->rows[0].at("HEAD"), FindSection(original, "QELMODL")->rows[0].at("HEAD"));
    EXPECT_EQ(model->rows[0].at("OPTS"), FindSection(original, "QELMODL")->rows[0].at("OPTS"));

    // B consolidated again and extracted: C is B but for what a new extraction
    // changes.
    // Matched by id, the run asks nothing.
    ASSERT_EQ(RunFile(b, kRunModeConsolidate), 1) << Messages();
    ASSERT_EQ(Extract(c), 1) << Messages();
    EXPECT_EQ(WithoutStamps(ReadModelFileSections(c)), WithoutStamps(ReadModelFileSections(b)));
}

TEST_P(PdmExtractionRoundTripTest, AComparisonShowsEachEditUnderItsLabelAndChangesNothing) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    const std::string b = Path("b.pdm");
    ASSERT_EQ(Extract(b), 1);
    const std::string before = DumpDictionary();
    ClearMessagesWindow();
    ASSERT_EQ(RunFile(b, kRunModeCompare), 1) << Messages();
    EXPECT_EQ(Messages().find("Changes on"), std::string::npos) << Messages();

    // Edits of the extracted file, each under its own label.
    const std::string edited = Path("edited.pdm");
    WriteFile(edited, ReadFile(b));
    Edit(edited, "\r\nINTEGER\r\n10\r\n",
         "\r\nBIGINT\r\n10\r\n");                                    // a domain's type
    Edit(edited, "\r\n999999\r\n", "\r\n5000\r\n");                  // its maximum
    Edit(edited, "\r\nunnamed\r\n", "\r\nnobody\r\n");               // a default value
    Edit(edited, "-- begin of script", "-- new begin");              // begin script
    Edit(edited, "-- end of script", "-- new end");                  // end script
    Edit(edited, "set role warehouse", "set role auditor");          // the model's own trigger
    Edit(edited, "pctfree 10", "pctfree 30");                        // a table's options
    ASSERT_TRUE(EditModelFile(edited, {{"QELREFR", "DRUL", "0"}}));  // a rule without its word
    ClearMessagesWindow();
    ASSERT_EQ(RunFile(edited, kRunModeCompare), 1) << Messages();
    const std::string report = Messages();
    for (const char* shown : {"Type", "BIGINT", "Maximum", "5000", "Default value", "nobody", "Begin script",
                              "-- new begin", "End script", "-- new end", "set role auditor"}) {
        EXPECT_NE(report.find(shown), std::string::npos) << shown << "\n" << report;
    }
    // A table's options, and a rule set to 0 shown as an empty cell beside the word it
    // replaced.
    for (const char* block :
         {"Changes on the Table \"CUSTOMER\"\r\n    Options\r\n        File: pctfree 30\r\n"
          "        Dictionary: pctfree 10\r\n",
          "    On Delete\r\n        File: \r\n        Dictionary: Cascade\r\n"}) {
        EXPECT_NE(report.find(block), std::string::npos) << block << "\n" << report;
    }
    EXPECT_EQ(DumpDictionary(), before);
}

// The file itself, consolidated without being rewritten and then compared: its constants,
// attributes and values keep the file's own numbers, not the dictionary's, and are still found
// as the dictionary holds them; rows the file deletes that the dictionary never held are no
// difference either.
TEST_P(PdmExtractionRoundTripTest, TheConsolidatedFileComparedShowsNoDifference) {
    ASSERT_EQ(ConsolidateNew(Full()), 1) << Messages();
    Edit(Full(), "/END_TABLE QELCNST", "4\r\n98\r\n1\r\nGone\r\nInteger\r\n1\r\n0\r\n/END_TABLE QELCNST");
    Edit(Full(), "/END_TABLE QELEXAV", "4\r\n99\r\n1\r\n81\r\nbuying\r\n21\r\n/END_TABLE QELEXAV");
    const std::string before = DumpDictionary();
    ClearMessagesWindow();
    RunContext run = Run(Full(), kRunModeCompare);
    run.listMissing = 1;
    ASSERT_EQ(ConsolidatePdmModelFile(nullptr, &run), 1) << Messages();
    // Nothing after the heading of the side rows, and nothing to create anywhere.
    const std::string report = Messages();
    const std::size_t sideRows = report.find("the extended attributes");
    ASSERT_NE(sideRows, std::string::npos) << report;
    EXPECT_EQ(report.substr(sideRows), "the extended attributes") << report;
    EXPECT_EQ(report.find("Creating"), std::string::npos) << report;
    EXPECT_EQ(DumpDictionary(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmExtractionRoundTripTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
