// The PDF printer's documents: where each one goes (a named file, the output folder, or the
// spooler), its pages through both the document calls and the older escapes, and the
// paper table its driver reports.

#include "platform/gdi/printer.h"

#include <cairo-pdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"

using namespace tq::gdi;

namespace {

// Kept for the test hooks at the end: counts maps an escape number to how often Escape saw it on a
// measuring DC, and lastCopies holds the last SETCOPYCOUNT request before it was clamped.
struct EscapeLog {
    std::map<int, int> counts;
    int lastCopies = 0;
};

// The log is built on first use and lives until the program ends, so one tally covers every DC
// together.
EscapeLog& Log() {
    static EscapeLog log;
    return log;
}

// Gatekeeper of the document calls: an unknown handle and a DC of another kind both give null,
// which the callers turn into SP_ERROR.
Dc* PrinterDc(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc && dc->kind == DcKind::Printer ? dc : nullptr;
}

// Information contexts of the printer answer the measuring escapes too.
Dc* MeasuringDc(HDC hdc) {
    Dc* dc = FindDc(hdc);
    // A positive physWidth is the whole test, so Escape has to check the kind again before it
    // prints anything.
    return dc && dc->physWidth > 0 ? dc : nullptr;
}

// A null dc.pdf is the sign that no document is open, so after this StartDoc may run again on the
// same DC.
void DropJob(Dc& dc) {
    dc.pdf.reset();
}

// Cairo calls this with pieces of the PDF; closure is the job's output. A failed write becomes an
// error status that stays on the surface, where EndPage and EndDoc find it.
cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<tq::FileReplacement*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                           : CAIRO_STATUS_WRITE_ERROR;
}

// "LPT1:" counts as a port and "out.pdf" as a file. The empty test must come before the
// last-character test, because strlen minus one would wrap around for an empty name.
bool IsPort(const char* name) {
    return name == nullptr || *name == 0 || name[std::strlen(name) - 1] == ':';
}

// Creating a file needs search permission on the folder as well as write permission, hence both
// access bits.
bool IsWritableFolder(const std::string& folder) {
    struct stat st {};
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// A private folder for a document on its way to the spooler, so that `lp` sees it under
// the document's name and nobody else can swap it.
std::string MakeSpoolFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR counts only when it is an absolute path. mkdtemp replaces the X characters in place,
    // so afterwards pattern holds the real folder name; an empty result means failure.
    std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/tqpdf-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Decides where the document goes and opens its replacement there.
bool BeginOutput(Dc& dc, PdfJob& job, const DOCINFO* info) {
    const char* docName = info && info->lpszDocName ? info->lpszDocName : "";
    tq::ReplaceOptions options;
    std::string path;
    // The first destination that applies wins: the DOCINFO's file, the DC's file, the queue, then
    // the output folder. A port such as "LPT1:" in lpszOutput falls through to the DC's own
    // settings.
    if (info && !IsPort(info->lpszOutput)) {
        path = info->lpszOutput;
    } else if (!dc.output.empty()) {
        path = dc.output;
    } else if (!dc.queue.empty()) {
        job.spoolDir = MakeSpoolFolder();
        if (job.spoolDir.empty())
            return false;
        // Mode 0600 lets the owner alone read and write the spooled document.
        options.newFileMode = 0600;
        path = job.spoolDir + "/" + tq::pdf::DocumentFileName(docName);
    } else {
        if (!IsWritableFolder(dc.folder))
            return false;
        // A second document of the same name gets a name of its own, never the first one's.
        path = tq::pdf::FreeOutputPath(dc.folder, tq::pdf::DocumentFileName(docName));
        // Set just for names picked here; a file named by the caller or by the DC is passed on
        // without it.
        options.refuseExisting = true;
    }
    return job.output.Begin(path, options);
}

// Hands a complete document to the spooler: the queue and the title are arguments of their
// own, never parsed by a shell.
bool Spool(const Dc& dc, const PdfJob& job) {
    // Must run after Commit, since lp is given the file by its path. A non-zero exit status makes
    // the whole EndDoc fail.
    const std::string file = job.output.TargetPath();
    const int status = tq::RunProgramAndWait({"lp", "-d", dc.queue, "-t", job.title, file});
    return status == 0;
}

// Without a procedure printing goes on; a FALSE answer makes NextFrame give up the document.
bool RunAbortProc(Dc& dc, HDC hdc) {
    return dc.abortProc == nullptr || dc.abortProc(hdc, 0) != FALSE;
}

// Ends the page the escapes opened and opens the next one.
int NextFrame(Dc& dc, HDC hdc) {
    if (!dc.pdf)
        return SP_ERROR;
    // If no page is open, one is opened here so that EndPage has something to end and the frame
    // still yields a page.
    if (!dc.pdf->pageOpen)
        StartPage(hdc);
    dc.pdf->pageByEscape = false;
    if (EndPage(hdc) <= 0)
        return SP_ERROR;
    // Asked after the finished page has gone to Cairo. The job is dropped before returning, so
    // later page calls on this DC answer SP_ERROR.
    if (!RunAbortProc(dc, hdc)) {
        DropJob(dc);
        return SP_APPABORT;
    }
    if (StartPage(hdc) <= 0)
        return SP_ERROR;
    // Marks the page as opened ahead of need. With one copy, STARTDOC, three NEWFRAMEs and ENDDOC
    // open four pages but show three, because EndDoc does not end a page with this mark.
    dc.pdf->pageByEscape = true;
    return 1;
}

int StartDocByEscape(HDC hdc, LPCSTR name, int count) {
    std::string docName;
    // The name need not be terminated: copying stops at count characters or at a NUL, so "Report"
    // with a count of 3 gives "Rep".
    if (name != nullptr && count > 0)
        docName.assign(name, strnlen(name, static_cast<std::size_t>(count)));
    // The null output file counts as a port in BeginOutput, so the DC's settings decide where the
    // document goes.
    const DOCINFO info{sizeof(DOCINFO), docName.c_str(), nullptr, nullptr, 0};
    if (StartDoc(hdc, &info) <= 0 || StartPage(hdc) <= 0) {
        AbortDoc(hdc);
        return SP_ERROR;
    }
    FindDc(hdc)->pdf->pageByEscape = true;
    return 1;
}

int NextBand(Dc& dc, HDC hdc, RECT* band) {
    if (!dc.pdf || band == nullptr)
        return SP_ERROR;
    PdfJob& job = *dc.pdf;
    // bandGiven alternates between calls: the first hands out the whole page, the second an empty
    // band and the next frame, and the third starts again with the new page.
    if (!job.bandGiven) {
        job.bandGiven = true;
        *band = RECT{0, 0, dc.horzRes, dc.vertRes};
        return 1;
    }
    job.bandGiven = false;
    *band = RECT{0, 0, 0, 0};
    return NextFrame(dc, hdc);
}

// Has to list the same escapes as the switch in Escape, or QUERYESCSUPPORT would give a wrong
// answer for one of them.
bool IsKnownEscape(int escape) {
    switch (escape) {
        case NEWFRAME:
        case ABORTDOC:
        case NEXTBAND:
        case QUERYESCSUPPORT:
        case SETABORTPROC:
        case STARTDOC:
        case ENDDOC:
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET:
        case GETSCALINGFACTOR:
        case SETCOPYCOUNT:
            return true;
        default:
            return false;
    }
}

}  // namespace

int StartDoc(HDC hdc, const DOCINFO* info) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || dc->pdf)
        return SP_ERROR;
    // Cleared before anything can fail, so a failed start does not leave PrintedFileOf reporting
    // the previous document.
    dc->printedFile.clear();
    // The job stays local until everything has worked; an early return destroys it and leaves
    // dc->pdf null.
    auto job = std::make_unique<PdfJob>();
    if (info && info->lpszDocName)
        job->title = tq::AnsiToUtf8(info->lpszDocName);
    if (!BeginOutput(*dc, *job, info))
        return SP_ERROR;
    // Cairo measures PDF pages in points, 72 to the inch: 4960 pixels at 600 dpi make 595.2
    // points.
    const double widthPt = dc->physWidth * 72.0 / dc->dpiX, heightPt = dc->physHeight * 72.0 / dc->dpiY;
    // Cairo keeps the address of job->output. It stays valid when the pointer moves into the DC
    // below, because the job itself does not move in memory.
    job->surface = cairo_pdf_surface_create_for_stream(WriteToOutput, &job->output, widthPt, heightPt);
    if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS)
        return SP_ERROR;
    if (!job->title.empty())
        cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE, job->title.c_str());
    dc->pdf = std::move(job);
    return 1;
}

int StartPage(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf || dc->pdf->pageOpen)
        return SP_ERROR;
    // No Cairo call is needed, as the surface is ready for the next page after show_page.
    // StartPage clears pageByEscape, so the escapes set it after calling this.
    dc->pdf->pageOpen = true;
    dc->pdf->pageByEscape = false;
    return 1;
}

int EndPage(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf || !dc->pdf->pageOpen)
        return SP_ERROR;
    // The driver's own copies repeat the page as drawn.
    for (int copy = 1; copy < dc->copyCount; ++copy) {
        // copy_page emits the page and keeps its contents, while show_page below emits and clears
        // it. A copyCount of 3 means two copies and one show, three pages in all.
        cairo_surface_copy_page(dc->pdf->surface);
        ++dc->pdf->pages;
    }
    cairo_surface_show_page(dc->pdf->surface);
    dc->pdf->pageOpen = false;
    ++dc->pdf->pages;
    // The status keeps the first error, so a write that failed on an earlier page is reported here
    // too.
    return cairo_surface_status(dc->pdf->surface) == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf)
        return SP_ERROR;
    PdfJob& job = *dc->pdf;
    // A page the escapes opened after the last frame is left to Cairo, which drops it when
    // nothing was drawn on it.
    if (job.pageOpen && !job.pageByEscape)
        EndPage(hdc);
    // Finishing writes the rest of the PDF through WriteToOutput, so it must come before Commit. A
    // bad status skips Commit, and a failed Commit skips the spooler.
    cairo_surface_finish(job.surface);
    bool done = cairo_surface_status(job.surface) == CAIRO_STATUS_SUCCESS && job.output.Commit();
    if (done && !job.spoolDir.empty())
        done = Spool(*dc, job);
    // Read before DropJob, which destroys the job that the path and the job reference belong to.
    dc->printedFile = done && job.spoolDir.empty() ? job.output.TargetPath() : std::string();
    DropJob(*dc);
    return done ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc || !dc->pdf)
        return SP_ERROR;
    // The job goes without a Commit, which is what separates an aborted document from a finished
    // one.
    DropJob(*dc);
    return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
    Dc* dc = PrinterDc(hdc);
    if (!dc)
        return SP_ERROR;
    // Stored on the DC and not on the job, so it can be set before StartDoc and outlasts the
    // document.
    dc->abortProc = proc;
    return 1;
}

int Escape(HDC hdc, int escape, int inCount, LPCSTR in, LPVOID out) {
    Dc* dc = MeasuringDc(hdc);
    if (!dc)
        return 0;
    // Counted before the switch, so unknown escapes and those refused with SP_ERROR are in the log
    // too.
    ++Log().counts[escape];
    const bool printing = dc->kind == DcKind::Printer;
    switch (escape) {
        case QUERYESCSUPPORT:
            return in != nullptr && IsKnownEscape(*reinterpret_cast<const int*>(in)) ? 1 : 0;
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET:
        case GETSCALINGFACTOR: {
            if (out == nullptr)
                return SP_ERROR;
            // The page size is in device pixels. A zero offset puts the origin at the corner of
            // the sheet, and a zero scaling exponent means a factor of one.
            auto* pt = static_cast<POINT*>(out);
            *pt = escape == GETPHYSPAGESIZE ? POINT{dc->physWidth, dc->physHeight} : POINT{0, 0};
            return 1;
        }
        case SETABORTPROC:
            if (!printing)
                return SP_ERROR;
            // Here the in pointer is itself the procedure's address, not a pointer to data.
            dc->abortProc = reinterpret_cast<ABORTPROC>(const_cast<char*>(in));
            return 1;
        case STARTDOC:
            return printing ? StartDocByEscape(hdc, in, inCount) : SP_ERROR;
        case NEWFRAME:
            return printing ? NextFrame(*dc, hdc) : SP_ERROR;
        case NEXTBAND:
            return printing ? NextBand(*dc, hdc, static_cast<RECT*>(out)) : SP_ERROR;
        case ENDDOC:
            return printing ? EndDoc(hdc) : SP_ERROR;
        case ABORTDOC:
            return printing ? AbortDoc(hdc) : SP_ERROR;
        case SETCOPYCOUNT:
            if (in != nullptr) {
                const int asked = *reinterpret_cast<const int*>(in);
                Log().lastCopies = asked;
                // Clamped to 1..driverCopies: with driverCopies at 1, a request for 3 stores 1 and
                // answers 1, while lastCopies keeps the 3.
                dc->copyCount = asked < 1 ? 1 : asked > dc->driverCopies ? dc->driverCopies : asked;
            }
            if (out != nullptr)
                *static_cast<int*>(out) = dc->copyCount;
            return 1;
        default:
            return 0;
    }
}

std::string tq::PrintedFileOf(HDC hdc) {
    const Dc* dc = PrinterDc(hdc);
    return dc != nullptr ? dc->printedFile : std::string();
}

// The list questions return the count whether or not out is given, so a caller can ask with null
// first and then size a buffer for that many entries.
DWORD DeviceCapabilities(LPCSTR, LPCSTR, WORD capability, LPSTR out, const DEVMODE*) {
    const auto forms = tq::pdf::PaperForms();
    const auto count = static_cast<DWORD>(forms.size());
    switch (capability) {
        case DC_PAPERS:
            if (out != nullptr) {
                auto* ids = reinterpret_cast<WORD*>(out);
                for (const auto& form : forms)
                    *ids++ = static_cast<WORD>(form.id);
            }
            return count;
        case DC_PAPERNAMES:
            if (out != nullptr) {
                for (const auto& form : forms) {
                    // Each name fills a fixed 64-byte slot. Copying at most 63 characters into the
                    // zeroed slot keeps even a long name terminated.
                    std::memset(out, 0, 64);
                    std::strncpy(out, form.name, 63);
                    out += 64;
                }
            }
            return count;
        case DC_PAPERSIZE:
            if (out != nullptr) {
                auto* sizes = reinterpret_cast<POINT*>(out);
                for (const auto& form : forms)
                    *sizes++ = POINT{form.width, form.height};
            }
            return count;
        case DC_SIZE:
            return sizeof(DEVMODE);
        case DC_EXTRA:
            return 0;
        case DC_ORIENTATION:
            return 90;
        case DC_COPIES:
            return 1;
        default:
            // The return type is unsigned, so callers see -1 as the largest DWORD unless they
            // convert it back to int.
            return static_cast<DWORD>(-1);
    }
}

namespace tq::test_hooks {

int PrinterEscapeCount(int escape) {
    // Uses find because indexing the map would add an entry for an escape that was merely asked
    // about.
    const auto it = Log().counts.find(escape);
    return it == Log().counts.end() ? 0 : it->second;
}

int LastRequestedCopies() {
    return Log().lastCopies;
}

void ResetPrinterEscapeCounts() {
    Log() = EscapeLog{};
}

}  // namespace tq::test_hooks
