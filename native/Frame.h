#pragma once
// Game-server framing (docs/PROTOCOL.md): a 4-byte big-endian length of what follows, a 4-byte big-endian
// message id, the body. Shared by the client's network module and the test server.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace native {

inline constexpr std::size_t kFrameHeaderSize = 4;             // the length field
inline constexpr std::size_t kFrameIdSize = 4;                 // the message id, counted in the length
inline constexpr std::uint32_t kMaxFrameLength = 4u << 20;     // 4 MiB: id plus body

// Appends one frame to out. The body must fit kMaxFrameLength together with the id.
void appendFrame(std::string& out, std::uint32_t id, std::string_view body);
std::string encodeFrame(std::uint32_t id, std::string_view body);

struct FrameView {
    std::uint32_t id = 0;
    std::string_view body;  // valid until the next append() or reset()
};

// Collects bytes as they arrive and cuts them into frames. After an error it stays failed until reset().
class FrameDecoder {
public:
    enum class Status { Frame, NeedMore, Error };

    void append(const char* data, std::size_t size);
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }

    Status next(FrameView& out);

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t buffered() const { return buffer_.size() - begin_; }
    void reset();

private:
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::string error_;
};

}  // namespace native
