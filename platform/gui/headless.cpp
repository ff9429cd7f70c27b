/*
 * Decides whether a box or dialog may wait for input. Headless means no QApplication or a
 * screenless platform, and a process-wide atomic count of live HeadlessAnswerer objects lets tests
 * show dialogs anyway.
 */
#include "platform/gui/headless.h"

#include <QApplication>
#include <QGuiApplication>
#include <atomic>
#include <cstdio>

namespace gui {
namespace {

std::atomic<int> gAnswerers{0};

}  // namespace

bool IsHeadless() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool NobodyCanAnswer() {
    // Any one live answerer is enough; nested answerers only raise the count.
    return IsHeadless() && gAnswerers.load() == 0;
}

void LogUnanswered(const QString& title, const QString& text, const QString& answer) {
    std::fprintf(stderr, "[%s] %s\n  -> %s (no display: default answer taken)\n",
                 qUtf8Printable(title), qUtf8Printable(text), qUtf8Printable(answer));
    // Flushed at once, so the line appears before the default answer takes effect.
    std::fflush(stderr);
}

HeadlessAnswerer::HeadlessAnswerer() {
    ++gAnswerers;
}

HeadlessAnswerer::~HeadlessAnswerer() {
    --gAnswerers;
}

}  // namespace gui
