// The model-class engine's section reader on a class of the test's own: a value longer than
// its column is kept cut with a line that names its row, its column and the width kept, and
// a row whose code, cut, is an earlier object's of its class is left aside with a word, as the
// run would take it for that object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/messages/messages_window.h"
#include "foundation/records/record_table.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_section_reader.h"
#include "repository/id_maps.h"
#include "repository/run_context.h"
#include "resources/repository_ids.h"
#include "tests/repository/model_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

struct TestRecord {
    ObjectHeader header;
    char label[81];
    char tag[11];  // narrower than its column
};

const SectionColumn kColumns[] = {
    {"@", CELL_INT, 5, kHeaderStatus},
    {"OID", CELL_LONG, 8, kHeaderFileNumber},
    {"KEY", CELL_LONG, 8, kHeaderId},
    {"NAME", CELL_TEXT, 30, kHeaderName},
    {"CODE", CELL_TEXT, 30, kHeaderCode},
    {"LABL", CELL_TEXT, 80, TQ_TEXT(TestRecord, label)},
    {"TAGS", CELL_TEXT, 20, TQ_TEXT(TestRecord, tag)},
};

// Only what the reading needs: the section and the record.
const ClassDescription kDescription{
    77, sizeof(TestRecord), "QELTEST", kColumns, 0, 0, {}, {}, 0, 0, 0, 0, 0, 0, {}, false, 0, nullptr, {},
    0};

const SectionReadRules kRules{IDS_SECTION_ROW_DOES_NOT_FIT,
                              IDS_SECTION_ROW_DOES_NOT_FIT,
                              IDS_SECTION_ROW_DOES_NOT_FIT,
                              IDS_SECTION_ROW_DOES_NOT_FIT,
                              false,
                              false};

// What the class's consolidation was handed: "name|code|label|tag" of each object.
std::vector<std::string> g_taken;

int Take(HWND, RunContext*, ModelFileHeader*, ObjectHeader* object, const LONG*) {
    const auto* r = reinterpret_cast<const TestRecord*>(object);
    g_taken.push_back(std::string(object->name) + "|" + object->code + "|" + r->label + "|" + r->tag);
    object->id = 1000 + object->fileNumber;
    object->status = OBJECT_STATUS_CREATED;
    return 1;
}

const ClassSectionReader kReader{kDescription, {}, 0, true, true, 0, 0, Take};

std::string Row(const std::string& oid, const std::string& name, const std::string& code,
                const std::string& label, const std::string& tag = "") {
    return "1\r\n" + oid + "\r\n0\r\n" + name + "\r\n" + code + "\r\n" + label + "\r\n" + tag + "\r\n";
}

// A value that fits its column but not the record's narrower field is cut to the field, and
// ends as a whole value would: without the blank the cut leaves.
TEST(ClassSectionReader, AValueLongerThanItsColumnIsKeptCutAndACutCodeStandsForNoOtherObject) {
    const std::string code = "ORDERING_AND_SHIPPING_OF_GOODS";  // as long as its column
    std::string path = MakeScratchDir() + "/model.cdm";
    WriteFile(path,
              "/BEGIN_TABLE QELTEST\r\n@       N5\r\nOID     N8\r\nKEY     N8\r\nNAME    A30\r\n"
              "CODE    A30\r\nLABL    A80\r\nTAGS    A20\r\n/BEGIN_DATA QELTEST\r\n" +
                  Row("1", std::string(40, 'N'), "NAMES", "") +
                  Row("2", "Label", "LABEL", std::string(90, 'L')) + Row("3", "Orders", code + "1", "") +
                  Row("4", "Shipping", code + "2", "") + Row("5", "Stock", "STOCK", "", "123456789 12345") +
                  Row("6", "Goods", "GOODS", "", "0123456789") + "/END_TABLE QELTEST\r\n");
    ASSERT_TRUE(CreateConsolidationIdMap());
    ClearMessagesWindow();
    g_taken.clear();
    RunContext run;
    InitRunContext(&run);
    ModelFileHeader model{};
    FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
    ASSERT_NE(in, nullptr);
    char table[TABLE_NAME_CHARS + 1];
    ASSERT_TRUE(NextTableName(in, table));
    EXPECT_EQ(ReadClassSection(kRules, kReader, nullptr, &run, in, &model), 1);
    CloseFileStream(in);

    EXPECT_EQ(g_taken, (std::vector<std::string>{
                           std::string(30, 'N') + "|NAMES||", "Label|LABEL|" + std::string(80, 'L') + "|",
                           "Orders|" + code + "||", "Stock|STOCK||123456789", "Goods|GOODS||0123456789"}));
    const auto cut = [](const char* column, const char* row, int width) {
        return "Warning: the value of the column " + std::string(column) + " of the row " + row +
               " of the table QELTEST is longer than its column: it is cut to " + std::to_string(width) +
               " characters";
    };
    const std::string messages = MessagesText();
    EXPECT_EQ(WarningLines(messages),
              (std::vector<std::string>{
                  cut("NAME", "1", 30),
                  cut("LABL", "2", 80),
                  cut("CODE", "3", 30),
                  cut("CODE", "4", 30),
                  "Warning: the row 4 of the table QELTEST is left aside: its code, cut to its "
                  "column, is the code of another object of its class",
                  cut("TAGS", "5", 10),
              }))
        << messages;
    CloseMessagesWindow(false);
    ClearMessagesWindow();
    ResetIdMapState();
}

}  // namespace
}  // namespace tq::test
