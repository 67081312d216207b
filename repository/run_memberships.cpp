/*
 * Keeps an in-memory copy of each model's memberships, filled by one read at the first question
 * about the model and then edited as the run reports its writes. Look-ups go by model, while the
 * notes of writes carry only a sub-model, so a second index leads from the sub-model back to its
 * model's rows. A deferral marks a sub-model's present members as pending, each later note takes
 * one off that list, and the finish deletes what is left. The finish has to come before the last
 * scope ends, since that drops the copy and the pending list together.
 */
#include "repository/run_memberships.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "repository/db_statement.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// The memberships of one model: for each object, its sub-models and its number in each.
using Memberships = std::unordered_map<std::int32_t, std::vector<std::pair<std::int32_t, std::int32_t>>>;

// The unique_ptrs in models own the rows and bySubmodel only borrows them, so an entry there must
// go before its model's does.
struct MembershipState {
    int scopes = 0;
    // Null: the model's memberships could not be read, and the run asks row by row.
    std::map<LONG, std::unique_ptr<Memberships>> models;
    // The model of each sub-model read, for the memberships the run adds.
    std::unordered_map<std::int32_t, Memberships*> bySubmodel;
    // Memberships still stored that go unless the run stores them again, as (object,
    // sub-model), and their sub-models.
    std::set<std::pair<std::int32_t, std::int32_t>> pending;
    std::set<std::int32_t> deferred;
};

MembershipState& State() {
    static MembershipState state;
    return state;
}

// Returns null rather than a partial copy when the fetch stops for any reason but the end of the
// rows: a missing member would be taken for one not stored.
std::unique_ptr<Memberships> ReadModel(HWND hwnd, LONG modelId) {
    Statement read(hwnd, IDS_SQL_SUBO_LIST_MODEL);
    std::int32_t model = modelId, submodel = 0, object = 0, numr = 0;
    bool ok = read && BindParamLong(read.get(), 1, &model) && ExecuteCursor(hwnd, read.get()) &&
              BindColumnLong(read.get(), 1, &submodel) && BindColumnLong(read.get(), 2, &object) &&
              BindColumnLong(read.get(), 3, &numr);
    if (!ok) {
        return nullptr;
    }
    auto rows = std::make_unique<Memberships>();
    while (FetchCursor(hwnd, read.get())) {
        (*rows)[object].emplace_back(submodel, numr);
        // A fetch that leaves the number untouched then gives 0, not the previous row's number.
        numr = 0;
    }
    return GetLastDbStatus() == 1 ? std::move(rows) : nullptr;
}

Memberships* MembershipsOf(HWND hwnd, LONG modelId) {
    MembershipState& state = State();
    if (state.scopes == 0) {
        return nullptr;
    }
    auto it = state.models.find(modelId);
    if (it == state.models.end()) {
        // A failed read is kept as null too, so the model is not read again at every question.
        it = state.models.emplace(modelId, ReadModel(hwnd, modelId)).first;
        if (Memberships* rows = it->second.get()) {
            for (const auto& [object, submodels] : *rows) {
                for (const auto& [submodel, numr] : submodels) {
                    state.bySubmodel[submodel] = rows;
                }
            }
        }
    }
    return it->second.get();
}

}  // namespace

RunMembershipsScope::RunMembershipsScope() {
    ++State().scopes;
}

RunMembershipsScope::~RunMembershipsScope() {
    if (--State().scopes == 0) {
        State() = MembershipState{};
    }
}

RunRowAnswer FindRunMembership(HWND hwnd, LONG modelId, LONG submodelId, LONG objectId, LONG* numr) {
    Memberships* rows = MembershipsOf(hwnd, modelId);
    if (rows == nullptr) {
        return RunRowAnswer::Unanswered;
    }
    // A sub-model the read found nothing in still belongs to the model the run asked about.
    State().bySubmodel.emplace(submodelId, rows);
    const auto it = rows->find(objectId);
    if (it != rows->end()) {
        for (const auto& [submodel, number] : it->second) {
            if (submodel == submodelId) {
                if (numr != nullptr) {
                    *numr = number;
                }
                return RunRowAnswer::Found;
            }
        }
    }
    return RunRowAnswer::NotFound;
}

// Dropping the pending entry comes first, as it is needed even when the number is unchanged. A
// known member gets its number replaced, so an object never appears twice in a sub-model; a
// sub-model not met by a read, a question or a deferral has no rows to update.
void NoteRunMembership(LONG submodelId, LONG objectId, LONG numr) {
    State().pending.erase({objectId, submodelId});
    const auto model = State().bySubmodel.find(submodelId);
    if (model == State().bySubmodel.end()) {
        return;
    }
    auto& submodels = (*model->second)[objectId];
    for (auto& [submodel, number] : submodels) {
        if (submodel == submodelId) {
            number = numr;
            return;
        }
    }
    submodels.emplace_back(submodelId, numr);
}

// Noting the number already held changes no row; its effect is to take the membership off the
// pending list.
void KeepRunMembership(HWND hwnd, LONG modelId, LONG submodelId, LONG objectId) {
    LONG numr = 0;
    if (FindRunMembership(hwnd, modelId, submodelId, objectId, &numr) == RunRowAnswer::Found) {
        NoteRunMembership(submodelId, objectId, numr);
    }
}

void NoteRunMembershipsOfObjectDeleted(LONG objectId) {
    auto& pending = State().pending;
    // Pairs sort by object first, so one object's entries are adjacent: for object 5 this removes
    // (5,2) and (5,9) but leaves (4,9) and (6,2).
    pending.erase(pending.lower_bound({objectId, INT32_MIN}), pending.upper_bound({objectId, INT32_MAX}));
    for (auto& [model, rows] : State().models) {
        if (rows != nullptr) {
            rows->erase(objectId);
        }
    }
}

void NoteRunMembershipsOfSubmodelDeleted(LONG submodelId) {
    std::erase_if(State().pending, [&](const auto& member) { return member.second == submodelId; });
    State().deferred.erase(submodelId);
    const auto model = State().bySubmodel.find(submodelId);
    if (model == State().bySubmodel.end()) {
        return;
    }
    for (auto& [object, submodels] : *model->second) {
        std::erase_if(submodels, [&](const auto& member) { return member.first == submodelId; });
    }
}

// Must come before the run stores the sub-model's members, because every member in the copy at
// this moment becomes pending. The rows themselves stay, so FindRunMembership still finds a
// pending member; the caller has to note it even if it writes nothing, or the finish deletes it.
bool DeferRunMembershipsOfSubmodel(HWND hwnd, LONG modelId, LONG submodelId) {
    Memberships* rows = MembershipsOf(hwnd, modelId);
    if (rows == nullptr) {
        return false;
    }
    MembershipState& state = State();
    state.bySubmodel.emplace(submodelId, rows);
    state.deferred.insert(submodelId);
    for (const auto& [object, submodels] : *rows) {
        for (const auto& [submodel, numr] : submodels) {
            if (submodel == submodelId) {
                state.pending.emplace(object, submodelId);
            }
        }
    }
    return true;
}

int FinishRunMemberships(HWND hwnd) {
    MembershipState& state = State();
    // A sub-model none of whose memberships was stored again loses them in one statement.
    std::map<std::int32_t, std::vector<std::int32_t>> going;
    for (const auto& [object, submodel] : state.pending) {
        going[submodel].push_back(object);
    }
    // Members each deferred sub-model has in the copy now, including those added since the
    // deferral. With members 1, 2 and 3 pending and none noted, 3 equals 3 and one statement
    // clears the sub-model. If 1 was noted, 2 against 3 deletes members 2 and 3 singly; if only a
    // new member 4 was noted, 3 against 4 also goes singly and spares it.
    std::map<std::int32_t, std::size_t> held;
    for (std::int32_t submodel : state.deferred) {
        const auto model = state.bySubmodel.find(submodel);
        if (model == state.bySubmodel.end()) {
            continue;
        }
        for (const auto& [object, submodels] : *model->second) {
            for (const auto& member : submodels) {
                held[submodel] += member.first == submodel ? 1 : 0;
            }
        }
    }
    // The work now lives in the local maps, so a second call finds nothing to delete.
    state.pending.clear();
    state.deferred.clear();
    for (auto& [submodel, objects] : going) {
        if (objects.size() == held[submodel]) {
            NoteRunMembershipsOfSubmodelDeleted(submodel);
            Statement remove(hwnd, IDS_SQL_SUBO_DELETE_SUBMODEL);
            std::int32_t id = submodel;
            if (!(remove && BindParamLong(remove.get(), 1, &id) && ExecuteCursor(hwnd, remove.get()))) {
                return 0;
            }
            continue;
        }
        Statement remove(hwnd, IDS_SQL_SUBO_DELETE_MEMBER);
        std::int32_t id = submodel, member = 0;
        if (!(remove && BindParamLong(remove.get(), 1, &id) && BindParamLong(remove.get(), 2, &member))) {
            return 0;
        }
        const auto model = state.bySubmodel.find(submodel);
        for (std::int32_t object : objects) {
            // The parameter is bound by address, so setting the variable is enough to run the same
            // statement for the next object.
            member = object;
            if (!ExecuteCursor(hwnd, remove.get())) {
                return 0;
            }
            if (model != state.bySubmodel.end()) {
                std::erase_if((*model->second)[object], [&](const auto& m) { return m.first == id; });
            }
        }
    }
    return 1;
}

// Drops the copy without touching the dictionary; a later question about the model within the
// scope reads it afresh.
void ForgetRunMemberships(LONG modelId) {
    MembershipState& state = State();
    const auto it = state.models.find(modelId);
    if (it == state.models.end()) {
        return;
    }
    // Its sub-models' memberships went with it: none is left to delete at the run's end.
    for (auto entry = state.bySubmodel.begin(); entry != state.bySubmodel.end();) {
        // Sub-models are matched by the rows they point to, which also catches those registered
        // without any member.
        if (entry->second != it->second.get()) {
            ++entry;
            continue;
        }
        const std::int32_t submodel = entry->first;
        std::erase_if(state.pending, [&](const auto& member) { return member.second == submodel; });
        state.deferred.erase(submodel);
        entry = state.bySubmodel.erase(entry);
    }
    state.models.erase(it);
}

}  // namespace tq
