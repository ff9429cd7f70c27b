// A progress window for batch-run tests: keeps every call as a line of text,
// sets and clears the running flag as the real window does, and lets a test
// act when a mail count is reported (to cancel from the event loop).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "PelorinOutlook/host/filtering_progress.h"

namespace host::testing {

class RecordingProgress : public FilteringProgress {
public:
    RecordingProgress()
        : hook_([this](bool create) -> FilteringProgress* {
              if (unloaded && create) unloaded = false;
              return unloaded ? nullptr : this;
          }) {}

    void SetMailMaximum(int32_t count) override { log << QStringLiteral("mails 0/%1").arg(count); }
    void SetNoMailCount() override { log << QStringLiteral("mails 0/0"); }
    void SetMailCount(int32_t count) override {
        ++mailCounts;
        if (onMailCount) onMailCount(count);
    }
    void SetFolderMaximum(int32_t count) override {
        log << QStringLiteral("folders 0/%1").arg(count);
    }
    void SetFolderCount(int32_t count) override { log << QStringLiteral("folder %1").arg(count); }
    void SetCurrentFolderName(const QString& name) override {
        log << QStringLiteral("<") + name + u'>';
    }
    void SetComment(const QString& text) override { log << QStringLiteral("comment ") + text; }
    void EndFiltering() override {
        BatchRunning = vb::False;
        log << QStringLiteral("end");
    }
    void SetFilterVariable(int16_t total, int16_t pass, int16_t normal, int16_t spam) override {
        counters = QStringLiteral("%1 %2+%3 %4").arg(total).arg(pass).arg(normal).arg(spam);
    }
    void ShowProcess() override {
        BatchRunning = vb::True;
        log << QStringLiteral("show");
    }
    void Unload() override {
        BatchRunning = vb::False;
        unloaded = true;
        log << QStringLiteral("unload");
    }

    // The calls other than mail counts and counters, in order.
    QStringList log;
    int mailCounts = 0;
    // The last counters: "checked pass+normal spam".
    QString counters;
    bool unloaded = false;
    std::function<void(int32_t)> onMailCount;

private:
    FilteringProgressHook hook_;
};

}  // namespace host::testing
