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
    if (path.isEmpty()) return fail(QStringLiteral("no library path is registered"));
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("library %1 does not exist").arg(path));

    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return fail(QStringLiteral("library %1 can't be loaded: %2")
                        .arg(path, QString::fromLocal8Bit(reason ? reason : "unknown error")));
    }
    auto create =
        reinterpret_cast<addin::CreateAddInFunction>(dlsym(handle, addin::kCreateAddInSymbol));
    if (!create) {
        dlclose(handle);
        return fail(QStringLiteral("library %1 has no entry point %2")
                        .arg(path, QLatin1String(addin::kCreateAddInSymbol)));
    }
    addin::IDTExtensibility2* object = nullptr;
    QString thrown;
    try {
        object = create(registration.progId.toUtf8().constData(), addin::kAddInInterfaceVersion);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        thrown = QStringLiteral("unknown exception");
    }
    if (!object) {
        dlclose(handle);
        if (!thrown.isEmpty())
            return fail(QStringLiteral("%1 failed in %2: %3")
                            .arg(path, QLatin1String(addin::kCreateAddInSymbol), thrown));
        return fail(QStringLiteral("library %1 made no add-in object for %2")
                        .arg(path, registration.progId));
    }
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
    if (!object_) return QStringLiteral("%1: the add-in object is gone").arg(QLatin1String(what));
    try {
        body(*object_);
        return {};
    } catch (const vb::Error& e) {
        return QStringLiteral("%1: error %2: %3")
            .arg(QLatin1String(what))
            .arg(e.number())
            .arg(e.description());
    } catch (const std::exception& e) {
        return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("%1: unknown exception").arg(QLatin1String(what));
    }
}

}  // namespace mailclient::app
