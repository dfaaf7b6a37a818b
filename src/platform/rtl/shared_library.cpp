#include "platform/rtl/shared_library.h"

#include <dlfcn.h>

namespace qmx {

namespace {

std::string LoaderError(const char* fallback) {
    const char* e = ::dlerror();
    return e ? e : fallback;
}

}  // namespace

TSharedLibrary::TSharedLibrary(const std::string& fileName) : fileName_(fileName) {
    // Its symbols stay private to it: nothing else binds to them.
    handle_ = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = LoaderError(fileName.c_str());
}

TSharedLibrary::~TSharedLibrary() {
    if (handle_) ::dlclose(handle_);
}

void* TSharedLibrary::Symbol(const char* name) {
    if (!handle_) return nullptr;
    ::dlerror();  // a null symbol is told apart from a failed look-up only by dlerror
    void* address = ::dlsym(handle_, name);
    if (!address) error_ = LoaderError(name);
    return address;
}

}  // namespace qmx
