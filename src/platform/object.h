// Root classes of the component model: every streamable object is a
// TPersistent; class metadata (name, ancestor, published properties) lives in
// typinfo.h.
#pragma once

#include <string>
#include <string_view>

namespace qmx {

struct TClassInfo;  // typinfo.h
class TFiler;       // component stream reader/writer base

class TObject {
public:
    virtual ~TObject() = default;
    // Metadata of the object's class (nullptr for classes never registered).
    virtual const TClassInfo* ClassInfo() const;
    std::string ClassName() const;
    // True when the class or one of its ancestors has this name (ASCII case-insensitive).
    bool InheritsFrom(std::string_view className) const;
};

class TPersistent : public TObject {
public:
    // Copies the source's state; classes that cannot take it raise
    // EConvertError "Cannot assign a <source class> to a <this class>".
    virtual void Assign(const TPersistent& source);
    // Extra, non-published data written to and read from the component stream.
    virtual void DefineProperties(TFiler& filer);
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual void AssignTo(TPersistent& dest) const;
};

}  // namespace qmx
