// Look-ups by key while a run goes over a model. Matching a file object asks the dictionary
// for one object by its key: a code or name within the model's class, a column's code within
// its table, an index column by its index and column, and so on. Each kind of look-up can be
// answered from the rows of the whole model, read once with one statement, instead of a
// statement per object: a comparison then costs the same number of statements whatever the
// size of the model.
//
// A run that writes changes what the rows read say: a key it adds is not among them, a row it
// updates or deletes may no longer have its key. Under a scope for such a run, the rows answer
// only a look-up whose rows the run has neither written nor deleted (run_object_rows.h keeps
// count), and a key the rows lack is asked of the dictionary: a look-up costs a statement only
// for an object that is new, or one whose counterpart the run already wrote.
//
// Outside a scope, or when the model's rows could not be read, FindModelRows answers null
// and the caller runs its own statement, as it would anyway.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace tq {

// A text of a row a look-up found: a view of the read's own copy, which ends in a NUL and
// lives as long as the scope.
struct LookupText : std::string_view {
    const char* c_str() const { return data() != nullptr ? data() : ""; }
};

// A row a look-up found: its id, another id and one or two texts (a name, a code, a value
// of up to 255 characters), as far as the statement selects them.
struct LookupRow {
    std::int32_t id = 0;
    std::int32_t other = 0;
    LookupText text;
    LookupText second;
};

// The rows of one key, in the order the statement gave them.
using LookupRows = std::span<const LookupRow>;

// A part of a look-up's key: the text (cut to 30 characters, as the columns hold) when set,
// else the id.
struct LookupKey {
    LONG id = 0;
    const char* text = nullptr;
};

// While one lives, look-ups are answered from memory. The rows are read as the scope
// begins to be asked; nothing that writes to the dictionary may run under it unless it is made
// for a run that writes.
class ModelLookupScope {
public:
    enum class RunWrites { No, Yes };
    explicit ModelLookupScope(RunWrites writes = RunWrites::No);
    ~ModelLookupScope();
    ModelLookupScope(const ModelLookupScope&) = delete;
    ModelLookupScope& operator=(const ModelLookupScope&) = delete;

private:
    RunWrites writes_;
};

// The rows whose key is `key`, in the order the statement gave them (empty when none), or
// null when no scope lives or the rows could not be read. `sql` selects the rows of a whole
// model with `params` bound in order; `columns` says what each selected column is: 'i' the
// row's id, 'o' its other id, 't' its text, 's' its second text, 'k' an id of the key, 'c' a
// text of the key. The key's parts come in the order of their columns. A statement is run
// once for the scope whatever the keys it is asked by.
const LookupRows* FindModelRows(HWND hwnd, UINT sql, std::initializer_list<LONG> params, const char* columns,
                                std::initializer_list<LookupKey> key);

// The rows whose key is `key` as the model's rows were read, whatever the run wrote since: for a
// caller that knows which of them the run changed. Null as FindModelRows; empty when none.
const LookupRows* FindModelRowsAsRead(HWND hwnd, UINT sql, std::initializer_list<LONG> params,
                                      const char* columns, std::initializer_list<LookupKey> key);

// A number that names the life of the outermost scope while no scope for a run that writes
// lives (a comparison's), 0 otherwise: what a layer reads ahead for such a run it may keep
// while the number stays the same.
std::uint64_t ReadOnlyModelLookupScope();

// Rows of tables other than OBJT that a run wrote since their model's rows were read, by the
// look-up statement that reads them and their id (0: every row that statement reads): a
// look-up that finds such a row asks the dictionary again. Noted only under a scope for a
// run that writes, and forgotten with the scope.
void NoteRunRowWritten(UINT sql, LONG id);
bool WasRunRowWritten(UINT sql, LONG id);
// Rows of such a table that went with an object the run deleted (an object's values go with
// it), by the look-up statement that reads them and the object's id: a look-up that finds a
// row of that object asks the dictionary again. Noted and forgotten as the rows written are.
void NoteRunRowsOfObjectDeleted(UINT sql, LONG objectId);
bool WereRunRowsOfObjectDeleted(UINT sql, LONG objectId);
bool WereRunRowsOfAnyObjectDeleted(UINT sql);

// The first of the model's rows that `sql` reads (bound to the model's id alone) whose key is
// `key`, or null when they do not answer: no scope lives, or the run wrote that row or the
// model's rows since they were read. *none tells that they answer there is none.
const LookupRow* FindUnwrittenModelRow(HWND hwnd, UINT sql, LONG modelId, const char* columns,
                                       std::initializer_list<LookupKey> key, bool* none);

// The rows of a look-up statement over a whole model, as its own read or another read of the
// same rows found them: row after row, the statement's id columns in `ids` and its text
// columns in `texts` (cut to 30 characters, as the columns hold).
struct ModelRows {
    std::size_t rows = 0;
    std::vector<std::int32_t> ids;
    std::vector<std::string> texts;
};

// Within a scope, the look-ups of `sql` bound to `params`, reading its columns as `kinds`
// ('L' an id, 'S' a text, one a column), are answered from `rows` instead of the statement.
// A statement already read keeps its own rows.
void ProvideModelRows(UINT sql, const std::vector<LONG>& params, const std::string& kinds, ModelRows rows);

// Asked, within a scope, before a look-up runs its statement: it may provide the rows from
// a read the run makes anyway. It lasts as long as the scope.
using ModelRowsSource = void (*)(HWND hwnd, UINT sql, const std::vector<LONG>& params);
void SetModelRowsSource(ModelRowsSource source);

}  // namespace tq
