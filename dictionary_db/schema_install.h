// Installation and removal of the dictionary from the schema text: the statement builders
// for tables, indexes, fixed rows and views, the installation (for real or listed in the
// Messages window) and the removal.
#pragma once

#include <functional>
#include <string>

#include "dictionary_db/schema_text.h"
#include "platform/win_types.h"

BOOL GetSchemaColumnTypeText(const SchemaColumn* column, char* buffer);
BOOL CreateSchemaTable(HWND hwnd, const char* tableName, BOOL showOnly);
void InsertSchemaData(HWND hwnd, const char* tableName, BOOL showOnly);
BOOL CreateSchemaView(HWND hwnd, const char* viewName, BOOL showOnly);
// Installs the dictionary with its predefined administrator ADMIN, whose password must not
// be empty (it is not needed in show mode). 1 when everything was created, or when another
// user's installation made all of it meanwhile (this one then creates nothing); a failure
// undoes what this call created. Another user's installation under way is waited for.
BOOL InstallDictionary(HWND hwnd, BOOL showOnly, const char* adminPassword);
// The installation dialog (634); 0 when cancelled or when no dialog runner is installed.
BOOL RunInstallDialog(HWND hwnd);
BOOL UninstallDictionary(HWND hwnd);

namespace tq {

// The terminator typed in the installation dialog, written after listed statements.
void SetInstallTerminator(const char* terminator);

// What the buttons of the installation dialog do, given the dialog's fields.
enum class InstallButton { Create, Show };
struct InstallDialogValues {
    std::string terminator;
    std::string password;
    std::string confirmation;
};
// Create: 1 installed, 0 failed; -1 refused for the passwords (the field error was shown).
// Show: lists the statements and answers 1 (the dialog stays open).
int RunInstallDialogButton(HWND dialog, InstallButton button, const InstallDialogValues& values);
// The dialog procedure of the shell's dialog manager runs the dialog and answers its result.
using InstallDialogRunner = BOOL (*)(HWND hwnd);
InstallDialogRunner SetInstallDialogRunner(InstallDialogRunner runner);

// The shell's part of the removal: connecting with the lenient login, disconnecting, and
// the dictionary user and password given at connection.
struct UninstallShellHooks {
    BOOL (*connectCheckingTables)(HWND hwnd) = nullptr;
    BOOL (*disconnect)(HWND hwnd, BOOL confirm) = nullptr;
    void (*dictionaryCredentials)(std::string& user, std::string& password) = nullptr;
};
void SetUninstallShellHooks(const UninstallShellHooks& hooks);

// Whether the last installation did not run because another user's installation of the
// same dictionary was under way and the wait for it was stopped or reached its bound; the
// user has been told so.
bool InstallGaveWayToAnotherUser();
// Whether the last installation found the dictionary made meanwhile by another user's.
bool InstallFoundAnotherUsers();
// What the database lacks of the dictionary's tables: the first table it lacks (column
// empty), or the first column it lacks in a table it holds; both empty when it holds them
// all (or the schema text cannot be read). It reads no row of them; what it ran is rolled
// back. Undecided (both empty) when a probe's wait on another session's lock was given up or
// the connection was lost: neither says anything of the tables.
struct MissingDictionaryPart {
    std::string table;
    std::string column;
    bool undecided = false;
};
MissingDictionaryPart FindMissingDictionaryPart(HWND hwnd);

namespace test_hooks {
// Called by an installation once everything is created, just before its commit.
void OnInstallBeforeCommit(std::function<void()> hook);
}  // namespace test_hooks

// The password of the administrator that the last installation created, handed once (to
// the login that follows the installation) and then forgotten; false when none is waiting.
bool TakeInstalledAdminPassword(std::string& password);

}  // namespace tq
