/*
 * Keeps the PDF printer's settings in an INI file, turns them into a page size in dots, and
 * chooses names for the output files. Settings are checked against the paper table and ranges when
 * loaded, so a damaged entry falls back to something usable. DocumentFileName makes a file name
 * from a document title, and FreeOutputPath expects such a name, with its four-character
 * extension, when it looks for one not yet taken.
 */
#include "platform/gdi/pdf_printer.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/kernel/file.h"
#include "platform/kernel/profile.h"

namespace tq::pdf {

namespace {

constexpr PaperForm kForms[] = {
    {DMPAPER_LETTER, "Letter", 2159, 2794}, {DMPAPER_LEGAL, "Legal", 2159, 3556},
    {DMPAPER_A3, "A3", 2970, 4200},         {DMPAPER_A4, "A4", 2100, 2970},
    {DMPAPER_A5, "A5", 1480, 2100},
};

constexpr const char* kSetupFile = "TQPDF.INI";
constexpr std::size_t kMaxNameBytes = 200;

std::string HomeFolder() {
    // HOME counts only when it is an absolute path; otherwise the user database is asked, and the
    // root folder is the last resort.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/";
}

std::string ReadKey(const std::string& section, const char* key) {
    char value[1024];
    GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, kSetupFile);
    return value;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
    // name.
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::span<const PaperForm> PaperForms() {
    return kForms;
}

const PaperForm* FindPaperForm(int id) {
    for (const PaperForm& form : kForms) {
        if (form.id == id)
            return &form;
    }
    return nullptr;
}

PrinterSetup LoadPrinterSetup(std::string_view device) {
    // SavePrinterSetup picks the section by the same rule; the two must stay alike or saved
    // settings would not be found again.
    const std::string section(device.empty() ? std::string_view("PDF") : device);
    PrinterSetup setup;
    const int paper = GetPrivateProfileInt(section.c_str(), "Paper", DMPAPER_A4, kSetupFile);
    // The id is looked up before it is narrowed to short, so a number too large for a short cannot
    // turn into a valid paper.
    if (FindPaperForm(paper) != nullptr)
        setup.paper = static_cast<short>(paper);
    if (GetPrivateProfileInt(section.c_str(), "Orientation", DMORIENT_PORTRAIT, kSetupFile) ==
        DMORIENT_LANDSCAPE)
        setup.orientation = DMORIENT_LANDSCAPE;
    setup.folder = ReadKey(section, "Folder");
    if (setup.folder.empty())
        setup.folder = HomeFolder();
    setup.queue = ReadKey(section, "Queue");
    setup.banding = GetPrivateProfileInt(section.c_str(), "Banding", 0, kSetupFile) != 0;
    const int copies = GetPrivateProfileInt(section.c_str(), "DriverCopies", 1, kSetupFile);
    // Clamped to 1..99: 0 becomes 1 and 150 becomes 99.
    setup.driverCopies = copies < 1 ? 1 : copies > 99 ? 99 : copies;
    return setup;
}

bool SavePrinterSetup(std::string_view device, const PrinterSetup& setup) {
    const std::string section(device.empty() ? std::string_view("PDF") : device);
    const std::string paper = std::to_string(setup.paper);
    const std::string orientation = std::to_string(setup.orientation);
    // Writing stops at the first key that fails, and the keys before it stay written.
    return WritePrivateProfileString(section.c_str(), "Paper", paper.c_str(), kSetupFile) &&
           WritePrivateProfileString(section.c_str(), "Orientation", orientation.c_str(), kSetupFile) &&
           WritePrivateProfileString(section.c_str(), "Folder", setup.folder.c_str(), kSetupFile) &&
           WritePrivateProfileString(section.c_str(), "Queue", setup.queue.c_str(), kSetupFile) &&
           WritePrivateProfileString(section.c_str(), "Banding", setup.banding ? "1" : "0", kSetupFile) &&
           WritePrivateProfileString(section.c_str(), "DriverCopies",
                                     std::to_string(setup.driverCopies).c_str(), kSetupFile);
}

SIZE PageSizeDots(const PrinterSetup& setup) {
    const PaperForm* form = FindPaperForm(setup.paper);
    if (form == nullptr)
        form = FindPaperForm(DMPAPER_A4);
    // An inch is 254 tenths of a millimetre, and adding 127 rounds to the nearest dot. A4 is 2100
    // wide: (630000 + 127) / 254 = 2480 dots; its height of 2970 gives 3508.
    const auto dots = [](int tenthsMm) { return static_cast<LONG>((tenthsMm * kDotsPerInch + 127) / 254); };
    SIZE size{dots(form->width), dots(form->height)};
    if (setup.orientation == DMORIENT_LANDSCAPE)
        std::swap(size.cx, size.cy);
    return size;
}

std::string DocumentFileName(std::string_view ansiDocName) {
    std::string kept;
    for (const char c : ansiDocName) {
        const auto u = static_cast<unsigned char>(c);
        // What some file system refuses or reads as a folder or a drive.
        if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr)
            continue;
        kept += c;
    }
    // Dots and blanks at the start would hide the file or make it "..".
    const std::size_t first = kept.find_first_not_of(". ");
    kept = first == std::string::npos ? std::string() : kept.substr(first);
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    // The length is measured after the conversion, because a character can take more bytes in
    // UTF-8 than in the ANSI text.
    std::string name = AnsiPathToNative(kept);
    if (name.size() > kMaxNameBytes) {
        // name[cut] is the first byte to go. If a two-byte character sits at 199 and 200, byte 200
        // is a continuation byte, so cut moves to 199 and the whole character is dropped.
        std::size_t cut = kMaxNameBytes;
        // Never leave half of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    if (name.empty())
        name = "Document";
    return name + ".pdf";
}

std::string FreeOutputPath(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    if (!Exists(path))
        return path;
    const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The time is written with dots because DocumentFileName bars colons from names.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    // The first try has the stamp alone; the counter starts at 2, as in "Report", stamp, "2.pdf".
    for (int n = 1;; ++n) {
        path = folder + "/" + stem + " " + stamp + (n > 1 ? " " + std::to_string(n) : std::string()) + ".pdf";
        if (!Exists(path))
            return path;
    }
}

}  // namespace tq::pdf
