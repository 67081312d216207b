#include "foundation/template_variables.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/dyn_array.h"
#include "foundation/string_utils.h"

namespace {

// Names are at most TEMPLATE_NAME_MAX characters: a short hash over them is enough.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
        size_t h = 14695981039346656037ull;
        for (const char c : name) {
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        return h;
    }
};

struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// Embedded rather than pooled, so that the table outlives the pools at exit.
struct TemplateVariablesState {
    DynArray table;
    DynArray* variables = nullptr;
    // Each variable's place in the table by its folded name: texts set a few variables per
    // line written, so finding one must not walk the whole table.
    std::unordered_map<std::string, LONG, NameHash, NameEqual> places;
};

// A name as the comparison sees it: its first characters, A-Z folded, in `folded`.
std::string_view FoldName(LPCSTR name, char (&folded)[TEMPLATE_NAME_MAX + 1]) {
    const size_t length = strnlen(name, TEMPLATE_NAME_MAX);
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        folded[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return {folded, length};
}

std::string FoldedName(LPCSTR name) {
    char folded[TEMPLATE_NAME_MAX + 1];
    return std::string(FoldName(name, folded));
}

TemplateVariablesState& State() {
    static TemplateVariablesState state;
    return state;
}

}  // namespace

TemplateVariable* FindVariable(LPCSTR name) {
    // Asked for each variable a line sets or reads: the state is reached once.
    TemplateVariablesState& state = State();
    if (!name || !state.variables)
        return nullptr;
    char folded[TEMPLATE_NAME_MAX + 1];
    const auto place = state.places.find(FoldName(name, folded));
    if (place == state.places.end())
        return nullptr;
    return static_cast<TemplateVariable*>(GetArrayElement(state.variables, place->second));
}

int SetVariable(LPCSTR name, int type, const void* value) {
    if (!name || !value || type < VAR_SHORT || type > VAR_TEXT)
        return 0;
    TemplateVariable record;
    TemplateVariable* v = FindVariable(name);
    if (!v) {
        record = TemplateVariable{};
        if (!State().variables) {
            if (!tq::InitArrayOfKind(&State().table, sizeof(TemplateVariable), 1, 0, 0))
                return 0;
            State().variables = &State().table;
        }
        CopyStringN(record.name, name, TEMPLATE_NAME_MAX);
        v = &record;
    }
    v->type = static_cast<SHORT>(type);
    std::memset(&v->value, 0, sizeof v->value);
    switch (type) {
        case VAR_SHORT:
            std::memcpy(&v->value.s, value, 2);
            break;
        case VAR_INT:
        case VAR_LONG:
        case VAR_FLOAT:
        case VAR_UNSIGNED:
            std::memcpy(&v->value, value, 4);
            break;
        case VAR_DOUBLE:
            std::memcpy(&v->value.d, value, 8);
            break;
        case VAR_CHAR:
            v->value.c = *static_cast<const char*>(value);
            break;
        case VAR_TEXT:
            CopyStringN(v->value.text, static_cast<const char*>(value), TEMPLATE_TEXT_MAX);
            break;
    }
    if (v != &record)
        return 1;
    const LONG place = State().variables->count;
    if (!AppendArrayElement(State().variables, &record))
        return 0;
    State().places[FoldedName(record.name)] = place;
    return 1;
}

const void* GetVariableValue(LPCSTR name, int* type) {
    TemplateVariable* v = FindVariable(name);
    if (!v)
        return nullptr;
    if (type)
        *type = v->type;
    return &v->value;
}

bool tq::AppendVariableText(LPCSTR name, std::string& out) {
    const TemplateVariable* v = FindVariable(name);
    if (!v)
        return false;
    char buffer[400];  // a double in fixed notation needs up to 317 characters
    switch (v->type) {
        case VAR_SHORT:
            std::snprintf(buffer, sizeof buffer, "%d", v->value.s);
            break;
        case VAR_INT:
        case VAR_LONG:
            std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v->value.i));
            break;
        case VAR_UNSIGNED:
            std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(v->value.u));
            break;
        case VAR_FLOAT:
            std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(v->value.f));
            break;
        case VAR_DOUBLE:
            std::snprintf(buffer, sizeof buffer, "%f", v->value.d);
            break;
        case VAR_CHAR:
            buffer[0] = v->value.c;
            buffer[1] = '\0';
            break;
        default:
            // Texts, the most read, are kept terminated: no formatting needed.
            out.append(v->value.text, strnlen(v->value.text, sizeof v->value.text));
            return true;
    }
    out += buffer;
    return true;
}

LPSTR GetVariableText(LPCSTR name) {
    std::string text;
    if (!tq::AppendVariableText(name, text))
        return nullptr;
    return CopyTextToGlobal(text.c_str());
}

int FreeVariables() {
    if (State().variables)
        ClearArray(State().variables);
    State().variables = nullptr;
    State().places.clear();
    return 1;
}
