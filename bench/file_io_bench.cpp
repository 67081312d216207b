// Speed of the text-file layer on model-file sized work: OEM lines written and read back,
// long texts wrapped and joined, binary blocks as hexadecimal lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/scratch_dir.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"

namespace {

// Times whole trips through the text-file layer, with opening and closing the stream inside each
// timed loop. Two cases handle the same fixed line, one writing it and one reading it back; the
// other two write a block, close the stream, reopen the same path and read the block back. Each
// pass recreates or rereads one scratch file.
std::string ScratchFile(const char* name) {
    return tq::bench::Scratch().File(name);
}

FileStream* Open(const std::string& path, int mode) {
    char buffer[tq::kPathChars];
    std::strcpy(buffer, path.c_str());
    return OpenFileStream(nullptr, buffer, mode);
}

void WriteLines(const std::string& path, int lines) {
    FileStream* s = Open(path, kFileCreate);
    for (int i = 0; i < lines; ++i)
        WriteTextLine("Soci\xe9t\xe9 G\xe9n\xe9rale customer number 1234567", s, 1, 1);
    CloseFileStream(s);
}

void WriteOemLines(benchmark::State& state) {
    const std::string path = ScratchFile("write.txt");
    for (auto _ : state)
        WriteLines(path, static_cast<int>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WriteOemLines)->Arg(100000);

void ReadOemLines(benchmark::State& state) {
    const std::string path = ScratchFile("read.txt");
    // Written once before the timed loop, so the figure holds reading alone.
    WriteLines(path, static_cast<int>(state.range(0)));
    char line[512];
    for (auto _ : state) {
        FileStream* s = Open(path, kFileRead);
        while (!tq::IsStreamAtEnd(s))
            benchmark::DoNotOptimize(ReadTextLine(s, line, 511, 1));
        CloseFileStream(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadOemLines)->Arg(100000);

void WrappedTextRoundTrip(benchmark::State& state) {
    const std::string path = ScratchFile("wrapped.txt");
    std::string text;
    // Whole phrases of 38 characters are added, so the text may pass the target: for 1048576 it
    // takes 27595 phrases, 1048610 characters.
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += "A description word, with punctuation; ";
    for (auto _ : state) {
        // The writer is handed a writable pointer, so each pass gets a new copy and the source
        // text stays the same; the copying is timed too.
        std::string copy = text;
        FileStream* s = Open(path, kFileCreate);
        WriteWrappedText(copy.data(), s, 1, 1);
        CloseFileStream(s);
        s = Open(path, kFileRead);
        HGLOBAL back = ReadWrappedText(s, 1);
        CloseFileStream(s);
        // Freed in every pass, or the blocks read back would pile up over the iterations.
        FreeGlobalHandle(back);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WrappedTextRoundTrip)->Arg(1 << 20);

void HexBlockRoundTrip(benchmark::State& state) {
    const std::string path = ScratchFile("hex.txt");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)));
    // 13 is odd, so the low byte runs through all 256 values before repeating; i = 20 gives 260,
    // stored as 4.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 13);
    for (auto _ : state) {
        FileStream* s = Open(path, kFileCreate);
        WriteHexLines(s, bytes.data(), static_cast<DWORD>(bytes.size()), 1);
        CloseFileStream(s);
        s = Open(path, kFileRead);
        HGLOBAL back = ReadHexBlock(s);
        CloseFileStream(s);
        FreeGlobalHandle(back);
    }
    // Counts the block once per pass, though it is both written and read.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HexBlockRoundTrip)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
