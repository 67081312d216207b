#include "cdm/cdm_matching.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cdm/cdm_records.h"
#include "dictionary_db/db_connection.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "repository/db_statement.h"
#include "repository/id_maps.h"
#include "repository/model_lookups.h"
#include "repository/run_questions.h"
#include "resources/cdm_ids.h"

namespace {

using tq::Statement;

// A parent counts only when the run consolidated it (a skipped one does not), unless an
// object that hangs on a skipped one is looked up all the same.
const IdMapEntry* ResolvedParent(LONG dictId, std::int32_t classId) {
    const IdMapEntry* e = FindIdMappingByDictId(dictId, classId);
    return (e != nullptr && (e->status != OBJECT_STATUS_SKIPPED || tq::InSkippedParentsScope())) ? e
                                                                                                 : nullptr;
}

// A dictionary object without a name may serve one unnamed file object only: the first
// one not yet taken by this run.
bool FreeForUnnamed(LONG dictId, std::int32_t classId) {
    const IdMapEntry* e = FindIdMappingByDictId(dictId, classId);
    return e == nullptr || e->status == OBJECT_STATUS_SKIPPED;
}

void SetName(const char* variable, const char* text) {
    SetVariable(variable, VAR_TEXT, text ? text : "");
}

// The question's answer as a matching outcome; No keeps or hands back a name.
SHORT Answer(HWND window, RunContext* run, UINT question, char* name, const char* dictionaryName) {
    switch (AskConfirmWithAll(window, run, question)) {
        case IDYES:
            return kMatchUpdate;
        case IDNO:
            if (dictionaryName != nullptr) {
                CopyStringN(name, dictionaryName, 30);
            }
            return kMatchLink;
        default:
            return kMatchStop;
    }
}

struct Found {
    LONG id = 0;
    char name[31] = {};
    bool any = false;
};

// A look-up: the statement for one object, and its twin over the whole model that a
// comparison reads once, selecting the id, the name where there is one, then the key.
struct Query {
    UINT sql;
    UINT modelSql;
    const char* modelColumns;
};

template <typename Accept>
bool Take(LONG id, const char* fetched, Found* found, Accept& accept) {
    char name[31];
    CopyStringN(name, fetched, 30);
    TrimRight(name);
    if (!accept(id, name)) {
        return false;
    }
    found->id = id;
    CopyStringN(found->name, name, 30);
    found->any = true;
    return true;
}

// Runs the statement with its ids and takes the first row that `accept` takes. 0 when
// the statement fails; *found tells whether a row was taken.
template <typename Accept>
int RunFind(HWND window, UINT sql, std::initializer_list<LONG> ids, bool withName, Found* found,
            Accept accept) {
    Statement st(window, sql);
    if (!st) {
        return 0;
    }
    std::int32_t values[3] = {};
    int n = 0;
    for (LONG id : ids) {
        values[n] = id;
        if (!BindParamLong(st.get(), n + 1, &values[n])) {
            return 0;
        }
        ++n;
    }
    std::int32_t id = 0;
    char name[31] = {};
    if (!BindColumnLong(st.get(), 1, &id) ||
        (withName && !BindColumnString(st.get(), 2, name, sizeof name))) {
        return 0;
    }
    if (!ExecuteCursor(window, st.get())) {
        return 0;
    }
    for (;;) {
        id = 0;
        name[0] = '\0';
        if (!FetchCursor(window, st.get())) {
            return GetLastDbStatus() == 1 ? 1 : 0;
        }
        if (Take(id, name, found, accept)) {
            return 1;
        }
    }
}

// RunFind with the query's statement; while a comparison reads the model whole, the rows of
// `key` come from memory instead.
template <typename Accept>
int FindRow(HWND window, const Query& query, LONG modelId, std::initializer_list<LONG> ids,
            std::initializer_list<tq::LookupKey> key, bool withName, Found* found, Accept accept) {
    if (const auto* rows = tq::FindModelRows(window, query.modelSql, {modelId}, query.modelColumns, key)) {
        for (const tq::LookupRow& row : *rows) {
            if (Take(row.id, withName ? row.text.c_str() : "", found, accept)) {
                break;
            }
        }
        return 1;
    }
    return RunFind(window, query.sql, ids, withName, found, accept);
}

bool Missing(RunContext* run, ObjectHeader* object, LONG* foundId, char* code, char* name,
             const ParentIds* parents) {
    return run == nullptr || object == nullptr || foundId == nullptr || code == nullptr || name == nullptr ||
           parents == nullptr;
}

// Links and inheritances: a named object takes the row of its name; an unnamed one the
// first unnamed row that no other object of the run took.
SHORT MatchByName(HWND window, const Query& query, LONG modelId, std::initializer_list<LONG> ids,
                  std::initializer_list<tq::LookupKey> key, std::int32_t classId, ObjectHeader* object,
                  Found* found) {
    char own[31];
    CopyStringN(own, object->name, 30);
    TrimRight(own);
    auto accept = [&](LONG id, const char* name) {
        if (own[0] != '\0') {
            return std::strcmp(name, own) == 0;
        }
        return name[0] == '\0' && FreeForUnnamed(id, classId);
    };
    return FindRow(window, query, modelId, ids, key, true, found, accept) ? kMatchCreate : kMatchStop;
}

}  // namespace

SHORT MatchCdmLink(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask, LONG* foundId,
                   char* code, char* name, const ParentIds* parents) {
    if (Missing(run, object, foundId, code, name, parents)) {
        return kMatchStop;
    }
    const IdMapEntry* entity = ResolvedParent(parents->p1, kCdmEntityClass);
    const IdMapEntry* association = ResolvedParent(parents->p2, kCdmAssociationClass);
    if (entity == nullptr || association == nullptr) {
        return kMatchSkip;
    }
    Found found;
    static constexpr Query kLinks{IDS_SQL_CDM_MATCH_LINK, IDS_SQL_CDM_MODEL_LINK_KEYS, "itkk"};
    if (MatchByName(window, kLinks, modelId, {parents->p1, parents->p2}, {{parents->p1}, {parents->p2}},
                    kCdmLinkClass, object, &found) == kMatchStop) {
        return kMatchStop;
    }
    if (!found.any) {
        return kMatchCreate;
    }
    *foundId = found.id;
    if (!tq::MayAskAbout(object, found.id, ask)) {
        return kMatchUpdate;
    }
    SetName("@ENTTNAME", entity->name);
    SetName("@ASSCNAME", association->name);
    return Answer(window, run, IDS_CDM_ASK_UPDATE_LINK, name, found.name);
}

namespace {

// A property is found by its owner (entity or association) and its data item.
struct PropertyMatch {
    LONG ownerClass;
    Query query;
    const char* ownerVariable;
    UINT question;
};

SHORT MatchProperty(const PropertyMatch& kind, HWND window, RunContext* run, LONG modelId,
                    ObjectHeader* object, int ask, LONG* foundId, char* code, char* name,
                    const ParentIds* parents) {
    if (Missing(run, object, foundId, code, name, parents)) {
        return kMatchStop;
    }
    const IdMapEntry* owner = ResolvedParent(parents->p1, kind.ownerClass);
    const IdMapEntry* item = ResolvedParent(parents->p2, kCdmDataItemClass);
    if (owner == nullptr || item == nullptr) {
        return kMatchSkip;
    }
    Found found;
    if (!FindRow(window, kind.query, modelId, {parents->p1, parents->p2}, {{parents->p1}, {parents->p2}},
                 false, &found, [](LONG, const char*) { return true; })) {
        return kMatchStop;
    }
    if (!found.any) {
        return kMatchCreate;
    }
    *foundId = found.id;
    if (!tq::MayAskAbout(object, found.id, ask)) {
        return kMatchUpdate;
    }
    SetName(kind.ownerVariable, owner->name);
    SetName("@INFONAME", item->name);
    return Answer(window, run, kind.question, name, nullptr);
}

}  // namespace

SHORT MatchCdmEntityProperty(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                             LONG* foundId, char* code, char* name, const ParentIds* parents) {
    static constexpr PropertyMatch kEntity{
        kCdmEntityClass,
        {IDS_SQL_CDM_MATCH_ENTITY_PROPERTY, IDS_SQL_CDM_MODEL_ENTITY_PROPERTY_KEYS, "ikk"},
        "@ENTTNAME",
        IDS_CDM_ASK_UPDATE_ENTITY_PROPERTY};
    return MatchProperty(kEntity, window, run, modelId, object, ask, foundId, code, name, parents);
}

SHORT MatchCdmAssociationProperty(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                                  LONG* foundId, char* code, char* name, const ParentIds* parents) {
    static constexpr PropertyMatch kAssociation{
        kCdmAssociationClass,
        {IDS_SQL_CDM_MATCH_ASSOCIATION_PROPERTY, IDS_SQL_CDM_MODEL_ASSOCIATION_PROPERTY_KEYS, "ikk"},
        "@ASSCNAME",
        IDS_CDM_ASK_UPDATE_ASSOCIATION_PROPERTY};
    return MatchProperty(kAssociation, window, run, modelId, object, ask, foundId, code, name, parents);
}

SHORT MatchCdmInheritance(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                          LONG* foundId, char* code, char* name, const ParentIds* parents) {
    if (Missing(run, object, foundId, code, name, parents)) {
        return kMatchStop;
    }
    const IdMapEntry* entity = ResolvedParent(parents->p1, kCdmEntityClass);
    if (entity == nullptr) {
        return kMatchSkip;
    }
    Found found;
    static constexpr Query kInheritances{IDS_SQL_CDM_MATCH_INHERITANCE, IDS_SQL_CDM_MODEL_INHERITANCE_KEYS,
                                         "itk"};
    if (MatchByName(window, kInheritances, modelId, {parents->p1}, {{parents->p1}}, kCdmInheritanceClass,
                    object, &found) == kMatchStop) {
        return kMatchStop;
    }
    if (!found.any) {
        return kMatchCreate;
    }
    *foundId = found.id;
    if (!tq::MayAskAbout(object, found.id, ask)) {
        return kMatchUpdate;
    }
    char shown[31];
    if (object->name[0] != '\0') {
        CopyStringN(shown, object->name, 30);
    } else {
        // The file's own number names an unnamed inheritance.
        std::snprintf(shown, sizeof shown, "#%ld", static_cast<long>(object->id));
    }
    SetName("@INHRNAME", shown);
    SetName("@ENTTNAME", entity->name);
    return Answer(window, run, IDS_CDM_ASK_ADD_INHERITANCE, name, found.name);
}

SHORT MatchCdmInheritanceLink(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                              LONG* foundId, char* code, char* name, const ParentIds* parents) {
    if (Missing(run, object, foundId, code, name, parents)) {
        return kMatchStop;
    }
    const IdMapEntry* inheritance = ResolvedParent(parents->p1, kCdmInheritanceClass);
    const IdMapEntry* child = ResolvedParent(parents->p2, kCdmEntityClass);
    if (inheritance == nullptr || child == nullptr) {
        return kMatchSkip;
    }
    // The model's links are known by their own keys, from the class's rows the run holds; the
    // name of the inheritance's parent entity only the question needs, and its statement gives.
    Found found;
    static constexpr Query kLinks{IDS_SQL_CDM_MATCH_INHERITANCE_LINK, IDS_SQL_CDM_MODEL_INHERITANCE_LINK_KEYS,
                                  "ikk"};
    const auto any = [](LONG, const char*) { return true; };
    if (!FindRow(window, kLinks, modelId, {parents->p1, parents->p1, parents->p2},
                 {{parents->p1}, {parents->p2}}, false, &found, any)) {
        return kMatchStop;
    }
    if (!found.any) {
        return kMatchCreate;
    }
    *foundId = found.id;
    if (!tq::MayAskAbout(object, found.id, ask)) {
        return kMatchUpdate;
    }
    Found named;
    if (!RunFind(window, IDS_SQL_CDM_MATCH_INHERITANCE_LINK, {parents->p1, parents->p1, parents->p2}, true,
                 &named, any)) {
        return kMatchStop;
    }
    SetName("@ENT1NAME", named.name);
    SetName("@ENTTNAME", child->name);
    return Answer(window, run, IDS_CDM_ASK_UPDATE_INHERITANCE_LINK, name, nullptr);
}
