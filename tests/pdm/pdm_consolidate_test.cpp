// Consolidating physical objects on every backend: triggers found by their type within
// their table (or among the model's own), created, skipped and never compared; the
// matching of columns and reference couples by their parents, with the questions it
// asks and what each answer keeps; indexes and alternate keys by code within their table;
// index and key columns found by their parents.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/messages/messages_window.h"
#include "pdm/pdm_consolidate.h"
#include "pdm/pdm_matching.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_rows.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "repository/change_report.h"
#include "repository/consolidate_object.h"
#include "repository/run_context.h"
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "repository/selection_set.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "tests/pdm/pdm_db_fixture.h"

namespace tq::test {
namespace {

// Hands single file records to the consolidation functions and checks what comes back in the
// record (status, id, name) and what is left in the dictionary's rows. A test first puts rows in
// with the Stored and Known helpers, then builds the file record in memory and passes it with the
// dictionary ids of its parents. Dialog answers must be queued before the call that asks; their
// handlers keep the question's text in asked_. The messages window is the second output, read back
// here as its non-empty lines. The run context, the id map and the window outlive a single call,
// so cases within one test build on what earlier ones left.
std::vector<std::string> MessageLines() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    // Without the edit control there are no lines, so a test that expects silence also holds when
    // no messages window is there.
    if (edit == nullptr) {
        return {};
    }
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    // The length leaves out the terminator, which is why one more is passed: it lands on the
    // string's own closing null and the size stays that of the text.
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The edit control parts lines with CR LF and getline stops at the LF only, so the CR
        // would stay on the line and break comparisons with its end.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Dropping blank lines lets a test count messages by the size of the list.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The buffer holds 511 characters and the terminator; a longer question would come back cut, and
// an exact comparison with it would fail.
std::string ControlText(HWND dialog, int id) {
    char text[512] = {};
    GetWindowText(GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

// Kept outside the fixture because NoteDisplay is a plain function without access to the test
// object. The context is copied by value, so the checks made after the dialog do not depend on how
// long the caller's own context lives.
ComparisonContext g_displayed{};
int g_displays = 0;
int NoteDisplay(HWND, void* context) {
    ++g_displays;
    g_displayed = *static_cast<ComparisonContext*>(context);
    return 1;
}

// Gives each test an empty id map, a run context and a model record, all on kModel. KnownTable and
// KnownColumn write both a dictionary row and an id map entry, as if the run had already handled
// the object; StoredTrigger writes the row alone.
class PdmConsolidateTest : public PdmDbTest {
protected:
    void SetUp() override {
        PdmDbTest::SetUp();
        // Returning from the base SetUp after a skip or a fatal failure does not stop this one, so
        // it has to check before it goes on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ResetSelectionState();
        ResetRunQuestionState();
        ResetConsolidateObjectState();
        SetSelectionFilter(0);
        SetObjectLogging(1);
        ClearMessagesWindow();
        // Has to come before KnownTable and KnownColumn, which add their entries to this map.
        ASSERT_TRUE(CreateConsolidationIdMap());
        InitRunContext(&run_);
        run_.modelId = kModel;
        // Set ahead of the current stamp, not equal to it, because the tests put their rows in
        // after SetUp.
        run_.referenceDate = CurrentRunStamp().time + 60;  // no one changed the rows since the file
        model_.id = kModel;
        automation::ClearPrompts();
    }
    void TearDown() override {
        // An answer left over from a failed test would otherwise be waiting for a dialog of the
        // next one. The base's TearDown comes last, in the reverse order of SetUp.
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        ResetConsolidateObjectState();
        ResetRunQuestionState();
        ResetRunProgressState();
        ResetSelectionState();
        PdmDbTest::TearDown();
    }

    // A table of the dictionary that the run has read (entry status 0: kept).
    LONG KnownTable(const char* code, DWORD status = 0) {
        auto* t = Stored<PdmTableRecord>(kPdmTableClass, code);
        EXPECT_EQ(InsertPdmTableRow(nullptr, kModel, t, 0, 0), 1);
        // The status goes into the map entry only; the dictionary row is the same whatever it is.
        // The file number climbs by one for each table or column, so two entries do not share one;
        // the numbers 800 and 900 that tests give by hand lie well above it.
        EXPECT_TRUE(AddIdMapping(static_cast<std::int32_t>(status), kPdmTableClass, t->header.name, code,
                                 ++fileNumber_, t->header.id, t->header.id, 0, 0, 0));
        return t->header.id;
    }
    // Takes name and code apart, since the column tests need a stored name that differs from the
    // file's while the code agrees.
    LONG KnownColumn(LONG tableId, const char* name, const char* code) {
        auto* c = Make<PdmColumnRecord>(kPdmColumnClass, name, code);
        InsertHead(&c->header);
        EXPECT_EQ(InsertPdmColumnRow(nullptr, kModel, c, tableId, 0, 0, 0, 0), 1);
        EXPECT_TRUE(
            AddIdMapping(0, kPdmColumnClass, name, code, ++fileNumber_, c->header.id, c->header.id, 0, 0, 0));
        return c->header.id;
    }
    // A trigger of the dictionary: its type is its name.
    LONG StoredTrigger(const char* type, LONG tableId, const char* userName = "stored") {
        // No id map entry is added: a test that finds this trigger finds it through its dictionary
        // rows. The code is empty because the type, held as the name, is what identifies it.
        auto* t = Make<PdmTriggerRecord>(kPdmTriggerClass, type, "");
        CopyStringN(t->UNAM, userName, 30);
        InsertHead(&t->header);
        EXPECT_EQ(InsertPdmTriggerRow(nullptr, kModel, t, tableId, 0), 1);
        return t->header.id;
    }
    // Builds a record in memory and writes no row. The default user name differs from
    // StoredTrigger's "stored", so reading UNAM back tells whether the file's values replaced the
    // dictionary's.
    PdmTriggerRecord* FileTrigger(const char* type, DWORD status, const char* userName = "from file") {
        auto* t = Make<PdmTriggerRecord>(kPdmTriggerClass, type, "");
        t->header.status = status;
        CopyStringN(t->UNAM, userName, 30);
        t->TEXT = CopyTextToGlobalHandle("begin null; end");
        return t;
    }
    std::string TriggerName(LONG id) { return QueryText("SELECT UNAM FROM MPDTRGR WHERE TRGR=" + Id(id)); }

    // Queue it before the call that asks, once for each question expected. The text is read before
    // the button is pressed, while the dialog is still there to be read.
    void AnswerConfirm(int button) {
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [this, button](HWND dialog) {
            asked_.push_back(ControlText(dialog, IDC_CONFIRM_TEXT));
            automation::PressButton(dialog, button);
        });
    }
    // Display does not end the question, so the same handler can go on to make the choice and
    // confirm it with OK.
    void AnswerUpdate(int choice, bool display = false) {
        automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [this, choice, display](HWND dialog) {
            asked_.push_back(ControlText(dialog, IDC_UPDATE_TEXT));
            if (display) {
                automation::PressButton(dialog, IDC_UPDATE_DISPLAY);
            }
            automation::ClickControl(dialog, choice);
            automation::PressButton(dialog, IDOK);
        });
    }

    // Tests change mode and subMode here between cases; the first trigger test runs with what
    // InitRunContext set.
    RunContext run_{};
    PdmModelRecord model_{};
    // Question texts in the order asked. Its size also serves as proof that a call asked nothing.
    std::vector<std::string> asked_;
    LONG fileNumber_ = 0;
};

// The three stored triggers share one type and differ only in their table, with 0 standing for the
// model's own. A search by type alone could therefore pick the wrong one.
TEST_P(PdmConsolidateTest, ATriggerIsFoundByItsTypeWithinItsTableOrAmongTheModelsOwn) {
    const LONG client = KnownTable("CLIENT");
    const LONG order = KnownTable("ORDER");
    const LONG onClient = StoredTrigger("BeforeInsert", client);
    const LONG onOrder = StoredTrigger("BeforeInsert", order);
    const LONG ofModel = StoredTrigger("BeforeInsert", 0);

    struct Case {
        LONG table;
        LONG expected;
    };
    for (const Case& c : {Case{client, onClient}, Case{order, onOrder}, Case{0, ofModel}}) {
        SCOPED_TRACE(c.table);
        // Each case writes its own user name, "for " and the table's id, so an update that reached
        // another table's trigger would show in the check of UNAM.
        auto* t = FileTrigger("BeforeInsert", OBJECT_STATUS_MODIFIED, ("for " + Id(c.table)).c_str());
        ASSERT_EQ(ConsolidatePdmTrigger(nullptr, &run_, &model_, t, c.table), 1) << GetLastDbMessage();
        EXPECT_EQ(t->header.status, OBJECT_STATUS_MODIFIED);
        // The file record takes over the dictionary id, both as its id and as its file number.
        EXPECT_EQ(t->header.id, c.expected);
        EXPECT_EQ(t->header.fileNumber, c.expected);
        EXPECT_EQ(TriggerName(c.expected), "for " + Id(c.table));
        EXPECT_EQ(Value("SELECT TABL FROM MPDTRGR WHERE TRGR=" + Id(c.expected)), c.table);
    }
    // Still the three rows put in at the start: the cases updated and inserted nothing.
    EXPECT_EQ(Count("MPDTRGR", "1=1"), 3);

    // An unmarked trigger of a type the table lacks is created there, with its text.
    auto* fresh = FileTrigger("AfterDelete", 0);
    ASSERT_EQ(ConsolidatePdmTrigger(nullptr, &run_, &model_, fresh, client), 1) << GetLastDbMessage();
    EXPECT_EQ(fresh->header.status, OBJECT_STATUS_CREATED);
    EXPECT_EQ(Value("SELECT TABL FROM MPDTRGR WHERE TRGR=" + Id(fresh->header.id)), client);
    EXPECT_EQ(StoredText("MPDTRGR", "TRGR", "TXTS", fresh->header.id), "begin null; end");
    EXPECT_EQ(QueryText("SELECT NAME FROM OBJT WHERE OBJT=" + Id(fresh->header.id)), "AfterDelete");
    // The model's own triggers do not know it.
    auto* modelLevel = FileTrigger("AfterDelete", OBJECT_STATUS_MODIFIED);
    ASSERT_EQ(ConsolidatePdmTrigger(nullptr, &run_, &model_, modelLevel, 0), 1);
    // The incoming mark does not decide: the record came in as modified, but no trigger of that
    // type exists at model level, so it leaves as created. The one just created on CLIENT does not
    // count as a match.
    EXPECT_EQ(modelLevel->header.status, OBJECT_STATUS_CREATED);
    EXPECT_NE(modelLevel->header.id, fresh->header.id);
    EXPECT_EQ(Value("SELECT TABL FROM MPDTRGR WHERE TRGR=" + Id(modelLevel->header.id)), 0);

    const std::vector<std::string> lines = MessageLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("Updating", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" on "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2].find(" on "), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].rfind("Creating", 0), 0u) << lines[3];
}

TEST_P(PdmConsolidateTest, ATriggerIsSkippedWhenDeletedAndUnknownInSubModesTwoAndThree) {
    const LONG client = KnownTable("CLIENT");
    // The table has its row in the dictionary; only the status of its map entry makes the run pass
    // over what belongs to it.
    const LONG skippedTable = KnownTable("GONE", OBJECT_STATUS_SKIPPED);
    const LONG stored = StoredTrigger("BeforeUpdate", client);
    const long rows = Count("OBJT", "MODL=" + Id(kModel));

    struct Case {
        const char* what;
        std::int32_t mode, subMode;
        DWORD status;
        LONG table;
    };
    // In the first case the type exists on CLIENT but not at model level, so there is nothing to
    // delete. The next two name CLIENT, where the trigger does exist, and are skipped because of
    // the sub-mode. The last two are skipped for their table: one is marked skipped in the map,
    // the other has no entry there.
    const Case cases[] = {
        {"deleted, unknown", kRunModeConsolidate, kRunSubModeNormal, OBJECT_STATUS_DELETED, 0},
        {"deleted, model created", kRunModeConsolidate, kRunSubModeNewModel, OBJECT_STATUS_DELETED, client},
        {"deleted, matched by key", kRunModeConsolidate, kRunSubModeMatchedByKey, OBJECT_STATUS_DELETED,
         client},
        {"table skipped", kRunModeConsolidate, kRunSubModeNormal, 0, skippedTable},
        {"table unknown", kRunModeConsolidate, kRunSubModeNormal, 0, 987654},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_.mode = c.mode;
        run_.subMode = c.subMode;
        auto* t = FileTrigger("BeforeUpdate", c.status);
        // A skipped trigger still returns 1, so to the caller it is a success and not a reason to
        // stop.
        ASSERT_EQ(ConsolidatePdmTrigger(nullptr, &run_, &model_, t, c.table), 1);
        EXPECT_EQ(t->header.status, OBJECT_STATUS_SKIPPED);
    }
    EXPECT_EQ(Count("OBJT", "MODL=" + Id(kModel)), rows);
    EXPECT_EQ(TriggerName(stored), "stored");
    EXPECT_TRUE(MessageLines().empty());

    // Deleted and found: its rows go.
    run_.mode = kRunModeConsolidate;
    // Same status and table as the two sub-mode cases above; only the sub-mode is different, and
    // now the deletion is carried out.
    run_.subMode = kRunSubModeNormal;
    auto* gone = FileTrigger("BeforeUpdate", OBJECT_STATUS_DELETED);
    ASSERT_EQ(ConsolidatePdmTrigger(nullptr, &run_, &model_, gone, client), 1);
    EXPECT_EQ(gone->header.status, OBJECT_STATUS_DELETED);
    // Both rows have to go, the class row in MPDTRGR and the head in OBJT, or the dictionary would
    // keep half an object.
    EXPECT_EQ(Count("MPDTRGR", "TRGR=" + Id(stored)), 0);
    EXPECT_EQ(Count("OBJT", "OBJT=" + Id(stored)), 0);
}

TEST_P(PdmConsolidateTest, ACompareRunWritesNoClassRowAndNoLineAndAsksNothing) {
    const LONG client = KnownTable("CLIENT");
    const LONG number = KnownColumn(client, "Numero", "NUM");
    run_.mode = kRunModeCompare;
    // Counted after the helpers have put in CLIENT and its column, so a difference later can only
    // come from the consolidation calls.
    const long rows = Count("OBJT", "MODL=" + Id(kModel));
    auto* table = Make<PdmTableRecord>(kPdmTableClass, "Produit", "PRODUIT");
    table->header.status = OBJECT_STATUS_CREATED;
    ASSERT_EQ(ConsolidatePdmTable(nullptr, &run_, &model_, table), 1);
    // Same code as the stored column but another name, the situation that brings up a question in
    // a consolidation. No answer is queued here, as none should be needed.
    auto* column = Make<PdmColumnRecord>(kPdmColumnClass, "Number", "NUM");
    column->header.status = OBJECT_STATUS_CREATED;
    ASSERT_EQ(ConsolidatePdmColumn(nullptr, &run_, &model_, column, client, 0), 1);
    EXPECT_EQ(column->header.id, number);  // matched, without a question
    EXPECT_EQ(Count("OBJT", "MODL=" + Id(kModel)), rows);
    // The one row is CLIENT's, from KnownTable; PRODUIT is marked as created in its record but
    // gets no row.
    EXPECT_EQ(Count("MPDTABL", "1=1"), 1);
    for (const std::string& line : MessageLines()) {
        EXPECT_NE(line.rfind("Updating", 0), 0u) << line;
        EXPECT_NE(line.rfind("Deleting", 0), 0u) << line;
    }
    EXPECT_TRUE(asked_.empty());
}

TEST_P(PdmConsolidateTest, AColumnFoundByCodeInItsTableAsksAndNoKeepsTheDictionaryName) {
    const LONG client = KnownTable("CLIENT");
    const LONG order = KnownTable("ORDER");
    // The escape ends at the "r", which is not a hexadecimal digit. In a changed text, a digit or
    // a letter from a to f right after it would be read as part of the escape.
    const LONG number = KnownColumn(client, "Num\xE9ro", "NUM");
    struct Case {
        int button;
        DWORD status;
        const char* storedName;
        const char* fileName;
    };
    // No has to come before Yes: both cases work on the same stored column, and Yes changes its
    // name to "Number", after which the first question could no longer quote the old one. After No
    // the status is 0 and the file record itself has taken the dictionary's name.
    const Case cases[] = {
        {IDC_CONFIRM_NO, 0, "Num\xE9ro", "Num\xE9ro"},
        {IDC_CONFIRM_YES, OBJECT_STATUS_MODIFIED, "Number", "Number"},
    };
    for (const Case& c : cases) {
        auto* column = Make<PdmColumnRecord>(kPdmColumnClass, "Number", "NUM");
        column->header.status = OBJECT_STATUS_CREATED;
        // A value that the stored column does not have, to show whether the class row was written:
        // it reads 0 after No and 12 after Yes.
        column->MLEN = 12;
        AnswerConfirm(c.button);
        ASSERT_EQ(ConsolidatePdmColumn(nullptr, &run_, &model_, column, client, 0), 1) << GetLastDbMessage();
        EXPECT_EQ(column->header.id, number);
        EXPECT_EQ(column->header.status, c.status);
        EXPECT_STREQ(column->header.name, c.fileName);
        EXPECT_STREQ(column->header.code, "NUM");
        EXPECT_EQ(QueryText("SELECT NAME FROM OBJT WHERE OBJT=" + Id(number)), c.storedName);
        EXPECT_EQ(Value("SELECT MLEN FROM MPDCOLN WHERE COLN=" + Id(number)), c.status ? 12 : 0);
    }
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0], "Do you want to update the column 'Num\xE9ro', 'NUM' of the table CLIENT?");

    // The same code in another table is another column; a table the run lacks skips it.
    auto* other = Make<PdmColumnRecord>(kPdmColumnClass, "Number", "NUM");
    other->header.status = OBJECT_STATUS_CREATED;
    auto* domain = Stored<PdmDomainRecord>(kPdmDomainClass, "DOM");
    // The domain needs a map entry as well as its row, since the column below refers to it as a
    // parent and is expected to store its id.
    ASSERT_TRUE(
        AddIdMapping(0, kPdmDomainClass, "DOM", "DOM", 800, domain->header.id, domain->header.id, 0, 0, 0));
    ASSERT_EQ(ConsolidatePdmColumn(nullptr, &run_, &model_, other, order, domain->header.id), 1);
    EXPECT_EQ(other->header.status, OBJECT_STATUS_CREATED);
    EXPECT_NE(other->header.id, number);
    EXPECT_EQ(Value("SELECT TABL FROM MPDCOLN WHERE COLN=" + Id(other->header.id)), order);
    EXPECT_EQ(Value("SELECT DOMN FROM MPDCOLN WHERE COLN=" + Id(other->header.id)), domain->header.id);
    auto* orphan = Make<PdmColumnRecord>(kPdmColumnClass, "Number", "NUM");
    orphan->header.status = OBJECT_STATUS_CREATED;
    // No map entry exists for table 4242, so the column is skipped and the call still returns 1.
    ASSERT_EQ(ConsolidatePdmColumn(nullptr, &run_, &model_, orphan, 4242, 0), 1);
    EXPECT_EQ(orphan->header.status, OBJECT_STATUS_SKIPPED);
    // Still the two questions from the loop: neither creating a column nor skipping one asks
    // anything.
    EXPECT_EQ(asked_.size(), 2u);
    // A column's line names its table only, though it has a domain.
    const std::vector<std::string> lines = MessageLines();
    ASSERT_FALSE(lines.empty());
    // The orphan skipped after it left no line, so the last one is the creation in ORDER.
    EXPECT_EQ(lines.back(), "Creating the Column \"NUM\" on the Table \"ORDER\"");
}

TEST_P(PdmConsolidateTest, AReferenceCoupleThatLinksAnotherColumnIsAskedAboutAndNoSkipsIt) {
    const LONG client = KnownTable("CLIENT");
    const LONG order = KnownTable("ORDER");
    const LONG id = KnownColumn(client, "Id", "ID");
    const LONG ref = KnownColumn(order, "Ref", "REF");
    const LONG other = KnownColumn(order, "Other", "OTHER");
    const LONG otherParent = KnownColumn(client, "Alt", "ALT");
    auto* reference = Stored<PdmReferenceRecord>(kPdmReferenceClass, "FK");
    ASSERT_EQ(InsertPdmReferenceRow(nullptr, reference, client, order), 1);
    ASSERT_TRUE(AddIdMapping(0, kPdmReferenceClass, "FK", "FK", 900, reference->header.id,
                             reference->header.id, 0, 0, 0));
    // A couple has no fields of its own beyond the header; the reference and the two columns are
    // passed as ids next to it.
    auto* stored = Stored<ObjectHeader>(kPdmReferenceCoupleClass, "");
    ASSERT_EQ(InsertPdmReferenceCoupleRow(nullptr, stored, reference->header.id, id, ref), 1);
    const LONG r = reference->header.id;
    // The child column the stored couple should have at this point, which is the one thing the
    // cases change in it.
    LONG childNow = ref;

    struct Case {
        const char* what;
        LONG parentColumn, childColumn;
        int button;  // 0: nothing asked
        DWORD status;
        const char* question;
    };
    // The cases share one stored couple, ID to REF, so their order matters. Both columns equal
    // means a silent update, one equal brings the question, none equal makes a new couple. ALT to
    // REF shows this twice: in the third case it shares REF and is asked about; after Yes has
    // moved the stored couple to ID and OTHER, the same pair shares nothing and is created.
    const Case cases[] = {
        {"same columns", id, ref, 0, OBJECT_STATUS_MODIFIED, nullptr},
        {"other child, No", id, other, IDC_CONFIRM_NO, OBJECT_STATUS_SKIPPED,
         "In the dictionary, the reference 'FK' links the column 'ID' to the column 'REF' (instead of "
         "'OTHER').  "
         "Do you want to update it?"},
        {"other parent, No", otherParent, ref, IDC_CONFIRM_NO, OBJECT_STATUS_SKIPPED,
         "In the dictionary, the reference 'FK' links the column 'ID' (instead of 'ALT') to the column "
         "'REF'.  "
         "Do you want to update it?"},
        {"other child, Yes", id, other, IDC_CONFIRM_YES, OBJECT_STATUS_MODIFIED, nullptr},
        {"new couple", otherParent, ref, 0, OBJECT_STATUS_CREATED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = asked_.size();
        auto* couple = Make<ObjectHeader>(kPdmReferenceCoupleClass);
        couple->status = OBJECT_STATUS_CREATED;
        // An answer is queued only where a question is expected, so that none is left waiting for
        // a later case.
        if (c.button != 0) {
            AnswerConfirm(c.button);
        }
        ASSERT_EQ(
            ConsolidatePdmReferenceCouple(nullptr, &run_, &model_, couple, r, c.parentColumn, c.childColumn),
            1)
            << GetLastDbMessage();
        EXPECT_EQ(couple->status, c.status);
        EXPECT_EQ(asked_.size(), before + (c.button != 0 ? 1 : 0));
        if (c.question != nullptr && asked_.size() > before) {
            EXPECT_EQ(asked_.back(), c.question);
        }
        if (c.status == OBJECT_STATUS_MODIFIED) {
            EXPECT_EQ(couple->id, stored->id);
        }
        // The dictionary couple keeps its columns until Yes moves its child.
        if (c.status == OBJECT_STATUS_MODIFIED) {
            childNow = c.childColumn;
        }
        // The parent column stays ID throughout: the only case that offers another parent for a
        // match is answered No, and the last case goes into a row of its own.
        EXPECT_EQ(Value("SELECT SRCE FROM MPDCREF WHERE CREF=" + Id(stored->id)), id);
        EXPECT_EQ(Value("SELECT TRGT FROM MPDCREF WHERE CREF=" + Id(stored->id)), childNow);
    }
    // Nothing left in the queue means each answer was used up by a question that really came.
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_P(PdmConsolidateTest, IndexAndKeyColumnsAreFoundByTheirParentsWithoutAQuestion) {
    const LONG client = KnownTable("CLIENT");
    const LONG id = KnownColumn(client, "Id", "ID");
    auto* index = Stored<PdmIndexRecord>(kPdmIndexClass, "PK");
    ASSERT_EQ(InsertPdmIndexRow(nullptr, kModel, index, client, 0), 1);
    auto* key = Stored<PdmAlternateKeyRecord>(kPdmAlternateKeyClass, "AK");
    ASSERT_EQ(InsertPdmAlternateKeyRow(nullptr, kModel, key, client, 0), 1);
    // These records have neither name nor code, which leaves the pair of parent key and column as
    // the way to recognise them.
    auto* indexCol = Stored<PdmIndexColumnRecord>(kPdmIndexColumnClass, "");
    ASSERT_EQ(InsertPdmIndexColumnRow(nullptr, indexCol, index->header.id, id), 1);
    auto* keyCol = Stored<ObjectHeader>(kPdmKeyColumnClass, "");
    ASSERT_EQ(InsertPdmKeyColumnRow(nullptr, keyCol, key->header.id, id), 1);

    auto* fileIndexCol = Make<PdmIndexColumnRecord>(kPdmIndexColumnClass);
    fileIndexCol->header.status = OBJECT_STATUS_CREATED;
    fileIndexCol->ASCD = 1;
    ASSERT_EQ(ConsolidatePdmIndexColumn(nullptr, &run_, &model_, fileIndexCol, index->header.id, id), 1);
    // The record came in marked as created and leaves as modified, because the same index already
    // holds the same column.
    EXPECT_EQ(fileIndexCol->header.status, OBJECT_STATUS_MODIFIED);
    EXPECT_EQ(fileIndexCol->header.id, indexCol->header.id);
    EXPECT_EQ(Value("SELECT ASCD FROM MPDCIDX WHERE CIDX=" + Id(indexCol->header.id)), 1);

    auto* fileKeyCol = Make<ObjectHeader>(kPdmKeyColumnClass);
    fileKeyCol->status = OBJECT_STATUS_CREATED;
    ASSERT_EQ(ConsolidatePdmKeyColumn(nullptr, &run_, &model_, fileKeyCol, key->header.id, id), 1);
    EXPECT_EQ(fileKeyCol->status, OBJECT_STATUS_MODIFIED);
    EXPECT_EQ(fileKeyCol->id, keyCol->id);

    // Another column of the key is a new key column; a parent of 0 writes nothing at all.
    const LONG other = KnownColumn(client, "Other", "OTHER");
    auto* second = Make<ObjectHeader>(kPdmKeyColumnClass);
    second->status = OBJECT_STATUS_CREATED;
    ASSERT_EQ(ConsolidatePdmKeyColumn(nullptr, &run_, &model_, second, key->header.id, other), 1);
    EXPECT_EQ(second->status, OBJECT_STATUS_CREATED);
    EXPECT_EQ(Value("SELECT COLN FROM MPDCKEY WHERE CKEY=" + Id(second->id)), other);
    // Counted after the second key column was created, so that its row is not taken for one of the
    // orphan's.
    const long rows = Count("OBJT", "MODL=" + Id(kModel));
    auto* orphan = Make<ObjectHeader>(kPdmKeyColumnClass);
    orphan->status = OBJECT_STATUS_CREATED;
    // A missing column is a failure here and returns 0, unlike the column with an unknown table,
    // which is skipped with 1.
    EXPECT_EQ(ConsolidatePdmKeyColumn(nullptr, &run_, &model_, orphan, key->header.id, 0), 0);
    EXPECT_EQ(Count("OBJT", "MODL=" + Id(kModel)), rows);
    EXPECT_TRUE(asked_.empty());
}

// Two tables commonly have keys of one code: a new index or alternate key is found among its
// own table's keys, asked about as any object found by its code, and never moved to another
// table; a key without a code stops the run.
TEST_P(PdmConsolidateTest, IndexesAndAlternateKeysAreFoundByCodeWithinTheirTable) {
    // Lets one test body run for both kinds of key. The lambdas capture nothing, so they convert
    // to plain function pointers. Their casts rely on the header being the first member of the
    // record and on the key having been made with the classId of the same entry.
    struct KeyClass {
        std::uint32_t classId;
        // The class's table, with its id column in the next field; both are placed in the SQL text
        // of tableOf as they are.
        const char* rows;
        const char* id;
        int (*insert)(ObjectHeader* key, LONG table);
        int (*consolidate)(RunContext* run, PdmModelRecord* model, ObjectHeader* key, LONG table);
    };
    const KeyClass classes[] = {
        {kPdmIndexClass, "MPDINDX", "INDX",
         [](ObjectHeader* key, LONG table) {
             return InsertPdmIndexRow(nullptr, kModel, reinterpret_cast<PdmIndexRecord*>(key), table, 0);
         },
         [](RunContext* run, PdmModelRecord* model, ObjectHeader* key, LONG table) {
             return ConsolidatePdmIndex(nullptr, run, model, reinterpret_cast<PdmIndexRecord*>(key), table);
         }},
        {kPdmAlternateKeyClass, "MPDAKEY", "AKEY",
         [](ObjectHeader* key, LONG table) {
             return InsertPdmAlternateKeyRow(nullptr, kModel, reinterpret_cast<PdmAlternateKeyRecord*>(key),
                                             table, 0);
         },
         [](RunContext* run, PdmModelRecord* model, ObjectHeader* key, LONG table) {
             return ConsolidatePdmAlternateKey(nullptr, run, model,
                                               reinterpret_cast<PdmAlternateKeyRecord*>(key), table);
         }},
    };
    const LONG client = KnownTable("CLIENT");
    const LONG order = KnownTable("ORDER");
    const LONG item = KnownTable("ITEM");
    // Rows of the first pass stay in the dictionary. In the second pass each table already has an
    // index with code K1, and an alternate key K1 must still not be matched with it.
    for (const KeyClass& k : classes) {
        SCOPED_TRACE(k.rows);
        // All stored keys get the code K1, so only the table can tell them apart. They get rows
        // but no id map entry.
        const auto stored = [&](const char* name, LONG table) {
            ObjectHeader* key = Make(k.classId, name, "K1");
            InsertHead(key);
            EXPECT_EQ(k.insert(key, table), 1) << GetLastDbMessage();
            return key->id;
        };
        const auto tableOf = [&](LONG key) {
            return Value("SELECT TABL FROM " + std::string(k.rows) + " WHERE " + k.id + "=" + Id(key));
        };
        const LONG ofClient = stored("Client key", client);
        const LONG ofOrder = stored("Order key", order);
        // Cleared for each class, so that the counts and asked_[0] below speak of this pass alone.
        asked_.clear();

        // No keeps the order's key as it is, Yes updates it; the client's key stays with the client.
        struct Answer {
            int button;
            DWORD status;
            const char* fileName;
        };
        // No goes first, so that the first question can still quote 'Order key'; Yes then renames
        // the stored key. One name serves for both checks, as after either answer the file record
        // and the dictionary agree: on "Order key" after No, on "File key" after Yes.
        for (const Answer& a : {Answer{IDC_CONFIRM_NO, 0, "Order key"},
                                Answer{IDC_CONFIRM_YES, OBJECT_STATUS_MODIFIED, "File key"}}) {
            ObjectHeader* file = Make(k.classId, "File key", "K1");
            file->status = OBJECT_STATUS_CREATED;
            AnswerConfirm(a.button);
            ASSERT_EQ(k.consolidate(&run_, &model_, file, order), 1) << GetLastDbMessage();
            EXPECT_EQ(file->id, ofOrder);
            EXPECT_EQ(file->status, a.status);
            EXPECT_STREQ(file->name, a.fileName);
            EXPECT_EQ(QueryText("SELECT NAME FROM OBJT WHERE OBJT=" + Id(ofOrder)), a.fileName);
            EXPECT_EQ(tableOf(ofOrder), order);
            // CLIENT's key has the same code and was stored first, so a search without the table
            // could have reached it and renamed or moved it.
            EXPECT_EQ(tableOf(ofClient), client);
            EXPECT_EQ(QueryText("SELECT NAME FROM OBJT WHERE OBJT=" + Id(ofClient)), "Client key");
        }
        ASSERT_EQ(asked_.size(), 2u);
        EXPECT_EQ(asked_[0],
                  "Do you want to replace the object 'Order key', 'K1' by object 'File key', 'K1'?");

        // A table without a key of the code gets a new one, unasked.
        ObjectHeader* fresh = Make(k.classId, "Item key", "K1");
        fresh->status = OBJECT_STATUS_CREATED;
        ASSERT_EQ(k.consolidate(&run_, &model_, fresh, item), 1);
        // ITEM has no key of this class yet, and those of the other two tables are not offered in
        // its place.
        EXPECT_EQ(fresh->status, OBJECT_STATUS_CREATED);
        EXPECT_NE(fresh->id, ofClient);
        EXPECT_NE(fresh->id, ofOrder);
        EXPECT_EQ(tableOf(fresh->id), item);
        EXPECT_EQ(asked_.size(), 2u);

        // A key without a code cannot be matched: the run stops and says which key.
        const long rows = Count("OBJT", "MODL=" + Id(kModel));
        ObjectHeader* nameless = Make(k.classId, "", "");
        nameless->status = OBJECT_STATUS_CREATED;
        EXPECT_EQ(k.consolidate(&run_, &model_, nameless, item), 0);
        EXPECT_EQ(Count("OBJT", "MODL=" + Id(kModel)), rows);
        const std::vector<std::string> lines = MessageLines();
        ASSERT_FALSE(lines.empty());
        // With neither name nor code to show, the message identifies the key by its table.
        EXPECT_NE(lines.back().find("ITEM"), std::string::npos) << lines.back();
    }
}

// With the ask flag, a trigger found asks the update question, whose Display button shows
// the file trigger beside the dictionary one.
TEST_P(PdmConsolidateTest, TheTriggerMatchAsksTheUpdateQuestionWithItsDisplay) {
    const LONG client = KnownTable("CLIENT");
    const LONG stored = StoredTrigger("BeforeInsert", client);
    SetObjectDisplayHandler(NoteDisplay);
    // The counter is global and the test runs once for each backend, so it has to start again from
    // 0.
    g_displays = 0;
    struct Case {
        int choice;
        SHORT answer;
    };
    // Either choice reports the dictionary trigger in found; what differs is the returned value,
    // which tells the caller whether to update the object or only link to it.
    for (const Case& c : {Case{IDC_UPDATE_THIS, kMatchUpdate}, Case{IDC_UPDATE_NOT_THIS, kMatchLink}}) {
        auto* t = FileTrigger("BeforeInsert", OBJECT_STATUS_CREATED);
        const ParentIds parents{client, 0, 0, 1};
        char code[31] = {}, name[31] = {};
        LONG found = 0;
        AnswerUpdate(c.choice, true);
        // The match is called on its own, without the consolidation around it, so the answer can
        // be checked as a return value.
        EXPECT_EQ(MatchPdmTrigger(nullptr, &run_, kModel, &t->header, 1, &found, code, name, &parents),
                  c.answer);
        EXPECT_EQ(found, stored);
    }
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(
        asked_[0],
        "Do you want to update the Trigger \"BeforeInsert\" on the Table \"CLIENT\" in the dictionary?");
    // One press of Display in each of the two cases. The context checked below is the one from the
    // second, as each display overwrites the last.
    EXPECT_EQ(g_displays, 2);
    EXPECT_EQ(g_displayed.modelId, kModel);
    EXPECT_EQ(g_displayed.objectId, stored);
    EXPECT_EQ(g_displayed.parents.p1, client);
}

// The TEST_P bodies above run only through this line, once for each backend that TQ_DB_BACKENDS
// supplies.
INSTANTIATE_TEST_SUITE_P(Backends, PdmConsolidateTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
