// The steps of the dictionary upgrade, oldest release first. Each gate runs only for a
// dictionary stored below it; inside a step every condition re-tests what exists, so a step
// that ran before (on a DBMS that keeps each step) is not done twice. The structural steps
// come first, the widths and nullability after them, then the tables that must be re-created
// and, last, the views.

#include "dictionary_db/dictionary_upgrade.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/dbms_syntax.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/schema_text.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/upgrade_migrations.h"
#include "dictionary_db/upgrade_operations.h"
#include "dictionary_db/users_login.h"
#include "foundation/message_boxes.h"
#include "foundation/status_bar.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

constexpr std::int32_t kRelease = 4202;
constexpr std::int32_t kNoRelease = 4000;

bool AddTable(HWND hwnd, const char* table) {
    return DictionaryTableExists(hwnd, table) || UpgradeAddTable(hwnd, table);
}

bool AddColumn(HWND hwnd, const char* table, const char* column) {
    return DictionaryColumnExists(hwnd, table, column) || UpgradeAddColumn(hwnd, table, column);
}

// Widens a text column found narrower than the schema; one found wider is never narrowed,
// since that would cut its values: the upgrade stops there instead.
bool WidenText(HWND hwnd, const char* table, const char* column) {
    const SchemaColumn* schema = FindSchemaColumn(table, column);
    long length = 0;
    if (schema != nullptr && tq::DescribedColumnLength(hwnd, table, column, &length) &&
        length > schema->length) {
        tq::DbSetTextVariable("@TABLNAME", table);
        tq::DbSetTextVariable("@COLNNAME", column);
        tq::DbSetTextVariable("@COLNLENG", std::to_string(schema->length));
        tq::AppendUpgradeMessage(hwnd, IDS_UPGRADE_COLUMN_WIDER);
        return false;
    }
    return ColumnHasSchemaLength(hwnd, table, column) || UpgradeWidenTextColumn(hwnd, table, column);
}

// Statements whose failure does not matter (an index that is not there, say).
void Quietly(HWND hwnd, const char* sql) {
    tq::RunUpgradeStatement(hwnd, sql, true);
}

void QuietDropIndex(HWND hwnd, const char* table, const char* index) {
    std::uint32_t previous = SetDbErrorDisplayMode(0);
    UpgradeDropIndex(hwnd, table, index);
    SetDbErrorDisplayMode(previous);
}

bool Step4011(HWND hwnd) {
    QuietDropIndex(hwnd, "SYST", "SYST_PK");
    Quietly(hwnd, "CREATE UNIQUE INDEX SYST_PK ON SYST(NAME)");
    if (!AddTable(hwnd, "CNST") || !AddTable(hwnd, "EXAT")) {
        return false;
    }
    if (DictionaryTableExists(hwnd, "EXAV")) {
        QuietDropIndex(hwnd, "EXAV", "EXAV_NAME");
        Quietly(hwnd, "CREATE INDEX EXAV_EXAT ON EXAV(MODL, EXAT)");
        return true;
    }
    return UpgradeAddTable(hwnd, "EXAV");
}

bool Step4101(HWND hwnd) {
    if (!DictionaryTableExists(hwnd, "QEUS") &&
        (!UpgradeAddTable(hwnd, "QEUS") || !CreatePredefinedAdministrator(hwnd))) {
        return false;
    }
    if (!AddColumn(hwnd, "SUBO", "NUMR")) {
        return false;
    }
    for (const char* table : {"CNST", "EXAT", "EXAV"}) {
        if (!DictionaryColumnExists(hwnd, table, "CUSR") &&
            (!UpgradeAddColumn(hwnd, table, "CUSR") || !UpgradeAddColumn(hwnd, table, "CDAT") ||
             !UpgradeAddColumn(hwnd, table, "MUSR") || !UpgradeAddColumn(hwnd, table, "MDAT") ||
             !SetCreatorToAdministrator(hwnd, table))) {
            return false;
        }
    }
    for (const char* table : {"MODL", "OBJT", "PROJ", "SUBM"}) {
        if (!DictionaryColumnExists(hwnd, table, "CUSR") &&
            (!UpgradeAddColumn(hwnd, table, "CUSR") || !UpgradeAddColumn(hwnd, table, "MUSR") ||
             !SetCreatorToAdministrator(hwnd, table))) {
            return false;
        }
    }
    return AddColumn(hwnd, "SUBM", "PRIV");
}

bool Step4105(HWND hwnd) {
    if (DictionaryTableExists(hwnd, "MPDPRCD")) {
        return true;
    }
    // Its view comes back with every other view at the end.
    return UpgradeAddTable(hwnd, "MPDPRCD") && MigrateProcedureTable(hwnd);
}

bool Step4106(HWND hwnd) {
    if (!AddTable(hwnd, "MCDRULE") || !AddColumn(hwnd, "MCDRULE", "FLAG") || !AddTable(hwnd, "MPDRULE")) {
        return false;
    }
    for (const char* column : {"FLAG", "COBJ", "SOID"}) {
        if (!AddColumn(hwnd, "MPDRULE", column)) {
            return false;
        }
    }
    if (!AddTable(hwnd, "MPDSTOR") || !AddTable(hwnd, "MPDTSPC")) {
        return false;
    }
    if (DictionaryTableExists(hwnd, "BLOB") && !DictionaryColumnExists(hwnd, "BLOB", "MODL") &&
        !UpgradeAddColumnFrom(hwnd, "BLOB", "MODL", "BLBJ", "MODL")) {
        return false;
    }
    const std::pair<const char*, const char*> options[] = {
        {"MPDMODL", "MODL"}, {"MPDTABL", "TABL"}, {"MPDINDX", "INDX"}};
    for (auto [table, key] : options) {
        if (!DictionaryColumnExists(hwnd, table, "OPTT") &&
            (!UpgradeAddColumn(hwnd, table, "OPTT") || !ConvertOptionsToLongText(hwnd, table, key))) {
            return false;
        }
        if (std::string(table) == "MPDTABL" && !AddColumn(hwnd, "MPDTABL", "PKOP")) {
            return false;
        }
    }
    if (!AddColumn(hwnd, "MPDAKEY", "OPTS")) {
        return false;
    }
    for (const char* table : {"MCDDOMN", "MCDINFO", "MPDCOLN", "MPDDOMN"}) {
        if (!AddColumn(hwnd, table, "SRUL") || !AddColumn(hwnd, table, "CRUL")) {
            return false;
        }
    }
    return true;
}

bool Step4201(HWND hwnd) {
    if (!AddTable(hwnd, "GXNEDIT") || !AddTable(hwnd, "GXNFRMT") || !AddTable(hwnd, "GXNVALD") ||
        !AddColumn(hwnd, "SEQN", "MODL")) {
        return false;
    }
    return AddTable(hwnd, "OCLS");
}

// The class names that the views of objects join on. Older upgrades made their table
// empty, so an empty table is filled whatever the release it came with.
bool FillClassNames(HWND hwnd) {
    DbCursor cursor = AllocateCursor(hwnd);
    std::int32_t rows = -1;
    bool counted = cursor && ExecuteSqlTextOnCursor(hwnd, cursor, "SELECT COUNT(*) FROM OCLS") &&
                   BindColumnLong(cursor, 1, &rows) && FetchCursor(hwnd, cursor);
    if (cursor) {
        CloseCursor(cursor);
    }
    if (!counted || rows != 0) {
        return counted;
    }
    tq::DbSetTextVariable("@TABLNAME", "OCLS");
    tq::AppendUpgradeMessage(hwnd, IDS_ADDING_DATA);
    InsertSchemaData(hwnd, "OCLS", FALSE);
    return tq::CommitUpgradeStep(hwnd);
}

// Every view comes back at the end, so nothing here keeps track of what moved.
bool Step4202(HWND hwnd) {
    for (const char* table : {"MCDASSC", "MCDPASS", "MCDLINK"}) {
        if (!AddTable(hwnd, table)) {
            return false;
        }
    }
    if (!DictionaryTableExists(hwnd, "BLBJ")) {
        QuietDropIndex(hwnd, "BLOB", "BLOB_PK");
        QuietDropIndex(hwnd, "BLOB", "BLOB_MODL");
        if (!UpgradeAddTable(hwnd, "BLBJ") || !MigrateBlobTable(hwnd)) {
            return false;
        }
    }
    if (!DictionaryTableExists(hwnd, "TXTS")) {
        QuietDropIndex(hwnd, "TEXT", "TEXT_PK");
        if (!UpgradeAddTable(hwnd, "TXTS") || !MigrateTextTable(hwnd)) {
            return false;
        }
    }
    if (!DictionaryTableExists(hwnd, "MPDVIWS")) {
        QuietDropIndex(hwnd, "MPDVIEW", "MPDVIEW_PK");
        if (!UpgradeAddTable(hwnd, "MPDVIWS") || !MigrateViewTable(hwnd)) {
            return false;
        }
    }
    for (const char* table : {"MPDTRGR", "MPDPRCD"}) {
        if (!DictionaryColumnExists(hwnd, table, "TXTS")) {
            if (!UpgradeAddColumn(hwnd, table, "TXTS") || !CopyColumnValues(hwnd, table, "TEXT", "TXTS")) {
                return false;
            }
        }
    }
    for (const char* table : {"MODL", "OBJT", "PROJ", "SUBM"}) {
        if (!DictionaryColumnExists(hwnd, table, "ANNT")) {
            if (!UpgradeAddColumn(hwnd, table, "ANNT") || !CopyColumnValues(hwnd, table, "NOTE", "ANNT")) {
                return false;
            }
        }
    }
    if (DictionaryTableExists(hwnd, "BINR") && !MergeBinaryTable(hwnd)) {
        return false;
    }
    // The key index is made again even when the column came in an earlier run: a run that
    // broke off on a DBMS that keeps each step may have left the table without it. Old links
    // that share a key then stop the upgrade rather than leave the table without its key.
    QuietDropIndex(hwnd, "MCDLINK", "MCDLINK_PK");
    if (!DictionaryColumnExists(hwnd, "MCDLINK", "LNKN") &&
        (!UpgradeAddColumn(hwnd, "MCDLINK", "LNKN") || !CopyColumnValues(hwnd, "MCDLINK", "LINK", "LNKN"))) {
        return false;
    }
    if (!tq::RunUpgradeStatement(hwnd, "CREATE UNIQUE INDEX MCDLINK_PK ON MCDLINK(LNKN)")) {
        return false;
    }
    if (!AddTable(hwnd, "LCKO")) {
        return false;
    }
    return AddColumn(hwnd, "MPDMODL", "TAGL") && AddColumn(hwnd, "MPDMODL", "CTAG") &&
           AddColumn(hwnd, "CNST", "CTGR") && AddColumn(hwnd, "EXAT", "CTGR");
}

bool StructuralSteps(HWND hwnd, std::int32_t release) {
    struct Gate {
        std::int32_t below;
        bool (*run)(HWND);
    };
    const Gate gates[] = {
        {4011, Step4011},
        {4101, Step4101},
        {4102, [](HWND h) { return AddTable(h, "REDO"); }},
        {4103, [](HWND h) { return AddTable(h, "MPDAKEY") && AddTable(h, "MPDCKEY"); }},
        {4104, [](HWND h) { return AddTable(h, "MPDTRGR"); }},
        {4105, Step4105},
        {4106, Step4106},
        {4201, Step4201},
    };
    for (const Gate& gate : gates) {
        if (release < gate.below && (!gate.run(hwnd) || !tq::CommitUpgradeStep(hwnd))) {
            return false;
        }
    }
    return release >= kRelease || (Step4202(hwnd) && tq::CommitUpgradeStep(hwnd) && FillClassNames(hwnd));
}

bool WidthSteps(HWND hwnd, std::int32_t release) {
    const char* const numberTables[] = {"MCDDOMN", "MCDINFO", "MPDDOMN", "MPDCOLN"};
    if (release < 4101) {
        for (const char* table : numberTables) {
            if (!UpgradeSetColumnNullability(hwnd, table, "DTTP")) {
                return false;
            }
        }
    }
    if (release < 4102) {
        for (const char* table : numberTables) {
            if (!UpgradeWidenNumericColumn(hwnd, table, "PREC")) {
                return false;
            }
        }
        if (!WidenText(hwnd, "MCDLINK", "CMIN") || !WidenText(hwnd, "MCDLINK", "CMAX")) {
            return false;
        }
    }
    if (release < 4103) {
        for (const char* table : {"MCDINFO", "MCDDOMN", "MPDCOLN", "MPDDOMN"}) {
            if (!WidenText(hwnd, table, "DVAL")) {
                return false;
            }
        }
    }
    if (release < 4106) {
        const std::pair<const char*, const char*> columns[] = {
            {"QEUS", "LABL"},    {"QEUS", "LNAM"},    {"CNST", "VALE"},    {"EXAT", "LABL"},
            {"EXAT", "VALE"},    {"EXAV", "VALE"},    {"FONT", "FNAM"},    {"MCDASSC", "LABL"},
            {"MCDENTT", "LABL"}, {"MCDINFO", "LABL"}, {"MCDINHR", "LABL"}, {"MCDRLSH", "LABL"},
            {"MCDRULE", "LABL"}, {"MODL", "LABL"},    {"MPDCOLN", "LABL"}, {"MPDPRCD", "LABL"},
            {"MPDRULE", "LABL"}, {"MPDSTOR", "LABL"}, {"MPDTABL", "LABL"}, {"MPDTSPC", "LABL"},
            {"PROJ", "LABL"},    {"SUBM", "LABL"}};
        for (auto [table, column] : columns) {
            if (!WidenText(hwnd, table, column)) {
                return false;
            }
        }
    }
    if (release < 4200) {
        const std::pair<const char*, const char*> columns[] = {
            {"GXNEDIT", "NAME"}, {"GXNEDIT", "ETXT"}, {"GXNEDIT", "RSVD"}, {"GXNFRMT", "NAME"},
            {"GXNFRMT", "FRMT"}, {"GXNVALD", "NAME"}, {"GXNVALD", "VALD"}, {"GXNVALD", "VMSG"}};
        for (auto [table, column] : columns) {
            if (!WidenText(hwnd, table, column)) {
                return false;
            }
        }
    }
    return tq::CommitUpgradeStep(hwnd);
}

// The stored release, with the SYST table and its row made when missing; false on failure.
bool ReadStoredRelease(HWND hwnd, std::int32_t& release) {
    bool insert = false;
    if (DictionaryTableExists(hwnd, "SYST")) {
        DbCursor cursor = AllocateCursor(hwnd);
        std::int32_t value = 0;
        bool found = cursor && ExecuteSqlByIdOnCursor(hwnd, cursor, IDS_SQL_SYST_READ_RELEASE) &&
                     BindColumnLong(cursor, 1, &value) && FetchCursor(hwnd, cursor);
        std::int32_t status = GetLastDbStatus();
        if (cursor) {
            CloseCursor(cursor);
        }
        if (found) {
            release = value;
            return true;
        }
        if (status != 1) {
            return false;
        }
        insert = true;
    } else {
        insert = UpgradeAddTable(hwnd, "SYST");
        if (!insert) {
            return false;
        }
    }
    std::int32_t value = kNoRelease;
    DbCursor cursor = AllocateCursor(hwnd);
    bool ok = cursor && PrepareCursorById(cursor, IDS_SQL_SYST_INSERT_RELEASE) &&
              BindParamLong(cursor, 1, &value) && ExecuteCursor(hwnd, cursor);
    if (cursor) {
        CloseCursor(cursor);
    }
    release = kNoRelease;
    return ok;
}

bool WriteFinalRelease(HWND hwnd) {
    char sql[80];
    std::snprintf(sql, sizeof sql, "UPDATE SYST SET NVAL=%ld WHERE NAME='METARELS'",
                  static_cast<long>(kRelease));
    return ExecuteSqlText(hwnd, sql) != 0;
}

void RecreateViews(HWND hwnd) {
    for (const SchemaView& view : tq::SchemaViews()) {
        UpgradeRecreateView(hwnd, view.name.c_str());
    }
}

// The schema's views that the dictionary has, before they are dropped.
std::vector<std::string> ExistingViews(HWND hwnd) {
    std::vector<std::string> names;
    const SyntaxEntry* syntax = tq::UpgradeSyntax();
    if (syntax == nullptr || !syntax->AllowViews) {
        return names;
    }
    for (const SchemaView& view : tq::SchemaViews()) {
        if (DictionaryTableExists(hwnd, view.name.c_str())) {
            names.push_back(view.name);
        }
    }
    return names;
}

// Where each step stays done, a run that fails after dropping the views makes again those
// that were there, so that the dictionary stays usable; the ones that cannot be made over the
// tables as they now are stay missing until the next run.
void RestoreViews(HWND hwnd, const std::vector<std::string>& views) {
    for (const std::string& view : views) {
        if (!DictionaryTableExists(hwnd, view.c_str())) {
            std::uint32_t previous = SetDbErrorDisplayMode(0);
            CreateSchemaView(hwnd, view.c_str(), FALSE);
            SetDbErrorDisplayMode(previous);
            CommitTransaction(hwnd);
        }
    }
}

bool RunSteps(HWND hwnd) {
    tq::IdBlocksInRunTransaction keepIds;
    const SyntaxEntry* syntax = GetDbmsSyntax(hwnd);
    if (syntax == nullptr) {
        return false;
    }
    // Chosen before anything is written, so that a missing SYST is made inside it too.
    bool oneTransaction = syntax->TransactionalDdl != 0;
    if (oneTransaction) {
        SetManualCommitMode(1);
    }
    tq::BeginUpgradeRun(syntax, oneTransaction);
    std::int32_t release = 0;
    if (!ReadStoredRelease(hwnd, release)) {
        return false;
    }
    // Views go first: a view keeps its columns from being altered, or follows a renamed table.
    const std::vector<std::string> views = oneTransaction ? std::vector<std::string>() : ExistingViews(hwnd);
    tq::DropSchemaViews(hwnd);
    if (!StructuralSteps(hwnd, release) || !WidthSteps(hwnd, release) || !RecreateRememberedTables(hwnd)) {
        if (!oneTransaction) {
            RollbackTransaction(hwnd);
            RestoreViews(hwnd, views);
        }
        return false;
    }
    RecreateViews(hwnd);
    // In one transaction the release is written with the steps, so that it never says more
    // than the tables do.
    return tq::CommitUpgradeStep(hwnd) && tq::CreateSequenceRows(hwnd) && WriteFinalRelease(hwnd) &&
           CommitTransaction(hwnd);
}

}  // namespace

BOOL UpgradeDictionary(HWND hwnd) {
    if (!IsDictionaryConnected()) {
        auto text = tq::DbLoadString(IDS_UPGRADE_NOT_CONNECTED);
        auto caption = tq::DbLoadString(IDS_UPGRADE_INTERNAL_ERROR);
        tq::DbShowMessageBox(hwnd, text.value_or(""), caption.value_or(""));
        return FALSE;
    }
    if (ShowConfirmBox(hwnd, IDS_ASK_UPGRADE_PROCEED, MB_YESNO) != IDYES) {
        return FALSE;
    }
    for (const char* table : {"PROJ", "MODL", "OBJT"}) {
        if (!DictionaryTableExists(hwnd, table)) {
            RollbackTransaction(hwnd);
            ShowErrorBox(hwnd, IDS_UPGRADE_TABLES_MISSING);
            return FALSE;
        }
    }
    // A dictionary without users gets ADMIN, which every existing row then names as its
    // creator: without a password for it, nothing is changed at all.
    if (!DictionaryTableExists(hwnd, "QEUS")) {
        // The failed probe may have spoilt the transaction: it held only reads.
        RollbackTransaction(hwnd);
        if (!tq::AskAdministratorPasswordAhead(hwnd)) {
            return FALSE;
        }
    }
    tq::AppendUpgradeMessage(hwnd, IDS_UPGRADE_STARTING);
    HWND bar = GetStatusBarWindow();
    SetStatusBarTextById(bar, IDS_UPGRADE_STATUS, TRUE);
    HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Automatic commit unless the whole upgrade is one transaction (chosen once the DBMS is known).
    BOOL previousMode = SetManualCommitMode(0);
    FreeDbmsSyntax(hwnd);
    bool ok = LoadSchemaText(kSchemaAll) && RunSteps(hwnd);
    if (!ok) {
        RollbackTransaction(hwnd);
    }
    SetManualCommitMode(previousMode);
    tq::ForgetAdministratorPassword();
    tq::EndUpgradeRun();
    FreeDbmsSyntax(hwnd);
    FreeSchemaText();
    SetCursor(previousCursor);
    tq::AppendUpgradeMessage(hwnd, ok ? IDS_UPGRADE_COMPLETED : IDS_UPGRADE_FAILED);
    RestoreStatusBarText(bar);
    return ok ? TRUE : FALSE;
}

namespace tq {

void UseDictionaryUpgrade() {
    SetDictionaryUpgrader(UpgradeDictionary);
}

}  // namespace tq
