/*
 * Keeps two yes/no settings of the program INI in one static record. Whichever getter runs first
 * loads both and starts the 3-D look; the setters change the record and write the INI at once.
 */
#include "foundation/dialogs/dialog_options.h"

#include "foundation/ini_profile.h"
#include "foundation/three_d_look.h"

namespace {

struct Options {
    bool loaded = false;
    int sortByName = 1;
    int displayName = 1;
};

Options& O() {
    static Options options;
    return options;
}

}  // namespace

int LoadDialogOptions() {
    Options& o = O();
    if (o.loaded) {
        return 1;
    }
    // Set ahead of the work, so repeated calls return early and the look is started only once from
    // here.
    o.loaded = true;
    o.sortByName = GetAppIniBool("DlgSortName", 1) != 0 ? 1 : 0;
    o.displayName = GetAppIniBool("DlgDispName", 1) != 0 ? 1 : 0;
    Start3DLook();
    return 1;
}

int EndDialogOptions() {
    Stop3DLook();
    return 1;
}

int GetSortByNameOption() {
    LoadDialogOptions();
    return O().sortByName;
}

int GetDisplayNameOption() {
    LoadDialogOptions();
    return O().displayName;
}

int SetSortByNameOption(int flag) {
    O().sortByName = flag != 0 ? 1 : 0;
    return WriteAppIniBool("DlgSortName", O().sortByName);
}

int SetDisplayNameOption(int flag) {
    O().displayName = flag != 0 ? 1 : 0;
    return WriteAppIniBool("DlgDispName", O().displayName);
}
