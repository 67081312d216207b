#include "repository/run_memberships.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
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

struct MembershipState {
    int scopes = 0;
    // Null: the model's memberships could not be read, and the run asks row by row.
    std::map<LONG, std::unique_ptr<Memberships>> models;
    // The model of each sub-model read, for the memberships the run adds.
    std::unordered_map<std::int32_t, Memberships*> bySubmodel;
};

MembershipState& State() {
    static MembershipState state;
    return state;
}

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

void NoteRunMembership(LONG submodelId, LONG objectId, LONG numr) {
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

void NoteRunMembershipsOfObjectDeleted(LONG objectId) {
    for (auto& [model, rows] : State().models) {
        if (rows != nullptr) {
            rows->erase(objectId);
        }
    }
}

void NoteRunMembershipsOfSubmodelDeleted(LONG submodelId) {
    const auto model = State().bySubmodel.find(submodelId);
    if (model == State().bySubmodel.end()) {
        return;
    }
    for (auto& [object, submodels] : *model->second) {
        std::erase_if(submodels, [&](const auto& member) { return member.first == submodelId; });
    }
}

void ForgetRunMemberships(LONG modelId) {
    MembershipState& state = State();
    const auto it = state.models.find(modelId);
    if (it == state.models.end()) {
        return;
    }
    std::erase_if(state.bySubmodel, [&](const auto& entry) { return entry.second == it->second.get(); });
    state.models.erase(it);
}

}  // namespace tq
