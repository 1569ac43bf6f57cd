#include <gtest/gtest.h>

#include <string>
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

}  // namespace
