// The dictionary schema text (resource "TEXT" 100): its parser and the lists of tables,
// indexes, fixed rows and views it describes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

constexpr std::int32_t kSchemaTypeInteger = 1, kSchemaTypeShort = 2, kSchemaTypeText = 3,
                       kSchemaTypeDateTime = 4;

struct SchemaColumn {
    std::string name;  // at most 11 characters
    std::int32_t type;
    std::int32_t length;
    std::int32_t reserved;
    std::int32_t nullable;  // 1 nullable, 0 NOT NULL
};

struct SchemaIndex {
    std::string name;  // at most 19 characters
    std::int32_t unique;
    std::vector<std::string> columns;  // at most 6, of 10 characters
};

struct SchemaTable {
    std::string name;  // at most 10 characters
    std::vector<SchemaColumn> columns;
    std::vector<SchemaIndex> indexes;
};

struct SchemaDataSet {
    std::string name;
    std::vector<std::string> rows;  // each up to 254 characters, as written
};

struct SchemaView {
    std::string name;
    std::vector<std::string> columnLines;      // "alias expression", 80 characters
    std::vector<std::string> expressionLines;  // FROM and WHERE lines, 80 characters
};

// Kinds of sections a load reads.
using SchemaSectionMask = std::uint32_t;
constexpr SchemaSectionMask kSchemaTables = 1, kSchemaViews = 2, kSchemaData = 4, kSchemaAll = 7;

BOOL LoadSchemaText(SchemaSectionMask mask);
void FreeSchemaText();
const SchemaTable* FindSchemaTable(const char* name);
const SchemaColumn* FindSchemaColumn(const char* table, const char* column);

namespace tq {

// The lists in force, in the order of the text.
const std::vector<SchemaTable>& SchemaTables();
const std::vector<SchemaDataSet>& SchemaDataSets();
const std::vector<SchemaView>& SchemaViews();
const SchemaDataSet* FindSchemaDataSet(const char* name);
const SchemaView* FindSchemaView(const char* name);

// Parses a schema text in place of the resource (for checks of other texts); the lists and
// the loaded mask are replaced as by LoadSchemaText.
bool LoadSchemaTextFrom(std::string_view text, SchemaSectionMask mask);
// How many times a text was parsed since the start (to tell a reuse of the lists).
int SchemaParseCount();

// A column name as SQL statements write it: the two that collide with system columns of
// some DBMSs are quoted (in upper case: a
// quoted lower-case name is still the system column's).
std::string SqlColumnName(std::string_view name);

// Frees the parsed schema and zeroes the parse count.
void ResetSchemaTextState();

}  // namespace tq
