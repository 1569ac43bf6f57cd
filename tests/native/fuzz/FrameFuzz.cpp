// Fuzz entry for the frame decoder: the input is cut into reads of varying size, every frame that comes
// out must re-encode to the bytes it was decoded from, the decoder must never read past its input, and
// feed() must agree with append() and next().
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    native::FrameDecoder decoder;
    std::string reencoded;
    bool failed = false;
    for (std::size_t at = 0; at < input.size() && !failed; at += chunk) {
        decoder.append(input.substr(at, chunk));
        native::FrameView frame;
        native::FrameDecoder::Status status;
        while ((status = decoder.next(frame)) == native::FrameDecoder::Status::Frame)
            native::appendFrame(reencoded, frame.id, frame.body);
        failed = status == native::FrameDecoder::Status::Error;
    }
    // What decoded is a prefix of the input, byte for byte.
    if (input.substr(0, reencoded.size()) != reencoded) std::abort();
    if (!failed && reencoded.size() + decoder.buffered() != input.size()) std::abort();

    // feed(), from a read buffer that each read overwrites, gives the same frames and the same ending.
    native::FrameDecoder fed;
    std::string fedFrames, read;
    bool fedFailed = false;
    for (std::size_t at = 0; at < input.size() && !fedFailed; at += chunk) {
        read.assign(input.substr(at, chunk));
        fedFailed = fed.feed(read, [&](const native::FrameView& frame) {
            native::appendFrame(fedFrames, frame.id, frame.body);
            return true;
        }) == native::FrameDecoder::Status::Error;
        read.assign(read.size(), '\0');
    }
    if (fedFrames != reencoded || fedFailed != failed || (!failed && fed.buffered() != decoder.buffered()))
        std::abort();
    return 0;
}
