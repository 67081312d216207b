// Object records made, initialised and freed through their class, and the dictionary
// operations dispatched to the class's slots. An unregistered class, or an empty
// dictionary slot, is reported with an "Error" box naming the class id in hexadecimal.
#pragma once

#include <cstdint>

#include "foundation/object_header.h"
#include "platform/win_types.h"

// A new record of the class (its allocate slot, else a zero-filled block of objectSize),
// initialised; 0 for class 0 or an unregistered class.
ObjectHeader* CreateClassObject(std::uint32_t classId);
// Zero-fills objectSize bytes, sets the class id, then runs the class's init slot.
int InitClassObject(std::uint32_t classId, ObjectHeader* object);
// The class's free slot, then the description and annotation, then the block. An object of
// an unregistered class is left allocated (0).
int FreeClassObject(ObjectHeader* object);

int DbCreateClassObject(HWND hwnd, LONG ignored, ObjectHeader* object);
int DbUpdateClassObject(HWND hwnd, LONG ignored, ObjectHeader* object);
int DbDeleteClassObject(HWND hwnd, std::uint32_t classId, LONG objectId);
