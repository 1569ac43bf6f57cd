/*
 * Checks the framing of a byte stream in which a four-byte big-endian length counts a four-byte id
 * and the body after it. Encoded frames are cut into reads of many sizes and pushed through
 * FrameDecoder, either with append and next or with feed, and the results are compared with what
 * went in. FrameQueue is tested in the same way with reports mixed in among the frames, and its
 * deliver hands both to callbacks in order. A refused length puts either class into a failed state
 * that lasts until reset or clear. Views passed out are copied into strings at once, because their
 * bytes belong to the reader's side.
 */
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

// Builds a bare length prefix, so a test can announce a length that encodeFrame would refuse or
// that does not match the bytes after it. Each cast keeps the low eight bits: 0x00000102 becomes
// 00 00 01 02.
std::string header(std::uint32_t length) {
    std::string h(4, '\0');
    h[0] = static_cast<char>(length >> 24);
    h[1] = static_cast<char>(length >> 16);
    h[2] = static_cast<char>(length >> 8);
    h[3] = static_cast<char>(length);
    return h;
}

// Frames decoded before an error stay in the list, so a test can check both what got through and
// that the stream then failed.
struct Decoded {
    std::vector<std::pair<std::uint32_t, std::string>> frames;
    bool error = false;
};

// AppendNext stores the bytes and pulls frames out one by one; Feed has the decoder call back for
// each frame.
enum class Way { AppendNext, Feed };

// Each chunk goes through a buffer that the next chunk overwrites, as a socket reader's does.
Decoded decodeInChunks(const std::string& bytes, std::size_t chunk, Way way = Way::AppendNext) {
    FrameDecoder d;
    Decoded out;
    std::string read;
    for (std::size_t at = 0; at < bytes.size() && !out.error; at += chunk) {
        // The last chunk may be shorter, since assign stops at the end of bytes.
        read.assign(bytes, at, chunk);
        FrameDecoder::Status s;
        if (way == Way::Feed) {
            s = d.feed(read, [&](const FrameView& f) {
                out.frames.emplace_back(f.id, std::string(f.body));
                return true;
            });
            // Feed returns Frame only when its callback asks to stop. This one returns true each
            // time, so only NeedMore or Error can come back.
            EXPECT_NE(s, FrameDecoder::Status::Frame);
        } else {
            // Frames are drained until next reports something else, and that last status tells a
            // plain wait for more bytes from an error.
            d.append(read);
            FrameView f;
            while ((s = d.next(f)) == FrameDecoder::Status::Frame) out.frames.emplace_back(f.id, std::string(f.body));
        }
        // Overwriting the buffer exposes a decoder that kept a pointer to an unfinished frame
        // instead of its own copy: the next frame would then contain '#'.
        read.assign(read.size(), '#');
        out.error = s == FrameDecoder::Status::Error;
    }
    return out;
}

TEST(FrameTest, EncodesLengthOfIdAndBodyBigEndian) {
    // The length is 4 + 2 = 6. The literal is split before "ab" because the letters would
    // otherwise be read as part of the \x04 escape, and the explicit count of 10 keeps the zero
    // bytes from ending the string.
    EXPECT_EQ(native::encodeFrame(0x01020304, "ab"), std::string("\0\0\0\x06\x01\x02\x03\x04"
                                                                 "ab",
                                                                 10));
    EXPECT_EQ(native::encodeFrame(7, ""), std::string("\0\0\0\x04\0\0\0\x07", 8));
    // This body is one byte too long: kMaxFrameLength - 3 plus 4 for the id is one over the limit.
    EXPECT_THROW(native::encodeFrame(1, std::string(native::kMaxFrameLength - 3, 'x')), std::length_error);
}

// Read sizes that split headers, ids and bodies, and one read of everything, for both ways of decoding.
std::vector<std::pair<std::size_t, Way>> readSizesAndWays(std::size_t whole) {
    std::vector<std::pair<std::size_t, Way>> out;
    // Reads of 4 bytes end exactly after the first header, and reads of 7 end inside the first id.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{7}, std::size_t{4096}, whole})
        for (Way way : {Way::AppendNext, Way::Feed}) out.emplace_back(chunk, way);
    return out;
}

TEST(FrameTest, SplitAndJoinedReadsGiveTheSameFrames) {
    // The stream mixes an empty body with one of 70000 bytes, which needs many reads at the
    // smaller sizes and still has to come out as one frame.
    std::string stream = native::encodeFrame(1, "login") + native::encodeFrame(2003, "") +
                         native::encodeFrame(2004, std::string(70000, 'z')) + native::encodeFrame(5, "x");
    for (auto [chunk, way] : readSizesAndWays(stream.size())) {
        SCOPED_TRACE(testing::Message() << chunk << (way == Way::Feed ? " feed" : " append"));
        Decoded d = decodeInChunks(stream, chunk, way);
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
    // A length must at least cover the id, so 4 is the smallest accepted. Only a header and an id
    // are supplied: 4 is then a complete frame and the maximum merely waits for more, while a
    // length over the limit is refused from the header alone.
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

// Bytes appended after the failure must not revive the decoder, even when they form a good frame.
// Reset also discards what was left over, so the next frame out is 11 and not the "late" one.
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

TEST(FrameTest, FeedDeliversTheFramesBeforeABadLengthAndThenStaysFailed) {
    const std::string good = native::encodeFrame(9, "ok") + native::encodeFrame(8, "also");
    // The good frames take 10 + 12 = 22 bytes, so the last size puts both of them, the bad header
    // and two more bytes into one read.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, good.size() + 6}) {
        SCOPED_TRACE(chunk);
        Decoded d = decodeInChunks(good + header(2) + native::encodeFrame(10, "late"), chunk, Way::Feed);
        EXPECT_TRUE(d.error);
        ASSERT_EQ(d.frames.size(), 2u);
        EXPECT_EQ(d.frames[1], (std::pair<std::uint32_t, std::string>{8, "also"}));
    }
    FrameDecoder d;
    EXPECT_EQ(d.feed(header(native::kMaxFrameLength + 1), [](const FrameView&) { return true; }),
              FrameDecoder::Status::Error);
    EXPECT_NE(d.error().find("exceeds"), std::string::npos);
    // Once failed, feed must report the error without calling back. The comma expression counts a
    // call and still returns true.
    int calls = 0;
    EXPECT_EQ(d.feed(native::encodeFrame(1, ""), [&](const FrameView&) { return ++calls, true; }),
              FrameDecoder::Status::Error);
    EXPECT_EQ(calls, 0);
}

// A reader that stops (its connection closed, say) finds the rest of the read buffered, in order, whether it
// stopped at the frame it was completing from an earlier read or among the frames of the new bytes.
TEST(FrameTest, FeedStoppedByItsCallbackKeepsTheRestForLater) {
    const std::string first = native::encodeFrame(1, "one");
    const std::string stream = first + native::encodeFrame(2, "two") + native::encodeFrame(3, "three") +
                               native::encodeFrame(4, "four");
    struct Case {
        std::size_t split;
        std::uint32_t stopAt;
    };
    // The first frame is 11 bytes long. A split of 0 leaves the first read empty, 2 ends inside
    // the header and 10 is one byte short, so the first feed never completes a frame. Stopping at
    // 1 tests the frame carried over from that read, stopping at 2 one that lies wholly in the new
    // bytes.
    for (Case c : {Case{0, 1}, Case{0, 2}, Case{2, 1}, Case{first.size() - 1, 1}, Case{first.size() - 1, 2}}) {
        SCOPED_TRACE(testing::Message() << c.split << " " << c.stopAt);
        FrameDecoder d;
        std::vector<std::uint32_t> ids;
        // The id is logged before the answer is given, so the frame that stops the feed counts as
        // delivered and is not handed out again.
        auto stop = [&](const FrameView& f) {
            ids.push_back(f.id);
            return f.id != c.stopAt;
        };
        std::string read = stream.substr(0, c.split);
        EXPECT_EQ(d.feed(read, stop), FrameDecoder::Status::NeedMore);
        read = stream.substr(c.split);
        EXPECT_EQ(d.feed(read, stop), FrameDecoder::Status::Frame);
        read.assign(read.size(), '#');  // the reader's buffer is reused at once
        std::vector<std::uint32_t> want;
        for (std::uint32_t id = 1; id <= c.stopAt; ++id) want.push_back(id);
        EXPECT_EQ(ids, want);
        FrameView f;
        ASSERT_EQ(d.next(f), FrameDecoder::Status::Frame);
        EXPECT_EQ(f.id, c.stopAt + 1);
        // An empty feed hands out what is still buffered. With stopAt 2, the ids are 1 and 2, next
        // takes 3 and this call brings 4, so 3 is missing from the list on purpose.
        EXPECT_EQ(d.feed("", stop), FrameDecoder::Status::NeedMore);
        for (std::uint32_t id = c.stopAt + 2; id <= 4; ++id) want.push_back(id);
        EXPECT_EQ(ids, want);
        EXPECT_EQ(d.buffered(), 0u);
    }
}

TEST(FrameTest, PartialFrameStaysBuffered) {
    const std::string frame = native::encodeFrame(3, "abcdef");
    FrameDecoder d;
    d.append(frame.substr(0, frame.size() - 1));
    FrameView f;
    EXPECT_EQ(d.next(f), FrameDecoder::Status::NeedMore);
    // Asking too early consumes nothing: 13 of the 14 bytes, header included, are still there for
    // the last one to complete.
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

// Runs one delivery and logs it. The optional callback runs after its frame is logged, while the
// delivery is still going on, which lets tests change the queue from inside.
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
        // Where i divides by 3 the body is empty, otherwise it has 5 to 101 bytes. The next line
        // replaces three of the bodies with 300,000 bytes.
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
            // The room offered need not match the size asked for, so the copy is limited by it and
            // by what is left, and commit gets the number of bytes really written.
            const std::size_t n = std::min(room.size, stream.size() - at);
            std::memcpy(room.data, stream.data() + at, n);
            q.commit(n);
            at += n;
            // Delivers after about one read in five: with reads of 7, at 35 the remainder is 0 and
            // it runs, at 42 it is 7 and it does not.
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
    // Five of the nine bytes are the header and one byte of the id. The report that follows must
    // not wait for the rest.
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
        // Reports do not come from the byte stream, so they still go out after it has failed, and
        // the error itself is not returned a second time.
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
        // The body is a view, so it is read only after the clear: the queue has to keep those
        // bytes alive until this callback returns.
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
        // Frame 2 is already waiting when the nested deliver runs, yet that call must return Ok
        // without touching it; otherwise frames could overtake the one being handled.
        if (id == 1) q.receive(native::encodeFrame(2, "b"));
        EXPECT_EQ(q.deliver([](const std::string&) {}, [](int, std::string_view) { FAIL(); }),
                  native::FrameQueue::Status::Ok);  // nested: the running delivery does it
    });
    EXPECT_EQ(d.seen, (std::vector<std::string>{"1:a", "2:b"}));
}

}  // namespace
