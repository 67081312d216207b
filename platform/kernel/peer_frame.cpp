/*
 * Turns typed fields into length-prefixed messages and cuts a received byte stream back into them.
 * FrameWriter collects fields in payload_ and puts the header in front only in Bytes(), when the
 * payload length is known. On the receiving side FrameAssembler buffers raw bytes and checks each
 * header before it hands out a payload, which FrameReader then takes apart field by field. The
 * fields carry no type tags, so a reader must ask for them in the order they were written.
 */
#include "platform/kernel/peer_frame.h"

namespace tq::kernel {
namespace {

// Shifts instead of copying memory, so the bytes do not depend on the host's byte order: 0x0102 in
// 4 bytes becomes 02 01 00 00.
void PutLE(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// The caller must make sure that `in` holds at least `bytes` bytes; nothing is checked here.
std::uint64_t GetLE(std::string_view in, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        // Without the unsigned cast a byte such as 0xFF could be sign-extended and overwrite the
        // higher bits of the result.
        v = (v << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    }
    return v;
}

}  // namespace

// A new FrameType has to be listed here too, or the assembler answers Bad for it.
bool IsKnownFrameType(std::uint32_t type) {
    switch (static_cast<FrameType>(type)) {
        case FrameType::FindWindow:
        case FrameType::WindowFound:
        case FrameType::WindowCall:
        case FrameType::WindowCallDone:
        case FrameType::DdeConnect:
        case FrameType::DdeConnectDone:
        case FrameType::DdeTransaction:
        case FrameType::DdeAnswer:
            return true;
    }
    return false;
}

FrameWriter& FrameWriter::U32(std::uint32_t v) {
    PutLE(payload_, v, 4);
    return *this;
}

FrameWriter& FrameWriter::U64(std::uint64_t v) {
    PutLE(payload_, v, 8);
    return *this;
}

FrameWriter& FrameWriter::String(std::string_view s) {
    // Cut before the length is written, so the two agree: 300 bytes go out as length 255 and the
    // first 255 bytes.
    s = s.substr(0, kMaxFrameString);
    U32(static_cast<std::uint32_t>(s.size()));
    payload_.append(s);
    return *this;
}

FrameWriter& FrameWriter::Block(std::string_view bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    payload_.append(bytes);
    return *this;
}

std::string FrameWriter::Bytes() const {
    std::string out;
    out.reserve(kFrameHeaderSize + payload_.size());
    PutLE(out, static_cast<std::uint32_t>(type_), 4);
    // The length leaves out the header: a payload of one string "ab" is 4 + 2 = 6 bytes, the whole
    // message 14.
    PutLE(out, payload_.size(), 4);
    out += payload_;
    return out;
}

// Every read goes through here. The first error stays and blocks later reads, and *out is then
// left alone. The view points into the caller's payload, which must outlive the reader.
bool FrameReader::Take(std::size_t n, std::string_view* out) {
    if (error_ != nullptr) {
        return false;
    }
    if (rest_.size() < n) {
        error_ = "a field runs past the end of the message";
        return false;
    }
    *out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
}

std::uint32_t FrameReader::U32() {
    std::string_view b;
    return Take(4, &b) ? static_cast<std::uint32_t>(GetLE(b, 4)) : 0;
}

std::uint64_t FrameReader::U64() {
    std::string_view b;
    return Take(8, &b) ? GetLE(b, 8) : 0;
}

std::string FrameReader::String() {
    const std::uint32_t n = U32();
    if (error_ == nullptr && n > kMaxFrameString) {
        error_ = "a string longer than 255 characters";
        return {};
    }
    std::string_view b;
    return Take(n, &b) ? std::string(b) : std::string();
}

// The length has no cap of its own, but Take compares it with the bytes left before anything is
// copied.
std::string FrameReader::Block() {
    const std::uint32_t n = U32();
    std::string_view b;
    return Take(n, &b) ? std::string(b) : std::string();
}

const char* FrameReader::Error() const {
    if (error_ != nullptr) {
        return error_;
    }
    return rest_.empty() ? nullptr : "bytes left over after the last field";
}

// One Feed may bring several messages, so call this until it stops answering Ready. NeedMore and
// Bad leave the buffer as it is.
FrameAssembler::Result FrameAssembler::Next(Frame* frame, const char** why) {
    if (buffer_.size() < kFrameHeaderSize) {
        return Result::NeedMore;
    }
    const auto type = static_cast<std::uint32_t>(GetLE(buffer_, 4));
    const auto length = static_cast<std::uint32_t>(GetLE(std::string_view(buffer_).substr(4), 4));
    // Tested before waiting for the payload, so a huge announced length never makes the buffer
    // grow toward it.
    if (length > kMaxFramePayload) {
        *why = "a message over the size limit";
        return Result::Bad;
    }
    if (!IsKnownFrameType(type)) {
        *why = "a message of an unknown type";
        return Result::Bad;
    }
    if (buffer_.size() < kFrameHeaderSize + length) {
        return Result::NeedMore;
    }
    frame->type = static_cast<FrameType>(type);
    frame->payload.assign(buffer_, kFrameHeaderSize, length);
    buffer_.erase(0, kFrameHeaderSize + length);
    return Result::Ready;
}

}  // namespace tq::kernel
