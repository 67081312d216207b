#include "platform/gdi/printer.h"

#include <cairo-pdf.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/text.h"

using namespace tq::gdi;

namespace {

Dc* PrinterDc(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc && dc->kind == DcKind::Printer ? dc : nullptr;
}

void DropJob(Dc& dc) {
    dc.pdf.reset();
}

cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<tq::FileReplacement*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                           : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

int StartDoc(HDC hdc, const DOCINFO* info) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || dc->pdf)
        return SP_ERROR;
    std::string output = dc->output;
    if (info && info->lpszOutput && *info->lpszOutput)
        output = info->lpszOutput;
    if (output.empty() || output.back() == ':')
        return SP_ERROR;

    auto job = std::make_unique<PdfJob>();
    if (!job->output.Begin(output))
        return SP_ERROR;
    const double widthPt = dc->physWidth * 72.0 / dc->dpiX, heightPt = dc->physHeight * 72.0 / dc->dpiY;
    job->surface = cairo_pdf_surface_create_for_stream(WriteToOutput, &job->output, widthPt, heightPt);
    if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS)
        return SP_ERROR;
    if (info && info->lpszDocName) {
        cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE,
                                       tq::AnsiToUtf8(info->lpszDocName).c_str());
    }
    dc->pdf = std::move(job);
    return 1;
}

int StartPage(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf || dc->pdf->pageOpen)
        return SP_ERROR;
    dc->pdf->pageOpen = true;
    return 1;
}

int EndPage(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf || !dc->pdf->pageOpen)
        return SP_ERROR;
    cairo_surface_show_page(dc->pdf->surface);
    dc->pdf->pageOpen = false;
    ++dc->pdf->pages;
    return cairo_surface_status(dc->pdf->surface) == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf)
        return SP_ERROR;
    PdfJob& job = *dc->pdf;
    if (job.pageOpen)
        EndPage(hdc);
    cairo_surface_finish(job.surface);
    const bool done = cairo_surface_status(job.surface) == CAIRO_STATUS_SUCCESS && job.output.Commit();
    DropJob(*dc);
    return done ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf)
        return SP_ERROR;
    DropJob(*dc);
    return 1;
}
