// The fourteen classes every diagram knows. Names are program text in Windows-1252 and also
// the prefixes of the classes' INI keys, so they are kept byte for byte.
#include <cstring>

#include "diagram/arrow_symbols.h"
#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/picture_symbols.h"
#include "diagram/point_lists.h"
#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/symbols/symbol_defaults.h"
#include "diagram/table_symbols.h"
#include "diagram/text_symbol.h"

namespace {

// One row of the class table below. RegisterBuiltInSymbolClasses turns each row into a
// SymbolClassRecord; the flags and sizes are copied as they stand, while the operations come from
// calling replace on slots that are already filled.
struct BuiltIn {
    DWORD id;
    const char* name;
    // Has to be the sizeof of the struct that the class's operations work on, since it becomes the
    // record's instanceSize.
    WORD size;
    WORD perBlock;
    // The class whose slots are copied before replace runs. Its row must stand above this one so
    // that it is already registered by then.
    DWORD baseId;  // 0: none
    bool canRotate;
    bool canCopy;
    // Sets only the slots where the class differs; a slot it leaves alone keeps the default, or
    // the base class's form when baseId is given.
    void (*replace)(SymbolClassOps& ops);
    DWORD backColor;
};

void LineOps(SymbolClassOps& ops) {
    ops.DrawShape = LineDrawShape;
    ops.DrawMarksInArea = LineDrawMarksInArea;
    ops.HitTest = LineHitTest;
    ops.DrawSelectionMarks = LineDrawSelectionMarks;
    ops.CopyConstruct = ShapeCopyConstruct;
}

void TextOps(SymbolClassOps& ops) {
    ops.FreeData = TextFreeData;
    ops.DrawShape = DrawTextSymbol;
    ops.NaturalSize = TextNaturalSize;
    ops.SizeToFit = TextSizeToFit;
    ops.CopyConstruct = ShapeCopyConstruct;
}

// Rectangle starts from Text's slots, so the default drawing is named here to displace the one
// that came from Text.
void RectangleOps(SymbolClassOps& ops) {
    ops.DrawShape = SymbolDefaultDrawShape;
    ops.CopyConstruct = ShapeCopyConstruct;
}

// Unlike the rectangle and the oval, the ellipse brings its own hit test and its own outline
// crossing.
void EllipseOps(SymbolClassOps& ops) {
    ops.DrawShape = EllipseDrawShape;
    ops.HitTest = EllipseHitTest;
    ops.CrossOutline = EllipseCrossOutline;
    ops.CopyConstruct = ShapeCopyConstruct;
}

void OvalOps(SymbolClassOps& ops) {
    ops.DrawShape = OvalDrawShape;
    ops.CopyConstruct = ShapeCopyConstruct;
}

// What polylines, polygons and links share; each then takes its own forms.
void PointListOps(SymbolClassOps& ops) {
    ops.DrawMarksInArea = PointListDrawMarksInArea;
    ops.GetBounds = PointListGetBounds;
    ops.DrawSelectionMarks = PointListDrawSelectionMarks;
    ops.CopyConstruct = PointListCopyConstruct;
}

// Shared by polylines and links. Polygons build on PointListOps directly and so keep the default
// pen, brush, font, text colour and area test slots.
void OpenPathOps(SymbolClassOps& ops) {
    PointListOps(ops);
    ops.FreeData = PolylineFreeData;
    ops.DrawShape = PolylineDrawShape;
    ops.SetPen = PolylineSetPen;
    ops.SetBrush = PolylineSetBrush;
    ops.SetFont = PolylineSetFont;
    ops.SetTextColor = PolylineSetTextColor;
    ops.HitTest = PolylineHitTest;
    ops.AreaTest = PolylineAreaTest;
    ops.MoveBy = PointListMoveBy;
    ops.Transform = PointListTransform;
}

void PolylineOps(SymbolClassOps& ops) {
    OpenPathOps(ops);
}

void PolygonOps(SymbolClassOps& ops) {
    PointListOps(ops);
    ops.FreeData = PolygonFreeData;
    ops.DrawShape = PolygonDrawShape;
    ops.HitTest = PolygonHitTest;
    ops.MoveBy = PointListMoveBy;
    ops.Transform = PointListTransform;
}

// OpenPathOps has to run first: it fills MoveBy, Transform and CopyConstruct with the point list
// forms, which the lines after it replace. In the other order a link would move and copy as a
// plain polyline.
void LinkOps(SymbolClassOps& ops) {
    OpenPathOps(ops);
    ops.Delete = DeleteLinkSymbol;
    ops.MoveBy = LinkMoveBy;
    ops.Transform = LinkTransform;
    ops.CopyConstruct = LinkCopyConstruct;
}

// Groups and graphs act through their children.
void GroupOps(SymbolClassOps& ops) {
    ops.FreeData = FreeGroupData;
    ops.Delete = DeleteGroupSymbol;
    ops.Show = GroupShow;
    ops.Hide = GroupHide;
    ops.DrawShape = GroupDrawShape;
    ops.DrawInArea = GroupDrawInArea;
    ops.SetPen = GroupSetPen;
    ops.SetBrush = GroupSetBrush;
    ops.SetFont = GroupSetFont;
    ops.SetTextColor = GroupSetTextColor;
    ops.GetBounds = GetGroupBounds;
    ops.AreaTest = GroupAreaTest;
    ops.MoveBy = GroupMoveBy;
    ops.Transform = GroupTransform;
    ops.CopyConstruct = CopyGroupSymbol;
}

// A graph is a group with its own delete and class settings step, so GroupOps must come before the
// replacements.
void GraphOps(SymbolClassOps& ops) {
    GroupOps(ops);
    ops.Delete = FreeGraph;
    ops.ApplyClassSettings = GraphApplyClassSettings;
    // Clears the CopyGroupSymbol that GroupOps has just set, in keeping with the graph's row,
    // where canCopy is false.
    ops.CopyConstruct = nullptr;
}

void BitmapOps(SymbolClassOps& ops) {
    ops.FreeData = BitmapFreeData;
    ops.DrawShape = BitmapDrawShape;
    ops.NaturalSize = BitmapNaturalSize;
    ops.CopyConstruct = BitmapCopyConstruct;
}

void MetafileOps(SymbolClassOps& ops) {
    ops.FreeData = MetafileFreeData;
    ops.DrawShape = MetafileDrawShape;
    ops.NaturalSize = MetafileNaturalSize;
    ops.CopyConstruct = MetafileCopyConstruct;
}

// CopyConstruct is not set, and the arrow's row has canCopy false; arrows are duplicated through
// CopyArrowSymbol, which also needs the line that the copy belongs to.
void ArrowOps(SymbolClassOps& ops) {
    ops.Delete = DeleteArrowSymbol;
    ops.DrawShape = DrawArrowSymbol;
    ops.GetBounds = GetArrowSymbolBounds;
    ops.SetPen = ArrowSetPen;
    ops.MoveBy = MoveArrowSymbolBy;
    ops.Transform = TransformArrowSymbol;
}

// Deleting a table frees its columns and its font reference through FreeData, which the
// default delete calls.
void TableOps(SymbolClassOps& ops) {
    ops.FreeData = TableFreeData;
    ops.Delete = DeleteTableSymbol;
    ops.DrawShape = TableDrawShape;
    ops.DrawInArea = TableDrawInArea;
    ops.SetFont = TableSetFont;
    ops.GetBounds = TableGetBounds;
    ops.HitTest = TableHitTest;
    ops.MoveBy = TableMoveBy;
    ops.Transform = TableTransform;
    // Among the built-in classes, the table alone replaces the two undo slots.
    ops.SaveUndoState = TableSaveUndoState;
    ops.UndoChange = TableUndoChange;
}

constexpr DWORD kWhite = 0xFFFFFF;
// Red sits in the low byte of a Windows colour value, so 0x0000FF is red and not blue.
constexpr DWORD kRed = 0x0000FF;

// Registration follows the order of the rows: Text must stay above Rectangle, Ellipse and Oval,
// which take its slots. The arrow's name is split into two literals because a hex escape takes in
// every hex digit that follows: unsplit, the c of "che" would be read as part of \xE8.
const BuiltIn kBuiltIns[] = {
    {SYMBOL_CLASS_LINE, "Ligne", sizeof(LineSymbol), 10, 0, true, true, LineOps, kWhite},
    {SYMBOL_CLASS_TEXT, "Texte", sizeof(TextSymbol), 100, 0, false, true, TextOps, kWhite},
    {SYMBOL_CLASS_RECTANGLE, "Rectangle", sizeof(TextSymbol), 10, SYMBOL_CLASS_TEXT, false, true,
     RectangleOps, kWhite},
    {SYMBOL_CLASS_ELLIPSE, "Ellipse", sizeof(TextSymbol), 10, SYMBOL_CLASS_TEXT, false, true, EllipseOps,
     kWhite},
    {SYMBOL_CLASS_OVAL, "Ovale", sizeof(OvalSymbol), 10, SYMBOL_CLASS_TEXT, false, true, OvalOps, kWhite},
    {SYMBOL_CLASS_POLYLINE, "Polyligne", sizeof(PointListSymbol), 10, 0, true, true, PolylineOps, kRed},
    {SYMBOL_CLASS_POLYGON, "Polygone", sizeof(PointListSymbol), 10, 0, true, true, PolygonOps, kWhite},
    {SYMBOL_CLASS_BITMAP, "Bitmap", sizeof(BitmapSymbol), 10, 0, false, true, BitmapOps, kWhite},
    {SYMBOL_CLASS_METAFILE, "Metafile", sizeof(MetafileSymbol), 10, 0, false, true, MetafileOps, kWhite},
    {SYMBOL_CLASS_GROUP, "Symbole group\xE9", sizeof(GroupSymbol), 10, 0, true, true, GroupOps, kWhite},
    {SYMBOL_CLASS_GRAPH, "Graphique", sizeof(GraphSymbol), 10, 0, true, false, GraphOps, kWhite},
    {SYMBOL_CLASS_LINK, "Symbole lien", sizeof(PointListSymbol), 10, 0, true, true, LinkOps, kRed},
    {SYMBOL_CLASS_ARROW,
     "Fl\xE8"
     "che",
     sizeof(ArrowSymbol), 200, 0, true, false, ArrowOps, kWhite},
    {SYMBOL_CLASS_TABLE, "Tableau", sizeof(TableSymbol), 10, 0, true, false, TableOps, kWhite},
};

}  // namespace

// Stops at the first class that cannot be registered and returns 0; the classes registered before
// it are not taken back here.
int RegisterBuiltInSymbolClasses() {
    for (const BuiltIn& b : kBuiltIns) {
        // A fresh record for each row, so no slot or flag carries over from the class before.
        SymbolClassRecord record;
        InitSymbolClassDefaults(&record);
        record.classId = b.id;
        std::strncpy(record.name, b.name, sizeof record.name - 1);
        record.instanceSize = b.size;
        record.instancesPerBlock = b.perBlock;
        record.canRotate = b.canRotate ? 1 : 0;
        record.canCopy = b.canCopy ? 1 : 0;
        record.backColor = b.backColor;
        if (b.baseId != 0)
            CopyBaseClassSlots(&record, b.baseId);
        // Must follow the copying of the base slots, which would otherwise overwrite the class's
        // own operations: an ellipse would then draw as text.
        b.replace(record.ops);
        if (!RegisterSymbolClass(&record))
            return 0;
    }
    return 1;
}
