// Root classes of the component model: every streamable object is a
// TPersistent; class metadata (name, ancestor, published properties) lives in
// typinfo.h.
#pragma once

#include <string>
#include <string_view>

namespace qmx {

class TClassInfo;  // typinfo.h
class TFiler;  // component_stream.h

// Put first in the body of every class that has metadata of its own; the
// class's .cpp file defines the metadata with QMX_BEGIN_CLASS/QMX_END_CLASS
// (typinfo.h). A class without it reports its nearest declared ancestor.
#define QMX_DECLARE_CLASS(Class)                                                      \
public:                                                                               \
    static const ::qmx::TClassInfo& StaticClassInfo();                                \
    const ::qmx::TClassInfo& ClassInfo() const override { return StaticClassInfo(); } \
                                                                                      \
private:

class TObject {
public:
    virtual ~TObject() = default;
    static const TClassInfo& StaticClassInfo();
    // Metadata of the object's class (never null).
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    std::string ClassName() const;
    // True when the class or one of its ancestors has this name (ASCII case-insensitive).
    bool InheritsFrom(std::string_view className) const;
    bool InheritsFrom(const TClassInfo& cls) const;
};

class TPersistent : public TObject {
    QMX_DECLARE_CLASS(TPersistent)
public:
    // Copies the source's state; classes that cannot take it raise
    // EConvertError "Cannot assign a <source class> to a <this class>".
    virtual void Assign(const TPersistent& source);
    // Extra, non-published data written to and read from the component stream.
    virtual void DefineProperties(TFiler& filer);
    virtual TPersistent* GetOwner() const { return nullptr; }
    // "Owner.Name"-style path used in stream error messages.
    virtual std::string GetNamePath() const;

protected:
    virtual void AssignTo(TPersistent& dest) const;
};

}  // namespace qmx
