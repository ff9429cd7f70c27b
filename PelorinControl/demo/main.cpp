// Shows the image button in its states. Without a display (or with
// --headless) the window is drawn offscreen and written to
// build/plimagebutton-demo.png in the repository.
#include "demo_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

bool wantsHeadless(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--headless") return true;
    }
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The repository's build/ folder: from PELORIN_SOURCE_DIR, else the build/
// folder above this program (build/<preset>/bin), else the current folder.
QString outputPath() {
    const QString name = QStringLiteral("plimagebutton-demo.png");
    const QString source = qEnvironmentVariable("PELORIN_SOURCE_DIR");
    if (!source.isEmpty()) return QDir(source).filePath(QStringLiteral("build/") + name);
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (dir.dirName() == QLatin1String("build")) return dir.filePath(name);
    } while (dir.cdUp());
    return QDir::current().filePath(name);
}

}  // namespace

int main(int argc, char** argv) {
    if (wantsHeadless(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    demo::DemoWindow window;
    window.show();

    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        return app.exec();
    }
    QCoreApplication::processEvents();
    const QString path = outputPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "plimagebutton-demo: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("plimagebutton-demo: no display; wrote the window to %s\n",
                qPrintable(QFileInfo(path).absoluteFilePath()));
    return 0;
}
