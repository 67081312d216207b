// The conceptual model's model-file sections: every layout's columns against the file
// format, a hand-written section read by column name whatever its order, and the free
// hooks of the classes whose records own long texts.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_section_layouts.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "repository/class_engine/class_sections.h"
#include "repository/section_layouts.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using TablePtr = std::unique_ptr<RecordTable, decltype(&DestroyRecordTable)>;

// Columns as "NAME type width" in file order; long texts as "NAME 9".
struct Layout {
    // The tag labels failures and lets the loop tell the model section from the rest. It is not
    // compared with anything the builder returns.
    const char* tag;
    RecordTable* (*build)();
    const char* columns;
};

// An entry such as "@ 3 5" reads as column @, type 3, width 5. The compiler joins neighbouring
// literals, so a string broken inside an entry, as in "NUMR 4 " and "8", still gives "NUMR 4 8".
// Spaces and bars must match what Describe writes exactly.
const Layout kLayouts[] = {
    {"QELMODL", BuildModelSectionLayout,
     "@ 3 5|OID 4 8|MODL 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|POID 4 8|PNAM 1 30|PCOD 1 30|"
     "USER 1 30|VERS 1 8|CDAT 4 12|MDAT 4 12|EDAT 4 12|ACCS 3 5|NUMR 4 8"},
    {"QELDOMN", BuildCdmDomainSectionLayout,
     "@ 3 5|OID 4 8|DOMN 4 8|NAME 1 30|CODE 1 30|DTTP 1 30|MLEN 4 8|PREC 3 2|UNIT 1 8|FRMT 1 20|LVAL 1 20|"
     "HVAL 1 20|DVAL 1 30|UPPR 3 1|LOWR 3 1|NMDF 3 1|CRUL 9|SRUL 9|VALS 9"},
    {"QELINFO", BuildCdmDataItemSectionLayout,
     "@ 3 5|OID 4 8|INFO 4 8|MODL 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|DOMN 4 8|DTTP 1 30|"
     "MLEN 4 8|PREC 3 2|UNIT 1 8|FRMT 1 20|LVAL 1 20|HVAL 1 20|DVAL 1 30|UPPR 3 1|LOWR 3 1|NMDF 3 1|VALS 9|"
     "CRUL 9|SRUL 9|NUMR 4 8"},
    {"QELENTT", BuildCdmEntitySectionLayout,
     "@ 3 5|OID 4 8|ENTT 4 8|MODL 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|NBRC 4 8|GENE 3 1|NUMR 4 "
     "8"},
    {"QELASSC", BuildCdmAssociationSectionLayout,
     "@ 3 5|OID 4 8|ASSC 4 8|MODL 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|NBRC 4 8|GENE 3 1|NUMR 4 "
     "8"},
    {"QELLINK", BuildCdmLinkSectionLayout,
     "@ 3 5|OID 4 8|LINK 4 8|NAME 1 30|ENTT 4 8|ASSC 4 8|CMIN 1 2|CMAX 1 2|RELT 3 1|NUMR 4 8"},
    {"QELRLSH", BuildCdmRelationshipSectionLayout,
     "@ 3 5|OID 4 8|RLSH 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|NUMR 4 8|ENTT1 4 8|ENTT2 4 8|"
     "NAME1 1 30|MANY1 3 1|MAND1 3 1|NAME2 1 30|MANY2 3 1|MAND2 3 1|RELT 3 1|NBRC 4 8|GENE 3 1"},
    {"QELPENT", BuildCdmEntityPropertySectionLayout,
     "@ 3 5|OID 4 8|PENT 4 8|ENTT 4 8|INFO 4 8|IDTF 3 1|MAND 3 1|DISP 3 1|NUMR 4 8"},
    {"QELPASS", BuildCdmAssociationPropertySectionLayout,
     "@ 3 5|OID 4 8|PASS 4 8|ASSC 4 8|INFO 4 8|MAND 3 1|DISP 3 1|NUMR 4 8"},
    {"QELINHR", BuildCdmInheritanceSectionLayout,
     "@ 3 5|OID 4 8|INHR 4 8|ENTT 4 8|NAME 1 30|LABL 1 80|DESC 9|NOTE 9|EXCL 3 1|INHA 3 1|SATN 1 30|"
     "SATC 1 30|DTTP 1 30|MLEN 4 8"},
    {"QELLINH", BuildCdmInheritanceLinkSectionLayout, "@ 3 5|OID 4 8|LINH 4 8|INHR 4 8|ENTT 4 8"},
    {"QELRULE", BuildCdmRuleSectionLayout,
     "@ 3 5|OID 4 8|RULE 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|TYPE 3 5|FLAG 3 5|CEXP 9|SEXP 9|"
     "LOBJ 9|NUMR 4 8"},
};

// Renders a built table in the notation of kLayouts, so that one string comparison catches a wrong
// name, type, width, order or number of columns. The table stays the caller's.
std::string Describe(const RecordTable* table) {
    std::string out;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        const ColumnDef* c = GetTableColumn(table, i);
        // The std::string around the name makes the plus signs join text; between two plain char
        // pointers they would not compile.
        out += (i ? "|" : "") + std::string(c->name) + " " + std::to_string(c->type);
        // A long text gets no width here, so a change to its displayWidth would not fail the
        // layout test.
        if (c->type != CELL_LONGTEXT) {
            out += " " + std::to_string(c->displayWidth);
        }
    }
    return out;
}

TEST(CdmSectionLayouts, EachLayoutHasTheFileColumnsInOrder) {
    for (const Layout& l : kLayouts) {
        // The smart pointer destroys the table even when the ASSERT below leaves the test early.
        TablePtr table(l.build(), DestroyRecordTable);
        ASSERT_NE(table, nullptr) << l.tag;
        EXPECT_EQ(Describe(table.get()), l.columns) << l.tag;
        if (std::strcmp(l.tag, "QELMODL") != 0) {
            EXPECT_NE(FindCdmClassDescription(kCdmDomainClass), nullptr);
        }
    }
    // Each class's description names its section.
    const char* tags[] = {"QELDOMN", "QELINFO", "QELENTT", "QELASSC", "QELLINK", "QELRLSH",
                          "QELPENT", "QELPASS", "QELINHR", "QELLINH", "QELRULE"};
    // The ids run parallel to the tags above, and the order of both matters. Number 12 is skipped,
    // so the last pair is QELRULE with 13.
    const std::uint32_t ids[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
    for (int i = 0; i < 11; ++i) {
        // This has to be an ASSERT, because the next line reads through the returned pointer.
        ASSERT_NE(FindCdmClassDescription(ids[i]), nullptr);
        EXPECT_STREQ(FindCdmClassDescription(ids[i])->sectionTag, tags[i]);
    }
    EXPECT_EQ(FindCdmClassDescription(1), nullptr);
    EXPECT_EQ(FindCdmClassDescription(12), nullptr);
}

std::string TextOf(HGLOBAL h) {
    if (h == nullptr) {
        return "<none>";
    }
    // The copy is taken before the unlock, since the pointer may be used only while the block is
    // locked.
    std::string s(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return s;
}

class CdmSectionReading : public ::testing::Test {
protected:
    // Reads the first row of the one table of the text with the layout.
    TableRecord* ReadFirstRow(const std::string& text, RecordTable* table, const char* tag) {
        std::string path = dir_ + "/section.cdm";
        WriteFile(path, text);
        std::strcpy(path_, path.c_str());
        FileStream* in = OpenFileStream(nullptr, path_, kFileRead);
        // The checks here are EXPECTs because gtest's ASSERT macros return without a value, which
        // a function returning a row cannot do.
        EXPECT_NE(in, nullptr);
        char name[64] = {};
        // The stream is read forwards: first the table's name, then its column lines, then the
        // data row.
        EXPECT_EQ(NextTableName(in, name), 1);
        EXPECT_STREQ(name, tag);
        EXPECT_GT(ReadTableColumns(in, tag, table), 0);
        TableRecord* row = NewTableRecord(table);
        EXPECT_EQ(ReadTableRow(in, tag, row), 1);
        // The row is used after the stream is closed. The caller must free its blocks and then the
        // row itself.
        CloseFileStream(in);
        return row;
    }
    std::string dir_ = MakeScratchDir();
    char path_[kPathChars] = {};
};

TEST_F(CdmSectionReading, ReadsColumnsByNameWhateverTheirOrderAndCutsLongTexts) {
    // VALS before CRUL, an extra column, no SRUL, a 35-character name and a 16-bit
    // precision beyond its range.
    const std::string text =
        "/BEGIN_TABLE QELDOMN\r\n"
        "@       N5\r\nOID     N8\r\nDOMN    N8\r\nNAME    A30\r\nEXTRA   A10\r\nVALS    TXT\r\n"
        "CRUL    TXT\r\nPREC    N2\r\nCODE    A30\r\nMLEN    N8\r\nUNIT    A8\r\n"
        "/BEGIN_DATA QELDOMN\r\n"
        "2\r\n17\r\n4711\r\n"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789\r\n"
        "ignored\r\n"
        "Yes\\\r\nNo\r\n"
        "x > 0\r\n"
        "99999\r\n"
        "DOM_CODE\r\n"
        "-12\r\n"
        "metres_long\r\n"
        "/END_TABLE QELDOMN\r\n\r\n";
    TablePtr table(BuildCdmDomainSectionLayout(), DestroyRecordTable);
    TableRecord* row = ReadFirstRow(text, table.get(), "QELDOMN");
    // The record starts zeroed, so a text handle that is never filled in is null when the free
    // hook reaches it.
    CdmDomainRecord domain{};
    ASSERT_EQ(LoadClassSectionRow(kCdmDomainDescription, row, &domain.header, nullptr), 1);
    EXPECT_EQ(domain.header.status, 2u);
    EXPECT_EQ(domain.header.fileNumber, 17);
    EXPECT_EQ(domain.header.id, 4711);
    // The 26 letters and the digits 1234 fill the 30 characters of NAME; the last five digits are
    // cut.
    EXPECT_STREQ(domain.header.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_STREQ(domain.header.code, "DOM_CODE");
    EXPECT_EQ(domain.domain.MLEN, -12);
    // 99999 is held at the largest signed 16-bit value. Plain truncation would have given -31073.
    EXPECT_EQ(domain.domain.PREC, 32767);
    EXPECT_STREQ(domain.domain.UNIT, "metres_l");
    // A backslash at the end of a line carries the text on to the next one. The backslash is
    // dropped and the line break stays in the value.
    EXPECT_EQ(TextOf(domain.domain.VALS), "Yes\r\nNo");
    EXPECT_EQ(TextOf(domain.domain.CRUL), "x > 0");
    EXPECT_EQ(domain.domain.SRUL, nullptr);
    EXPECT_EQ(domain.domain.DTTP[0], '\0');
    // The texts moved into the record: the row no longer holds them.
    EXPECT_EQ(GetRecordCellHandle(row, 18), nullptr);
    // The record now owns the texts, so the hook releases them here and the row's own cleanup
    // follows without touching them again.
    EXPECT_EQ(FreeCdmDomainTexts(&domain.header), 1);
    FreeTableRowBlocks(row);
    FreeTableRecord(row);
}

TEST_F(CdmSectionReading, AMissingColumnReadsEmptyAndParentsComeBackAsFileNumbers) {
    const std::string text =
        "/BEGIN_TABLE QELINFO\r\n"
        "OID     N8\r\nNAME    A30\r\nDOMN    N8\r\nUPPR    N1\r\nMLEN    N8\r\n"
        "/BEGIN_DATA QELINFO\r\n"
        "5\r\nItem\r\n3\r\n1\r\n12abc\r\n"
        "/END_TABLE QELINFO\r\n\r\n";
    TablePtr table(BuildCdmDataItemSectionLayout(), DestroyRecordTable);
    TableRecord* row = ReadFirstRow(text, table.get(), "QELINFO");
    CdmDataItemRecord item{};
    // The -1 marks show that a parent number was really written: the file's DOMN value 3 must
    // replace the first one.
    LONG parents[3] = {-1, -1, -1};
    ASSERT_EQ(LoadClassSectionRow(kCdmDataItemDescription, row, &item.header, parents), 1);
    EXPECT_EQ(item.header.fileNumber, 5);
    EXPECT_STREQ(item.header.name, "Item");
    EXPECT_EQ(parents[0], 3);
    EXPECT_EQ(item.domain.UPPR, 1);
    EXPECT_EQ(item.header.description, nullptr);
    EXPECT_EQ(item.LABL[0], '\0');
    // Junk in a number cell never reads as more than its digits.
    EXPECT_TRUE(item.domain.MLEN == 12 || item.domain.MLEN == 0) << item.domain.MLEN;
    // None of the item's long text columns are in this file, so there is no text to release
    // through its hook.
    FreeTableRowBlocks(row);
    FreeTableRecord(row);
}

TEST(CdmFreeHooks, ReleaseEachTextOnceAndRefuseNoRecord) {
    struct Case {
        int (*hook)(ObjectHeader*);
        std::size_t size;
        // Byte offsets of the text handles let one loop check three unrelated record types.
        std::vector<std::size_t> offsets;
    };
    const Case cases[] = {
        {FreeCdmDomainTexts,
         sizeof(CdmDomainRecord),
         {offsetof(CdmDomainRecord, domain.VALS), offsetof(CdmDomainRecord, domain.CRUL),
          offsetof(CdmDomainRecord, domain.SRUL)}},
        {FreeCdmDataItemTexts,
         sizeof(CdmDataItemRecord),
         {offsetof(CdmDataItemRecord, domain.VALS), offsetof(CdmDataItemRecord, domain.CRUL),
          offsetof(CdmDataItemRecord, domain.SRUL)}},
        {FreeCdmRuleTexts,
         sizeof(CdmRuleRecord),
         {offsetof(CdmRuleRecord, CEXP), offsetof(CdmRuleRecord, SEXP), offsetof(CdmRuleRecord, LOBJ)}},
    };
    for (const Case& c : cases) {
        // Zeroed bytes stand in for a record, with null for its handles. The cast below relies on
        // the header being the record's first member.
        std::vector<BYTE> record(c.size, 0);
        auto* head = reinterpret_cast<ObjectHeader*>(record.data());
        // This text belongs to the header. The hook must leave it alone, which is checked after
        // both calls.
        head->description = CopyTextToGlobalHandle("kept");
        // The middle text is left unset.
        for (std::size_t i = 0; i < c.offsets.size(); i += 2) {
            // With three offsets and a step of two, the first and third handles are set, so the
            // hook also meets a null between two live ones.
            HGLOBAL h = CopyTextToGlobalHandle("text");
            std::memcpy(record.data() + c.offsets[i], &h, sizeof h);
        }
        EXPECT_EQ(c.hook(head), 1);
        for (std::size_t offset : c.offsets) {
            HGLOBAL h;
            std::memcpy(&h, record.data() + offset, sizeof h);
            // The hook must clear what it frees; a handle left behind would be freed again by the
            // second call.
            EXPECT_EQ(h, nullptr);
        }
        EXPECT_EQ(c.hook(head), 1);  // a second call finds nothing to release
        EXPECT_EQ(TextOf(head->description), "kept");
        // The hooks do not release the description, so the test does.
        FreeGlobalHandle(head->description);
        EXPECT_EQ(c.hook(nullptr), 0);
    }
}

}  // namespace
}  // namespace tq::test
