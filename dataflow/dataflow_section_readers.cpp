/*
 * Binds each object section of a data-flow file to its class description, the classes its
 * references point to and the consolidation call for one row, and leaves the row loop to
 * ReadClassSection. The lambdas receive the resolved dictionary ids in the order in which the
 * reference classes are listed. Because ids resolve through what the run has already read, the
 * order of sections in the file matters: domains come before information objects, flows before the
 * sections that name flows, and the pair sections after both of their sides.
 */
#include "dataflow/dataflow_section_readers.h"

#include "dataflow/dataflow_consolidate.h"
#include "dataflow/dataflow_descriptions.h"
#include "repository/class_engine/class_section_reader.h"
#include "resources/dataflow_ids.h"

using namespace tq;

namespace {

// Column lines cut by the end of the file read as a table left unread; an optional
// reference naming an unknown object reads as none.
const SectionReadRules kDfdRules{IDS_DFD_SECTION_NOT_READ,
                                 IDS_DFD_SECTION_STOPS_RUN,
                                 IDS_DFD_ROW_WITHOUT_REFERENCE,
                                 IDS_DFD_NUMBER_OUT_OF_RANGE,
                                 false,
                                 true};

// Unchecked cast from the common object header to the class's record. It holds as long as the
// record type named in a lambda belongs to the description in the same reader; the compiler can't
// catch a mix-up, so change the two together.
template <typename Record>
Record* As(ObjectHeader* o) {
    return reinterpret_cast<Record*>(o);
}

// Processes refer to nothing, so the reference list is empty and the lambda leaves its id array
// unnamed. The entity, store, SPMG and domain readers work the same way.
const ClassSectionReader kPrcs{kDfdPrcsDescription,
                               {},
                               0,
                               true,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                   return ConsolidateDfdPrcs(h, r, m, As<DfdPrcsRecord>(o));
                               }};
// A file may carry no readable entities; the run goes on without them.
const ClassSectionReader kEntt{kDfdEnttDescription,
                               {},
                               0,
                               true,
                               true,
                               0,
                               1,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                   return ConsolidateDfdEntt(h, r, m, As<DfdEnttRecord>(o));
                               }};
// Stores must be read before the DSDI section, whose rows name them as their first reference.
const ClassSectionReader kStor{kDfdStorDescription,
                               {},
                               0,
                               true,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                   return ConsolidateDfdStor(h, r, m, As<DfdStorRecord>(o));
                               }};
const ClassSectionReader kSpmg{kDfdSpmgDescription,
                               {},
                               0,
                               false,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                   // This call takes the common header as it is, so no cast to the
                                   // class's record is made here; the two pair readers do the
                                   // same.
                                   return ConsolidateDfdSpmg(h, r, m, o);
                               }};
// A domain left aside here does not take its information objects with it: their reference to it is
// optional and reads as none.
const ClassSectionReader kDomn{kDfdDomnDescription,
                               {},
                               0,
                               true,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                   return ConsolidateDfdDomn(h, r, m, As<DfdDomnRecord>(o));
                               }};
// The domain is the one optional reference among these readers. If file domain 12 was consolidated
// as dictionary object 345, a row naming 12 arrives with p[0] = 345; if 12 is unknown to the run,
// the row is still consolidated, with p[0] = 0.
const ClassSectionReader kInfo{kDfdInfoDescription,
                               {kDfdDomainClass},
                               1u,
                               true,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
                                   return ConsolidateDfdInfo(h, r, m, As<DfdInfoRecord>(o), p[0]);
                               }};
// A flow has two ends, and the 0 entries name no class for either of them. Both ends are still
// required: a flow whose end is unknown to the run is left aside, and the rows that name this flow
// are then left aside as well.
const ClassSectionReader kFlow{kDfdFlowDescription,
                               {0, 0},
                               0,
                               true,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
                                   return ConsolidateDfdFlow(h, r, m, As<DfdFlowRecord>(o), p[0], p[1]);
                               }};
// The ids arrive as p[0], p[1] and p[2]: a flow, an object for which no class is named, and again
// a flow. As none of the three is optional, one unknown id is enough to leave the row aside.
const ClassSectionReader kOffp{kDfdOffpDescription,
                               {kDfdFlowClass, 0, kDfdFlowClass},
                               0,
                               false,
                               true,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
                                   return ConsolidateDfdOffp(h, r, m, As<DfdOffpRecord>(o), p[0], p[1], p[2]);
                               }};
// One row joins a flow, p[0], to an information object, p[1]. Swapping the classes in the list
// without swapping the arguments of the call would exchange the two ids, and since both are plain
// LONG values nothing would complain.
const ClassSectionReader kDfdi{kDfdDfdiDescription,
                               {kDfdFlowClass, kDfdInfoClass},
                               0,
                               false,
                               false,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
                                   return ConsolidateDfdDfdi(h, r, m, o, p[0], p[1]);
                               },
                               {},
                               nullptr,
                               nullptr,
                               3u};
// The same pairing for stores: p[0] is the store, p[1] the information object. Flows play no part
// here, so this section does not depend on theirs.
const ClassSectionReader kDsdi{kDfdDsdiDescription,
                               {kDfdStoreClass, kDfdInfoClass},
                               0,
                               false,
                               false,
                               0,
                               0,
                               [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
                                   return ConsolidateDfdDsdi(h, r, m, o, p[0], p[1]);
                               },
                               {},
                               nullptr,
                               nullptr,
                               3u};

}  // namespace

// This and the readers below differ just in the binding they pass; the warning texts and the stop
// or go-on result come from the shared rules and ReadClassSection. A new section needs a binding
// above and a function here.
int ReadDfdPrcsSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kPrcs, hwnd, run, stream, model);
}
int ReadDfdEnttSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kEntt, hwnd, run, stream, model);
}
int ReadDfdStorSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kStor, hwnd, run, stream, model);
}
int ReadDfdSpmgSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kSpmg, hwnd, run, stream, model);
}
int ReadDfdDomnSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kDomn, hwnd, run, stream, model);
}
// Call it after the domains' section has been read; otherwise the objects are stored without their
// domain and no row is left aside to show it.
int ReadDfdInfoSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kInfo, hwnd, run, stream, model);
}
int ReadDfdFlowSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kFlow, hwnd, run, stream, model);
}
int ReadDfdOffpSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kOffp, hwnd, run, stream, model);
}
int ReadDfdDfdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kDfdi, hwnd, run, stream, model);
}
int ReadDfdDsdiSection(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* model) {
    return ReadClassSection(kDfdRules, kDsdi, hwnd, run, stream, model);
}
