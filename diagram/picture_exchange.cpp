#include "diagram/picture_exchange.h"

int ImportPicture(HWND, GraphWindowDocument*) {
    return 0;
}

int ExportSelectionPicture(HWND, GraphWindowDocument*) {
    return 0;
}
