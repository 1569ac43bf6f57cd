#include "native/Frame.h"

#include <stdexcept>

namespace native {
namespace {

void putU32(char* p, std::uint32_t v) {
    p[0] = static_cast<char>((v >> 24) & 0xff);
    p[1] = static_cast<char>((v >> 16) & 0xff);
    p[2] = static_cast<char>((v >> 8) & 0xff);
    p[3] = static_cast<char>(v & 0xff);
}

std::uint32_t getU32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
}

}  // namespace

void appendFrame(std::string& out, std::uint32_t id, std::string_view body) {
    if (body.size() > kMaxFrameLength - kFrameIdSize) throw std::length_error("frame body too large");
    const std::size_t at = out.size();
    out.resize(at + kFrameHeaderSize + kFrameIdSize);
    putU32(out.data() + at, static_cast<std::uint32_t>(kFrameIdSize + body.size()));
    putU32(out.data() + at + kFrameHeaderSize, id);
    out.append(body);
}

std::string encodeFrame(std::uint32_t id, std::string_view body) {
    std::string out;
    out.reserve(kFrameHeaderSize + kFrameIdSize + body.size());
    appendFrame(out, id, body);
    return out;
}

void FrameDecoder::append(const char* data, std::size_t size) {
    if (failed() || size == 0) return;
    // Drop what was consumed before growing, so the buffer never keeps old frames alive.
    if (begin_ == buffer_.size()) {
        buffer_.clear();
        begin_ = 0;
    } else if (begin_ > 0 && begin_ >= buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(begin_));
        begin_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

FrameDecoder::Status FrameDecoder::next(FrameView& out) {
    if (failed()) return Status::Error;
    const std::size_t available = buffer_.size() - begin_;
    if (available < kFrameHeaderSize) return Status::NeedMore;
    const char* p = buffer_.data() + begin_;
    const std::uint32_t length = getU32(p);
    if (length < kFrameIdSize) {
        error_ = "frame length " + std::to_string(length) + " is shorter than the message id";
        return Status::Error;
    }
    if (length > kMaxFrameLength) {
        error_ = "frame length " + std::to_string(length) + " exceeds the limit of " +
                 std::to_string(kMaxFrameLength);
        return Status::Error;
    }
    if (available - kFrameHeaderSize < length) return Status::NeedMore;
    out.id = getU32(p + kFrameHeaderSize);
    out.body = std::string_view(p + kFrameHeaderSize + kFrameIdSize, length - kFrameIdSize);
    begin_ += kFrameHeaderSize + length;
    return Status::Frame;
}

void FrameDecoder::reset() {
    buffer_.clear();
    begin_ = 0;
    error_.clear();
}

}  // namespace native
