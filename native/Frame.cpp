/*
 * Builds length-prefixed frames and cuts them back out of a byte stream in two ways. FrameDecoder
 * keeps leftovers in one contiguous buffer with a read offset. FrameQueue takes bytes into
 * fixed-size blocks through prepare() and then commit(), and its deliver() hands them on, falling
 * back to slowFrame() where a frame cannot be cut inside the current block; delivered() then
 * recycles finished blocks. In both, a refused length sets error_, and no further frame is cut
 * until reset() or clear() empties it.
 */
#include "native/Frame.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace native {
namespace {

// Shifts give big-endian order whatever the host's byte order: 0x00000105 is written as 00 00 01
// 05.
void putU32(char* p, std::uint32_t v) {
    p[0] = static_cast<char>((v >> 24) & 0xff);
    p[1] = static_cast<char>((v >> 16) & 0xff);
    p[2] = static_cast<char>((v >> 8) & 0xff);
    p[3] = static_cast<char>(v & 0xff);
}

std::uint32_t getU32(const char* p) {
    // Read as unsigned because plain char may be signed, and a byte such as 0xff would then spread
    // its sign into the higher bits.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) | u[3];
}

}  // namespace

void appendFrame(std::string& out, std::uint32_t id, std::string_view body) {
    // Checked before out is touched, so a body that is too large leaves earlier frames in out as
    // they were. The largest body is 4 MiB less the 4 id bytes.
    if (body.size() > kMaxFrameLength - kFrameIdSize) throw std::length_error("frame body too large");
    const std::size_t at = out.size();
    out.resize(at + kFrameHeaderSize + kFrameIdSize);
    // The length counts the id but not itself: a 10-byte body gives length 14 and 18 bytes in all.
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

std::string checkFrameLength(std::uint32_t length) {
    // A length of exactly 4 passes: it is an id with an empty body.
    if (length < kFrameIdSize) return "frame length " + std::to_string(length) + " is shorter than the message id";
    if (length > kMaxFrameLength)
        return "frame length " + std::to_string(length) + " exceeds the limit of " + std::to_string(kMaxFrameLength);
    return {};
}

void FrameDecoder::append(const char* data, std::size_t size) {
    if (failed() || size == 0) return;
    // Drop what was consumed before growing, so the buffer never keeps old frames alive.
    if (begin_ == buffer_.size()) {
        buffer_.clear();
        begin_ = 0;
    } else if (begin_ > 0 && begin_ >= buffer_.size() / 2) {
        // Moving the rest down waits until at least half is consumed, so a move never copies more
        // bytes than it frees: with 60 of 100 consumed, 40 move; with 40 consumed, nothing does.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(begin_));
        begin_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

FrameDecoder::Status FrameDecoder::refuse(std::uint32_t length) {
    // Callers come here only with a length out of range, so the text is not empty, and that is
    // what makes failed() true.
    error_ = checkFrameLength(length);
    return Status::Error;
}

FrameDecoder::Status FrameDecoder::takeBuffered(const char*& data, std::size_t& size, FrameView& out) {
    if (buffered() == 0) return Status::NeedMore;
    const Status s = next(out);
    if (s != Status::NeedMore) return s;
    // Only the start of a frame is buffered: add what it lacks, no more.
    auto take = [&](std::size_t n) {
        n = std::min(n, size);
        buffer_.insert(buffer_.end(), data, data + n);
        data += n;
        size -= n;
    };
    // The header is completed first because the length must be known before the body's share can
    // be taken. With 2 bytes buffered this takes 2; if the length then reads 14, the next take
    // asks for 4 + 14 - 4 = 14.
    if (buffered() < kFrameHeaderSize) take(kFrameHeaderSize - buffered());
    if (buffered() < kFrameHeaderSize) return Status::NeedMore;
    const std::uint32_t length = getU32(buffer_.data() + begin_);
    if (length < kFrameIdSize || length > kMaxFrameLength) return refuse(length);
    take(kFrameHeaderSize + length - buffered());
    return next(out);
}

void FrameDecoder::reset() {
    buffer_.clear();
    begin_ = 0;
    error_.clear();
}

// --- FrameQueue --------------------------------------------------------------------------------------

namespace {
constexpr std::size_t kLeastRoom = 4096;  // less than this left in a block: the next read starts a new one
// Spare blocks kept for the next burst; one goes back to the system with each quiet delivery.
constexpr std::size_t kSpareBlocks = 48;
}  // namespace

FrameQueue::FrameQueue() = default;
FrameQueue::~FrameQueue() = default;

FrameQueue::Room FrameQueue::prepare(std::size_t wanted) {
    // Compares with the smaller of the two, so a small read may still fill a block's end. With
    // 5000 bytes left, a request for 10000 gets a room of 5000; with 3000 left it gets a new
    // block.
    if (blocks_.empty() || kBlockSize - blocks_.back()->used < std::min(wanted, kLeastRoom)) {
        if (!spare_.empty()) {
            blocks_.push_back(std::move(spare_.back()));
            spare_.pop_back();
            // A spare block still carries the count from its last use.
            blocks_.back()->used = 0;
        } else {
            blocks_.push_back(std::make_unique<Block>());
        }
    }
    Block& b = *blocks_.back();
    prepared_ = true;
    return {b.data.get() + b.used, std::min(wanted, kBlockSize - b.used)};
}

void FrameQueue::commit(std::size_t size) {
    if (!prepared_) return;  // a clear came between
    prepared_ = false;
    ++generation_;
    Block& b = *blocks_.back();
    b.used += std::min(size, kBlockSize - b.used);
}

void FrameQueue::receive(const char* data, std::size_t size) {
    while (size > 0) {
        // The room may be shorter than asked, hence the loop; it holds at least one byte, so each
        // round makes progress.
        const Room room = prepare(size);
        std::memcpy(room.data, data, room.size);
        commit(room.size);
        data += room.size;
        size -= room.size;
    }
}

void FrameQueue::pushReport(std::string_view command) {
    // With no block yet the position stays {0, 0}, where the first byte will land, so the report
    // still comes before it.
    Pos end;
    if (!blocks_.empty()) end = {blocks_.size() - 1, blocks_.back()->used};
    reports_.push_back(Report{end, std::string(command)});
    ++generation_;
}

bool FrameQueue::reportDue() const {
    // The caller must have checked that a report is left at nextReport_.
    const Pos& r = reports_[nextReport_].at;
    return r.block < at_.block || (r.block == at_.block && r.offset <= at_.offset);
}

std::size_t FrameQueue::bytesFrom(Pos p) const {
    std::size_t n = 0;
    // Only the first block is counted from the offset: blocks holding 100 and 50 bytes, seen from
    // {0, 30}, give 70 + 50 = 120.
    for (std::size_t i = p.block; i < blocks_.size(); ++i) n += blocks_[i]->used - (i == p.block ? p.offset : 0);
    return n;
}

void FrameQueue::copyFrom(Pos p, char* out, std::size_t n) const {
    // Relies on the caller having checked that n bytes follow p; there is no end test on the
    // blocks.
    for (std::size_t i = p.block, from = p.offset; n > 0; ++i, from = 0) {
        const std::size_t take = std::min(n, blocks_[i]->used - from);
        std::memcpy(out, blocks_[i]->data.get() + from, take);
        out += take;
        n -= take;
    }
}

FrameQueue::Pos FrameQueue::advance(Pos p, std::size_t n) const {
    for (;;) {
        const std::size_t left = blocks_[p.block]->used - p.offset;
        // Landing exactly on a block's end moves on to the next block's start, so the used-up
        // block counts as done. Only in the last block does the position rest at the end, where
        // new bytes will follow.
        if (n < left || p.block + 1 == blocks_.size()) return {p.block, p.offset + n};
        n -= left;
        p = {p.block + 1, 0};
    }
}

// A frame that reaches past its block (or a refused length, or not enough bytes yet).
FrameQueue::Next FrameQueue::slowFrame(int& id, std::string_view& body) {
    const std::size_t available = bytesFrom(at_);
    if (available < kFrameHeaderSize) return Next::More;
    char header[kFrameHeaderSize + kFrameIdSize];
    copyFrom(at_, header, kFrameHeaderSize);
    const std::uint32_t length = readU32(header);
    if (length < kFrameIdSize || length > kMaxFrameLength) {
        error_ = checkFrameLength(length);
        return Next::Refused;
    }
    // at_ has not moved, so the next delivery reads the same header again with more bytes behind
    // it.
    if (available - kFrameHeaderSize < length) return Next::More;
    // A member, not a local, because the body handed out is a view into it; the next frame joined
    // here overwrites it.
    joined_.resize(kFrameHeaderSize + length);
    copyFrom(at_, joined_.data(), joined_.size());
    // deliverRun() moves only the offset, so delivery steps into a later block here.
    at_ = advance(at_, joined_.size());
    id = static_cast<int>(readU32(joined_.data() + kFrameHeaderSize));
    body = std::string_view(joined_).substr(kFrameHeaderSize + kFrameIdSize);
    return Next::Frame;
}

std::size_t FrameQueue::partialBytes() const {
    if (blocks_.empty()) return 0;
    // Walks a copy of the position, so frames that are complete but undelivered are skipped
    // without being consumed. An 18-byte frame followed by 7 bytes gives 7.
    Pos p = at_;
    std::size_t available = bytesFrom(p);
    while (available >= kFrameHeaderSize) {
        char header[kFrameHeaderSize];
        copyFrom(p, header, kFrameHeaderSize);
        const std::uint32_t length = readU32(header);
        if (length < kFrameIdSize || length > kMaxFrameLength || available - kFrameHeaderSize < length) break;
        p = advance(p, kFrameHeaderSize + length);
        available -= kFrameHeaderSize + length;
    }
    return available;
}

void FrameQueue::clear() {
    // Makes a running deliverRun() stop after its current callback instead of going on from its
    // own saved offset.
    ++generation_;
    reports_.clear();
    nextReport_ = 0;
    error_.clear();
    prepared_ = false;
    if (!blocks_.empty()) at_ = {blocks_.size() - 1, blocks_.back()->used};  // the bytes go with the next delivery
    // During a delivery the callback's body may point into a block, so recycling is left to the
    // end of deliver().
    if (!delivering_) delivered();
}

// Blocks wholly delivered become spare; the last one starts again from its front when nothing is left
// in it and no read is writing into it.
void FrameQueue::delivered() {
    reports_.clear();
    nextReport_ = 0;
    if (blocks_.empty()) return;
    const std::size_t done = at_.block;
    // Quiet means that this delivery finished no block.
    const bool quiet = done == 0;
    for (std::size_t i = 0; i < done; ++i)
        if (spare_.size() < kSpareBlocks) spare_.push_back(std::move(blocks_[i]));
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(done));
    // The erase shifted the indexes, so the current block is now the first.
    at_.block = 0;
    if (quiet && !spare_.empty()) spare_.pop_back();
    Block& last = *blocks_.back();
    // A prepared room begins at the old used count. Resetting that count under a pending read
    // would make commit() count bytes at the block's front while the new ones lie further back.
    if (blocks_.size() == 1 && at_.offset == last.used && !prepared_) {
        last.used = 0;
        at_.offset = 0;
    }
}

}  // namespace native
