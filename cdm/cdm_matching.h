// How a new object of a conceptual file finds its dictionary counterpart when its class
// has no code of its own to be found by: links, properties, inheritances and inheritance
// links are found through their parents (dictionary ids, resolved in the run's id map).
// ConsolidateObject calls these with ask 1 for a new object, and with ask 0 in a
// comparison or when the model was matched by key; then nothing is asked.
#pragma once

#include "repository/consolidate_object.h"

SHORT MatchCdmLink(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask, LONG* foundId,
                   char* code, char* name, const ParentIds* parents);
SHORT MatchCdmEntityProperty(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                             LONG* foundId, char* code, char* name, const ParentIds* parents);
SHORT MatchCdmAssociationProperty(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                                  LONG* foundId, char* code, char* name, const ParentIds* parents);
SHORT MatchCdmInheritance(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                          LONG* foundId, char* code, char* name, const ParentIds* parents);
SHORT MatchCdmInheritanceLink(HWND window, RunContext* run, LONG modelId, ObjectHeader* object, int ask,
                              LONG* foundId, char* code, char* name, const ParentIds* parents);
