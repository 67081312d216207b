/*
 * Gives each data-flow class typed row operations on top of the shared class-row code. A function
 * picks its class description, reduces the record to a pointer to its ObjectHeader and packs
 * reference ids and long-text ids into arrays whose positions carry the meaning. The model's own
 * row goes through separate shared calls that take no class description. PurgeDfdModel ties the
 * two levels together: it empties the class tables first and deletes the model afterwards. No
 * state is kept here between calls.
 */
#include "dataflow/dataflow_rows.h"

#include "dataflow/dataflow_descriptions.h"
#include "foundation/status_bar.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/model_header.h"
#include "repository/models.h"
#include "resources/dataflow_ids.h"

using namespace tq;

namespace {

// A null record stays null instead of becoming an address computed from null. The row code gets no
// other pointer to the record, so the class's own fields can be reached from the header alone, and
// the header must remain the first member.
template <typename Record>
const ObjectHeader* Head(const Record* record) {
    return record ? &record->header : nullptr;
}
// Serves the records that are themselves an ObjectHeader, such as DfdSpmgRecord and the two pair
// records. Overload resolution prefers it to the template, whose body would not compile for them
// because they have no header member.
const ObjectHeader* Head(const ObjectHeader* header) {
    return header;
}

// Each class table finds its rows through the model's OBJT rows, so all of them run
// before the model's own deletion takes those.
constexpr ModelEmptyingStep kEmptyingSteps[] = {
    {IDS_DFD_PURGING_PROCESSES, IDS_SQL_DFD_PURGE_PROCESSES},
    {IDS_DFD_PURGING_ENTITIES, IDS_SQL_DFD_PURGE_ENTITIES},
    {IDS_DFD_PURGING_STORES, IDS_SQL_DFD_PURGE_STORES},
    {IDS_DFD_PURGING_SPMGS, IDS_SQL_DFD_PURGE_SPMGS},
    {IDS_DFD_PURGING_OFFPS, IDS_SQL_DFD_PURGE_OFFPS},
    {IDS_DFD_PURGING_DOMAINS, IDS_SQL_DFD_PURGE_DOMAINS},
    {IDS_DFD_PURGING_INFOS, IDS_SQL_DFD_PURGE_INFOS},
    {IDS_DFD_PURGING_FLOWS, IDS_SQL_DFD_PURGE_FLOWS},
    {IDS_DFD_PURGING_PAIRS, IDS_SQL_DFD_PURGE_PAIRS},
    {IDS_DFD_PURGING_STORE_INFOS, IDS_SQL_DFD_PURGE_STORE_INFOS},
};

}  // namespace

// The two nulls are the reference ids and the long-text ids, in that order; a process has neither.
int InsertDfdPrcsRow(HWND hwnd, LONG modelId, DfdPrcsRecord* process) {
    return InsertClassRow(kDfdPrcsDescription, hwnd, modelId, Head(process), nullptr, nullptr);
}
int UpdateDfdPrcsRow(HWND hwnd, LONG modelId, DfdPrcsRecord* process) {
    return UpdateClassRow(kDfdPrcsDescription, hwnd, modelId, Head(process), nullptr);
}
int DeleteDfdPrcsRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdPrcsDescription, hwnd, id);
}
int CascadeDfdPrcsDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdPrcsDescription, hwnd, id);
}

int InsertDfdEnttRow(HWND hwnd, LONG modelId, DfdEnttRecord* entity) {
    return InsertClassRow(kDfdEnttDescription, hwnd, modelId, Head(entity), nullptr, nullptr);
}
int UpdateDfdEnttRow(HWND hwnd, LONG modelId, DfdEnttRecord* entity) {
    return UpdateClassRow(kDfdEnttDescription, hwnd, modelId, Head(entity), nullptr);
}
int DeleteDfdEnttRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdEnttDescription, hwnd, id);
}
int CascadeDfdEnttDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdEnttDescription, hwnd, id);
}

int InsertDfdStorRow(HWND hwnd, LONG modelId, DfdStorRecord* store) {
    return InsertClassRow(kDfdStorDescription, hwnd, modelId, Head(store), nullptr, nullptr);
}
int UpdateDfdStorRow(HWND hwnd, LONG modelId, DfdStorRecord* store) {
    return UpdateClassRow(kDfdStorDescription, hwnd, modelId, Head(store), nullptr);
}
int DeleteDfdStorRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdStorDescription, hwnd, id);
}
int CascadeDfdStorDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdStorDescription, hwnd, id);
}

int InsertDfdSpmgRow(HWND hwnd, LONG modelId, DfdSpmgRecord* spmg) {
    return InsertClassRow(kDfdSpmgDescription, hwnd, modelId, Head(spmg), nullptr, nullptr);
}
// Reports success without touching the dictionary or looking at its arguments, so code that
// updates objects of any class can treat this one like the others.
int UpdateDfdSpmgRow(HWND /*hwnd*/, LONG /*modelId*/, DfdSpmgRecord* /*spmg*/) {
    return 1;
}
int DeleteDfdSpmgRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdSpmgDescription, hwnd, id);
}
int CascadeDfdSpmgDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdSpmgDescription, hwnd, id);
}

int InsertDfdDomnRow(HWND hwnd, LONG modelId, DfdDomnRecord* domain, LONG valuesId, LONG clientRuleId,
                     LONG serverRuleId) {
    // The order follows VALS, CRUL and SRUL in DfdDomainFields. All three ids are LONG, so a swap
    // would compile and attach a text to the wrong field.
    const LONG texts[] = {valuesId, clientRuleId, serverRuleId};
    return InsertClassRow(kDfdDomnDescription, hwnd, modelId, Head(domain), nullptr, texts);
}
// Takes no text ids, unlike the insertion: an update hands over the record's fields but no new
// links to long texts.
int UpdateDfdDomnRow(HWND hwnd, LONG modelId, DfdDomnRecord* domain) {
    return UpdateClassRow(kDfdDomnDescription, hwnd, modelId, Head(domain), nullptr);
}
int DeleteDfdDomnRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdDomnDescription, hwnd, id);
}
int CascadeDfdDomnDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdDomnDescription, hwnd, id);
}

int InsertDfdInfoRow(HWND hwnd, LONG modelId, DfdInfoRecord* info, LONG domainId, LONG valuesId,
                     LONG clientRuleId, LONG serverRuleId) {
    // References and texts travel in separate arrays. With domain 40 and texts 51, 52 and 53, refs
    // is {40} and texts is {51, 52, 53}.
    const LONG refs[] = {domainId};
    const LONG texts[] = {valuesId, clientRuleId, serverRuleId};
    return InsertClassRow(kDfdInfoDescription, hwnd, modelId, Head(info), refs, texts);
}
// The domain reference is handed over on every update, so a caller changing some other field must
// still pass the domain id the object is to have.
int UpdateDfdInfoRow(HWND hwnd, LONG modelId, DfdInfoRecord* info, LONG domainId) {
    const LONG refs[] = {domainId};
    return UpdateClassRow(kDfdInfoDescription, hwnd, modelId, Head(info), refs);
}
int DeleteDfdInfoRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdInfoDescription, hwnd, id);
}
int CascadeDfdInfoDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdInfoDescription, hwnd, id);
}

int InsertDfdFlowRow(HWND hwnd, LONG modelId, DfdFlowRecord* flow, LONG end1Id, LONG end2Id) {
    // Position tells the ends apart: ends 12 and 15 give {12, 15}, and exchanging them would turn
    // the flow round. The update must keep the same order.
    const LONG refs[] = {end1Id, end2Id};
    return InsertClassRow(kDfdFlowDescription, hwnd, modelId, Head(flow), refs, nullptr);
}
int UpdateDfdFlowRow(HWND hwnd, LONG modelId, DfdFlowRecord* flow, LONG end1Id, LONG end2Id) {
    const LONG refs[] = {end1Id, end2Id};
    return UpdateClassRow(kDfdFlowDescription, hwnd, modelId, Head(flow), refs);
}
int DeleteDfdFlowRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdFlowDescription, hwnd, id);
}
int CascadeDfdFlowDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdFlowDescription, hwnd, id);
}

int InsertDfdOffpRow(HWND hwnd, LONG modelId, DfdOffpRecord* offp, LONG immpId, LONG linkId, LONG toppId) {
    // The three references are told apart by position, so this order and that of UpdateDfdOffpRow
    // must change together, along with the class description.
    const LONG refs[] = {immpId, linkId, toppId};
    return InsertClassRow(kDfdOffpDescription, hwnd, modelId, Head(offp), refs, nullptr);
}
int UpdateDfdOffpRow(HWND hwnd, LONG modelId, DfdOffpRecord* offp, LONG immpId, LONG linkId, LONG toppId) {
    const LONG refs[] = {immpId, linkId, toppId};
    return UpdateClassRow(kDfdOffpDescription, hwnd, modelId, Head(offp), refs);
}
int DeleteDfdOffpRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdOffpDescription, hwnd, id);
}
int CascadeDfdOffpDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdOffpDescription, hwnd, id);
}

int InsertDfdDfdiRow(HWND hwnd, LONG modelId, DfdDfdiRecord* pair, LONG flowId, LONG infoId) {
    // The flow comes first and the information object second. As the record is a bare header,
    // these two ids are all that says what the pair joins.
    const LONG refs[] = {flowId, infoId};
    return InsertClassRow(kDfdDfdiDescription, hwnd, modelId, Head(pair), refs, nullptr);
}
int UpdateDfdDfdiRow(HWND hwnd, LONG modelId, DfdDfdiRecord* pair, LONG flowId, LONG infoId) {
    const LONG refs[] = {flowId, infoId};
    return UpdateClassRow(kDfdDfdiDescription, hwnd, modelId, Head(pair), refs);
}
int DeleteDfdDfdiRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdDfdiDescription, hwnd, id);
}
int CascadeDfdDfdiDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdDfdiDescription, hwnd, id);
}

int InsertDfdDsdiRow(HWND hwnd, LONG modelId, DfdDsdiRecord* pair, LONG storeId, LONG infoId) {
    // Same shape as the flow pair, with the store in first place. The compiler cannot tell a store
    // id from a flow id, so the choice of function decides which kind is meant.
    const LONG refs[] = {storeId, infoId};
    return InsertClassRow(kDfdDsdiDescription, hwnd, modelId, Head(pair), refs, nullptr);
}
int UpdateDfdDsdiRow(HWND hwnd, LONG modelId, DfdDsdiRecord* pair, LONG storeId, LONG infoId) {
    const LONG refs[] = {storeId, infoId};
    return UpdateClassRow(kDfdDsdiDescription, hwnd, modelId, Head(pair), refs);
}
int DeleteDfdDsdiRow(HWND hwnd, LONG id) {
    return DeleteClassRow(kDfdDsdiDescription, hwnd, id);
}
int CascadeDfdDsdiDelete(HWND hwnd, LONG id) {
    return CascadeClassDelete(kDfdDsdiDescription, hwnd, id);
}

// Takes the bare header, so the further fields of a DfdModelRecord are not reachable by type here.
BOOL InsertDfdModel(HWND hwnd, ObjectHeader* model) {
    return InsertModelHeaderRow(hwnd, model);
}

BOOL UpdateDfdModel(HWND hwnd, ObjectHeader* model) {
    return UpdateModelHeaderRow(hwnd, model);
}

// Empties the model's class tables, then deletes the model itself; TRUE means that both succeeded.
BOOL PurgeDfdModel(HWND hwnd, LONG modelId) {
    // Id 0 is refused before any statement runs and before the status bar is touched.
    if (modelId == 0) {
        return FALSE;
    }
    // The result is held back so that the progress text is cleared after a failure too.
    const int emptied = EmptyModelTables(hwnd, modelId, kEmptyingSteps);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    // The && keeps DeleteModel from running when the emptying failed, so the OBJT rows that the
    // class tables are found through are not taken away too early. It binds tighter than the ?:,
    // which turns the combined result into TRUE or FALSE.
    return emptied && DeleteModel(hwnd, modelId) ? TRUE : FALSE;
}

// Fills the caller's record, including long texts the caller must later free. WriteDfdModlSection
// treats a result of 0 as a failed read.
int ReadDfdModelWithProject(HWND hwnd, LONG modelId, DfdModelRecord* model) {
    return ReadModelHeaderRow(hwnd, modelId, model);
}
