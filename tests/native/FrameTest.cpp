#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "native/Frame.h"

namespace {

using native::FrameDecoder;
using native::FrameView;

std::string header(std::uint32_t length) {
    std::string h(4, '\0');
    h[0] = static_cast<char>(length >> 24);
    h[1] = static_cast<char>(length >> 16);
    h[2] = static_cast<char>(length >> 8);
    h[3] = static_cast<char>(length);
    return h;
}

struct Decoded {
    std::vector<std::pair<std::uint32_t, std::string>> frames;
    bool error = false;
};

Decoded decodeInChunks(const std::string& bytes, std::size_t chunk) {
    FrameDecoder d;
    Decoded out;
    for (std::size_t at = 0; at < bytes.size() && !out.error; at += chunk) {
        d.append(bytes.substr(at, chunk));
        FrameView f;
        FrameDecoder::Status s;
        while ((s = d.next(f)) == FrameDecoder::Status::Frame) out.frames.emplace_back(f.id, std::string(f.body));
        out.error = s == FrameDecoder::Status::Error;
    }
    return out;
}

TEST(FrameTest, EncodesLengthOfIdAndBodyBigEndian) {
    EXPECT_EQ(native::encodeFrame(0x01020304, "ab"), std::string("\0\0\0\x06\x01\x02\x03\x04" "ab", 10));
    EXPECT_EQ(native::encodeFrame(7, ""), std::string("\0\0\0\x04\0\0\0\x07", 8));
    EXPECT_THROW(native::encodeFrame(1, std::string(native::kMaxFrameLength - 3, 'x')), std::length_error);
}

TEST(FrameTest, SplitAndJoinedReadsGiveTheSameFrames) {
    std::string stream = native::encodeFrame(1, "login") + native::encodeFrame(2003, "") +
                         native::encodeFrame(2004, std::string(70000, 'z')) + native::encodeFrame(5, "x");
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{7}, std::size_t{4096},
                              stream.size()}) {
        SCOPED_TRACE(chunk);
        Decoded d = decodeInChunks(stream, chunk);
        ASSERT_FALSE(d.error);
        ASSERT_EQ(d.frames.size(), 4u);
        EXPECT_EQ(d.frames[0], (std::pair<std::uint32_t, std::string>{1, "login"}));
        EXPECT_EQ(d.frames[1], (std::pair<std::uint32_t, std::string>{2003, ""}));
        EXPECT_EQ(d.frames[2].second.size(), 70000u);
        EXPECT_EQ(d.frames[3], (std::pair<std::uint32_t, std::string>{5, "x"}));
    }
}

TEST(FrameTest, LengthLimits) {
    struct Case {
        std::uint32_t length;
        bool error;
    };
    for (Case c : {Case{0, true}, Case{3, true}, Case{4, false}, Case{native::kMaxFrameLength, false},
                   Case{native::kMaxFrameLength + 1, true}, Case{0xffffffffu, true}}) {
        SCOPED_TRACE(c.length);
        FrameDecoder d;
        d.append(header(c.length) + std::string("\0\0\0\x09", 4));
        FrameView f;
        const FrameDecoder::Status s = d.next(f);
        EXPECT_EQ(s == FrameDecoder::Status::Error, c.error);
        EXPECT_EQ(d.error().empty(), !c.error);
    }
}

TEST(FrameTest, FramesBeforeABadOneAreKeptAndTheDecoderStaysFailedUntilReset) {
    FrameDecoder d;
    d.append(native::encodeFrame(9, "ok") + header(2) + native::encodeFrame(10, "late"));
    FrameView f;
    ASSERT_EQ(d.next(f), FrameDecoder::Status::Frame);
    EXPECT_EQ(f.id, 9u);
    EXPECT_EQ(d.next(f), FrameDecoder::Status::Error);
    d.append(native::encodeFrame(11, ""));
    EXPECT_EQ(d.next(f), FrameDecoder::Status::Error);
    d.reset();
    d.append(native::encodeFrame(11, ""));
    ASSERT_EQ(d.next(f), FrameDecoder::Status::Frame);
    EXPECT_EQ(f.id, 11u);
    EXPECT_EQ(d.buffered(), 0u);
}

TEST(FrameTest, PartialFrameStaysBuffered) {
    const std::string frame = native::encodeFrame(3, "abcdef");
    FrameDecoder d;
    d.append(frame.substr(0, frame.size() - 1));
    FrameView f;
    EXPECT_EQ(d.next(f), FrameDecoder::Status::NeedMore);
    EXPECT_EQ(d.buffered(), frame.size() - 1);
    d.append(frame.substr(frame.size() - 1));
    ASSERT_EQ(d.next(f), FrameDecoder::Status::Frame);
    EXPECT_EQ(f.body, "abcdef");
}



// --- FrameQueue: the client module's read path ----------------------------------------------------------

struct Delivered {
    std::vector<std::string> seen;  // "id:body" or "report:command", in delivery order
    native::FrameQueue::Status status = native::FrameQueue::Status::Ok;
};

Delivered deliverAll(native::FrameQueue& q, const std::function<void(int, std::string_view)>& also = {}) {
    Delivered out;
    out.status = q.deliver([&](const std::string& c) { out.seen.push_back("report:" + c); },
                           [&](int id, std::string_view body) {
                               out.seen.push_back(std::to_string(id) + ":" + std::string(body));
                               if (also) also(id, body);
                           });
    return out;
}

// Reads of every size, through prepare/commit, across block borders (frames of 300,000 bytes straddle the
// 256 KiB blocks), give the frames in order, each body intact.
TEST(FrameQueueTest, ReadsOfAnySizeGiveTheFramesInOrder) {
    std::string stream;
    std::vector<std::string> want;
    for (int i = 0; i < 3000; ++i) {
        std::string body(static_cast<std::size_t>(i % 3 == 0 ? 0 : 5 + i % 97), static_cast<char>('a' + i % 26));
        if (i % 1000 == 999) body.assign(300000, 'q');
        native::appendFrame(stream, static_cast<std::uint32_t>(2000 + i), body);
        want.push_back(std::to_string(2000 + i) + ":" + body);
    }
    for (std::size_t read : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{65536}, stream.size()}) {
        SCOPED_TRACE(read);
        native::FrameQueue q;
        std::vector<std::string> seen;
        for (std::size_t at = 0; at < stream.size();) {
            const auto room = q.prepare(read);
            const std::size_t n = std::min(room.size, stream.size() - at);
            std::memcpy(room.data, stream.data() + at, n);
            q.commit(n);
            at += n;
            if (at % (read * 5) < read) {  // deliver now and then, as frames do
                auto d = deliverAll(q);
                seen.insert(seen.end(), d.seen.begin(), d.seen.end());
            }
        }
        auto d = deliverAll(q);
        seen.insert(seen.end(), d.seen.begin(), d.seen.end());
        EXPECT_EQ(seen, want);
        EXPECT_EQ(q.partialBytes(), 0u);
        EXPECT_EQ(q.framesDelivered(), want.size());
    }
}

TEST(FrameQueueTest, ReportsKeepTheirPlaceAmongTheFrames) {
    native::FrameQueue q;
    q.pushReport("ServerConnected");
    q.receive(native::encodeFrame(1, "a") + native::encodeFrame(2, "b"));
    const std::string third = native::encodeFrame(3, "c");
    q.receive(third.substr(0, 5));  // an unfinished frame when the connection ends
    q.pushReport("ServerDisconnected");
    EXPECT_EQ(q.partialBytes(), 5u);
    EXPECT_EQ(deliverAll(q).seen,
              (std::vector<std::string>{"report:ServerConnected", "1:a", "2:b", "report:ServerDisconnected"}));
    EXPECT_TRUE(deliverAll(q).seen.empty());
}

// A refused length: the frames before it go out, then the error once; nothing after it, until a clear.
TEST(FrameQueueTest, RefusedLengthStopsTheStreamAfterTheFramesBeforeIt) {
    for (std::uint32_t bad : {0u, 3u, native::kMaxFrameLength + 1}) {
        SCOPED_TRACE(bad);
        native::FrameQueue q;
        q.receive(native::encodeFrame(1, "a") + header(bad) + native::encodeFrame(2, "b"));
        auto d = deliverAll(q);
        EXPECT_EQ(d.status, native::FrameQueue::Status::Error);
        EXPECT_EQ(d.seen, std::vector<std::string>{"1:a"});
        EXPECT_TRUE(q.failed());
        q.pushReport("ServerDisconnected");
        d = deliverAll(q);
        EXPECT_EQ(d.status, native::FrameQueue::Status::Ok);
        EXPECT_EQ(d.seen, std::vector<std::string>{"report:ServerDisconnected"});
        q.clear();
        q.receive(native::encodeFrame(9, "new"));
        EXPECT_EQ(deliverAll(q).seen, std::vector<std::string>{"9:new"});
    }
}

// A callback that drops the queue (a reconnect from a handler): the rest is gone, the body in hand stays
// readable, and what is queued after the clear is still delivered in the same round.
TEST(FrameQueueTest, ClearFromACallbackDropsTheRestAndKeepsTheBodyInHand) {
    native::FrameQueue q;
    q.receive(native::encodeFrame(1, "first") + native::encodeFrame(2, "second") + native::encodeFrame(3, "x"));
    std::string readAfterClear;
    auto d = deliverAll(q, [&](int id, std::string_view body) {
        if (id != 1) return;
        q.clear();
        q.pushReport("ServerDisconnected");
        readAfterClear = std::string(body);
    });
    EXPECT_EQ(readAfterClear, "first");
    EXPECT_EQ(d.seen, (std::vector<std::string>{"1:first", "report:ServerDisconnected"}));
    EXPECT_EQ(q.partialBytes(), 0u);
}

// Bytes that arrive while a delivery runs (a nested poll) are delivered by that same run, in order.
TEST(FrameQueueTest, BytesArrivingDuringADeliveryFollowInOrder) {
    native::FrameQueue q;
    q.receive(native::encodeFrame(1, "a"));
    auto d = deliverAll(q, [&](int id, std::string_view) {
        if (id == 1) q.receive(native::encodeFrame(2, "b"));
        EXPECT_EQ(q.deliver([](const std::string&) {}, [](int, std::string_view) { FAIL(); }),
                  native::FrameQueue::Status::Ok);  // nested: the running delivery does it
    });
    EXPECT_EQ(d.seen, (std::vector<std::string>{"1:a", "2:b"}));
}

}  // namespace
