/*
 * Opens an add-in shared library, looks up its creation entry point, and owns both the library
 * handle and the object that entry point makes. load stops at the first step that fails: empty
 * path, absent file, dlopen, missing symbol, or a create that throws or returns null. It sets a
 * one-sentence reason and closes the library if it was opened. The destructor deletes the object
 * before dlclose, since the object's code lives in that library. call runs each call into the
 * add-in, so no exception passes back into the client.
 */
#include "mailclient/app/loaded_addin.h"

#include "platform/vb/vb.h"

#include <dlfcn.h>
#include <QFileInfo>
#include <exception>

namespace mailclient::app {

std::unique_ptr<LoadedAddIn> LoadedAddIn::load(const AddInRegistration& registration,
                                               QString* error) {
    auto fail = [error](const QString& text) -> std::unique_ptr<LoadedAddIn> {
        if (error) *error = text;
        return nullptr;
    };
    const QString path = resolveLibraryPath(registration.libraryPath);
    if (path.isEmpty()) return fail(QStringLiteral("등록된 라이브러리 경로가 없습니다"));
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("라이브러리 %1이(가) 없습니다").arg(path));

    // RTLD_NOW resolves every symbol now, so an unresolved one fails here and not in the middle of
    // a call. RTLD_LOCAL keeps this library's symbols from other libraries loaded later.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, hence the fallback text.
        const char* reason = dlerror();
        return fail(QStringLiteral("라이브러리 %1을(를) 불러올 수 없습니다: %2")
                        .arg(path, reason ? QString::fromLocal8Bit(reason)
                                          : QStringLiteral("알 수 없는 오류")));
    }
    auto create =
        reinterpret_cast<addin::CreateAddInFunction>(dlsym(handle, addin::kCreateAddInSymbol));
    if (!create) {
        dlclose(handle);
        return fail(QStringLiteral("라이브러리 %1에 진입점 %2이(가) 없습니다")
                        .arg(path, QLatin1String(addin::kCreateAddInSymbol)));
    }
    addin::IDTExtensibility2* object = nullptr;
    QString thrown;
    // Any exception from the entry point is caught here, so load itself never throws from it.
    try {
        object = create(registration.progId.toUtf8().constData(), addin::kAddInInterfaceVersion);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        thrown = QStringLiteral("알 수 없는 예외");
    }
    if (!object) {
        dlclose(handle);
        // A throwing create and one that just returned null get different messages.
        if (!thrown.isEmpty())
            return fail(QStringLiteral("%1의 %2에서 오류가 났습니다: %3")
                            .arg(path, QLatin1String(addin::kCreateAddInSymbol), thrown));
        return fail(QStringLiteral("라이브러리 %1이(가) %2의 추가 기능 개체를 만들지 않았습니다")
                        .arg(path, registration.progId));
    }
    // The constructor is private, so make_unique can't be used.
    std::unique_ptr<LoadedAddIn> loaded(new LoadedAddIn);
    loaded->registration_ = registration;
    loaded->instance_ = {registration.progId, registration.description, path};
    loaded->handle_ = handle;
    loaded->object_.reset(object);
    return loaded;
}

LoadedAddIn::~LoadedAddIn() {
    releaseObject();
    if (handle_) dlclose(handle_);
}

void LoadedAddIn::releaseObject() {
    if (!object_) return;
    try {
        object_.reset();
    } catch (...) {
        // A destructor that throws would end the program; the object is gone either way.
    }
}

QString LoadedAddIn::call(const char* what,
                          const std::function<void(addin::IDTExtensibility2&)>& body) {
    // After releaseObject, a call returns this message instead of dereferencing a null object.
    if (!object_)
        return QStringLiteral("%1: 추가 기능 개체가 없어졌습니다").arg(QLatin1String(what));
    try {
        body(*object_);
        return {};
    } catch (const vb::Error& e) {
        return QStringLiteral("%1: 오류 %2: %3")
            .arg(QLatin1String(what))
            .arg(e.number())
            .arg(e.description());
    } catch (const std::exception& e) {
        return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("%1: 알 수 없는 예외").arg(QLatin1String(what));
    }
}

}  // namespace mailclient::app
