// The DBMS syntax table: per DBMS family, the templates that create and alter dictionary
// tables, read from the text resource 101 and completed by sections of TQBLV.INI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_types.h"

struct SyntaxEntry {
    std::string name;  // upper case, accents folded
    std::string AddColumn;
    std::string ColumnElement;
    std::string DropIndex;
    std::string ModifyColNull;
    std::string ModifyColumn;
    std::string RenameColumn;
    std::string RenameTable;
    // Run on each new dictionary session: bounds a statement's wait on another session's row
    // locks, so that the waiting run can say so, be cancelled and give up (empty: none).
    std::string LockTimeout;
    std::int32_t isDefault = 0;
    std::int32_t ModifyNumLength = 0;  // after loading: 0 no, anything else yes
    std::int32_t AllowViews = 0;
    // Whether the DBMS takes CREATE TABLE and CREATE INDEX inside a transaction that a
    // rollback undoes; the installation then runs as one transaction.
    std::int32_t TransactionalDdl = 0;
    // Whether several sessions write at once (row locks): id blocks are then reserved on
    // a session of their own and new projects, models and sub-models are locked by key.
    std::int32_t ConcurrentWriters = 0;
};

BOOL LoadDbmsSyntax(HWND hwnd);
void FreeDbmsSyntax(HWND hwnd);
// The entry of the current connection's DBMS, or null.
const SyntaxEntry* GetDbmsSyntax(HWND hwnd);
void ParseSyntaxLine(HWND hwnd, const char* line);

namespace tq {

// The entry for a DBMS name as a driver reports it (loads the table when needed).
const SyntaxEntry* ChooseDbmsSyntax(HWND hwnd, std::string_view dbmsName);
// Loads the table from a text in place of the resource (the INI overrides still apply).
bool LoadDbmsSyntaxFromText(HWND hwnd, std::string_view text);
// Expands a syntax template with the template variables in force; empty when it gives nothing.
std::string ExpandSyntaxTemplate(const std::string& text);

}  // namespace tq
