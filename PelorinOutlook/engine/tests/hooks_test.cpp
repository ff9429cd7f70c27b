// Hooks installed by an object: while it lives its hook is used, nested ones
// stack, and once it goes the hook before it (in the end the default) is back.
#include <gtest/gtest.h>

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/progress_hook.h"
#include "PelorinOutlook/engine/utility.h"

namespace {

using namespace engine;

// A progress dialog that is told apart from the silent default.
class MarkedProgress : public ProcessProgress {
public:
    void SetProcessForm(int32_t, const QString&, const QString&) override {}
    bool IsProcess() override { return false; }
    void SetCurrentValue(int32_t) override {}
    void Unload() override {}
};

TEST(HooksTest, AShellOpenerIsUsedWhileItsOwnerLivesThenTheDetachedStartIsBack) {
    QStringList outer, inner;
    {
        ShellOpenerScope first([&](const QString& program, const QStringList&) {
            outer << program;
            return true;
        });
        {
            ShellOpenerScope second([&](const QString& program, const QStringList&) {
                inner << program;
                return false;
            });
            EXPECT_FALSE(StartProgram(QStringLiteral("a")));
        }
        EXPECT_TRUE(StartProgram(QStringLiteral("b")));
    }
    EXPECT_EQ(inner, QStringList{QStringLiteral("a")});
    EXPECT_EQ(outer, QStringList{QStringLiteral("b")});
    // The real start again: a program that is not there cannot be started,
    // one that is can.
    EXPECT_FALSE(StartProgram(QStringLiteral("/nonexistent/pelorin-no-such-program")));
    EXPECT_TRUE(StartProgram(QStringLiteral("/bin/true")));
    EXPECT_EQ(outer.size() + inner.size(), 2);
}

TEST(HooksTest, ClearingTheShellOpenerPutsTheDetachedStartBack) {
    SetShellOpener([](const QString&, const QStringList&) { return true; });
    SetShellOpener(nullptr);
    EXPECT_FALSE(StartProgram(QStringLiteral("/nonexistent/pelorin-no-such-program")));
}

TEST(HooksTest, AProgressFactoryIsUsedWhileItsOwnerLivesThenTheSilentOneIsBack) {
    {
        ProcessProgressFactoryScope factory([] { return std::make_unique<MarkedProgress>(); });
        auto progress = CreateProcessProgress();
        EXPECT_NE(dynamic_cast<MarkedProgress*>(progress.get()), nullptr);
    }
    auto progress = CreateProcessProgress();
    EXPECT_EQ(dynamic_cast<MarkedProgress*>(progress.get()), nullptr);
    EXPECT_TRUE(progress->IsProcess());  // the silent default runs to the end
}

TEST(HooksTest, AResultSinkIsInstalledWhileItsOwnerLivesThenNoneIsLeft) {
    int calls = 0;
    {
        FilterResultSinkScope sink([&](const FilterResultRow&) { ++calls; });
        // Swapping shows what is installed without leaving anything behind.
        FilterResultSink installed = SetFilterResultSink(nullptr);
        ASSERT_TRUE(installed);
        installed(FilterResultRow{});
        SetFilterResultSink(std::move(installed));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(SetFilterResultSink(nullptr));  // rows go to RecordedFilterResults again
}

}  // namespace
