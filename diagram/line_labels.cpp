#include "diagram/line_labels.h"

int SetLineStartLabel(ViewPort*, SymbolInstance*, LPCSTR, HFONT) {
    return 0;
}
int SetLineEndLabel(ViewPort*, SymbolInstance*, LPCSTR, HFONT) {
    return 0;
}
int SetLineMiddleLabel(ViewPort*, SymbolInstance*, LPCSTR, HFONT) {
    return 0;
}
int RemoveLineStartLabel(SymbolInstance*) {
    return 0;
}
int RemoveLineEndLabel(SymbolInstance*) {
    return 0;
}
int RemoveLineMiddleLabel(SymbolInstance*) {
    return 0;
}
int HideLineStartLabel(SymbolInstance*) {
    return 0;
}
int HideLineEndLabel(SymbolInstance*) {
    return 0;
}
int HideLineMiddleLabel(SymbolInstance*) {
    return 0;
}
int ShowLineStartLabel(SymbolInstance*) {
    return 0;
}
int ShowLineEndLabel(SymbolInstance*) {
    return 0;
}
int ShowLineMiddleLabel(SymbolInstance*) {
    return 0;
}
int PlaceLineStartLabel(SymbolInstance*, SymbolInstance*) {
    return 1;
}
int PlaceLineEndLabel(SymbolInstance*, SymbolInstance*) {
    return 1;
}
int PlaceLineMiddleLabel(SymbolInstance*, SymbolInstance*) {
    return 1;
}
