// The view window, class QelView: a child window that shows one graph through its view
// port, scrolls over ±360000 logical units, zooms by factors of two with a history of four
// earlier views, draws the borders of printed pages and hands every mouse, key and paint
// event, with its point in logical units, to the handler slot of the same number of its
// owner window's class. It has no commands of its own: its owner drives it through these
// operations. Rubber bands while a button is held are in view_tracking.h.
#pragma once

#include "diagram/views/view_data.h"

// Scroll-bar positions are logical units / 100; the vertical one is the negated y.
#define VIEW_SCROLL_MIN (-3600)
#define VIEW_SCROLL_MAX 3600
#define VIEW_SCROLL_LINE 20
#define VIEW_SCROLL_PAGE 200
#define VIEW_ZOOM_MIN 100.0f
#define VIEW_ZOOM_MAX 102400.0f

// CreateViewWindow flags.
#define VIEW_HSCROLL 1
#define VIEW_VSCROLL 2

int RegisterViewClass(HINSTANCE instance);
void InitViewHandlers(HWND window);
// A width or height of 0 takes the parent's client extent from x (or y) on.
HWND CreateViewWindow(HWND parent, int x, int y, int width, int height, int flags);
ViewData* GetViewData(HWND window);

// The device context stays attached while a tracking is active (ReleaseViewDC then
// answers 0), so that the rubber band can be drawn between messages.
int AcquireViewDC(ViewData* view);
int ReleaseViewDC(ViewData* view);
void InvalidateView(ViewData* view);
void UpdateView(ViewData* view);

// zoom 0.0 keeps the zoom; with check, a zoom outside 100..102400 changes nothing.
void SetViewZoom(ViewData* view, float zoom, const POINT* centre, int check);
void ZoomViewIn(ViewData* view, const POINT* centre);
void ZoomViewOut(ViewData* view, const POINT* centre);
// The rectangle fills 95 % of the window along its tighter axis.
void ZoomViewToRect(ViewData* view, const LogRect* rect, int noEnlargement, int limit);
void ZoomViewToGroup(ViewData* view, SymbolInstance* group);
int PushViewHistory(ViewData* view);
int PopViewHistory(ViewData* view);

void ScrollViewTo(ViewData* view, const POINT* centre);
void ScrollViewBy(ViewData* view, LONG dx, LONG dy, int redraw);
void SyncViewScrollBars(ViewData* view);
// The logical area actually visible at the current zoom.
int GetViewVisibleRect(LogRect* out, ViewData* view);
void SetViewBackgroundColor(ViewData* view, DWORD color, int redraw);
void SetViewShowGrid(ViewData* view, int flag);

// The window that receives the view's events; none swallows them.
HWND GetViewOwner(const ViewData* view);
void SetViewOwner(ViewData* view, HWND owner);
