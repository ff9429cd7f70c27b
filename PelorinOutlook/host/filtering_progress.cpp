/*
 * Keeps one process-wide provider of the progress window and hands out the window it gives. When
 * no provider is installed, it hands out a window-less progress object instead.
 */
#include "PelorinOutlook/host/filtering_progress.h"

#include <utility>

namespace host {
namespace {

// Reports to nothing; the run still starts and ends.
class SilentProgress : public FilteringProgress {
public:
    void SetMailMaximum(int32_t) override {}
    void SetNoMailCount() override {}
    void SetMailCount(int32_t) override {}
    void SetFolderMaximum(int32_t) override {}
    void SetFolderCount(int32_t) override {}
    void SetCurrentFolderName(const QString&) override {}
    void SetComment(const QString&) override {}
    // The window-less object still sets and clears BatchRunning, so the run's start wait ends and
    // its cancel tests work without a window.
    void EndFiltering() override { BatchRunning = vb::False; }
    void SetFilterVariable(int16_t, int16_t, int16_t, int16_t) override {}
    void ShowProcess() override { BatchRunning = vb::True; }
    void Unload() override { BatchRunning = vb::False; }
};

FilteringProgressProvider& provider() {
    // A function-local static, so the provider exists at its first use whatever the order of
    // static initialisation.
    static FilteringProgressProvider instance;
    return instance;
}

}  // namespace

FilteringProgressProvider SetFilteringProgressProvider(FilteringProgressProvider p) {
    // Returns the previous provider so that a hook can put it back.
    return std::exchange(provider(), std::move(p));
}

FilteringProgress* FilteringProgressWindow(bool create) {
    // An installed provider's null result is passed on as is; the window-less object is used only
    // when no provider is set.
    if (provider()) return provider()(create);
    static SilentProgress silent;
    return &silent;
}

}  // namespace host
