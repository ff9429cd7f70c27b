// Command lines around and beyond the longest line the server takes (998
// characters): a shorter line runs; a longer one gets exactly one BAD and
// nothing of it runs, also not a command hidden in its tail.
#include <gtest/gtest.h>

#include <string>

#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

TEST(ImapLongLines, EveryLengthGetsOneAnswerAndTheNextCommandRuns) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    LineClient client(server.port());
    client.line();
    // Lengths around the tokenizer's limit, the old 2,048-byte line buffer,
    // the 5,000-byte receive buffer and the 64 KiB read block.
    const std::size_t lengths[] = {997,  998,  999,   1000,  1001,  2046,  2047,
                                   2048, 2049, 2050,  4095,  4096,  4999,  5000,
                                   5001, 9999, 10000, 65535, 65536, 65537, 200000};
    int round = 0;
    for (const std::size_t length : lengths) {
        const std::string tag = "t" + std::to_string(++round);
        // A NOOP padded with spaces: a valid command of exactly this length.
        std::string line = tag + " NOOP";
        line.resize(length, ' ');
        client.send(line + "\r\n");
        const std::string expected =
            length < 999 ? tag + " OK NOOP completed" : tag + " BAD Command line too long";
        EXPECT_EQ(client.line(), expected) << length;
        // Nothing more came of it: the next command's answer is the next line.
        EXPECT_EQ(client.command("n" + tag, "NOOP"),
                  std::vector<std::string>{"n" + tag + " OK NOOP completed"})
            << length;
    }
}

TEST(ImapLongLines, ACommandHiddenInTheTailOfALongLineDoesNotRun) {
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    LineClient client(server.port());
    client.line();
    client.command("l", "LOGIN u p");
    for (const std::size_t padding : {998, 2047, 2048, 4999, 5000}) {
        const std::string folder = "Hidden" + std::to_string(padding);
        std::string line = "a NOOP";
        line.resize(padding, ' ');
        client.send(line + "x CREATE " + folder + "\r\n");
        EXPECT_EQ(client.line(), "a BAD Command line too long") << padding;
        EXPECT_EQ(client.command("n", "NOOP"), std::vector<std::string>{"n OK NOOP completed"});
        EXPECT_FALSE(fs::exists(server.dir().path() / folder)) << padding;
    }
    // No tag can be read: an untagged BAD. Bare CRs before the LF don't count.
    client.send(std::string(1500, 'x') + "\r\n");
    EXPECT_EQ(client.line(), "* BAD Command line too long");
    client.send(" " + std::string(1200, ' ') + "y NOOP\r\n");
    EXPECT_EQ(client.line(), "* BAD Command line too long");
    std::string almost = "c NOOP";
    almost.resize(998, ' ');
    client.send(almost + "\r\r\r\n");
    EXPECT_EQ(client.line(), "c OK NOOP completed");
}
