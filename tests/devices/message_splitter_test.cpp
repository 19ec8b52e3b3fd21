/*
 * Checks how a byte stream is split into messages that end in NUL, when it arrives in pieces of
 * arbitrary length. The helper split() feeds a stream piece by piece and collects the messages
 * handed on; the tests compare them with the expected list. They also cover the bytes kept between
 * pieces, the handover at the close and the size limit. One splitter must take a stream's pieces
 * in order, since an unfinished message is carried from one feed to the next.
 */
#include "devices/message_splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kestrel::devices {
namespace {

using Messages = std::vector<std::string>;

// Feeds the stream in pieces cut at the given lengths (the rest in one piece).
Messages split(MessageSplitter& splitter, std::string_view stream,
               const std::vector<std::size_t>& cuts, int* overflows = nullptr) {
    Messages got;
    auto take = [&](std::string_view m) { got.emplace_back(m); };
    for (std::size_t cut : cuts) {
        // A cut may ask for more than is left; removing more than the view holds would be
        // undefined.
        cut = std::min(cut, stream.size());
        if (splitter.feed(stream.substr(0, cut), take) == MessageSplitter::Fed::Overflowed &&
            overflows)
            ++*overflows;
        stream.remove_prefix(cut);
    }
    // When the cuts used up the stream, this feeds an empty piece, which must add no message.
    if (splitter.feed(stream, take) == MessageSplitter::Fed::Overflowed && overflows) ++*overflows;
    return got;
}

// The length is given because the text contains NULs: 4 + 10 + 1 + 8 bytes for four messages, one
// of them empty, and 4 for the tail.
const std::string kStream("one\0two words\0\0[a [b]]\0tail", 27);

TEST(MessageSplitter, GivesTheSameMessagesWhateverThePieces) {
    const Messages whole = [] {
        MessageSplitter splitter(1000);
        return split(splitter, kStream, {});
    }();
    EXPECT_EQ(whole, (Messages{"one", "two words", "", "[a [b]]"}));
    // The fixed seed makes the same cuts in each run, so a failure can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::size_t> cuts;
        for (std::size_t left = kStream.size(); left > 0;) {
            const std::size_t cut = 1 + random() % 5;
            cuts.push_back(cut);
            left -= std::min(cut, left);
        }
        MessageSplitter splitter(1000);
        EXPECT_EQ(split(splitter, kStream, cuts), whole);
        EXPECT_EQ(splitter.heldBytes(), 4u); // "tail" waits for its NUL
    }
}

TEST(MessageSplitter, HandsOnTheUnfinishedMessageWhenThePeerCloses) {
    MessageSplitter splitter(1000);
    split(splitter, kStream, {3, 10});
    Messages last;
    splitter.finish([&](std::string_view m) { last.emplace_back(m); });
    EXPECT_EQ(last, Messages{"tail"});
    // The first finish left nothing behind, so the second hands on nothing.
    splitter.finish([&](std::string_view m) { last.emplace_back(m); });
    EXPECT_EQ(last.size(), 1u);
}

TEST(MessageSplitter, DropsAMessageThatOutgrowsTheLimitAndKeepsTheNext) {
    MessageSplitter splitter(16);
    const std::string stream =
        std::string(100, 'x') + std::string("\0ok\0", 4) + std::string(40, 'y');
    int overflows = 0;
    // The limit of 16 is passed in the third piece, at 7 + 7 + 7 = 21 bytes. The next two pieces
    // continue the same x run and are not counted again.
    const Messages got = split(splitter, stream, {7, 7, 7, 50, 3}, &overflows);
    EXPECT_EQ(got, Messages{"ok"});
    EXPECT_EQ(overflows, 2);                       // once for the x run, once for the y run
    EXPECT_LE(splitter.heldCapacity(), 16u + 15u); // within the limit, allowing for SSO
    Messages last;
    splitter.finish([&](std::string_view m) { last.emplace_back(m); });
    EXPECT_TRUE(last.empty()); // the dropped message is not handed on at the close
}

TEST(MessageSplitter, KeepsAMessageOfExactlyTheLimit) {
    MessageSplitter splitter(8);
    int overflows = 0;
    // The NUL does not count towards the limit: 4 bytes are held, then 4 more and the NUL complete
    // a message of 8.
    const Messages got = split(splitter, std::string("12345678\0", 9), {4}, &overflows);
    EXPECT_EQ(got, Messages{"12345678"});
    EXPECT_EQ(overflows, 0);
}

} // namespace
} // namespace kestrel::devices
