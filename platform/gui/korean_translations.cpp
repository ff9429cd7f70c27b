/*
 * Installs Qt's Korean qtbase catalogue into the running application. A property on the
 * application object limits this to one translator per application, and a failed load is reported
 * on standard error at most once per process.
 */
#include "platform/gui/korean_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace gui {

QString KoreanTranslationsDirectory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool LoadKoreanTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Loaded once per application object (a test process may make several).
    if (app->property("gui_koreanTranslations").toBool()) return true;
    // The translator's parent is the application, so it is freed with it; on a failed load it is
    // deleted here.
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                          QStringLiteral("_"), KoreanTranslationsDirectory())) {
        delete translator;
        // This flag is static to the function, so the missing-catalogue message is printed once
        // even across several application objects.
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr,
                         "Qt의 한국어 번역(qtbase_ko.qm)이 %s에 없어 표준 단추가 영어로 "
                         "나옵니다 (scripts/install-deps가 설치합니다)\n",
                         KoreanTranslationsDirectory().toLocal8Bit().constData());
        }
        return false;
    }
    QCoreApplication::installTranslator(translator);
    app->setProperty("gui_koreanTranslations", true);
    return true;
}

}  // namespace gui
