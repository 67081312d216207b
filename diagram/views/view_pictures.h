// Bitmaps and metafile pictures in a view port: their size in logical units, playing a
// picture into a logical rectangle, and recording what is drawn through the view port's
// drawing context into a new picture.
#pragma once

#include "diagram/views/view_port.h"
#include "foundation/pictures.h"

int GetBitmapDeviceSize(ViewPort* view, HBITMAP bitmap, LogRect* rect);
void PlayPictureInView(ViewPort* view, HGLOBAL picture, const LogRect* rect);

// Recording: BeginPictureRecording, SetPictureFrame, drawing through view->context, then
// EndPictureRecording, which gives the picture (sized from the frame) and puts the view
// port back as it was. One recording at a time in the process: a second begin, or an end
// on another view port, gives 0.
int BeginPictureRecording(ViewPort* view, const char* fileName);
void SetPictureFrame(ViewPort* view, const LogRect* frame);
HGLOBAL EndPictureRecording(ViewPort* view);
