// A shared library opened at run time, for libraries only a rare command
// needs: linked at build time they would be loaded, with everything they
// depend on, at every start. Any thread; the owner closes it by destroying
// the object, so nothing resolved from it may outlive it.
#pragma once

#include <string>

namespace qmx {

class TSharedLibrary {
public:
    // Opens the file (a name as the dynamic loader takes it, e.g. a soname,
    // or a path). Loaded() false when it did not load.
    explicit TSharedLibrary(const std::string& fileName);
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& FileName() const { return fileName_; }
    // Why the last open or look-up failed, as the dynamic loader said it.
    const std::string& Error() const { return error_; }

    // The address of an exported symbol; nullptr (and Error() set) when
    // the library lacks it or is not loaded.
    void* Symbol(const char* name);
    // Stores the function of that name in fn; false when it is missing.
    template <class F>
    bool Resolve(F*& fn, const char* name) {
        fn = reinterpret_cast<F*>(Symbol(name));
        return fn != nullptr;
    }

private:
    void* handle_ = nullptr;
    std::string fileName_;
    std::string error_;
};

}  // namespace qmx
