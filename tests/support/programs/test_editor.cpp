// A stand-in for the user's programs (a text editor, an accessory): started exactly as they
// are, it does to its last argument what its options say, in order, and records how it was
// started. Options:
//   --record FILE    writes its arguments (one a line), the file's mode and its open descriptors
//   --sleep MS       waits before going on
//   --append TEXT    appends TEXT and a line break to the file
//   --delete-marker  removes the file's first line
//   --accents        appends a UTF-8 line with accented letters and a character outside 1252
//   --raw-latin1     appends "caf\xe9" as a plain byte (not UTF-8)
//   --nul            appends a NUL byte
//   --grow N         appends N bytes of "x"
//   --remove         deletes the file
// With TQ_TEST_RECORD set, it records to that file first, whatever its arguments.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Spill(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void Record(const std::string& recordPath, int argc, char** argv, const std::string& file) {
    // The descriptors are listed before the record itself is opened.
    std::vector<std::string> fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        int own = ::dirfd(dir);
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
                fds.push_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::ofstream out(recordPath, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < argc; ++i)
        out << "arg " << argv[i] << "\n";
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
        out << "mode " << std::oct << (st.st_mode & 07777) << std::dec << "\n";
    for (const auto& fd : fds)
        out << "fd " << fd << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 1)
        return 2;
    const std::string file = argv[argc - 1];
    if (const char* record = std::getenv("TQ_TEST_RECORD"))
        Record(record, argc, argv, file);
    for (int i = 1; i < argc - 1; ++i) {
        std::string option = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc - 1 ? argv[++i] : std::string(); };
        if (option == "--record") {
            Record(next(), argc, argv, file);
        } else if (option == "--sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(next().c_str())));
        } else if (option == "--append") {
            Spill(file, Slurp(file) + next() + "\n");
        } else if (option == "--delete-marker") {
            std::string text = Slurp(file);
            auto end = text.find('\n');
            Spill(file, end == std::string::npos ? std::string() : text.substr(end + 1));
        } else if (option == "--accents") {
            Spill(file, Slurp(file) + "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65 \xe2\x82\xac \xce\xa9\n");
        } else if (option == "--raw-latin1") {
            Spill(file, Slurp(file) + "caf\xe9\n");
        } else if (option == "--nul") {
            Spill(file, Slurp(file) + std::string(1, '\0'));
        } else if (option == "--grow") {
            Spill(file, Slurp(file) + std::string(std::strtoul(next().c_str(), nullptr, 10), 'x'));
        } else if (option == "--remove") {
            ::unlink(file.c_str());
        }
    }
    return 0;
}
