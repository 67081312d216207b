// Registration of the standard control classes ("Edit", "ListBox", "ComboBox",
// "ComboLBox", "ScrollBar", and the button and static controls of the dialog manager).
#pragma once

namespace tq {

// Registers every standard class once; the window manager calls it the first time a
// class name it does not know is looked up, so CreateWindow("Edit", ...) just works.
void RegisterStandardControls();

}  // namespace tq
