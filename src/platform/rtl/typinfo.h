// Class metadata: published-property tables, enumeration names, the class
// registry and access to properties by name.
//
// Each class's metadata is an immutable TClassInfo built on first use from a
// static description in the class's .cpp (a function-local constant), so no
// mutable state is shared. A TClassRegistry (which classes a stream may
// create by name) is an ordinary object: the application builds one at
// start-up, registers its classes and hands it to the stream readers.
//
// Declaring a class:
//
//   // header
//   class TLabel : public TControl {
//       QMX_DECLARE_CLASS(TLabel)
//   public:
//       explicit TLabel(TComponent* owner);
//       std::string GetCaption() const;
//       void SetCaption(const std::string& s);
//       TAlignment Alignment = taLeftJustify;
//       TEvent<void(TObject&)> OnClick;
//   };
//
//   // .cpp
//   QMX_BEGIN_CLASS(TLabel, TControl)
//       .Str("Caption", &TLabel::GetCaption, &TLabel::SetCaption)
//       .Enum("Alignment", &TLabel::Alignment).Default(taLeftJustify)
//       .Event("OnClick", &TLabel::OnClick)
//   QMX_END_CLASS()
//
// Accessors are data-member pointers, member-function pointers or callables
// taking the object (getters) or the object and the value (setters).
// Enumerations get their identifiers once, at namespace scope next to the
// enum: QMX_ENUM_NAMES(TAlignment, "taLeftJustify", "taRightJustify", "taCenter").
//
// Stream defaults follow the stream format: an ordinal property (integer,
// enumeration, set, boolean, char) is always written unless it has a
// Default(); a float is written when not 0, a string when not empty, an event
// when it has a handler name (Default()/NoDefault() change that).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/object.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TComponent;
class TCollection;

// "Property X does not exist", "Invalid property value", read-only ...
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};
// "Class X not found"
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkInt64,
    tkBool
};
// Float flavours decide the stream value type: Single, Currency and TDateTime
// have their own; Double and Extended are written as extended.
enum class TFloatType { ftSingle, ftDouble, ftExtended, ftCurrency, ftDateTime };

// ---- enumerations and sets --------------------------------------------------
struct TEnumType {
    std::string_view Name;
    std::span<const std::string_view> Names;  // identifiers in ordinal order from 0
    int Count() const { return static_cast<int>(Names.size()); }
    std::string_view NameOf(int64_t value) const;  // empty when out of range
    int IndexOf(std::string_view ident) const;  // -1 when unknown (case-insensitive)
};

// Booleans as an enumeration ("False", "True").
const TEnumType& BooleanEnumType();

// Declares the identifiers of an enumeration (at namespace scope, in the
// enum's namespace) so properties of that type find them.
#define QMX_ENUM_NAMES(Enum, ...)                                                     \
    inline constexpr std::string_view qmxEnumNames_##Enum[] = {__VA_ARGS__};          \
    inline constexpr ::qmx::TEnumType qmxEnumType_##Enum{#Enum, qmxEnumNames_##Enum}; \
    constexpr const ::qmx::TEnumType& EnumTypeInfo(Enum) { return qmxEnumType_##Enum; }

// A set of enumeration values, as a bit mask of at most 64 elements.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items) bits_ |= Bit(e);
    }
    static constexpr TSet FromBits(uint64_t bits) {
        TSet s;
        s.bits_ = bits;
        return s;
    }
    constexpr uint64_t Bits() const { return bits_; }
    constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TSet& Include(E e) {
        bits_ |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        bits_ &= ~Bit(e);
        return *this;
    }
    constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
    constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
    constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr uint64_t Bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
    uint64_t bits_ = 0;
};

// Integer types whose values have names in the stream (colours "clRed",
// cursors "crDefault", ...): written as the identifier when one matches.
struct TIdentMapEntry {
    int64_t Value;
    std::string_view Name;
};
struct TIntegerType {
    std::string_view Name;
    std::span<const TIdentMapEntry> Idents;
    bool IdentToInt(std::string_view ident, int64_t& value) const;  // case-insensitive
    bool IntToIdent(int64_t value, std::string_view& ident) const;
};

// ---- events ------------------------------------------------------------------
// An event handler as the stream sees it: the handler's name (written as an
// identifier) and the bound callable (a std::function of the event's own type,
// empty when the name has not been resolved to code).
struct TMethod {
    std::string Name;
    std::any Code;
    bool Assigned() const { return !Name.empty() || Code.has_value(); }
};

// Event member: a std::function plus the name it was stored under.
template <class Sig>
class TEvent;
template <class R, class... A>
class TEvent<R(A...)> {
public:
    using Function = std::function<R(A...)>;
    TEvent() = default;
    TEvent(Function f, std::string name = {}) : Name(std::move(name)), Fn(std::move(f)) {}
    TEvent& operator=(Function f) {
        Fn = std::move(f);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(Fn); }
    R operator()(A... args) const { return Fn(std::forward<A>(args)...); }
    std::string Name;
    Function Fn;
};

// ---- properties ----------------------------------------------------------------
struct TPropInfo {
    std::string Name;
    TTypeKind Kind = TTypeKind::tkUnknown;
    TFloatType FloatType = TFloatType::ftDouble;
    const TEnumType* EnumType = nullptr;  // enumeration, or set element type
    const TIntegerType* IntegerType = nullptr;  // identifiers of an integer type
    // Class of an object property (resolved late so classes may refer to each other).
    const TClassInfo& (*PropClass)() = nullptr;

    // Stream default: ordinal value, float or string; none means "always write".
    std::optional<int64_t> OrdDefault;
    std::optional<double> FloatDefault;
    std::optional<std::string> StrDefault;
    bool AlwaysWrite = false;  // NoDefault() on a float, string or event
    std::function<bool(const TObject&)> Stored;  // empty: stored

    // Accessors by kind; a missing setter makes the property read-only.
    std::function<int64_t(const TObject&)> GetOrd;  // Integer, Int64, Char, Enumeration, Set (bits), Bool
    std::function<void(TObject&, int64_t)> SetOrd;
    std::function<double(const TObject&)> GetFloat;
    std::function<void(TObject&, double)> SetFloat;
    std::function<std::string(const TObject&)> GetStr;
    std::function<void(TObject&, const std::string&)> SetStr;
    std::function<TObject*(const TObject&)> GetObj;
    std::function<void(TObject&, TObject*)> SetObj;
    std::function<TMethod(const TObject&)> GetMethod;
    std::function<void(TObject&, const TMethod&)> SetMethod;

    bool IsOrdinal() const;
    bool Writable() const;
    bool IsStored(const TObject& obj) const { return !Stored || Stored(obj); }
    // True when the object's value equals the stream default (so it is not written).
    bool IsDefaultValue(const TObject& obj) const;
};

// Creates an instance; `owner` is the owning TComponent for components, the
// TCollection for collection items, and unused otherwise.
using TCreateInstanceFn = TObject* (*)(TObject* owner);

class TClassInfo {
public:
    TClassInfo(std::string name, const TClassInfo* parent, std::vector<TPropInfo> props, TCreateInstanceFn create);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    // Own properties only, in declaration order.
    const std::vector<TPropInfo>& OwnProps() const { return props_; }
    // All published properties, the ancestors' first; a redeclared name
    // replaces the ancestor's entry in place.
    const std::vector<const TPropInfo*>& Props() const { return all_; }
    const TPropInfo* FindProp(std::string_view name) const;  // case-insensitive
    bool InheritsFrom(std::string_view className) const;
    bool InheritsFrom(const TClassInfo& cls) const;
    bool CanCreate() const { return create_ != nullptr; }
    // EClassNotFound-free: raises EInvalidOperation for abstract classes.
    TObject* CreateInstance(TObject* owner) const;

private:
    std::string name_;
    const TClassInfo* parent_;
    std::vector<TPropInfo> props_;
    std::vector<const TPropInfo*> all_;
    TCreateInstanceFn create_;
};

// ---- class registry --------------------------------------------------------------
class TClassRegistry {
public:
    TClassRegistry() = default;
    // Registering the same class again is harmless; another class under a
    // registered name raises EInvalidOperation ("Class X already registered").
    void RegisterClass(const TClassInfo& cls);
    void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
    // Registers under another name (old stream names).
    void RegisterClassAlias(const TClassInfo& cls, std::string_view alias);
    void UnRegisterClass(const TClassInfo& cls);
    // nullptr when unknown (case-insensitive).
    const TClassInfo* GetClass(std::string_view name) const;
    // EClassNotFound "Class X not found" when unknown.
    const TClassInfo& FindClass(std::string_view name) const;
    // Creates an instance of the named class (EClassNotFound, EInvalidOperation when abstract).
    TObject* CreateInstance(std::string_view name, TObject* owner) const;
    template <class T>
    void Register() {
        RegisterClass(T::StaticClassInfo());
    }

private:
    struct Entry {
        std::string name;
        const TClassInfo* cls;
    };
    std::vector<Entry> entries_;
};

// ---- access by name --------------------------------------------------------------
const TPropInfo* GetPropInfo(const TObject& obj, std::string_view name);  // nullptr when none
const TPropInfo& FindPropInfo(const TObject& obj, std::string_view name);  // EPropertyError when none
bool IsPublishedProp(const TObject& obj, std::string_view name);
TTypeKind PropType(const TObject& obj, std::string_view name);  // EPropertyError
// Class-name check of an object property's class.
bool PropIsType(const TObject& obj, std::string_view name, TTypeKind kind);

// The getters/setters raise EPropertyError when the property is missing, of
// another kind or read-only.
int64_t GetOrdProp(const TObject& obj, std::string_view name);
void SetOrdProp(TObject& obj, std::string_view name, int64_t value);
double GetFloatProp(const TObject& obj, std::string_view name);
void SetFloatProp(TObject& obj, std::string_view name, double value);
// Strings; a Char property reads and takes one character.
std::string GetStrProp(const TObject& obj, std::string_view name);
void SetStrProp(TObject& obj, std::string_view name, const std::string& value);
// Enumeration/boolean by identifier; sets as "a,b" (no brackets, like the runtime).
std::string GetEnumProp(const TObject& obj, std::string_view name);
void SetEnumProp(TObject& obj, std::string_view name, std::string_view ident);
std::string GetSetProp(const TObject& obj, std::string_view name, bool brackets = false);
void SetSetProp(TObject& obj, std::string_view name, std::string_view value);
TObject* GetObjectProp(const TObject& obj, std::string_view name);
void SetObjectProp(TObject& obj, std::string_view name, TObject* value);
TMethod GetMethodProp(const TObject& obj, std::string_view name);
void SetMethodProp(TObject& obj, std::string_view name, const TMethod& value);
// Any property as text (for property editors and diagnostics).
std::string GetPropValueText(const TObject& obj, const TPropInfo& prop);

// Set <-> text helpers shared by the stream code.
std::string SetToString(const TEnumType& type, uint64_t bits, bool brackets);
uint64_t StringToSet(const TEnumType& type, std::string_view text);  // EPropertyError on unknown names

// ---- builder ---------------------------------------------------------------------
namespace typinfo_detail {

TComponent* AsComponent(TObject* obj);  // nullptr when not a component
TCollection* AsCollection(TObject* obj);  // nullptr when not a collection

template <class T, class Acc>
decltype(auto) Get(const T& obj, const Acc& acc) {
    return std::invoke(acc, obj);
}

template <class T, class V, class Acc>
void Set(T& obj, const Acc& acc, V&& value) {
    if constexpr (std::is_member_object_pointer_v<Acc>) {
        using M = std::remove_cvref_t<decltype(obj.*acc)>;
        obj.*acc = static_cast<M>(std::forward<V>(value));
    } else if constexpr (std::is_member_function_pointer_v<Acc>) {
        (obj.*acc)(std::forward<V>(value));
    } else {
        acc(obj, std::forward<V>(value));
    }
}

// Value type a setter takes (for converting stored int64/double back).
template <class T, class Acc>
struct GetterResult {
    using type = std::remove_cvref_t<std::invoke_result_t<const Acc&, const T&>>;
};

// double → the accessor's type without undefined conversions: a float
// overflows to infinity, an integer saturates (NaN gives 0).
template <class V>
V FromDouble(double v) {
    if constexpr (std::is_same_v<V, float>) {
        if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
        if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
        return static_cast<float>(v);
    } else if constexpr (std::is_integral_v<V>) {
        if (!(v == v)) return V{};
        if (v <= static_cast<double>(std::numeric_limits<V>::min())) return std::numeric_limits<V>::min();
        if (v >= static_cast<double>(std::numeric_limits<V>::max())) return std::numeric_limits<V>::max();
        return static_cast<V>(v);
    } else {
        return static_cast<V>(v);
    }
}

template <class P>
TObject* ObjPtr(const P& p) {
    if constexpr (std::is_pointer_v<P>) {
        return const_cast<TObject*>(static_cast<const TObject*>(p));
    } else if constexpr (requires { p.get(); }) {
        return const_cast<TObject*>(static_cast<const TObject*>(p.get()));
    } else {
        return const_cast<TObject*>(static_cast<const TObject*>(&p));
    }
}

template <class P>
struct Pointee {
    using type = std::remove_cvref_t<P>;
};
template <class P>
struct Pointee<P*> {
    using type = std::remove_cv_t<P>;
};
template <class P>
struct Pointee<std::unique_ptr<P>> {
    using type = P;
};

template <class E>
struct SetElement;
template <class E>
struct SetElement<TSet<E>> {
    using type = E;
};

template <class T>
TObject* CreateFor(TObject* owner) {
    if constexpr (std::is_abstract_v<T>) {
        return nullptr;
    } else if constexpr (std::is_constructible_v<T, TComponent*>) {
        return new T(AsComponent(owner));
    } else if constexpr (std::is_constructible_v<T, TCollection*>) {
        return new T(AsCollection(owner));
    } else if constexpr (std::is_default_constructible_v<T>) {
        return new T();
    } else {
        return nullptr;
    }
}
template <class T>
constexpr TCreateInstanceFn CreatorFor() {
    if constexpr (std::is_abstract_v<T> ||
                  !(std::is_constructible_v<T, TComponent*> || std::is_constructible_v<T, TCollection*> ||
                    std::is_default_constructible_v<T>)) {
        return nullptr;
    } else {
        return &CreateFor<T>;
    }
}

}  // namespace typinfo_detail

template <class T>
class TClassBuilder {
public:
    TClassBuilder(std::string name, const TClassInfo* parent) : name_(std::move(name)), parent_(parent) {}

    // ---- ordinal kinds ----
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Int(std::string name, G get, S set = nullptr) {
        return Ordinal(std::move(name), TTypeKind::tkInteger, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Int64(std::string name, G get, S set = nullptr) {
        return Ordinal(std::move(name), TTypeKind::tkInt64, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Char(std::string name, G get, S set = nullptr) {
        return Ordinal(std::move(name), TTypeKind::tkChar, get, set);
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Bool(std::string name, G get, S set = nullptr) {
        Ordinal(std::move(name), TTypeKind::tkBool, get, set);
        Last().EnumType = &BooleanEnumType();
        return *this;
    }
    // Enumeration; identifiers from QMX_ENUM_NAMES of the accessor's type
    // (EnumOf names the type explicitly).
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Enum(std::string name, G get, S set = nullptr) {
        using E = typename typinfo_detail::GetterResult<T, G>::type;
        return EnumOf(std::move(name), EnumTypeInfo(E{}), get, set);
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& EnumOf(std::string name, const TEnumType& type, G get, S set = nullptr) {
        Ordinal(std::move(name), TTypeKind::tkEnumeration, get, set);
        Last().EnumType = &type;
        return *this;
    }
    // Set of an enumeration: accessor of type TSet<E>, or an integer bit mask
    // with the element type given.
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Set(std::string name, G get, S set = nullptr) {
        using V = typename typinfo_detail::GetterResult<T, G>::type;
        using E = typename typinfo_detail::SetElement<V>::type;
        return SetOf(std::move(name), EnumTypeInfo(E{}), get, set);
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& SetOf(std::string name, const TEnumType& type, G get, S set = nullptr) {
        Ordinal(std::move(name), TTypeKind::tkSet, get, set);
        Last().EnumType = &type;
        return *this;
    }

    // ---- floats ----
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Float(std::string name, G get, S set = nullptr, TFloatType type = TFloatType::ftDouble) {
        TPropInfo p;
        p.Name = std::move(name);
        p.Kind = TTypeKind::tkFloat;
        p.FloatType = type;
        p.GetFloat = [get](const TObject& o) {
            return static_cast<double>(typinfo_detail::Get(static_cast<const T&>(o), get));
        };
        if constexpr (kHasSetter<G, S>) {
            auto s = PickSetter(get, set);
            p.SetFloat = [s](TObject& o, double v) {
                using V = typename typinfo_detail::GetterResult<T, G>::type;
                typinfo_detail::Set(static_cast<T&>(o), s, typinfo_detail::FromDouble<V>(v));
            };
        }
        return Add(std::move(p));
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& DateTime(std::string name, G get, S set = nullptr) {
        return Float(std::move(name), get, set, TFloatType::ftDateTime);
    }

    // ---- strings ----
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Str(std::string name, G get, S set = nullptr) {
        TPropInfo p;
        p.Name = std::move(name);
        p.Kind = TTypeKind::tkString;
        p.GetStr = [get](const TObject& o) { return std::string(typinfo_detail::Get(static_cast<const T&>(o), get)); };
        if constexpr (kHasSetter<G, S>) {
            auto s = PickSetter(get, set);
            p.SetStr = [s](TObject& o, const std::string& v) { typinfo_detail::Set(static_cast<T&>(o), s, v); };
        }
        return Add(std::move(p));
    }

    // ---- objects ----
    // Getter returning a pointer, a unique_ptr or a reference; the setter
    // (optional: nested objects are filled in place) takes the class's pointer.
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Obj(std::string name, G get, S set = nullptr) {
        using R = typename typinfo_detail::GetterResult<T, G>::type;
        using C = typename typinfo_detail::Pointee<R>::type;
        TPropInfo p;
        p.Name = std::move(name);
        p.Kind = TTypeKind::tkClass;
        p.PropClass = &C::StaticClassInfo;
        p.GetObj = [get](const TObject& o) {
            return typinfo_detail::ObjPtr(typinfo_detail::Get(static_cast<const T&>(o), get));
        };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            p.SetObj = [set](TObject& o, TObject* v) {
                C* c = v ? dynamic_cast<C*>(v) : nullptr;
                if (v && !c) throw EPropertyError("Invalid property value");
                typinfo_detail::Set(static_cast<T&>(o), set, c);
            };
        }
        return Add(std::move(p));
    }

    // ---- events ----
    // A TEvent<Sig> data member, or a getter/setter pair of TMethod.
    template <class M>
    TClassBuilder& Event(std::string name, M T::*member) {
        using Fn = typename M::Function;
        TPropInfo p;
        p.Name = std::move(name);
        p.Kind = TTypeKind::tkMethod;
        p.GetMethod = [member](const TObject& o) {
            const M& e = static_cast<const T&>(o).*member;
            TMethod m;
            m.Name = e.Name;
            if (e.Fn) m.Code = e.Fn;
            return m;
        };
        p.SetMethod = [member](TObject& o, const TMethod& m) {
            M& e = static_cast<T&>(o).*member;
            e.Name = m.Name;
            if (!m.Code.has_value()) {
                e.Fn = nullptr;
            } else if (const Fn* f = std::any_cast<Fn>(&m.Code)) {
                e.Fn = *f;
            } else {
                throw EPropertyError("Invalid property value");
            }
        };
        return Add(std::move(p));
    }
    TClassBuilder& Method(std::string name, std::function<TMethod(const T&)> get,
                          std::function<void(T&, const TMethod&)> set) {
        TPropInfo p;
        p.Name = std::move(name);
        p.Kind = TTypeKind::tkMethod;
        p.GetMethod = [get](const TObject& o) { return get(static_cast<const T&>(o)); };
        if (set) p.SetMethod = [set](TObject& o, const TMethod& m) { set(static_cast<T&>(o), m); };
        return Add(std::move(p));
    }

    // ---- modifiers of the property added last ----
    template <class V>
    TClassBuilder& Default(V value) {
        TPropInfo& p = Last();
        if constexpr (std::is_convertible_v<V, std::string_view> && !std::is_arithmetic_v<V>) {
            p.StrDefault = std::string(std::string_view(value));
        } else if constexpr (requires { value.Bits(); }) {
            p.OrdDefault = static_cast<int64_t>(value.Bits());
        } else if constexpr (std::is_floating_point_v<V>) {
            if (p.Kind == TTypeKind::tkFloat) p.FloatDefault = static_cast<double>(value);
            else p.OrdDefault = static_cast<int64_t>(value);
        } else {
            if (p.Kind == TTypeKind::tkFloat) p.FloatDefault = static_cast<double>(value);
            else p.OrdDefault = static_cast<int64_t>(value);
        }
        return *this;
    }
    // Always written (also 0 / empty).
    TClassBuilder& NoDefault() {
        TPropInfo& p = Last();
        p.OrdDefault.reset();
        p.FloatDefault.reset();
        p.StrDefault.reset();
        p.AlwaysWrite = true;
        return *this;
    }
    TClassBuilder& Stored(std::function<bool(const T&)> pred) {
        Last().Stored = [pred](const TObject& o) { return pred(static_cast<const T&>(o)); };
        return *this;
    }
    TClassBuilder& Stored(bool (T::*pred)() const) {
        Last().Stored = [pred](const TObject& o) { return (static_cast<const T&>(o).*pred)(); };
        return *this;
    }
    TClassBuilder& NotStored() {
        Last().Stored = [](const TObject&) { return false; };
        return *this;
    }
    // Integer values with identifiers (colours, cursors).
    TClassBuilder& Idents(const TIntegerType& type) {
        Last().IntegerType = &type;
        return *this;
    }

    // Builds the metadata (used as `static const TClassInfo info = builder.Build();`).
    TClassInfo Build() {
        return TClassInfo(std::move(name_), parent_, std::move(props_), typinfo_detail::CreatorFor<T>());
    }

private:
    TPropInfo& Last() {
        if (props_.empty()) throw EInvalidOperation("No property to modify");
        return props_.back();
    }
    TClassBuilder& Add(TPropInfo p) {
        props_.push_back(std::move(p));
        return *this;
    }
    // A setter is given, or the getter is a data member (which also sets).
    template <class G, class S>
    static constexpr bool kHasSetter = !std::is_same_v<S, std::nullptr_t> || std::is_member_object_pointer_v<G>;
    template <class G, class S>
    static auto PickSetter(const G& get, const S& set) {
        if constexpr (std::is_same_v<S, std::nullptr_t>) return get;
        else return set;
    }
    template <class G, class S>
    TClassBuilder& Ordinal(std::string name, TTypeKind kind, G get, S set) {
        TPropInfo p;
        p.Name = std::move(name);
        p.Kind = kind;
        p.GetOrd = [get](const TObject& o) {
            const auto& v = typinfo_detail::Get(static_cast<const T&>(o), get);
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (requires { v.Bits(); }) return static_cast<int64_t>(v.Bits());
            else if constexpr (std::is_same_v<V, char>) return static_cast<int64_t>(static_cast<unsigned char>(v));
            else return static_cast<int64_t>(v);
        };
        if constexpr (kHasSetter<G, S>) {
            auto s = PickSetter(get, set);
            p.SetOrd = [s](TObject& o, int64_t v) {
                using V = typename typinfo_detail::GetterResult<T, G>::type;
                if constexpr (requires { V::FromBits(uint64_t{}); })
                    typinfo_detail::Set(static_cast<T&>(o), s, V::FromBits(static_cast<uint64_t>(v)));
                else typinfo_detail::Set(static_cast<T&>(o), s, static_cast<V>(v));
            };
        }
        return Add(std::move(p));
    }

    std::string name_;
    const TClassInfo* parent_;
    std::vector<TPropInfo> props_;
};

// Defines Class::StaticClassInfo(); the property calls go between the two.
#define QMX_BEGIN_CLASS(Class, Parent)                  \
    const ::qmx::TClassInfo& Class::StaticClassInfo() { \
        static const ::qmx::TClassInfo info = ::qmx::TClassBuilder<Class>(#Class, &Parent::StaticClassInfo())
#define QMX_END_CLASS() \
    .Build();           \
    return info;        \
    }

}  // namespace qmx
