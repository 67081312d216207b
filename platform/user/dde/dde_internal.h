// State shared by the DDEML files of this folder; nothing outside it includes this.
#pragma once

#include <string>
#include <string_view>

#include "platform/user/dde/ddeml.h"

namespace tq::user::dde {

// The most data one transaction carries: a message with its other fields stays under the
// transport's cap.
constexpr std::size_t kMaxDdeData = (1u << 20) - 1024;

// The text a string handle holds; false for 0 and for what is not a live string handle.
bool StringText(HSZ hsz, std::string* text);
// A new use of the string's handle, as DDEML makes for a callback's arguments.
HSZ UseString(std::string_view text);
// Ends one use of a string handle, whatever instance made it.
void ReleaseString(HSZ hsz);

// A data handle's bytes; false for what is not a live data handle.
bool DataBytes(HDDEDATA data, std::string* bytes, bool* appOwned);
HDDEDATA MakeData(std::string bytes, HSZ item, UINT format, bool appOwned);

// Sets an instance's last error; unknown instances are ignored.
void SetInstanceError(DWORD instance, UINT error);
bool IsInstance(DWORD instance);

}  // namespace tq::user::dde
