/*
 * Reads the physical model's sections from a model file and hands their rows to the consolidation
 * of their class. Most sections are described by a ClassSectionReader and go through the shared
 * ReadClassSection; the column couples and the reference couples have loops of their own. Rows
 * name their parents by file number, and the id map, which grows as sections are read, turns such
 * a number into an entry with the dictionary id. Parents must therefore be read before children:
 * references, columns and column couples all come before reference couples.
 */
#include "pdm/pdm_section_readers.h"

#include <cstdint>
#include <optional>
#include <string>

#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_consolidate.h"
#include "repository/class_engine/class_section_reader.h"
#include "repository/class_engine/class_sections.h"
#include "repository/consolidate_object.h"
#include "repository/id_maps.h"
#include "repository/section_keys.h"
#include "resources/pdm_run_ids.h"

using namespace tq;

namespace {

// The row's name in a warning: its number, or for a trigger (which has none) its type.
std::string RowLabel(const ObjectHeader* o) {
    return o->classId == kPdmTriggerClass ? std::string(o->name) : std::to_string(o->fileNumber);
}

// Triggers enter no map.
bool Unmapped(const ClassSectionReader&, const ObjectHeader*, LONG, const LONG*) {
    return true;
}

// An index or a key names columns of its own table only: parents[0] is the index or key,
// parents[1] the column, each with its table's file number first among its extra values.
bool ColumnOfAnotherTable(const ObjectHeader*, const IdMapEntry* const* parents) {
    // Both entries are read without a null test, so both parents must have been found. With an
    // index of table 4 and a column of table 7, 4 != 7 gives true: the row names a foreign column.
    return parents[0]->extra1 != parents[1]->extra1;
}

// A reference couple links a column of the reference's parent table (the first of its extra
// values) to a column of its child table (the second), each column with its table's file
// number first among its extra values.
bool CoupleOfOtherTables(const IdMapEntry* reference, const IdMapEntry* parent, const IdMapEntry* child) {
    // A missing entry gives false, since there is nothing to compare. For a reference from parent
    // table 3 to child table 5, columns of tables 3 and 5 give false; the same two columns swapped
    // give true.
    return reference != nullptr && parent != nullptr && child != nullptr &&
           (parent->extra1 != reference->extra1 || child->extra1 != reference->extra2);
}

// A view is built on tables and other views; a column or any other object is no part of it.
bool TableOrView(std::int32_t classId) {
    // Set in the reader of views as the test on the classes its object list may name; the reader
    // of rules, which has an object list too, sets no such test.
    return classId == kPdmTableClass || classId == kPdmViewClass;
}

// An optional parent may be 0 (none); a number given must be known.
const SectionReadRules kPdmRules{IDS_PDM_SECTION_NOT_READ,
                                 IDS_PDM_SECTION_NOT_READ,
                                 IDS_PDM_ROW_WITHOUT_PARENT,
                                 IDS_PDM_VALUE_DOES_NOT_FIT,
                                 true,
                                 false,
                                 RowLabel,
                                 IDS_PDM_ROW_REPEATED};

// The cast checks nothing: it holds only while the record starts with its ObjectHeader and the
// reader's description is the one that belongs to Record.
template <typename Record>
Record* As(ObjectHeader* o) {
    return reinterpret_cast<Record*>(o);
}

// One reader per class; parents in the order the class's consolidation takes them.
const ClassSectionReader kDomains{
    kPdmDomainDescription,
    {},
    0,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
        // The model arrives as the general file header; the downcast is valid because these
        // readers are given a PdmModelRecord, as the section functions below do. A domain has no
        // parents, so the id array is ignored.
        return ConsolidatePdmDomain(h, r, static_cast<PdmModelRecord*>(m), As<PdmDomainRecord>(o));
    }};
const ClassSectionReader kTables{kPdmTableDescription,
                                 {},
                                 0,
                                 true,
                                 true,
                                 0,
                                 0,
                                 [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                     return ConsolidatePdmTable(h, r, static_cast<PdmModelRecord*>(m),
                                                                As<PdmTableRecord>(o));
                                 }};
// The ids in p follow the order of the class list: p[0] is the table, p[1] the domain. The 2u
// after the list is a bit mask of optional parents: bit 1 stands for the second one, so a column
// may have no domain but must have a table.
const ClassSectionReader kColumns{
    kPdmColumnDescription,
    {kPdmTableClass, kPdmDomainClass},
    2u,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmColumn(h, r, static_cast<PdmModelRecord*>(m), As<PdmColumnRecord>(o), p[0],
                                    p[1]);
    },
    {},
    nullptr,
    nullptr,
    1u,
    2u};
// Both parents are tables, so the order alone tells them apart: first the parent table, then the
// child table. CoupleOfOtherTables relies on the same order in the reference's extra values, and a
// swap would still compile.
const ClassSectionReader kReferences{
    kPdmReferenceDescription,
    {kPdmTableClass, kPdmTableClass},
    0,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmReference(h, r, static_cast<PdmModelRecord*>(m), As<PdmReferenceRecord>(o), p[0],
                                       p[1]);
    }};
const ClassSectionReader kIndexes{
    kPdmIndexDescription,
    {kPdmTableClass},
    0,
    false,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmIndex(h, r, static_cast<PdmModelRecord*>(m), As<PdmIndexRecord>(o), p[0]);
    },
    {},
    nullptr,
    nullptr,
    1u};
// The index comes first and the column second, the order ColumnOfAnotherTable expects. That test
// refuses a column of another table even though its number is known to the map.
const ClassSectionReader kIndexColumns{
    kPdmIndexColumnDescription,
    {kPdmIndexClass, kPdmColumnClass},
    0,
    false,
    false,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmIndexColumn(h, r, static_cast<PdmModelRecord*>(m), As<PdmIndexColumnRecord>(o),
                                         p[0], p[1]);
    },
    {},
    nullptr,
    ColumnOfAnotherTable,
    3u};
const ClassSectionReader kAlternateKeys{
    kPdmAlternateKeyDescription,
    {kPdmTableClass},
    0,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmAlternateKey(h, r, static_cast<PdmModelRecord*>(m), As<PdmAlternateKeyRecord>(o),
                                          p[0]);
    },
    {},
    nullptr,
    nullptr,
    1u};
const ClassSectionReader kKeyColumns{
    kPdmKeyColumnDescription,
    {kPdmAlternateKeyClass, kPdmColumnClass},
    0,
    false,
    false,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        // Unlike its neighbours, a key column is passed on as the bare header, without a cast to a
        // record type; the key and the column it links travel in p.
        return ConsolidatePdmKeyColumn(h, r, static_cast<PdmModelRecord*>(m), o, p[0], p[1]);
    },
    {},
    nullptr,
    ColumnOfAnotherTable,
    3u};
// Here the mask 1u makes the first parent, the table, optional: a trigger with table 0 belongs to
// the model itself. Unmapped keeps triggers out of the id map, so no later row can find one there
// as its parent.
const ClassSectionReader kTriggers{
    kPdmTriggerDescription,
    {kPdmTableClass},
    1u,
    false,
    false,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG* p) {
        return ConsolidatePdmTrigger(h, r, static_cast<PdmModelRecord*>(m), As<PdmTriggerRecord>(o), p[0]);
    },
    {},
    Unmapped,
    nullptr,
    1u};
const ClassSectionReader kProcedures{
    kPdmProcedureDescription,
    {},
    0,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
        return ConsolidatePdmProcedure(h, r, static_cast<PdmModelRecord*>(m), As<PdmProcedureRecord>(o));
    }};
const ClassSectionReader kViews{kPdmViewDescription,
                                {},
                                0,
                                true,
                                true,
                                0,
                                0,
                                [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                    return ConsolidatePdmView(h, r, static_cast<PdmModelRecord*>(m),
                                                              As<PdmViewRecord>(o));
                                },
                                TQ_HANDLE(PdmViewRecord, LOBJ),
                                nullptr,
                                nullptr,
                                0,
                                0,
                                TableOrView};
const ClassSectionReader kRules{kPdmRuleDescription,
                                {},
                                0,
                                true,
                                true,
                                0,
                                0,
                                [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
                                    return ConsolidatePdmRule(h, r, static_cast<PdmModelRecord*>(m),
                                                              As<PdmRuleRecord>(o));
                                },
                                TQ_HANDLE(PdmRuleRecord, LOBJ)};
const ClassSectionReader kTablespaces{
    kPdmTablespaceDescription,
    {},
    0,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
        return ConsolidatePdmTablespace(h, r, static_cast<PdmModelRecord*>(m), As<PdmTablespaceRecord>(o));
    }};
// Storages share the record type of tablespaces but have their own description and their own
// consolidation, so the two kinds stay separate classes.
const ClassSectionReader kStorages{
    kPdmStorageDescription,
    {},
    0,
    true,
    true,
    0,
    0,
    [](HWND h, RunContext* r, ModelFileHeader* m, ObjectHeader* o, const LONG*) {
        return ConsolidatePdmStorage(h, r, static_cast<PdmModelRecord*>(m), As<PdmTablespaceRecord>(o));
    }};

// The table behind the lookup by tag and the noting of key rows. A reader left out of it can still
// be used by its section function, but those two would pass it by. The column couples and
// reference couples are not listed, as they have no ClassSectionReader.
const ClassSectionReader* const kReaders[] = {
    &kDomains,    &kTables,   &kColumns,    &kReferences, &kIndexes, &kIndexColumns, &kAlternateKeys,
    &kKeyColumns, &kTriggers, &kProcedures, &kViews,      &kRules,   &kTablespaces,  &kStorages};

}  // namespace

const ClassSectionReader* tq::FindPdmSectionReader(const char* tag) {
    return FindSectionReader(kReaders, tag);
}

void tq::NotePdmSectionKeyRows(HWND hwnd, const RunContext* run, FileStream* file) {
    NoteSectionKeyRows(kReaders, hwnd, run, file);
}

const SectionReadRules& tq::PdmSectionReadRules() {
    return kPdmRules;
}

// The section functions from here to the storages differ only in the reader they pass; row
// handling, warnings and the result are those of ReadClassSection under the rules above.
int ReadPdmDomainSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kDomains, hwnd, run, file, model);
}
int ReadPdmTableSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kTables, hwnd, run, file, model);
}
int ReadPdmColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kColumns, hwnd, run, file, model);
}
int ReadPdmReferenceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kReferences, hwnd, run, file, model);
}
int ReadPdmIndexSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kIndexes, hwnd, run, file, model);
}
int ReadPdmIndexColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kIndexColumns, hwnd, run, file, model);
}
int ReadPdmAlternateKeySection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kAlternateKeys, hwnd, run, file, model);
}
int ReadPdmKeyColumnSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kKeyColumns, hwnd, run, file, model);
}
int ReadPdmTriggerSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kTriggers, hwnd, run, file, model);
}
int ReadPdmProcedureSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kProcedures, hwnd, run, file, model);
}
int ReadPdmViewSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kViews, hwnd, run, file, model);
}
int ReadPdmRuleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kRules, hwnd, run, file, model);
}
int ReadPdmTablespaceSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kTablespaces, hwnd, run, file, model);
}
int ReadPdmStorageSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadClassSection(kPdmRules, kStorages, hwnd, run, file, model);
}

// Writes nothing to the dictionary, hence no model parameter: each accepted row becomes an id map
// entry, which ReadPdmReferenceCoupleSection later follows to find the two columns.
int ReadPdmColumnCoupleSection(HWND hwnd, RunContext* run, FileStream* file) {
    if (run == nullptr || file == nullptr) {
        return 0;
    }
    const ClassDescription& d = kPdmColumnCoupleDescription;
    ClassSectionInput input(kPdmRules, d, hwnd, file);
    if (input.state() != ClassSectionInput::State::Open) {
        return 0;
    }
    for (;;) {
        // A positive value means a row was read, 0 the end of the section and a negative one a
        // failure, so only a section read to its end gives 1.
        const int next = input.Next();
        if (next <= 0) {
            return next == 0 ? 1 : 0;
        }
        TableRecord* row = input.row();
        ObjectHeader couple{};
        // Receives the file numbers of the parent and the child column. They are stored
        // untranslated as the entry's first two extra values, with the status as the third;
        // whether the columns exist is checked when a reference couple uses the entry.
        LONG columns[kMaxParents] = {};
        const bool fits = ClassSectionRowFits(d, row);
        LoadClassSectionRow(d, row, &couple, columns);
        // The label is built as a string of its own before the row's blocks are freed, because the
        // warning below still needs it.
        const std::string label = SectionRowLabel(d, row, &couple);
        FreeTableRowBlocks(row);
        // A row that does not fit is reported as such without being tested for repetition. Either
        // way the row is left out with a warning and the section goes on.
        if (!fits || IsRepeatedSectionObject(kPdmRules, kPdmColumnCoupleClass, couple.fileNumber)) {
            WarnSectionRow(hwnd, fits ? IDS_PDM_ROW_REPEATED : IDS_PDM_VALUE_DOES_NOT_FIT, d.sectionTag,
                           label);
            continue;
        }
        // A couple of columns is no object of the run: what the file marks on it goes to the
        // reference couple that names it.
        if (!AddIdMapping(0, kPdmColumnCoupleClass, "", "", couple.fileNumber, couple.id, couple.id,
                          columns[0], columns[1], static_cast<std::int32_t>(couple.status))) {
            return 0;
        }
    }
}

// Resolves each row in two steps, first the reference and the column couple, then the two columns
// the column couple names. The row is then written, looked up only, or left aside with a warning.
// A row left aside does not fail the section; a read error, a failed consolidation or a failed
// mapping does, and gives 0.
int ReadPdmReferenceCoupleSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = kPdmReferenceCoupleDescription;
    ClassSectionInput input(kPdmRules, d, hwnd, file);
    if (input.state() != ClassSectionInput::State::Open) {
        return 0;
    }
    // A reference links a column once on either side: a second couple from one parent column,
    // or to one child column, would be taken for the first.
    SectionKeys fromParent, toChild;
    for (;;) {
        const int next = input.Next();
        if (next <= 0) {
            return next == 0 ? 1 : 0;
        }
        TableRecord* row = input.row();
        ObjectHeader couple{};
        couple.classId = kPdmReferenceCoupleClass;
        LONG fileParents[kMaxParents] = {};  // the reference and the column couple
        const bool fits = ClassSectionRowFits(d, row);
        LoadClassSectionRow(d, row, &couple, fileParents);
        const std::string label = SectionRowLabel(d, row, &couple);
        FreeTableRowBlocks(row);
        // Kept apart because couple.id may hold another value after the consolidation; the mapping
        // needs both the file's id and the resulting one.
        const LONG fileDictId = couple.id;
        const IdMapEntry *reference = nullptr, *columns = nullptr, *parent = nullptr, *child = nullptr;
        // Stays Unknown for a row that does not fit or is repeated, which sends it down the path
        // of ordinary left-aside rows further on.
        ParentState parents = ParentState::Unknown;
        UINT leftAside = 0;
        if (!fits) {
            leftAside = IDS_PDM_VALUE_DOES_NOT_FIT;
        } else if (IsRepeatedSectionObject(kPdmRules, kPdmReferenceCoupleClass, couple.fileNumber)) {
            leftAside = IDS_PDM_ROW_REPEATED;
        } else {
            // The worse of the two states counts. Say the row names reference 5 and column couple
            // 9, whose entry holds 21 and 34: once 5 and 9 are known, 21 and 34 are looked up as
            // columns.
            parents = WorseParentState(FindSectionParent(fileParents[0], kPdmReferenceClass, &reference),
                                       FindSectionParent(fileParents[1], kPdmColumnCoupleClass, &columns));
            if (parents == ParentState::Known) {
                parents = WorseParentState(FindSectionParent(columns->extra1, kPdmColumnClass, &parent),
                                           FindSectionParent(columns->extra2, kPdmColumnClass, &child));
            } else if (parents == ParentState::Skipped && columns != nullptr) {
                // The returned states are dropped on purpose, so the row stays Skipped. The calls
                // are made for the entries alone, which the table test and the lookup decision
                // below need.
                FindSectionParent(columns->extra1, kPdmColumnClass, &parent);
                FindSectionParent(columns->extra2, kPdmColumnClass, &child);
            }
            // Another table's column is no column the couple may name, as for index columns.
            if (parents != ParentState::Unknown && CoupleOfOtherTables(reference, parent, child)) {
                parents = ParentState::Unknown;
            }
            leftAside = parents != ParentState::Known ? IDS_PDM_ROW_WITHOUT_PARENT : 0;
        }
        // The couple of columns is what the modelling program marks as changed or deleted.
        if (columns != nullptr) {
            // The mask 6 lets through bits 2 and 4 only: a stored status of 7 adds 6. This must
            // come before the deletion test below, so that a deletion marked on the column couple
            // counts for this row too.
            couple.status |= static_cast<DWORD>(columns->extra3) & 6u;
        }
        // A deleted couple neither checks nor takes a key, so it does not stand in the way of a
        // live couple on the same columns. With leftAside at 0 the parents are Known, so columns
        // is set.
        if (leftAside == 0 && (couple.status & OBJECT_STATUS_DELETED) == 0) {
            const std::string in = std::to_string(fileParents[0]);
            // The reference's number is part of both keys. After couple 21 to 34 of reference 5, a
            // couple 21 to 40 of reference 5 clashes on the parent side, while 21 to 34 of
            // reference 6 does not.
            const std::string from = SectionKeys::Key({in, std::to_string(columns->extra1)});
            const std::string to = SectionKeys::Key({in, std::to_string(columns->extra2)});
            leftAside = fromParent.Clash(from, false, SectionKeys::Kind::Parents);
            leftAside = leftAside != 0 ? leftAside : toChild.Clash(to, false, SectionKeys::Kind::Parents);
            // Keys are taken only when both sides are free, so a refused row does not block a
            // later one.
            if (leftAside == 0) {
                fromParent.Take(from, false);
                toChild.Take(to, false);
            }
        }
        // Skipped with parents the dictionary holds each: looked up, not written, so that a
        // list that names it names its dictionary object.
        const auto held = [](const IdMapEntry* e) { return e != nullptr && e->dictId != 0; };
        // The column couple needs only an entry, not a dictionary id, since it has no dictionary
        // row of its own. The other three need an id because the consolidation is given theirs. In
        // compare mode nothing is looked up this way.
        const bool lookedUp = parents == ParentState::Skipped && run->mode != kRunModeCompare &&
                              held(reference) && columns != nullptr && held(parent) && held(child);
        if (parents == ParentState::Skipped || parents == ParentState::Deleted) {
            // The column couple may not have been found when the reference is skipped or deleted;
            // 0 then stands for its two columns.
            const SectionParent named[] = {{fileParents[0], kPdmReferenceClass},
                                           {columns != nullptr ? columns->extra1 : 0, kPdmColumnClass},
                                           {columns != nullptr ? columns->extra2 : 0, kPdmColumnClass}};
            TellDeletionBeyondChoice(hwnd, run, &couple, named);
            if (!lookedUp) {
                DeferDeletedSectionRow(hwnd, run, model, d, &couple, fileDictId, named);
            }
        }
        // A looked-up row also has leftAside set, as its parents are Skipped, so it needs the
        // second test to get past this point.
        if (leftAside != 0 && !lookedUp) {
            PassOverSectionRow(hwnd, kPdmRules, leftAside, d, &couple, parents, label);
            // Rows with skipped or deleted parents were already deferred above; the others are
            // held here. Each left-aside row thus goes through exactly one of the two.
            if (parents != ParentState::Skipped && parents != ParentState::Deleted) {
                HoldLeftAsideRow(hwnd, run, model, d, &couple, fileDictId);
            }
            FreeSectionRecordTexts(d, &couple);
            continue;
        }
        // From here on the reference and both columns are set: the parents are either Known or
        // passed the tests of lookedUp. The file numbers become the extra values of the couple's
        // own map entry.
        const LONG referenceFile = static_cast<LONG>(reference->fileNumber);
        const LONG parentFile = static_cast<LONG>(parent->fileNumber);
        const LONG childFile = static_cast<LONG>(child->fileNumber);
        if (!lookedUp) {
            RewriteRowOffDeletedParent(run, &couple, fileDictId);
        }
        int done;
        {
            // Filled only for a looked-up row. The inner block ends the scope right after the
            // consolidation, so it cannot affect the mapping below or the next row.
            std::optional<SkippedParentsScope> scope;
            if (lookedUp) {
                scope.emplace();
            }
            done = ConsolidatePdmReferenceCouple(
                hwnd, run, model, &couple, static_cast<LONG>(reference->dictId),
                static_cast<LONG>(parent->dictId), static_cast<LONG>(child->dictId));
        }
        // Freed before the result is tested, so that a failed consolidation releases the texts as
        // well.
        FreeSectionRecordTexts(d, &couple);
        if (!done) {
            return 0;
        }
        // An id of 0 after the lookup means there is no dictionary object to name: the row is
        // noted as skipped and gets no map entry.
        if (lookedUp && couple.id == 0) {
            NoteRowSkippedWithItsParent(couple.fileNumber, kPdmReferenceCoupleClass);
            continue;
        }
        // A looked-up couple is entered as skipped, whatever status the file gave it; a written
        // one keeps its own status.
        if (!AddIdMapping(static_cast<std::int32_t>(lookedUp ? OBJECT_STATUS_SKIPPED : couple.status),
                          kPdmReferenceCoupleClass, "", "", couple.fileNumber, fileDictId, couple.id,
                          referenceFile, parentFile, childFile)) {
            return 0;
        }
    }
}
