/*
 * Checks parseClientOptions: one command line that uses every option fills every field, and each
 * malformed command line yields no options along with a non-empty error text.
 */
#include "mailclient/app/client_options.h"

#include <gtest/gtest.h>

using mailclient::app::parseClientOptions;

TEST(ClientOptions, ReadsEveryOption) {
    // Filled only when parsing fails; it is then streamed out as the assertion's message.
    QString error;
    auto options = parseClientOptions({"--home", "/tmp/h", "--demo", "--headless", "--quit-after",
                                       "2.5", "--screenshot", "/tmp/x.png", "--quit-when-shown"},
                                      &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->home, "/tmp/h");
    EXPECT_TRUE(options->demo);
    EXPECT_TRUE(options->headless);
    EXPECT_DOUBLE_EQ(options->quitAfter, 2.5);
    EXPECT_EQ(options->screenshot, "/tmp/x.png");
    EXPECT_TRUE(options->quitWhenShown);
}

TEST(ClientOptions, RefusesBadCommandLines) {
    // Cases cover a flag with no value after it, a quit delay that is not a number or is negative,
    // and an unknown flag.
    const std::vector<QStringList> bad = {
        {"--home"},       {"--quit-after"}, {"--quit-after", "soon"}, {"--quit-after", "-1"},
        {"--screenshot"}, {"--frobnicate"}};
    for (const QStringList& args : bad) {
        // Declared inside the loop so a message left by an earlier case cannot satisfy the
        // non-empty check.
        QString error;
        EXPECT_FALSE(parseClientOptions(args, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}
