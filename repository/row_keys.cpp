/*
 * Holds the current section's row keys in one global pointer; each scope restores its predecessor,
 * so scopes must nest strictly.
 */
#include "repository/row_keys.h"

namespace tq {

namespace {

SectionRowKeys* g_rowKeys = nullptr;

}  // namespace

SectionRowKeysScope::SectionRowKeysScope(SectionRowKeys* keys) : previous_(g_rowKeys) {
    g_rowKeys = keys;
}

SectionRowKeysScope::~SectionRowKeysScope() {
    g_rowKeys = previous_;
}

SectionRowKeys* CurrentSectionRowKeys() {
    return g_rowKeys;
}

}  // namespace tq
