/*
 * Reads and writes an object's published properties by name, converts enumeration, set and integer
 * values to and from text, and creates objects from class names. A by-name call goes from the
 * object's ClassInfo() through FindProp, which searches one flattened list of inherited and own
 * properties, to a TPropInfo whose stored accessors do the work. Setters check that the property
 * exists, then its kind, then that it has a setter, before calling that setter. TClassRegistry
 * keeps plain pointers to the metadata, so a TClassInfo must outlive its registrations.
 */
#include "platform/rtl/typinfo.h"

namespace qmx {

std::string_view TEnumType::NameOf(int64_t value) const {
    // The negative test comes first, so the later cast to size_t can't wrap. With three names, 2
    // is the last valid value and 3 gives an empty view.
    if (value < 0 || value >= static_cast<int64_t>(Names.size())) return {};
    return Names[static_cast<size_t>(value)];
}

int TEnumType::IndexOf(std::string_view ident) const {
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], ident)) return static_cast<int>(i);
    return -1;
}

namespace {
// The position is the ordinal, so "False" must stay at 0 and "True" at 1.
constexpr std::string_view kBoolNames[] = {"False", "True"};
constexpr TEnumType kBoolType{"Boolean", kBoolNames};
}  // namespace

const TEnumType& BooleanEnumType() { return kBoolType; }

bool TIntegerType::IdentToInt(std::string_view ident, int64_t& value) const {
    for (const auto& e : Idents)
        if (SameText(e.Name, ident)) {
            // Written only on a match; a failed lookup leaves the caller's variable as it was.
            // IntToIdent does the same.
            value = e.Value;
            return true;
        }
    return false;
}

bool TIntegerType::IntToIdent(int64_t value, std::string_view& ident) const {
    // When two identifiers share a value, the one listed first is returned, so table order decides
    // which name is used.
    for (const auto& e : Idents)
        if (e.Value == value) {
            ident = e.Name;
            return true;
        }
    return false;
}

bool TPropInfo::IsOrdinal() const {
    switch (Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
        case TTypeKind::tkChar:
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
        case TTypeKind::tkBool: return true;
        default: return false;
    }
}

bool TPropInfo::Writable() const {
    switch (Kind) {
        case TTypeKind::tkFloat: return static_cast<bool>(SetFloat);
        case TTypeKind::tkString: return static_cast<bool>(SetStr);
        case TTypeKind::tkClass: return static_cast<bool>(SetObj);
        case TTypeKind::tkMethod: return static_cast<bool>(SetMethod);
        // The ordinal kinds share SetOrd. tkUnknown also lands here and counts as writable only if
        // SetOrd is filled.
        default: return static_cast<bool>(SetOrd);
    }
}

bool TPropInfo::IsDefaultValue(const TObject& obj) const {
    switch (Kind) {
        case TTypeKind::tkFloat:
            if (AlwaysWrite) return false;
            // Without an explicit default, 0.0 is the default. The comparison is exact, and a NaN
            // value never counts as default.
            return GetFloat(obj) == FloatDefault.value_or(0.0);
        case TTypeKind::tkString:
            if (AlwaysWrite) return false;
            return GetStr(obj) == StrDefault.value_or(std::string());
        case TTypeKind::tkMethod:
            if (AlwaysWrite) return false;
            // Only the name decides: a handler bound in code without a name still counts as
            // default.
            return GetMethod(obj).Name.empty();
        case TTypeKind::tkClass: return false;
        // With no OrdDefault the value is never default. AlwaysWrite needs no test because
        // NoDefault() clears OrdDefault.
        default: return OrdDefault.has_value() && GetOrd(obj) == *OrdDefault;
    }
}

// Builds all_, the flattened list that FindProp searches. Its pointers refer to elements of props_
// here and in the ancestors, so props_ must not change after construction and the parent must
// outlive this object. Parent [A, B] with own [b, C] gives [A, b, C], where b is this class's
// entry.
TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, std::vector<TPropInfo> props,
                       TCreateInstanceFn create)
    : name_(std::move(name)), parent_(parent), props_(std::move(props)), create_(create) {
    if (parent_) all_ = parent_->all_;
    for (const TPropInfo& p : props_) {
        bool replaced = false;
        for (auto& existing : all_)
            if (SameText(existing->Name, p.Name)) {
                // Overwriting the slot keeps the ancestor's position. all_ is a copy, so the
                // parent's own list is unaffected.
                existing = &p;
                replaced = true;
                break;
            }
        if (!replaced) all_.push_back(&p);
    }
}

const TPropInfo* TClassInfo::FindProp(std::string_view name) const {
    for (const TPropInfo* p : all_)
        if (SameText(p->Name, name)) return p;
    return nullptr;
}

bool TClassInfo::InheritsFrom(std::string_view className) const {
    // The walk starts at this class, so a class inherits from itself.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (SameText(c->name_, className)) return true;
    return false;
}

bool TClassInfo::InheritsFrom(const TClassInfo& cls) const {
    // Compares metadata addresses, not names, so two classes with equal names stay distinct.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &cls) return true;
    return false;
}

TObject* TClassInfo::CreateInstance(TObject* owner) const {
    // CreatorFor also leaves create_ null for a concrete class that has no usable constructor.
    if (!create_) throw EInvalidOperation("Cannot create an instance of abstract class " + name_);
    TObject* obj = create_(owner);
    if (!obj) throw EInvalidOperation("Cannot create an instance of class " + name_);
    return obj;
}

// ---- registry ----------------------------------------------------------------
void TClassRegistry::RegisterClass(const TClassInfo& cls) { RegisterClassAlias(cls, cls.Name()); }

void TClassRegistry::RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
    // A name clash throws midway, and the classes before it stay registered.
    for (const TClassInfo* c : classes) RegisterClass(*c);
}

// One class may hold several names, but each name, ignoring case, belongs to one class. Repeating
// the same pair does nothing.
void TClassRegistry::RegisterClassAlias(const TClassInfo& cls, std::string_view alias) {
    for (const Entry& e : entries_)
        if (SameText(e.name, alias)) {
            if (e.cls == &cls) return;
            throw EInvalidOperation("Class " + std::string(alias) + " already registered");
        }
    entries_.push_back({std::string(alias), &cls});
}

void TClassRegistry::UnRegisterClass(const TClassInfo& cls) {
    // Removes the class under its aliases too; an unregistered class is ignored.
    std::erase_if(entries_, [&](const Entry& e) { return e.cls == &cls; });
}

const TClassInfo* TClassRegistry::GetClass(std::string_view name) const {
    for (const Entry& e : entries_)
        if (SameText(e.name, name)) return e.cls;
    return nullptr;
}

const TClassInfo& TClassRegistry::FindClass(std::string_view name) const {
    const TClassInfo* c = GetClass(name);
    if (!c) throw EClassNotFound("Class " + std::string(name) + " not found");
    return *c;
}

TObject* TClassRegistry::CreateInstance(std::string_view name, TObject* owner) const {
    return FindClass(name).CreateInstance(owner);
}

// ---- access by name --------------------------------------------------------------
const TPropInfo* GetPropInfo(const TObject& obj, std::string_view name) { return obj.ClassInfo().FindProp(name); }

const TPropInfo& FindPropInfo(const TObject& obj, std::string_view name) {
    const TPropInfo* p = GetPropInfo(obj, name);
    if (!p) throw EPropertyError("Property " + std::string(name) + " does not exist");
    return *p;
}

bool IsPublishedProp(const TObject& obj, std::string_view name) { return GetPropInfo(obj, name) != nullptr; }

TTypeKind PropType(const TObject& obj, std::string_view name) { return FindPropInfo(obj, name).Kind; }

// Compares the kind only, and a missing property raises EPropertyError rather than giving false.
bool PropIsType(const TObject& obj, std::string_view name, TTypeKind kind) { return PropType(obj, name) == kind; }

namespace {

[[noreturn]] void WrongKind(const TPropInfo& p) { throw EPropertyError("Invalid property type: " + p.Name); }
[[noreturn]] void ReadOnly(const TPropInfo& p) { throw EPropertyError("Property " + p.Name + " is read-only"); }

}  // namespace

int64_t GetOrdProp(const TObject& obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    // Must precede the call: the builder fills only the accessors of the property's own kind, and
    // calling an empty std::function throws std::bad_function_call.
    if (!p.IsOrdinal()) WrongKind(p);
    return p.GetOrd(obj);
}

void SetOrdProp(TObject& obj, std::string_view name, int64_t value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (!p.IsOrdinal()) WrongKind(p);
    if (!p.SetOrd) ReadOnly(p);
    p.SetOrd(obj, value);
}

double GetFloatProp(const TObject& obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkFloat) WrongKind(p);
    return p.GetFloat(obj);
}

void SetFloatProp(TObject& obj, std::string_view name, double value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkFloat) WrongKind(p);
    if (!p.SetFloat) ReadOnly(p);
    // Setters made by TClassBuilder narrow through FromDouble, so 1e300 stored in a float member
    // becomes infinity.
    p.SetFloat(obj, value);
}

std::string GetStrProp(const TObject& obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    // The result is one character long even for ordinal 0, which yields a string holding a single
    // NUL.
    if (p.Kind == TTypeKind::tkChar) return std::string(1, static_cast<char>(p.GetOrd(obj)));
    if (p.Kind != TTypeKind::tkString) WrongKind(p);
    return p.GetStr(obj);
}

void SetStrProp(TObject& obj, std::string_view name, const std::string& value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind == TTypeKind::tkChar) {
        if (!p.SetOrd) ReadOnly(p);
        // Only the first character is used, and empty text stores 0. The unsigned cast keeps high
        // bytes positive: 0xE9 becomes 233, not -23 where char is signed.
        p.SetOrd(obj, value.empty() ? 0 : static_cast<unsigned char>(value[0]));
        return;
    }
    if (p.Kind != TTypeKind::tkString) WrongKind(p);
    if (!p.SetStr) ReadOnly(p);
    p.SetStr(obj, value);
}

std::string GetEnumProp(const TObject& obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkEnumeration && p.Kind != TTypeKind::tkBool) WrongKind(p);
    int64_t v = p.GetOrd(obj);
    // Any non-zero ordinal has to become 1 to be found as "True"; a raw 5 would otherwise come out
    // as "5".
    if (p.Kind == TTypeKind::tkBool) v = v ? 1 : 0;
    std::string_view n = p.EnumType->NameOf(v);
    // An enumeration value outside the name table is returned as its decimal number.
    return n.empty() ? IntToStr(v) : std::string(n);
}

void SetEnumProp(TObject& obj, std::string_view name, std::string_view ident) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkEnumeration && p.Kind != TTypeKind::tkBool) WrongKind(p);
    if (!p.SetOrd) ReadOnly(p);
    int i = p.EnumType->IndexOf(ident);
    // Thrown before the setter runs, so an unknown identifier leaves the object unchanged.
    if (i < 0) throw EPropertyError("Invalid property value");
    p.SetOrd(obj, i);
}

// With names a, b, c, bits 5 (binary 101) give "a,c", or "[a,c]" with brackets; an empty set gives
// "" or "[]". Bits without a name are dropped. The limit of 64 keeps the shift within the mask's
// width.
std::string SetToString(const TEnumType& type, uint64_t bits, bool brackets) {
    std::string r;
    for (int i = 0; i < type.Count() && i < 64; ++i)
        if (bits & (uint64_t{1} << i)) {
            if (!r.empty()) r += ',';
            r += type.Names[static_cast<size_t>(i)];
        }
    return brackets ? "[" + r + "]" : r;
}

// Inverse of SetToString: "[a, c]" over names a, b, c sets bits 0 and 2, giving 5. Each bracket is
// optional, blank text gives 0, and a repeated name sets the same bit again.
uint64_t StringToSet(const TEnumType& type, std::string_view text) {
    std::string t = Trim(text);
    // The view s points into t, so t has to live until the loop ends.
    std::string_view s = t;
    if (!s.empty() && s.front() == '[') s.remove_prefix(1);
    if (!s.empty() && s.back() == ']') s.remove_suffix(1);
    uint64_t bits = 0;
    while (!s.empty()) {
        size_t comma = s.find(',');
        std::string item = Trim(s.substr(0, comma));
        // Without a comma the item was the whole remainder, and the empty view ends the loop.
        s = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
        // Tolerates stray commas, as in "a,,c" or "a,".
        if (item.empty()) continue;
        int i = type.IndexOf(item);
        if (i < 0 || i >= 64) throw EPropertyError("Invalid property element: " + item);
        bits |= uint64_t{1} << i;
    }
    return bits;
}

std::string GetSetProp(const TObject& obj, std::string_view name, bool brackets) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkSet) WrongKind(p);
    return SetToString(*p.EnumType, static_cast<uint64_t>(p.GetOrd(obj)), brackets);
}

void SetSetProp(TObject& obj, std::string_view name, std::string_view value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkSet) WrongKind(p);
    if (!p.SetOrd) ReadOnly(p);
    // The text is parsed in full before the setter is called, so a bad element leaves the property
    // untouched.
    p.SetOrd(obj, static_cast<int64_t>(StringToSet(*p.EnumType, value)));
}

TObject* GetObjectProp(const TObject& obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkClass) WrongKind(p);
    return p.GetObj(obj);
}

void SetObjectProp(TObject& obj, std::string_view name, TObject* value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkClass) WrongKind(p);
    // The builder creates SetObj only when a setter is passed explicitly, even if the getter is a
    // data member.
    if (!p.SetObj) ReadOnly(p);
    p.SetObj(obj, value);
}

TMethod GetMethodProp(const TObject& obj, std::string_view name) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkMethod) WrongKind(p);
    return p.GetMethod(obj);
}

void SetMethodProp(TObject& obj, std::string_view name, const TMethod& value) {
    const TPropInfo& p = FindPropInfo(obj, name);
    if (p.Kind != TTypeKind::tkMethod) WrongKind(p);
    if (!p.SetMethod) ReadOnly(p);
    // For a TEvent member, a value with empty Code stores the name and clears the bound function.
    p.SetMethod(obj, value);
}

std::string GetPropValueText(const TObject& obj, const TPropInfo& p) {
    switch (p.Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64: {
            int64_t v = p.GetOrd(obj);
            std::string_view ident;
            // A named value is shown by its identifier; the number is used only when none matches.
            if (p.IntegerType && p.IntegerType->IntToIdent(v, ident)) return std::string(ident);
            return IntToStr(v);
        }
        case TTypeKind::tkChar: return std::string(1, static_cast<char>(p.GetOrd(obj)));
        case TTypeKind::tkEnumeration:
        // Looks the property up again by name, so obj's class must publish it or EPropertyError is
        // raised.
        case TTypeKind::tkBool: return GetEnumProp(obj, p.Name);
        case TTypeKind::tkSet: return SetToString(*p.EnumType, static_cast<uint64_t>(p.GetOrd(obj)), true);
        case TTypeKind::tkFloat: return FloatToStr(p.GetFloat(obj), TFormatSettings::Invariant());
        case TTypeKind::tkString: return p.GetStr(obj);
        case TTypeKind::tkMethod: return p.GetMethod(obj).Name;
        case TTypeKind::tkClass: {
            TObject* o = p.GetObj(obj);
            // A null object gives empty text; otherwise the class name appears in parentheses,
            // such as "(TLabel)".
            return o ? "(" + o->ClassName() + ")" : "";
        }
        default: return {};
    }
}

}  // namespace qmx
