// The messages processes of ours exchange over their sockets. A message is a header
// (type, payload length, both 32-bit little-endian) and a payload of fields: 32- and
// 64-bit numbers, strings of at most 255 bytes and byte blocks, each string and block
// led by its length. Everything that comes from a peer is checked before use: the
// length against a fixed cap, the type against the known ones, every field against the
// bytes that are left, and the fields against the payload's end. A message that fails
// any check is not taken in part: the connection that brought it is closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tq::kernel {

enum class FrameType : std::uint32_t {
    FindWindow = 1,       // class and title, either absent -> WindowFound
    WindowFound = 2,      // the window's handle in that process, 0 for none
    WindowCall = 3,       // handle, operation, two arguments -> WindowCallDone
    WindowCallDone = 4,   // whether the window exists, and the result
    DdeConnect = 16,      // service, topic -> DdeConnectDone
    DdeConnectDone = 17,  // accepted or not
    DdeTransaction = 18,  // id, type, format, item, data -> DdeAnswer
    DdeAnswer = 19,       // id, status flags, data
};

constexpr std::size_t kFrameHeaderSize = 8;
constexpr std::uint32_t kMaxFramePayload = 1u << 20;
constexpr std::size_t kMaxFrameString = 255;

bool IsKnownFrameType(std::uint32_t type);

struct Frame {
    FrameType type{};
    std::string payload;
};

// Builds one message.
class FrameWriter {
public:
    explicit FrameWriter(FrameType type) : type_(type) {}
    FrameWriter& U32(std::uint32_t v);
    FrameWriter& U64(std::uint64_t v);
    FrameWriter& String(std::string_view s);  // cut to kMaxFrameString
    FrameWriter& Block(std::string_view bytes);
    // The whole message with its header.
    std::string Bytes() const;

private:
    FrameType type_;
    std::string payload_;
};

// Reads a payload's fields in order. After the first failure every read fails, so a
// caller checks once at the end: Ok() is true only when every read succeeded and the
// fields took the payload to its very end.
class FrameReader {
public:
    explicit FrameReader(std::string_view payload) : rest_(payload) {}
    std::uint32_t U32();
    std::uint64_t U64();
    std::string String();
    std::string Block();
    bool Ok() const { return error_ == nullptr && rest_.empty(); }
    // What was wrong, for the line on standard error; never the data.
    const char* Error() const;

private:
    bool Take(std::size_t n, std::string_view* out);
    std::string_view rest_;
    const char* error_ = nullptr;
};

// Cuts a byte stream into messages.
class FrameAssembler {
public:
    enum class Result { NeedMore, Ready, Bad };
    void Feed(const char* data, std::size_t size) { buffer_.append(data, size); }
    // The next whole message; Bad (with the reason) for a header over the cap or of an
    // unknown type, after which the stream cannot be trusted any further.
    Result Next(Frame* frame, const char** why);
    // Bytes of a message that has not arrived whole.
    bool HasPartial() const { return !buffer_.empty(); }

private:
    std::string buffer_;
};

}  // namespace tq::kernel
