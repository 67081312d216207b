/*
 * Creates, removes, hides, shows and positions the three optional text symbols an open line holds
 * in its start, end and middle fields. The exported functions only choose a Place and pass on to
 * shared helpers, which turn it into the matching field. Setting a label deletes the old one,
 * builds and fits the new one, stores it and then places it. Placement reads the line's current
 * points and the label's size, so both must be settled before it runs.
 */
#include "diagram/line_labels.h"

#include <cstdlib>

#include "diagram/arrow_symbols.h"
#include "diagram/point_list_symbol.h"
#include "diagram/text_symbol.h"

namespace {

enum class Place { Start, End, Middle };

SymbolInstance** LabelField(PointListSymbol* list, Place place) {
    switch (place) {
        case Place::Start:
            return &list->startLabel;
        case Place::End:
            return &list->endLabel;
        default:
            return &list->middleLabel;
    }
}

int PlaceLabel(SymbolInstance* line, SymbolInstance* label, Place place);

int SetLabel(ViewPort* view, SymbolInstance* line, LPCSTR text, HFONT font, Place place) {
    // A null text changes nothing, while an empty one gets past this check and removes the old
    // label. If creating the new symbol fails, the old label is already gone and the field stays
    // null.
    if (!IsOpenPointList(line) || text == nullptr)
        return 0;
    SymbolInstance** field = LabelField(AsPointListSymbol(line), place);
    if (*field != nullptr) {
        DeleteSymbol(*field);
        *field = nullptr;
        MarkSymbolModified(line);
    }
    if (text[0] == '\0')
        return 0;
    const LogRect initial =
        place == Place::Start ? LogRect{-4000, -2000, 4000, 2000} : LogRect{-3000, -2000, 3000, 2000};
    SetNextTextStorageKind(1);
    SymbolInstance* label = CreateTextSymbol(&initial, text, font, LINE_LABEL_TEXT_FLAGS);
    if (label == nullptr)
        return 0;
    // Measuring text needs a device context. Without one, or when fitting fails, the label keeps
    // its starting rectangle, 8000 by 4000 at the start and 6000 by 4000 elsewhere.
    if (view != nullptr && view->context.dc != nullptr) {
        LogRect fitted = label->rect;
        if (TextSizeToFit(view, label, &fitted))
            label->rect = fitted;
    }
    *field = label;
    label->textColor = line->textColor;
    PlaceLabel(line, label, place);
    MarkSymbolModified(line);
    return 1;
}

int RemoveLabel(SymbolInstance* line, Place place) {
    if (line == nullptr)
        return 0;
    if (!IsOpenPointList(line))
        return 1;
    SymbolInstance** field = LabelField(AsPointListSymbol(line), place);
    if (*field != nullptr) {
        DeleteSymbol(*field);
        *field = nullptr;
        MarkSymbolModified(line);
    }
    return 1;
}

int ShowOrHideLabel(SymbolInstance* line, Place place, bool show) {
    if (!IsOpenPointList(line))
        return 0;
    SymbolInstance* label = *LabelField(AsPointListSymbol(line), place);
    if (label == nullptr)
        return 0;
    if (show)
        ShowSymbol(nullptr, label);
    else
        HideSymbol(nullptr, label);
    return 1;
}

// The point an arrow's tail sits at, when the line has that arrow.
bool ArrowTail(SymbolInstance* arrow, POINT* out) {
    const ArrowSymbol* a = AsArrowSymbol(arrow);
    if (a == nullptr)
        return false;
    *out = a->axis;
    return true;
}

bool Cross(DWORD handle, POINT a, POINT b, POINT* out) {
    SymbolInstance* end = SymbolFromHandle(handle);
    const POINT segment[2] = {a, b};
    POINT crossing{};
    if (end == nullptr || !IntersectSymbolOutline(end, segment, &crossing))
        return false;
    *out = crossing;
    return true;
}

// Where the line starts (or ends) for its labels: an arrow's tail, a link's exit from its end
// symbol, or the end point itself.
POINT StartSide(SymbolInstance* line, const POINT* p) {
    PointListSymbol* list = AsPointListSymbol(line);
    POINT out = p[0];
    // An arrow takes precedence over the crossing with the end symbol. Either way the label is
    // measured from there and not from p[0], which for a link may lie inside the symbol.
    if (ArrowTail(list->startArrow, &out))
        return out;
    if ((line->kind & SYMBOL_KIND_LINK) && Cross(list->startHandle, p[0], p[1], &out))
        return out;
    return p[0];
}

POINT EndSide(SymbolInstance* line, const POINT* p, LONG n) {
    PointListSymbol* list = AsPointListSymbol(line);
    POINT out = p[n - 1];
    if (ArrowTail(list->endArrow, &out))
        return out;
    if ((line->kind & SYMBOL_KIND_LINK) && Cross(list->endHandle, p[n - 1], p[n - 2], &out))
        return out;
    return p[n - 1];
}

// Beside an end: a quarter (two points) or a third of the way along the first segment, pushed
// clear of the end point when the segment runs along x and the label would cover it.
POINT EndLabelCentre(POINT P, POINT Q, POINT R, LONG n, LONG W, LONG H) {
    // P is the end, Q the next point and R the one after it. With P (0,0), Q and R (8000,400), n
    // 2, W 6001 and H 2001, M starts at (2000,100). That is nearly level and closer than 3000, so
    // x becomes 3000, y is read off the segment as 150, and H / 2 is added to give (3000,1150).
    const LONG divisor = n == 2 ? 4 : 3;
    POINT M{P.x + (Q.x - P.x) / divisor, P.y + (Q.y - P.y) / divisor};
    if (4 * std::labs(M.y - P.y) < std::labs(M.x - P.x) && std::labs(M.x - P.x) < W / 2) {
        M.x = M.x < P.x ? P.x - W / 2 : P.x + W / 2;
        if (M.y - P.y < 400) {
            // Uses the shifted M.x, so it must follow the line that sets it. The product is
            // widened to 64 bits before the division.
            if (Q.x != P.x)
                M.y = P.y + static_cast<LONG>(static_cast<long long>(Q.y - P.y) * (M.x - P.x) / (Q.x - P.x));
            if (R.y - Q.y < Q.y - P.y)
                M.y += H / 2;
            else
                M.y -= H / 2;
        }
    }
    return M;
}

POINT MiddleLabelCentre(SymbolInstance* line, const POINT* p, LONG n, LONG W, LONG H) {
    POINT M{}, P{}, Q{}, S{}, T{};
    // An odd count has a true middle point, and the label goes diagonally off it by half its
    // height on both axes. n is at least 3 here, so both neighbours exist.
    if (n % 2 != 0) {
        const LONG k = n / 2;
        M = p[k];
        Q = p[k - 1];
        T = p[k + 1];
        if (M.y - Q.y < T.y - M.y)
            return {M.x + H / 2, M.y - H / 2};
        return {M.x - H / 2, M.y + H / 2};
    }
    // With two points the middle is taken between arrow tails or symbol borders. S and T equal P
    // and Q, so a level line gets its label at smaller y and a slightly sloping one at larger y.
    if (n == 2) {
        P = StartSide(line, p);
        Q = EndSide(line, p, n);
        S = P;
        T = Q;
    } else {
        const LONG k = n / 2;
        P = p[k - 1];
        Q = p[k];
        S = k > 1 ? p[k - 2] : P;
        T = p[k + 1];
    }
    M = {(P.x + Q.x) >> 1, (P.y + Q.y) >> 1};
    // A steep segment keeps the label on its midpoint, and so does a segment of a longer path that
    // is at least as wide as the label. Otherwise the label moves off by half its height plus 150:
    // P (0,0), Q (10000,0), n 2 and H 2001 give (5000,-1150).
    if (4 * std::labs(Q.y - P.y) < std::labs(Q.x - P.x) && !(n > 2 && W <= std::labs(Q.x - P.x))) {
        if (T.y - Q.y < Q.y - P.y || Q.y - P.y < P.y - S.y)
            M.y += H / 2 + 150;
        else
            M.y -= H / 2 + 150;
    }
    return M;
}

int PlaceLabel(SymbolInstance* line, SymbolInstance* label, Place place) {
    PointListSymbol* list = AsPointListSymbol(line);
    if (!IsOpenPointList(line) || label == nullptr)
        return 1;
    const POINT* p = PointArrayPoints(&list->points);
    const LONG n = list->points.count;
    if (p == nullptr || n < 2)
        return 1;
    LogRect bounds;
    GetSymbolBounds(label, &bounds);
    const LONG W = std::labs(bounds.x2 - bounds.x1) + 1;
    const LONG H = std::labs(bounds.y2 - bounds.y1) + 1;
    POINT M{};
    if (place == Place::Start) {
        const POINT P = StartSide(line, p);
        // With two points there is no third one, so R is Q. The far side is also trimmed to its
        // arrow or symbol, so the quarter is measured between the trimmed ends.
        const POINT Q = n == 2 ? EndSide(line, p, n) : p[1];
        M = EndLabelCentre(P, Q, n == 2 ? Q : p[2], n, W, H);
    } else if (place == Place::End) {
        const POINT P = EndSide(line, p, n);
        const POINT Q = n == 2 ? StartSide(line, p) : p[n - 2];
        M = EndLabelCentre(P, Q, n == 2 ? Q : p[n - 3], n, W, H);
    } else {
        M = MiddleLabelCentre(line, p, n, W, H);
    }
    POINT centre;
    GetLogRectCentre(&centre, &label->rect);
    OffsetLogRect(&label->rect, M.x - centre.x, M.y - centre.y);
    return 1;
}

}  // namespace

int SetLineStartLabel(ViewPort* view, SymbolInstance* line, LPCSTR text, HFONT font) {
    return SetLabel(view, line, text, font, Place::Start);
}

int SetLineEndLabel(ViewPort* view, SymbolInstance* line, LPCSTR text, HFONT font) {
    return SetLabel(view, line, text, font, Place::End);
}

int SetLineMiddleLabel(ViewPort* view, SymbolInstance* line, LPCSTR text, HFONT font) {
    return SetLabel(view, line, text, font, Place::Middle);
}

int RemoveLineStartLabel(SymbolInstance* line) {
    return RemoveLabel(line, Place::Start);
}

int RemoveLineEndLabel(SymbolInstance* line) {
    return RemoveLabel(line, Place::End);
}

int RemoveLineMiddleLabel(SymbolInstance* line) {
    return RemoveLabel(line, Place::Middle);
}

// Gives 0 when the line has no start label. A hidden label stays in the line's field, so it can be
// shown again.
int HideLineStartLabel(SymbolInstance* line) {
    return ShowOrHideLabel(line, Place::Start, false);
}

int HideLineEndLabel(SymbolInstance* line) {
    return ShowOrHideLabel(line, Place::End, false);
}

int HideLineMiddleLabel(SymbolInstance* line) {
    return ShowOrHideLabel(line, Place::Middle, false);
}

int ShowLineStartLabel(SymbolInstance* line) {
    return ShowOrHideLabel(line, Place::Start, true);
}

int ShowLineEndLabel(SymbolInstance* line) {
    return ShowOrHideLabel(line, Place::End, true);
}

int ShowLineMiddleLabel(SymbolInstance* line) {
    return ShowOrHideLabel(line, Place::Middle, true);
}

// Moves whichever label it is given, without comparing it with the line's field. A symbol that is
// not an open line, or has fewer than two points, leaves the label where it is and still gives 1.
int PlaceLineStartLabel(SymbolInstance* line, SymbolInstance* label) {
    return PlaceLabel(line, label, Place::Start);
}

int PlaceLineEndLabel(SymbolInstance* line, SymbolInstance* label) {
    return PlaceLabel(line, label, Place::End);
}

int PlaceLineMiddleLabel(SymbolInstance* line, SymbolInstance* label) {
    return PlaceLabel(line, label, Place::Middle);
}
