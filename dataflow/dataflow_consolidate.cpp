/*
 * Carries one object from a model file into the dictionary by a path that all ten classes share.
 * Each public function turns its record into a plain object header, lists its reference ids in
 * slot order and calls Consolidate with the class's table of row operations. Consolidate first
 * lets the generic layer settle the object's status, then logs it, then runs the insert, update or
 * delete which that status calls for. The two pair classes also hand in a matching function of
 * their own, built on MatchPair.
 */
#include "dataflow/dataflow_consolidate.h"

#include <cstdint>

#include "dataflow/dataflow_descriptions.h"
#include "dataflow/dataflow_rows.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "repository/class_engine/class_run_rows.h"
#include "repository/db_statement.h"
#include "repository/model_lookups.h"
#include "repository/object_designation.h"
#include "resources/dataflow_ids.h"

using namespace tq;

namespace {

// The class row's three operations, over the record and its reference ids, and the class's
// description, through which a run by key compares an object with its row.
struct RowOps {
    const ClassDescription* description;
    // The references arrive as an array of three ids. Classes with fewer references read only the
    // first slots, and those with none ignore the array.
    int (*insert)(HWND, LONG modelId, ObjectHeader*, const LONG* refs);
    int (*update)(HWND, LONG modelId, ObjectHeader*, const LONG* refs);
    // Deleting needs neither record nor references, so the typed delete functions fit this slot
    // without an adapter.
    int (*remove)(HWND, LONG id);
};

// Turns the header back into the record it came from. The cast holds only while the header is the
// first member of Record and the object really is of that class; the RowOps table chosen by the
// public function ensures the second.
template <typename Record>
Record* As(ObjectHeader* o) {
    return reinterpret_cast<Record*>(o);
}

// The way in, as As is the way back. A null record stays null, so that Consolidate can refuse it.
template <typename Record>
ObjectHeader* Head(Record* record) {
    return record ? &record->header : nullptr;
}
// Serves a record type that is nothing more than the header and so has no header member for the
// template to reach.
ObjectHeader* Head(ObjectHeader* header) {
    return header;
}

// Returns 0 to stop the run and nonzero to go on; when a class row is written, the result is that
// of the row operation. A null match leaves the matching to the generic layer.
int Consolidate(const RowOps& ops, HWND hwnd, RunContext* run, DfdModelRecord* model, ObjectHeader* object,
                std::initializer_list<LONG> refs, MatchCallback match = nullptr) {
    if (run == nullptr || model == nullptr || object == nullptr) {
        return 0;
    }
    // Unused slots stay 0: a flow with ends 12 and 15 gives 12, 15, 0, and a process gives 0, 0,
    // 0. The copy below has no bound of its own, so a caller may list at most three ids.
    LONG p[3] = {};
    int n = 0;
    for (LONG id : refs) {
        p[n++] = id;
    }
    // Bundles what the callback needs, as it receives its data through an untyped pointer. It
    // points at p, so both must outlive the scope object below.
    struct Check {
        const ClassDescription* d;
        const LONG* refs;
    } check{ops.description, p};
    // Captures nothing and takes the description and references from the context argument, which
    // is always the Check above. The id is that of the dictionary object found for the file's
    // object.
    const auto holds = [](const void* context, HWND window, LONG modelId, const ObjectHeader* found,
                          LONG id) {
        const auto* c = static_cast<const Check*>(context);
        return ClassRowHolds(*c->d, window, modelId, found, c->refs, id);
    };
    {
        // An object found by key that its class row already holds as the file has it is left alone.
        const ClassRowCheckScope scope({holds, &check});
        // The row check is in force just for this call and is withdrawn at the closing brace,
        // before any class row is written.
        if (!ConsolidateObject(hwnd, run, model->id, object, match, p[0], p[1], p[2])) {
            return 0;
        }
    }
    // Leaves before the log line and the row operations, so a comparison reaches neither; 1 lets
    // the reader go on to the next object.
    if (run->mode == kRunModeCompare) {
        return 1;
    }
    // Logged ahead of the class row, so the line has already been issued if the row operation then
    // fails and stops the run.
    LogObjectOperation(hwnd, run, object, p[0], p[1], p[2], 0);
    // The status was settled by ConsolidateObject above. Any status other than these three needs
    // no class row and counts as success.
    switch (object->status) {
        case OBJECT_STATUS_CREATED:
            return ops.insert(hwnd, model->id, object, p);
        case OBJECT_STATUS_MODIFIED:
            return ops.update(hwnd, model->id, object, p);
        case OBJECT_STATUS_DELETED:
            return ops.remove(hwnd, object->id);
        default:
            return 1;
    }
}

// The lambdas give the typed row functions the common signature by casting the header back to its
// record. The process has no references, so the array is left unnamed.
const RowOps kPrcs{
    &kDfdPrcsDescription,
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return InsertDfdPrcsRow(h, m, As<DfdPrcsRecord>(o)); },
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return UpdateDfdPrcsRow(h, m, As<DfdPrcsRecord>(o)); },
    DeleteDfdPrcsRow};
const RowOps kEntt{
    &kDfdEnttDescription,
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return InsertDfdEnttRow(h, m, As<DfdEnttRecord>(o)); },
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return UpdateDfdEnttRow(h, m, As<DfdEnttRecord>(o)); },
    DeleteDfdEnttRow};
const RowOps kStor{
    &kDfdStorDescription,
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return InsertDfdStorRow(h, m, As<DfdStorRecord>(o)); },
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return UpdateDfdStorRow(h, m, As<DfdStorRecord>(o)); },
    DeleteDfdStorRow};
// The SPMG row functions take the header itself, so no cast is needed.
const RowOps kSpmg{&kDfdSpmgDescription,
                   [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return InsertDfdSpmgRow(h, m, o); },
                   [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return UpdateDfdSpmgRow(h, m, o); },
                   DeleteDfdSpmgRow};
// A new domain or information object stores its texts with its row.
const RowOps kDomn{
    &kDfdDomnDescription,
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) {
        return InsertDfdDomnRow(h, m, As<DfdDomnRecord>(o), 0, 0, 0);
    },
    [](HWND h, LONG m, ObjectHeader* o, const LONG*) { return UpdateDfdDomnRow(h, m, As<DfdDomnRecord>(o)); },
    DeleteDfdDomnRow};
const RowOps kInfo{&kDfdInfoDescription,
                   [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
                       // r[0] is the domain id, with 0 standing for no domain.
                       return InsertDfdInfoRow(h, m, As<DfdInfoRecord>(o), r[0], 0, 0, 0);
                   },
                   [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
                       return UpdateDfdInfoRow(h, m, As<DfdInfoRecord>(o), r[0]);
                   },
                   DeleteDfdInfoRow};
const RowOps kFlow{&kDfdFlowDescription,
                   [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
                       // r[0] and r[1] are the ends in the order ConsolidateDfdFlow lists them;
                       // swapping them would turn the flow round.
                       return InsertDfdFlowRow(h, m, As<DfdFlowRecord>(o), r[0], r[1]);
                   },
                   [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
                       return UpdateDfdFlowRow(h, m, As<DfdFlowRecord>(o), r[0], r[1]);
                   },
                   DeleteDfdFlowRow};
const RowOps kOffp{&kDfdOffpDescription,
                   [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
                       // The slots are IMMP, LINK and TOPP, as listed by ConsolidateDfdOffp.
                       return InsertDfdOffpRow(h, m, As<DfdOffpRecord>(o), r[0], r[1], r[2]);
                   },
                   [](HWND h, LONG m, ObjectHeader* o, const LONG* r) {
                       return UpdateDfdOffpRow(h, m, As<DfdOffpRecord>(o), r[0], r[1], r[2]);
                   },
                   DeleteDfdOffpRow};
// Both pair tables hand over the plain header, since a pair has no data besides its two
// references.
const RowOps kDfdi{
    &kDfdDfdiDescription,
    [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return InsertDfdDfdiRow(h, m, o, r[0], r[1]); },
    [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return UpdateDfdDfdiRow(h, m, o, r[0], r[1]); },
    DeleteDfdDfdiRow};
const RowOps kDsdi{
    &kDfdDsdiDescription,
    [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return InsertDfdDsdiRow(h, m, o, r[0], r[1]); },
    [](HWND h, LONG m, ObjectHeader* o, const LONG* r) { return UpdateDfdDsdiRow(h, m, o, r[0], r[1]); },
    DeleteDfdDsdiRow};

// `modelSql` reads the model's pairs of the class whole (id, then the two ends), so that a run
// finds a pair it holds already without a statement of its own.
SHORT MatchPair(UINT sql, UINT modelSql, HWND window, LONG modelId, ObjectHeader* object, LONG* foundId,
                const ParentIds* parents) {
    if (object == nullptr || foundId == nullptr || parents == nullptr) {
        return kMatchStop;
    }
    // A null result means that the model's rows cannot be used from memory, and the statement
    // below is run instead. An empty result is a real answer: the model has no such pair. In the
    // format, i is the id and the two k are the keys compared with the parents.
    if (const LookupRows* rows =
            FindModelRows(window, modelSql, {modelId}, "ikk", {{parents->p1}, {parents->p2}})) {
        if (rows->empty()) {
            return kMatchCreate;
        }
        *foundId = rows->front().id;
        // If several rows join the same two objects, the first one is taken.
        return kMatchUpdate;
    }
    Statement st(window, sql);
    // The order follows the statement's parameters: model, first reference, second reference. The
    // array is bound by address and so has to stay alive until the statement has run.
    std::int32_t values[3] = {modelId, parents->p1, parents->p2};
    std::int32_t id = 0;
    // The tests run left to right and stop at the first failure, so nothing is executed with a
    // parameter or column left unbound.
    if (!st || !BindParamLong(st.get(), 1, &values[0]) || !BindParamLong(st.get(), 2, &values[1]) ||
        !BindParamLong(st.get(), 3, &values[2]) || !BindColumnLong(st.get(), 1, &id) ||
        !ExecuteCursor(window, st.get())) {
        return kMatchStop;
    }
    if (!FetchCursor(window, st.get())) {
        // A failed fetch can mean the end of the rows or an error. Status 1 is the end, so the
        // pair is new; anything else stops the run, since creating a pair after an error could
        // duplicate one that exists.
        return GetLastDbStatus() == 1 ? kMatchCreate : kMatchStop;
    }
    *foundId = id;
    return kMatchUpdate;
}

}  // namespace

// Has the signature of a match callback. Run, ask, code and name go unused, as a pair is known by
// its two references alone.
SHORT MatchDfdFlowInfo(HWND window, RunContext* /*run*/, LONG modelId, ObjectHeader* object, int /*ask*/,
                       LONG* foundId, char* /*code*/, char* /*name*/, const ParentIds* parents) {
    return MatchPair(IDS_SQL_DFD_MATCH_DFDI, IDS_SQL_DFD_MODEL_DFDIS, window, modelId, object, foundId,
                     parents);
}

// Same search over the store pairs: parents->p1 is the store and parents->p2 the information
// object.
SHORT MatchDfdStoreInfo(HWND window, RunContext* /*run*/, LONG modelId, ObjectHeader* object, int /*ask*/,
                        LONG* foundId, char* /*code*/, char* /*name*/, const ParentIds* parents) {
    return MatchPair(IDS_SQL_DFD_MATCH_DSDI, IDS_SQL_DFD_MODEL_DSDIS, window, modelId, object, foundId,
                     parents);
}

int ConsolidateDfdPrcs(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdPrcsRecord* process) {
    return Consolidate(kPrcs, hwnd, run, model, Head(process), {});
}
int ConsolidateDfdEntt(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdEnttRecord* entity) {
    return Consolidate(kEntt, hwnd, run, model, Head(entity), {});
}
int ConsolidateDfdStor(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdStorRecord* store) {
    return Consolidate(kStor, hwnd, run, model, Head(store), {});
}
int ConsolidateDfdSpmg(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdSpmgRecord* spmg) {
    return Consolidate(kSpmg, hwnd, run, model, Head(spmg), {});
}
int ConsolidateDfdDomn(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdDomnRecord* domain) {
    return Consolidate(kDomn, hwnd, run, model, Head(domain), {});
}
int ConsolidateDfdInfo(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdInfoRecord* info,
                       LONG domainId) {
    return Consolidate(kInfo, hwnd, run, model, Head(info), {domainId});
}
int ConsolidateDfdFlow(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdFlowRecord* flow, LONG end1Id,
                       LONG end2Id) {
    return Consolidate(kFlow, hwnd, run, model, Head(flow), {end1Id, end2Id});
}
// The list fixes the slots that kOffp reads back as r[0] to r[2], so its order must stay as it is.
int ConsolidateDfdOffp(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdOffpRecord* offp, LONG immpId,
                       LONG linkId, LONG toppId) {
    return Consolidate(kOffp, hwnd, run, model, Head(offp), {immpId, linkId, toppId});
}
// The matcher has to be given here because a pair has no code to be found by. It receives the same
// two ids as its parents.
int ConsolidateDfdDfdi(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdDfdiRecord* pair, LONG flowId,
                       LONG infoId) {
    return Consolidate(kDfdi, hwnd, run, model, Head(pair), {flowId, infoId}, MatchDfdFlowInfo);
}
int ConsolidateDfdDsdi(HWND hwnd, RunContext* run, DfdModelRecord* model, DfdDsdiRecord* pair, LONG storeId,
                       LONG infoId) {
    return Consolidate(kDsdi, hwnd, run, model, Head(pair), {storeId, infoId}, MatchDfdStoreInfo);
}
