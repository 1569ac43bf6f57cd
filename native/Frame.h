#pragma once
// Game-server framing (docs/PROTOCOL.md): a 4-byte big-endian length of what follows, a 4-byte big-endian
// message id, the body. Shared by the client's network module and the test server.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace native {

inline constexpr std::size_t kFrameHeaderSize = 4;          // the length field
inline constexpr std::size_t kFrameIdSize = 4;              // the message id, counted in the length
inline constexpr std::uint32_t kMaxFrameLength = 4u << 20;  // 4 MiB: id plus body

// Appends one frame to out. The body must fit kMaxFrameLength together with the id.
void appendFrame(std::string& out, std::uint32_t id, std::string_view body);
std::string encodeFrame(std::uint32_t id, std::string_view body);

struct FrameView {
    std::uint32_t id = 0;
    std::string_view body;  // valid until the next append() or reset()
};

// Why a frame length is refused (empty when it is fine).
std::string checkFrameLength(std::uint32_t length);

// Collects bytes as they arrive and cuts them into frames. After an error it stays failed until reset().
class FrameDecoder {
public:
    enum class Status { Frame, NeedMore, Error };

    void append(const char* data, std::size_t size);
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }

    // Inline: a burst of small frames is mostly the cost of this call.
    Status next(FrameView& out) {
        if (failed()) return Status::Error;
        const std::size_t available = buffer_.size() - begin_;
        if (available < kFrameHeaderSize) return Status::NeedMore;
        const char* p = buffer_.data() + begin_;
        const std::uint32_t length = u32(p);
        if (length < kFrameIdSize || length > kMaxFrameLength) return refuse(length);
        if (available - kFrameHeaderSize < length) return Status::NeedMore;
        out.id = u32(p + kFrameHeaderSize);
        out.body = std::string_view(p + kFrameHeaderSize + kFrameIdSize, length - kFrameIdSize);
        begin_ += kFrameHeaderSize + length;
        return Status::Frame;
    }

    // append() and next() in one pass, for a reader whose buffer is overwritten by its next read: calls
    // onFrame(const FrameView&) for every frame the bytes complete. Frames that lie whole in `data` are cut
    // in place, so only a frame begun in an earlier read and the unfinished tail are ever copied. The body
    // is valid during the call. onFrame returns false to stop: then Frame is returned and the rest stays
    // buffered for next() or the next feed(). NeedMore when every complete frame went out; Error at a
    // refused length (the frames before it went out).
    template <class OnFrame>
    Status feed(const char* data, std::size_t size, OnFrame&& onFrame) {
        if (failed()) return Status::Error;
        FrameView frame;
        for (;;) {  // frames begun or kept in the buffer first
            const Status s = takeBuffered(data, size, frame);
            if (s == Status::Error) return s;
            if (s == Status::NeedMore) break;
            if (!onFrame(static_cast<const FrameView&>(frame))) {
                keep(data, size);
                return Status::Frame;
            }
        }
        const char* p = data;
        std::size_t left = size;
        while (left >= kFrameHeaderSize) {
            const std::uint32_t length = u32(p);
            if (length < kFrameIdSize || length > kMaxFrameLength) return refuse(length);
            if (left - kFrameHeaderSize < length) break;
            frame.id = u32(p + kFrameHeaderSize);
            frame.body = std::string_view(p + kFrameHeaderSize + kFrameIdSize, length - kFrameIdSize);
            p += kFrameHeaderSize + length;
            left -= kFrameHeaderSize + length;
            if (!onFrame(static_cast<const FrameView&>(frame))) {
                keep(p, left);
                return Status::Frame;
            }
        }
        keep(p, left);
        return Status::NeedMore;
    }
    Status feed(std::string_view bytes, auto&& onFrame) { return feed(bytes.data(), bytes.size(), onFrame); }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t buffered() const { return buffer_.size() - begin_; }
    void reset();

private:
    static std::uint32_t u32(const char* p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
    }
    // The next frame of the buffer, topped up from data (which it advances) when the buffer holds only
    // the start of one. NeedMore when the buffer is empty or data ran out first.
    Status takeBuffered(const char*& data, std::size_t& size, FrameView& out);
    void keep(const char* data, std::size_t size) { append(data, size); }
    Status refuse(std::uint32_t length);

    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::string error_;
};

// What the client module holds between its reads and the frame that delivers them: the received bytes in
// pooled blocks, read into place, and the reports that came between them, in order. Frames are cut while
// they are delivered: a body is handed on as a view into its block, which lives until the delivery has
// run, so no message is copied on its own (only one that straddles two blocks is put together first).
class FrameQueue {
public:
    enum class Status { Ok, Error };

    FrameQueue();
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    struct Room {
        char* data;
        std::size_t size;
    };
    // Room for the next read, at most `wanted` bytes; it stays where it is until commit() or clear(),
    // whatever is delivered meanwhile.
    Room prepare(std::size_t wanted);
    // `size` bytes were read into the prepared room.
    void commit(std::size_t size);
    // prepare() and commit() for bytes that are already in memory.
    void receive(const char* data, std::size_t size);
    void receive(std::string_view bytes) { receive(bytes.data(), bytes.size()); }
    // A report ("ServerConnected", ...) after every byte received so far.
    void pushReport(std::string_view command);

    // Hands on every complete frame and report, in order, also what the callbacks themselves cause to be
    // queued. A callback may call clear(): the rest is dropped, the body in hand stays valid until it
    // returns. Error when this delivery met a frame length that is refused (see error()): the frames
    // before it went out, nothing after it ever will, and the reports still do.
    template <class Report, class Message>
    Status deliver(Report&& report, Message&& message) {
        if (delivering_) return Status::Ok;  // a nested call: the running delivery reaches what is queued
        delivering_ = true;
        bool refused = false;
        for (;;) {
            if (nextReport_ < reports_.size() && reportDue()) {
                const std::string command = reports_[nextReport_++].command;
                report(command);
                continue;
            }
            if (!failed() && !blocks_.empty()) {
                if (deliverRun(message)) continue;
                std::string_view body;
                int id = 0;
                const Next next = slowFrame(id, body);
                if (next == Next::Frame) {
                    ++frames_;
                    message(id, body);
                    continue;
                }
                if (next == Next::Refused) refused = true;
            }
            // Nothing more to cut: the reports left come after every frame.
            if (nextReport_ >= reports_.size()) break;
            const std::string command = reports_[nextReport_++].command;
            report(command);
        }
        delivering_ = false;
        delivered();
        return refused ? Status::Error : Status::Ok;
    }
    // Drops what is queued and any unfinished frame (a new connection starts a new stream).
    void clear();

private:
    // The frames that lie wholly inside the current block and begin before the next report; stops early
    // when a callback changed the queue. False when there was none.
    template <class Message>
    bool deliverRun(Message& message) {
        const Block& b = *blocks_[at_.block];
        const char* data = b.data.get();
        const std::size_t used = b.used;
        std::size_t reportAt = used;
        if (nextReport_ < reports_.size() && reports_[nextReport_].at.block == at_.block)
            reportAt = reports_[nextReport_].at.offset;
        const std::uint64_t generation = generation_;
        std::size_t off = at_.offset;
        bool any = false;
        while (off < reportAt && used - off >= kFrameHeaderSize + kFrameIdSize) {
            const std::uint32_t length = readU32(data + off);
            if (length < kFrameIdSize || length > kMaxFrameLength || used - off - kFrameHeaderSize < length) break;
            const char* p = data + off;
            off += kFrameHeaderSize + length;
            at_.offset = off;
            ++frames_;
            any = true;
            message(static_cast<int>(readU32(p + kFrameHeaderSize)),
                    std::string_view(p + kFrameHeaderSize + kFrameIdSize, length - kFrameIdSize));
            if (generation_ != generation) break;
        }
        return any;
    }

public:
    // Bytes received but not yet part of a delivered frame: an unfinished frame, after a delivery.
    std::size_t partialBytes() const;
    // Frames delivered since the queue was made.
    std::uint64_t framesDelivered() const { return frames_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    static constexpr std::size_t kBlockSize = 256 * 1024;
    struct Block {
        Block() : data(new char[kBlockSize]) {}
        std::unique_ptr<char[]> data;
        std::size_t used = 0;
    };
    struct Pos {
        std::size_t block = 0, offset = 0;
    };
    struct Report {
        Pos at;
        std::string command;
    };
    enum class Next { Frame, More, Refused };

    static std::uint32_t readU32(const char* p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
    }
    bool reportDue() const;
    Next slowFrame(int& id, std::string_view& body);
    std::size_t bytesFrom(Pos p) const;
    void copyFrom(Pos p, char* out, std::size_t n) const;
    Pos advance(Pos p, std::size_t n) const;
    void delivered();

    std::vector<std::unique_ptr<Block>> blocks_;  // in arrival order; the last one takes new bytes
    std::vector<std::unique_ptr<Block>> spare_;
    Pos at_;  // the first byte not yet delivered
    std::vector<Report> reports_;
    std::size_t nextReport_ = 0;
    std::string joined_;  // a frame that straddles blocks, put together
    std::string error_;
    std::uint64_t frames_ = 0;
    std::uint64_t generation_ = 0;  // changes with every commit, report and clear
    bool delivering_ = false;
    bool prepared_ = false;  // a read may be writing behind the last block's bytes
};

}  // namespace native
