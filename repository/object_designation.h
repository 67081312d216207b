// How messages name an object: the article, the class's display name, the code (else the
// name) between double quotes, then " on " one parent or " between " two or three, each
// named the same way. Also the Messages-window line of each object a run writes, and the
// list of dictionary objects that a compared file no longer holds.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object_header.h"
#include "platform/win_types.h"

struct RunContext;
struct ModelFileHeader;

// The dictionary ids that designate an object with its class, name and code, and how many
// of them count (0-3).
struct ParentIds {
    LONG p1;
    LONG p2;
    LONG p3;
    LONG count;
};

// Designations are cut to the buffer's size (terminator included).
inline constexpr int kDesignationChars = 1024;

// Parents are named from the dictionary (fromDictionary) or from the run's id map.
int FormatObjectDesignation(std::uint32_t classId, const char* name, const char* code, LONG objectId,
                            char* out, int size, const ParentIds* parents, const char* articleTemplate,
                            int fromDictionary);
// The same for a dictionary object, with the count of parents from its class.
int FormatDictionaryObjectDesignation(std::uint32_t classId, const char* name, const char* code,
                                      LONG objectId, char* out, int size, LONG p1, LONG p2, LONG p3,
                                      const char* articleTemplate);
// A file object of the run.
int DescribeObject(const ObjectHeader* object, char* out, int size, const ParentIds* parents,
                   const char* articleTemplate);
// A parent by its dictionary id; "Obj. #<id>" when it is found nowhere.
int DescribeObjectById(LONG objectId, char* out, int size, const char* articleTemplate, int fromDictionary);

// The line "Creating ...", "Updating ..." or "Deleting ..." for an object a run wrote;
// nothing for skipped or unchanged objects, in a run that creates its model, or with
// object logging off. count -1: counted from the non-zero parents.
int LogObjectOperation(HWND hwnd, const RunContext* run, const ObjectHeader* object, LONG p1, LONG p2,
                       LONG p3, int count);
// After a comparison that asked for it: the dictionary objects of the model that the file
// does not hold (or marks deleted), under a heading written only when there is one.
int ReportObjectsMissingFromFile(HWND hwnd, const RunContext* run, const ModelFileHeader* header);

namespace tq {

// The text of the string lineId with "@OBJECT" = the designation, kept whole however long
// (a template variable holds 160 characters); "@OBJECT" keeps the designation afterwards.
std::string ExpandObjectLine(UINT lineId, const char* designation);

// While one lives, the words that open the designations of a class (its article and name)
// are expanded once per class and article instead of once per object. The class variables
// are still left set to the class of the object designated.
class DesignationScope {
public:
    DesignationScope();
    ~DesignationScope();
    DesignationScope(const DesignationScope&) = delete;
    DesignationScope& operator=(const DesignationScope&) = delete;
};

}  // namespace tq
