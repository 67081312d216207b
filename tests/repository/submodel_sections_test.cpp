// The sub-model sections of model files on every backend: written from the dictionary,
// read back into another model, pre-scanned for the objects of the chosen sub-models, and
// the comparison rows of the sub-model class.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_api.h"
#include "foundation/db_timestamp.h"
#include "foundation/files/file_io.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/class_registry.h"
#include "repository/id_maps.h"
#include "repository/run_object_rows.h"
#include "repository/run_progress.h"
#include "repository/selection_set.h"
#include "repository/stored_texts.h"
#include "repository/submodel_extraction.h"
#include "repository/submodel_sections.h"
#include "repository/submodels.h"
#include "tests/foundation/box_log.h"
#include "tests/repository/model_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Writes the sub-model sections QELSUBM and QELSUBO from the dictionary, reads them from scratch
// files and checks the rows, warnings, questions and id mappings that come of it. The helpers
// build section texts value by value, and the fixture gives each test a stored model, a file path
// and a run. To read, NextTableName goes to a section, ReadSubModelSection maps the sub-models'
// file numbers to dictionary ids, and ReadSubObjectSection turns member rows into memberships
// through those mappings and the objects' own. The id maps, the selection and the class registry
// outlive a test, so the fixture resets them before and after.
constexpr LONG kFiltered = 4;  // a class whose objects belong to sub-models
constexpr LONG kFree = 5;      // one whose objects never do

// Joins the values one to a line, each ended by CR LF. An empty string gives an empty line, which
// is how an empty column value is written and how the section helpers end a section.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

// The rows come as one flat list of values, six to a row in the order of the six columns declared
// here, as Member gives them. A value too many or too few would shift all that follow it.
std::string Members(const std::vector<std::string>& rows) {
    std::vector<std::string> lines = {"/BEGIN_TABLE QELSUBO", "@       N5",         "OID     N8",
                                      "SUBO    N8",           "MODL    N8",         "SUBM    N8",
                                      "NUMR    N8",           "/BEGIN_DATA QELSUBO"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    lines.push_back("/END_TABLE QELSUBO");
    lines.push_back("");
    return Lines(lines);
}

// One member row: the object's number, the sub-model's number and the order.
std::vector<std::string> Member(LONG object, LONG submodel, LONG numr) {
    // The object's number fills both OID and SUBO; MODL is a fixed 1, even where the section is
    // read into a model with another id.
    return {"0", std::to_string(object),   std::to_string(object),
            "1", std::to_string(submodel), std::to_string(numr)};
}

// One QELSUBM row: its marks, its number (also its SUBM), name, code and version.
std::vector<std::string> Submodel(const std::string& marks, const std::string& number,
                                  const std::string& name, const std::string& code,
                                  const char* version = "1.0") {
    // Nineteen values, one for each column that Submodels declares and in the same order; the
    // label, the texts and the project's name and code stay empty, and the dates are 0.
    return {marks, number, number,  "1",     name, code, "",  "",  "", "0",
            "",    "",     "ADMIN", version, "0",  "0",  "0", "0", "0"};
}

// A QELSUBM section of the rows.
std::string Submodels(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> lines = {"/BEGIN_TABLE QELSUBM", "@       N5",  "OID     N8",  "SUBM    N8",
                                      "MODL    N8",           "NAME    A30", "CODE    A30", "LABL    A80",
                                      "DESC    TXT",          "NOTE    TXT", "POID    N8",  "PNAM    A30",
                                      "PCOD    A30",          "USER    A30", "VERS    A8",  "CDAT    N12",
                                      "MDAT    N12",          "ACCS    N5",  "SMID    N8",  "NUMR    N8",
                                      "/BEGIN_DATA QELSUBM"};
    for (const std::vector<std::string>& r : rows) {
        lines.insert(lines.end(), r.begin(), r.end());
    }
    lines.insert(lines.end(), {"/END_TABLE QELSUBM", ""});
    return Lines(lines);
}

// A section of one column and one row, used as a neighbour that a scan of the file has to pass
// over or stop at.
std::string Table(const std::string& name) {
    return Lines(
        {"/BEGIN_TABLE " + name, "OID     N8", "/BEGIN_DATA " + name, "1", "/END_TABLE " + name, ""});
}

class SubmodelSectionsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from it, so it is asked for
        // here before anything touches the dictionary.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ResetClassRegistryState();
        ResetIdMapState();
        ResetSelectionState();
        for (LONG id : {kFiltered, kFree}) {
            ClassRecord r;
            InitClassRecord(&r);
            r.classId = static_cast<std::uint32_t>(id);
            // The one difference between the two classes: members of kFree are not stored and its
            // objects pass any selection.
            r.obeysSelection = id == kFiltered;
            RegisterClassRecord(&r);
        }
        model = ModelHeader("Sales", "SAL", projectId);
        CopyStringN(model.projectName, "Sales", 30);
        CopyStringN(model.projectCode, "SAL", 30);
        ASSERT_EQ(InsertModel(nullptr, &model), 1);
        path = MakeScratchDir() + "/model.cdm";
        InitRunContext(&run);
    }
    void TearDown() override {
        ResetSelectionState();
        ResetIdMapState();
        ResetClassRegistryState();
        ModelTest::TearDown();
    }

public:
    // Public because the Cancel test calls it through a plain SubmodelSectionsTest pointer, and a
    // derived test class may not reach a protected member that way.
    int ReadAll() { return ReadSubmodels(&model); }

protected:
    // The section in `path` consolidated into the model, as a run that writes reads it.
    int ReadSubmodels(ModelFileHeader* into) {
        RunObjectRowsScope rows;
        FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
        char table[TABLE_NAME_CHARS + 1];
        // A file that does not open, a file without a table and a section that fails all give 0.
        const int read =
            in != nullptr && NextTableName(in, table) ? ReadSubModelSection(nullptr, &run, in, into) : 0;
        CloseFileStream(in);
        return read;
    }
    LONG AddSubmodel(LONG modelId, const char* name, const char* code) {
        SubmodelRecord s{};
        CopyStringN(s.name, name, 30);
        CopyStringN(s.code, code, 30);
        CopyStringN(s.label, "Label", 80);
        s.description = CopyTextToGlobalHandle("About it");
        s.smid = 5;
        // An ASSERT can't stand in a function that returns a value, so a failed insert is noted
        // and the function goes on to free the text and return the id.
        EXPECT_EQ(InsertSubmodel(nullptr, modelId, &s), 1);
        // The description was allocated here and stays with this function after the insert, so it
        // is freed here.
        FreeRecordTexts(&s.description, &s.annotation);
        return s.id;
    }
    // Writes QELSUBM, and QELSUBO when a sub-model was written, as an extraction does.
    std::string Extract(int* hasSubmodels) {
        FileStream* out = OpenFileStream(nullptr, path.data(), kFileCreate);
        EXPECT_EQ(WriteSubModelSection(nullptr, &run, out, &model, hasSubmodels), 1);
        // The flag comes from WriteSubModelSection just above, so the member section can't be
        // decided on before the sub-models are written.
        if (*hasSubmodels) {
            EXPECT_EQ(WriteSubObjectSection(nullptr, &run, out, &model), 1);
        }
        // The stream is closed before the file is read back, so that the text returned is the
        // finished file.
        CloseFileStream(out);
        return ReadFile(path);
    }
    // Lists the model's memberships in the order of the cursor, as sub-model:object#NUMR and a
    // space. Object 601 stored with order 2 in sub-model 7 reads "7:601#2 ". The cursor gives no
    // NUMR, so it is queried for each pair.
    std::string Memberships(LONG modelId) {
        std::string all;
        DbCursor c = OpenModelMembershipCursor(nullptr, modelId);
        LONG s = 0, o = 0;
        while (c != 0 && FetchModelMembership(nullptr, c, &s, &o)) {
            all += std::to_string(s) + ":" + std::to_string(o) + "#" +
                   std::to_string(
                       QueryNumber("SELECT NUMR FROM SUBO WHERE SUBM=" + Id(s) + " AND OBJT=" + Id(o))) +
                   " ";
        }
        return all;
    }

    ModelFileHeader model{};
    RunContext run{};
    std::string path;
};

TEST_P(SubmodelSectionsTest, AModelWithoutSubmodelsGetsAnEmptySubmodelSectionOnly) {
    // Starts at -1, so the 0 expected at the end must have been written by the extraction.
    int has = -1;
    EXPECT_EQ(Extract(&has), Lines({"/BEGIN_TABLE QELSUBM",
                                    "@       N5",
                                    "OID     N8",
                                    "SUBM    N8",
                                    "MODL    N8",
                                    "NAME    A30",
                                    "CODE    A30",
                                    "LABL    A80",
                                    "DESC    TXT",
                                    "NOTE    TXT",
                                    "POID    N8",
                                    "PNAM    A30",
                                    "PCOD    A30",
                                    "USER    A30",
                                    "VERS    A8",
                                    "CDAT    N12",
                                    "MDAT    N12",
                                    "ACCS    N5",
                                    "SMID    N8",
                                    "NUMR    N8",
                                    "/BEGIN_DATA QELSUBM",
                                    "/END_TABLE QELSUBM",
                                    ""}));
    EXPECT_EQ(has, 0);
}

TEST_P(SubmodelSectionsTest, SubmodelsAndMembersGoIntoAnotherModelThroughTheFile) {
    const LONG orders = AddSubmodel(model.id, "Orders", "ORD");
    const LONG bills = AddSubmodel(model.id, "Bills", "BIL");
    // The orders 20 and 10 run against the order of insertion: 502 must be written before 501. The
    // stored 10, 20 and 5 then become 1, 2 and 3 in the file.
    ASSERT_EQ(InsertSubmodelMembership(nullptr, orders, 501, 20), 1);
    ASSERT_EQ(InsertSubmodelMembership(nullptr, orders, 502, 10), 1);
    ASSERT_EQ(InsertSubmodelMembership(nullptr, bills, 503, 5), 1);
    int has = 0;
    const std::string file = Extract(&has);
    EXPECT_EQ(has, 1);
    // Rows by id; the members by sub-model and stored order, numbered over the section.
    const std::string members =
        "/BEGIN_DATA QELSUBO\r\n" +
        Lines({"0", "502", "502", Id(model.id), Id(orders), "1", "0", "501", "501", Id(model.id), Id(orders),
               "2", "0", "503", "503", Id(model.id), Id(bills), "3"}) +
        "/END_TABLE QELSUBO\r\n";
    EXPECT_NE(file.find(members), std::string::npos) << file;
    EXPECT_NE(file.find(Lines({"0", Id(orders), Id(orders), Id(model.id), "Orders", "ORD", "Label",
                               "About it", "", Id(projectId), "Sales", "SAL", "ADMIN"})),
              std::string::npos)
        << file;
    // 'Orders' has the lower id but the later name, so this holds for rows sorted by id and fails
    // for rows sorted by name.
    EXPECT_LT(file.find("\r\nOrders\r\n"), file.find("\r\nBills\r\n"));

    // Into a new model: every sub-model is created, members of objects the run knows are
    // stored, those of a class outside sub-models are not.
    ModelFileHeader copy = ModelHeader("Copy", "CPY", projectId);
    ASSERT_EQ(InsertModel(nullptr, &copy), 1);
    run.subMode = kRunSubModeNewModel;
    // Each mapping leads from the number in the file to the id in the dictionary, 501 to 601 and
    // so on. Object 502 is known to the run as well, but its class does not obey the selection,
    // which alone keeps it out of the result.
    ASSERT_TRUE(AddIdMapping(1, kFiltered, "A", "A", 501, 0, 601, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, kFree, "B", "B", 502, 0, 602, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, kFiltered, "C", "C", 503, 0, 603, 0, 0, 0));
    FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
    char name[TABLE_NAME_CHARS + 1];
    ASSERT_TRUE(NextTableName(in, name));
    // The sub-models have to be read first: a member row names its sub-model by file number, and
    // the mappings this call leaves behind lead from there to the new model's ids.
    ASSERT_EQ(ReadSubModelSection(nullptr, &run, in, &copy), 1);
    ASSERT_TRUE(NextTableName(in, name));
    EXPECT_STREQ(name, "QELSUBO");
    ASSERT_EQ(ReadSubObjectSection(nullptr, &run, in, &copy), 1);
    CloseFileStream(in);

    LONG newOrders = 0, newBills = 0;
    char other[31];
    ASSERT_EQ(FindSubmodelByCode(nullptr, copy.id, "ORD", &newOrders, other), 1);
    ASSERT_EQ(FindSubmodelByCode(nullptr, copy.id, "BIL", &newBills, other), 1);
    EXPECT_NE(newOrders, 0);
    // The file holds the id of the source model's sub-model; a different id shows that the copy
    // got a row of its own.
    EXPECT_NE(newOrders, orders);
    // Sub-models are mapped under the class of the model itself, with kSubmodelIdOffset added to
    // the file number and to the dictionary id alike. Whoever looks one up must add it, and must
    // take it off dictId to get the key of the row.
    const IdMapEntry* entry = FindIdMappingByFileNumber(orders + kSubmodelIdOffset, kConceptualModelClass);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->dictId, newOrders + kSubmodelIdOffset);
    EXPECT_EQ(entry->status, 1);
    // The orders 2 and 3 are those of the file; the 1 went with object 502, and the rest is not
    // numbered anew.
    EXPECT_EQ(Memberships(copy.id), Id(newOrders) + ":601#2 " + Id(newBills) + ":603#3 ");
}

// A sub-model created on one day and changed on another is written with each date in its own
// field.
TEST_P(SubmodelSectionsTest, ASubmodelsCreationAndModificationDatesAreWrittenApart) {
    const LONG orders = AddSubmodel(model.id, "Orders", "ORD");
    ASSERT_TRUE(RunAndCommit(
        "UPDATE SUBM SET CDAT='2001-02-03 04:05:06', MDAT='2009-10-11 12:13:14' WHERE SUBM=" + Id(orders)));
    // DbTimestamp holds the moment twice, in the narrow ts fields and in the plain ones. Both are
    // filled, so the time does not depend on which of them the conversion reads.
    auto At = [](int y, int mo, int d, int h, int mi, int sec) {
        DbTimestamp t{};
        t.tsYear = static_cast<std::int16_t>(y);
        t.tsMonth = static_cast<std::uint16_t>(mo);
        t.tsDay = static_cast<std::uint16_t>(d);
        t.tsHour = static_cast<std::uint16_t>(h);
        t.tsMinute = static_cast<std::uint16_t>(mi);
        t.tsSecond = static_cast<std::uint16_t>(sec);
        t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = sec;
        return std::to_string(DbTimestampToTime(&t));
    };
    const std::string created = At(2001, 2, 3, 4, 5, 6), modified = At(2009, 10, 11, 12, 13, 14);
    // If the two times were equal, dates written into each other's column would go unnoticed.
    ASSERT_NE(created, modified);
    int has = 0;
    const std::string file = Extract(&has);
    // The search covers the whole stretch from the code to MDAT, with the empty version between
    // the user and the dates, so each date is tied to its own column and not merely found
    // somewhere in the file.
    EXPECT_NE(file.find(Lines({"ORD", "Label", "About it", "", Id(projectId), "Sales", "SAL", "ADMIN", "",
                               created, modified})),
              std::string::npos)
        << created << " " << modified << "\n"
        << file;
}

// A value longer than its column is kept cut, with a line that names its row, its column and
// the width kept; a sub-model whose code or name, cut, is an earlier one's of the file is left
// aside with a word, as the run would take it for that one.
TEST_P(SubmodelSectionsTest, ValuesLongerThanTheirColumnsAreKeptCutAndACutKeyStandsForNoOther) {
    const std::string code = "ORDERING_AND_SHIPPING_OF_GOODS", name(30, 'N');  // as long as their columns
    // Row 70 is cut from 35 to 30 letters and kept, and row 71 from 31 to 30. Row 72 then has the
    // code of 71 and row 73 the name of 70, so both are left aside. Row 74 loses only the end of
    // its version, "2024.01.31" becoming "2024.01.", and a version is no key, so it is kept.
    WriteFile(path, Submodels({
                        Submodel("1", "70", name + "NNNNN", "NAMES"),
                        Submodel("1", "71", "Shipping", code + "1"),
                        Submodel("1", "72", "Billing", code + "2"),
                        Submodel("1", "73", name + "X", "OTHER"),
                        Submodel("1", "74", "Stock", "STOCK", "2024.01.31"),
                    }));
    run.subMode = kRunSubModeNewModel;
    ClearMessagesWindow();
    FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
    char table[TABLE_NAME_CHARS + 1];
    ASSERT_TRUE(NextTableName(in, table));
    EXPECT_EQ(ReadSubModelSection(nullptr, &run, in, &model), 1);
    CloseFileStream(in);
    const auto cut = [](const char* column, const char* oid, int width) {
        return "Warning: the value of the column " + std::string(column) + " of the row " + oid +
               " of the table QELSUBM is longer than its column: it is cut to " + std::to_string(width) +
               " characters";
    };
    const auto aside = [](const char* oid, const char* what, const char* whose) {
        return "Warning: the row " + std::string(oid) + " of the table QELSUBM is left aside: its " + what +
               ", cut to its column, is the " + what + " of another " + whose;
    };
    const std::string messages = MessagesText();
    // The list is compared in order: rows as they stand in the file, and for one row the cut
    // before the word that it is left aside.
    EXPECT_EQ(WarningLines(messages), (std::vector<std::string>{
                                          cut("NAME", "70", 30),
                                          cut("CODE", "71", 30),
                                          cut("CODE", "72", 30),
                                          aside("72", "code", "object of its class"),
                                          cut("NAME", "73", 30),
                                          aside("73", "name", "row of its table"),
                                          cut("VERS", "74", 8),
                                      }))
        << messages;
    struct Stored {
        std::string name, code;
        const char* version;
    };
    for (const Stored& s : {Stored{name, "NAMES", "1.0"}, Stored{"Shipping", code, "1.0"},
                            Stored{"Stock", "STOCK", "2024.01."}}) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM WHERE MODL=" + Id(model.id) + " AND NAME='" +
                              s.name + "' AND CODE='" + s.code + "' AND VERS='" + s.version + "'"),
                  1);
    }
    // Five rows less the two left aside; the model had no sub-models before.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM WHERE MODL=" + Id(model.id)), 3);
}

TEST_P(SubmodelSectionsTest, MembersOfSkippedOrUnknownSubmodelsAndObjectsArePassedOver) {
    const LONG s = AddSubmodel(model.id, "Orders", "ORD");
    const LONG last = AddSubmodel(model.id, "Bills", "BIL");
    // Sub-model 1 was updated, 2 skipped, 3 deleted; the last number is the largest a file holds.
    const std::int64_t nearLimit = 2147483647;
    const struct {
        // Held in 64 bits because kSubmodelIdOffset is added below, and the largest number,
        // 2147483647, would leave a 32-bit LONG no room for it.
        std::int64_t number;
        int status;
        std::int64_t dictId;
    } submodels[] = {{1, 2, s}, {2, 8, 900}, {3, 4, 901}, {nearLimit, 1, last}};
    for (const auto& m : submodels) {
        ASSERT_TRUE(AddIdMapping(m.status, kConceptualModelClass, "S", "S", m.number + kSubmodelIdOffset, 0,
                                 m.dictId + kSubmodelIdOffset, 0, 0, 0));
    }
    // Object 501 and object 503 were created by the run and 502 was skipped, the 8 being the same
    // mark as on sub-model 2; 504 gets no mapping at all.
    ASSERT_TRUE(AddIdMapping(1, kFiltered, "A", "A", 501, 0, 601, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(8, kFiltered, "B", "B", 502, 0, 602, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, kFiltered, "C", "C", 503, 0, 603, 0, 0, 0));
    std::vector<std::string> rows;
    // Of the seven rows the first and the last are stored. The second names a skipped sub-model,
    // the third a deleted one and the fourth one without a mapping; the fifth has a skipped object
    // and the sixth an unknown one.
    for (const auto& row :
         {Member(501, 1, 1), Member(501, 2, 2), Member(503, 3, 3), Member(501, 9, 4), Member(502, 1, 5),
          Member(504, 1, 6), Member(503, static_cast<LONG>(nearLimit), 7)}) {
        rows.insert(rows.end(), row.begin(), row.end());
    }
    WriteFile(path, Members(rows));
    FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
    char name[TABLE_NAME_CHARS + 1];
    ASSERT_TRUE(NextTableName(in, name));
    ASSERT_EQ(ReadSubObjectSection(nullptr, &run, in, &model), 1);
    CloseFileStream(in);
    EXPECT_EQ(Memberships(model.id), Id(s) + ":601#1 " + Id(last) + ":603#7 ");

    // A section without its data line stops the run.
    WriteFile(path, Lines({"/BEGIN_TABLE QELSUBO", "@       N5", "OID     N8"}));
    in = OpenFileStream(nullptr, path.data(), kFileRead);
    ASSERT_TRUE(NextTableName(in, name));
    // The table's name is still found, as its first line is there; it is the reading of the
    // columns that runs into the end of the file and gives 0.
    EXPECT_EQ(ReadSubObjectSection(nullptr, &run, in, &model), 0);
    CloseFileStream(in);
}

// A run that adds sub-models to a model finds each among the model's sub-models, read once for
// the run, instead of asking the dictionary for each, which goes through all of them: the reads it
// sends do not grow with the sub-models it adds, on either database: no new one costs a lock or a
// look-up of its own.
TEST_P(SubmodelSectionsTest, ARunAddingSubmodelsReadsTheModelsSubmodelsOnce) {
    std::vector<long> reads;
    for (const int added : {2, 12}) {
        SCOPED_TRACE(added);
        const std::string name = "Sized " + std::to_string(added), code = "SZ" + std::to_string(added);
        // Each round has a model of its own, so the second does not find the sub-models added by
        // the first and both start from the one called 'Orders'.
        ModelFileHeader sized = ModelHeader(name.c_str(), code.c_str(), projectId);
        ASSERT_EQ(InsertModel(nullptr, &sized), 1);
        AddSubmodel(sized.id, "Orders", "ORD");
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < added; ++i) {
            rows.push_back(Submodel("1", std::to_string(80 + i), "Area " + std::to_string(i),
                                    "AREA" + std::to_string(i)));
        }
        WriteFile(path, Submodels(rows));
        // Both files number their sub-models from 80, so the mappings left by the first round
        // would answer for rows of the second.
        ResetIdMapState();
        // Counted from here, so that the reads of inserting the model and 'Orders' stay out of the
        // difference.
        const long before = odbc::ReadExecutionCount();
        ASSERT_EQ(ReadSubmodels(&sized), 1);
        reads.push_back(odbc::ReadExecutionCount() - before);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM WHERE MODL=" + Id(sized.id)), added + 1);
    }
    // Equal counts for 2 and for 12 new sub-models: a single read for each would make the second
    // count higher by 10.
    EXPECT_EQ(reads[1], reads[0]);
}

// A run adding sub-models keeps its progress box alive between them, as between objects: a
// Cancel confirmed while it adds them stops it at the next one.
TEST_P(SubmodelSectionsTest, ACancelConfirmedWhileSubmodelsAreAddedStopsTheRunAtTheNext) {
    WriteFile(path, Submodels({Submodel("1", "80", "North", "NTH"), Submodel("1", "81", "South", "STH"),
                               Submodel("1", "82", "East", "EST")}));
    int pumps = 0;
    // The hook runs whenever the run handles its messages. At the second time it posts a Cancel to
    // the progress box, as a click would, and the comparison with 2 makes it post just once.
    test_hooks::OnRunPump([&pumps] {
        if (++pumps == 2) {
            PostMessage(GetProgressDialog(), WM_COMMAND, IDCANCEL, 0);
        }
    });
    // The question about stopping names the operation from this variable, and the prepared answer
    // on the next line is matched to that text.
    SetVariable("@OPERATIONACT", VAR_TEXT, "consolidation");
    automation::AnswerMessageBox("stop the consolidation", IDYES);
    // The callback is a lambda without captures, so it can't take this along; a static local can
    // be used inside it without being captured.
    static SubmodelSectionsTest* self;
    self = this;
    const int result =
        RunUnderProgressDialog(nullptr, &run, [](HWND, RunContext*) { return self->ReadAll(); });
    // The hook holds a reference to the local pumps, so it must be taken away before the test
    // returns.
    test_hooks::OnRunPump(nullptr);
    ResetRunProgressState();  // the flag outlives the run until the next one starts
    EXPECT_EQ(result, 0);
    // Of North, South and East one is stored: the run was stopped between two sub-models, and the
    // one finished before that stays.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM WHERE MODL=" + Id(model.id)), 1);
}

// The sub-models read once stay what the dictionary holds for the run: a sub-model the run
// deleted, or whose code it changed, no longer stands under its old key, and a new one found
// under a key the run left alone is asked about.
TEST_P(SubmodelSectionsTest, ARunFindsItsNewSubmodelsAmongThoseAsItLeftThem) {
    const LONG a = AddSubmodel(model.id, "A", "AAA");
    const LONG b = AddSubmodel(model.id, "B", "BBB");
    const LONG c = AddSubmodel(model.id, "C", "CCC");
    // The order of the rows matters. The first deletes C and the second gives B the code BBX,
    // which frees CCC and BBB for the two new sub-models after them. The last has a new code but
    // the name of A, which the run left alone, so it is the one that must raise a question.
    WriteFile(path, Submodels({
                        Submodel("4", Id(c), "C", "CCC"),
                        Submodel("2", Id(b), "B", "BBX"),
                        Submodel("1", "80", "New C", "CCC"),
                        Submodel("1", "81", "New B", "BBB"),
                        Submodel("1", "82", "A", "AA2"),
                    }));
    // With No as the answer, A keeps its code AAA instead of taking AA2.
    automation::AnswerMessageBox("Do you want to update the sub-model", IDNO);
    automation::ClearPrompts();
    ASSERT_EQ(ReadSubmodels(&model), 1);
    std::vector<std::string> asked;
    for (const automation::Prompt& p : automation::Prompts()) {
        asked.push_back(p.text);
    }
    // One question in all: a list of sub-models not kept up to date would also have asked about
    // CCC or BBB.
    EXPECT_EQ(asked, std::vector<std::string>{
                         "Do you want to update the sub-model 'A, 'AAA' from the sub-model 'A', 'AA2'?"});
    const auto stored = [this](const std::string& name, const std::string& code) {
        return QueryNumber("SELECT COUNT(*) FROM SUBM WHERE MODL=" + Id(model.id) + " AND NAME='" + name +
                           "' AND CODE='" + code + "'");
    };
    EXPECT_EQ(stored("A", "AAA"), 1);
    EXPECT_EQ(stored("B", "BBX"), 1);
    EXPECT_EQ(stored("New C", "CCC"), 1);
    EXPECT_EQ(stored("New B", "BBB"), 1);
    // Three at the start, less the deleted C, plus 'New C' and 'New B'; row 82 adds none.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SUBM WHERE MODL=" + Id(model.id)), 4);
    // The row linked stands for the sub-model it was matched with.
    const IdMapEntry* linked = FindIdMappingByFileNumber(82 + kSubmodelIdOffset, kConceptualModelClass);
    ASSERT_NE(linked, nullptr);
    // Even after No the row is mapped to A, so what the file says of sub-model 82 leads to the
    // existing one.
    EXPECT_EQ(linked->dictId, a + kSubmodelIdOffset);
}

// The class and the file number are filled in and the rest of the header stays zero, as the
// selection tests do it.
bool Passes(const RunContext& run, LONG cls, LONG number) {
    ObjectHeader o{};
    o.classId = cls;
    o.fileNumber = number;
    return IsObjectSelected(nullptr, &run, &o);
}

TEST_P(SubmodelSectionsTest, ThePreScanSelectsTheMembersOfTheChosenSubmodelsAndLeavesTheFileWhereItWas) {
    ModelFileHeader header{};
    header.submodels = CreatePointerList(4, 4);
    for (LONG number : {kMainModelNumber, LONG{11}, LONG{12}}) {
        SubmodelRecord* entry = NewSubmodelRecord();
        entry->fileNumber = number;
        // Sub-model 12 alone is chosen, so of the members below 502 and 503 are to pass and 501, a
        // member of 11, is held back.
        SetSubmodelSelected(nullptr, entry, number == 12);
        AppendPointer(header.submodels, entry);
    }
    // The list belongs to header, which frees it at the end; the run merely points to it, so a
    // mark changed through header is seen by the run.
    run.submodels = header.submodels;
    std::vector<std::string> rows;
    for (const auto& row : {Member(501, 11, 1), Member(502, 12, 2), Member(503, 12, 3)}) {
        rows.insert(rows.end(), row.begin(), row.end());
    }
    struct Case {
        const char* what;
        std::string file;
        std::int32_t mode;
        bool main;  // the main model chosen too
        // The numbers of kFiltered that pass, each with a space, then 9 for the object of kFree,
        // which passes in each case.
        const char* passing;
    };
    // In the second case the member section comes after QELSYMB: the scan ends at the symbols and
    // never sees it, so nothing is selected and only 9 passes. In the last three nothing is held
    // back, as the main model is chosen or the mode is not one that filters.
    const Case cases[] = {
        {"members of the chosen sub-model", Table("QELOBJA") + Members(rows) + Table("QELSYMB"), 1, false,
         "502 503 9"},
        {"no member section before the symbols", Table("QELOBJA") + Table("QELSYMB") + Members(rows), 1,
         false, "9"},
        {"no member section at all", Table("QELOBJA"), 1, false, "9"},
        {"the main model chosen", Table("QELOBJA") + Members(rows), 1, true, "501 502 503 9"},
        {"a replacement", Table("QELOBJA") + Members(rows), 2, false, "501 502 503 9"},
        {"a comparison", Table("QELOBJA") + Members(rows), 5, false, "501 502 503 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSelectionState();
        run.mode = c.mode;
        // Index 0 is the main model, the first entry appended above; its mark is set anew for each
        // case, since the list is shared by all of them.
        SetSubmodelSelected(nullptr, static_cast<SubmodelRecord*>(GetPointerAt(header.submodels, 0)), c.main);
        WriteFile(path, Table("QELMODL") + c.file);
        FileStream* in = OpenFileStream(nullptr, path.data(), kFileRead);
        char name[TABLE_NAME_CHARS + 1];
        // Moves past QELMODL, so the pre-scan begins in the middle of the file, at a place it has
        // to come back to.
        ASSERT_TRUE(NextTableName(in, name));
        ASSERT_EQ(BuildSubmodelObjectSelection(nullptr, &run, in), 1);
        // The next table must be QELOBJA again, though the scan went beyond it; a scan that left
        // the file elsewhere would make the run miss the sections between.
        ASSERT_TRUE(NextTableName(in, name));
        EXPECT_STREQ(name, "QELOBJA");
        CloseFileStream(in);
        std::string passing;
        for (LONG number : {LONG{501}, LONG{502}, LONG{503}}) {
            if (Passes(run, kFiltered, number)) {
                passing += std::to_string(number) + " ";
            }
        }
        if (Passes(run, kFree, 9)) {
            passing += "9";
        }
        EXPECT_EQ(passing, c.passing);
    }
    FreeSubmodelList(&header);
}

TEST_P(SubmodelSectionsTest, ComparisonRowsFromTheDictionaryAndFromTheFileAgree) {
    const LONG s = AddSubmodel(model.id, "Orders", "ORD");
    // Gives the row an owner and a privacy that differ from what AddSubmodel leaves, so the
    // columns User and Private have something to compare.
    ASSERT_EQ(SetSubmodelOwnerAndPrivacy(nullptr, s, writerId, 1), 1);
    RecordTable* table = DescribeSubmodelComparisonColumns();
    ASSERT_NE(table, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        names.push_back(GetTableColumn(table, i)->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Code", "Label", "Description", "Annotation", "User",
                                               "Version", "Private"}));
    TableRecord* fromDictionary = NewTableRecord(table);
    TableRecord* fromFile = NewTableRecord(table);
    ASSERT_TRUE(LoadSubmodelComparisonRowFromDictionary(nullptr, fromDictionary, model.id, s));
    // An id without a row gives false. It is asked with the record already loaded, and the
    // comparison below still expects the values of 'Orders' in it.
    EXPECT_FALSE(LoadSubmodelComparisonRowFromDictionary(nullptr, fromDictionary, model.id, s + 100));
    SubmodelRecord record{};
    CopyStringN(record.name, "Orders", 30);
    CopyStringN(record.code, "ORD", 30);
    CopyStringN(record.label, "Label", 80);
    // The file side brings the owner as a name, while the dictionary stores an id; both have to
    // come out as the same text in the column User.
    CopyStringN(record.author, "WRITER", 30);
    record.description = CopyTextToGlobalHandle("About it");
    record.priv = 1;
    ASSERT_TRUE(LoadSubmodelComparisonRowFromObject(nullptr, fromFile, &record, 0, 0, 0));
    for (int i = 0; i < CountTableColumns(table); ++i) {
        SCOPED_TRACE(names[i]);
        char a[256] = {}, b[256] = {};
        // The cells are compared as formatted text, the form in which a value from the dictionary
        // and one from the file can be set side by side whatever their type.
        FormatRecordCell(fromDictionary, i, a, 255);
        FormatRecordCell(fromFile, i, b, 255);
        EXPECT_STREQ(a, b);
    }
    EXPECT_EQ(TextOf(GetRecordCellHandle(fromDictionary, 3)), "About it");
    // The row from the file holds the very handle of the record, not a copy of the text.
    EXPECT_EQ(GetRecordCellHandle(fromFile, 3), record.description);
    // Only the dictionary row has its text blocks freed. The description in the other row belongs
    // to record and is freed with it on the last line, so freeing the blocks of fromFile too would
    // free it twice.
    FreeTableRowBlocks(fromDictionary);
    FreeTableRecord(fromDictionary);
    FreeTableRecord(fromFile);
    DestroyRecordTable(table);
    FreeRecordTexts(&record.description, &record.annotation);
}

INSTANTIATE_TEST_SUITE_P(Backends, SubmodelSectionsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
