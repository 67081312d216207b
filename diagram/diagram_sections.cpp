#include "diagram/diagram_sections.h"

int ReadDiagramSections(HWND, FileStream*, GraphWindowDocument*, SymbolInstance*, int, int,
                        ObjectSymbolCreator) {
    return 0;
}
int ReadSubGraphSections(HWND, FileStream*, GraphWindowDocument*, SymbolInstance*, int, int,
                         ObjectSymbolCreator, SubGraphCreator) {
    return 0;
}
void SetAcceptAllGraphRows(int) {}
namespace tq {
void ResetDiagramSectionsState() {}
}  // namespace tq
