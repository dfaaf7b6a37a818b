/*
 * Reads and writes component trees as tagged binary data, driven by the published property tables.
 * A component is stored as an optional prefix, class name, name, property list and child list,
 * each list closed by a zero byte. Reading recurses from ReadRootComponent through the virtual
 * ReadState into ReadData, which reads the properties and then the children. References to other
 * components are queued on the way and set once the tree is complete, before Loaded is called.
 * Writing takes the mirrored path through WriteState and WriteData. Scope guards restore the
 * current owner, parent and property path at each level, also when an error passes through.
 */
#include "platform/components/component_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/rtl/streams.h"
#include "platform/components/strings.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Structural damage: the stream cannot be followed any further, so no error
// handler may skip it.
class EMalformedStream : public EReadError {
public:
    using EReadError::EReadError;
};
// A property error that was already offered to the error handler (and not
// handled); outer levels pass it on unchanged.
class EPropertyReadError : public EReadError {
public:
    using EReadError::EReadError;
};

const char* const kInvalidValue = "Invalid property value";

// Being noreturn, it can end the default branch of a switch in functions that must return a value.
[[noreturn]] void PropValueError() { throw EReadError(kInvalidValue); }

// Includes vaInt64, so code that needs 32 bits has to exclude that marker itself, as ReadInteger
// and ReadPrefix do.
bool IsIntegerValue(TValueType t) {
    return t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32 || t == TValueType::vaInt64;
}
bool IsNumericValue(TValueType t) {
    switch (t) {
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
        case TValueType::vaInt64:
        case TValueType::vaExtended:
        case TValueType::vaDouble:
        case TValueType::vaSingle:
        case TValueType::vaCurrency:
        case TValueType::vaDate: return true;
        default: return false;
    }
}
bool IsStringValue(TValueType t) {
    return t == TValueType::vaString || t == TValueType::vaLString || t == TValueType::vaWString ||
        t == TValueType::vaUTF8String;
}
// True, False, nil and Null are stored as bare markers without text, yet they count as identifiers
// because ReadIdent turns them back into names.
bool IsIdentValue(TValueType t) {
    return t == TValueType::vaIdent || t == TValueType::vaFalse || t == TValueType::vaTrue || t == TValueType::vaNil ||
        t == TValueType::vaNull;
}
// The cast matters where char is signed: byte 0xE9 would be negative there and pass as less than
// 0x80.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Watches the components read so far: one that is freed during the read
// (a failed child, a component freed by a setter or by Loaded) leaves the
// lists before anything touches it again.
class TReader::LoadTracker : public TComponent {
public:
    // Has no owner and owns nothing; it hears of components only through the links that Track sets
    // up.
    explicit LoadTracker(TReader& reader) : TComponent(nullptr), reader_(reader) {}

protected:
    // Called from the destructor of a tracked component. The pointer is only compared, not
    // followed, since the derived parts of the object are already gone. With current_ cleared,
    // ReadClassProp queues no further references for it.
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == opRemove && component) {
            std::erase(reader_.loaded_, component);
            std::erase_if(reader_.fixups_, [&](const Fixup& f) { return f.component == component; });
            if (reader_.current_ == component) reader_.current_ = nullptr;
        }
        TComponent::Notification(component, operation);
    }

private:
    TReader& reader_;
};

// =============================================================================
// TReader
// =============================================================================
TReader::TReader(TStream& stream, const TClassRegistry& registry)
    : TFiler(stream), registry_(registry), tracker_(std::make_unique<LoadTracker>(*this)) {}

// Cuts the links before the tracker goes; its own destructor would otherwise send opRemove to each
// component still linked to it.
TReader::~TReader() { UntrackAll(); }

void TReader::Malformed(const std::string& what) { throw EMalformedStream(what); }

// A negative rest has to be caught before the cast, where -1 would become a huge unsigned number
// and let any size through.
void TReader::CheckAvailable(uint64_t bytes) {
    int64_t left = stream_.Remaining();
    if (left < 0 || bytes > static_cast<uint64_t>(left)) Malformed("Stream read error");
}

// Checking first turns a short stream into EMalformedStream, which ReadProperty passes on without
// offering it to OnError.
void TReader::ReadRaw(void* buffer, size_t count) {
    CheckAvailable(count);
    stream_.ReadBuffer(buffer, count);
}

// A seek delivers no data that could show a shortfall, so the distance is checked against the rest
// of the stream beforehand.
void TReader::SkipBytes(uint64_t bytes) {
    CheckAvailable(bytes);
    stream_.Seek(static_cast<int64_t>(bytes), TSeekOrigin::soCurrent);
}

// A 32-bit length of units of unitSize bytes, checked against what is left.
uint32_t TReader::ReadLength(uint64_t unitSize) {
    int32_t n = 0;
    ReadRaw(&n, 4);
    // Callers allocate a buffer of the returned size, so the claim is tested first: a length of
    // 2,000,000,000 with 100 bytes left fails here without any memory being requested.
    if (n < 0) Malformed("Invalid stream format");
    CheckAvailable(static_cast<uint64_t>(n) * unitSize);
    return static_cast<uint32_t>(n);
}

// Bounds the recursion, and with it the stack, that a deeply nested stream can use. The counter
// rises only after the test, so a throw here leaves nothing to undo.
void TReader::EnterNesting() {
    if (depth_ >= MaxDepth) Malformed("Invalid stream format: nesting too deep");
    ++depth_;
}

namespace {
// Only lowers the counter; EnterNesting has raised it before the guard is constructed.
struct NestingGuard {
    explicit NestingGuard(int& depth) : depth_(depth) {}
    ~NestingGuard() { --depth_; }
    int& depth_;
};
}  // namespace

// Expands to two statements and a local variable. It needs a braced block of its own, and the
// level lasts until that block ends.
#define QMX_NESTED() \
    EnterNesting();  \
    NestingGuard nestingGuard_(depth_)

// ---- values ----------------------------------------------------------------------
TValueType TReader::ReadValue() {
    uint8_t b = 0;
    ReadRaw(&b, 1);
    // Only bytes above the highest known type are refused here; whether the type fits the property
    // is decided by the caller.
    if (b > kMaxValueType) Malformed("Invalid stream format");
    return static_cast<TValueType>(b);
}

// Peeks by reading and stepping back one byte. An unknown marker is therefore reported as damage
// even when it is only looked at.
TValueType TReader::NextValue() {
    TValueType t = ReadValue();
    stream_.Seek(-1, TSeekOrigin::soCurrent);
    return t;
}

void TReader::CheckValue(TValueType expected) {
    // Tested by peeking, so after a mismatch the marker is still unread.
    if (NextValue() != expected) PropValueError();
    ReadValue();
}

// Looks at the raw byte: a component's prefix (0xF0..) is no value type.
bool TReader::EndOfList() {
    uint8_t b = 0;
    ReadRaw(&b, 1);
    // The byte goes back, which means the caller must still consume the end marker after its loop.
    stream_.Seek(-1, TSeekOrigin::soCurrent);
    return b == 0;
}

void TReader::ReadListBegin() { CheckValue(TValueType::vaList); }
void TReader::ReadListEnd() { CheckValue(TValueType::vaNull); }

void TReader::ReadSignature() {
    char sig[4];
    if (stream_.Remaining() < 4) Malformed("Invalid stream format");
    stream_.ReadBuffer(sig, 4);
    if (std::string_view(sig, 4) != kFilerSignature) Malformed("Invalid stream format");
}

// A component may start with a prefix byte whose upper half is 0xF, or directly with the length
// byte of its class name. 0xF2 yields flag bits 2, whereas 0x07 is the length of a seven-letter
// name and is put back. The outputs are reset first so that a missing prefix means no flags and
// position 0.
void TReader::ReadPrefix(TFilerFlags& flags, int& childPos) {
    flags = {};
    childPos = 0;
    uint8_t b = 0;
    CheckAvailable(1);
    stream_.ReadBuffer(&b, 1);
    if ((b & 0xF0) != 0xF0) {
        stream_.Seek(-1, TSeekOrigin::soCurrent);
        return;
    }
    flags = TFilerFlags::FromBits(b & 0x07);
    if (flags.Contains(ffChildPos)) {
        // Tested here because ReadInteger would raise an ordinary property error, and a bad child
        // position means that the stream can no longer be followed.
        if (!IsIntegerValue(NextValue()) || NextValue() == TValueType::vaInt64) Malformed("Invalid stream format");
        childPos = ReadInteger();
    }
}

// Accepts each stored width and widens it with its sign, so vaInt8 followed by 0xFF gives -1. On
// another type the marker has already been consumed when the error is raised; ReadProperty
// recovers by going back to the start of the value.
int64_t TReader::ReadInt64() {
    switch (ReadValue()) {
        case TValueType::vaInt8: {
            int8_t v;
            ReadRaw(&v, 1);
            return v;
        }
        case TValueType::vaInt16: {
            int16_t v;
            ReadRaw(&v, 2);
            return v;
        }
        case TValueType::vaInt32: {
            int32_t v;
            ReadRaw(&v, 4);
            return v;
        }
        case TValueType::vaInt64: {
            int64_t v;
            ReadRaw(&v, 8);
            return v;
        }
        default: PropValueError();
    }
}

int32_t TReader::ReadInteger() {
    // Goes by the marker, not the number: even a small value stored as vaInt64 is refused. What
    // remains fits 32 bits, so the cast loses nothing.
    if (NextValue() == TValueType::vaInt64) PropValueError();
    return static_cast<int32_t>(ReadInt64());
}

double TReader::ReadFloat() {
    TValueType t = NextValue();
    // Whole numbers are valid for float properties. The marker is still unread at this point, as
    // ReadInt64 needs it.
    if (IsIntegerValue(t)) return static_cast<double>(ReadInt64());
    ReadValue();
    switch (t) {
        case TValueType::vaExtended: {
            uint8_t b[10];
            ReadRaw(b, 10);
            return ExtendedBytesToDouble(b);
        }
        case TValueType::vaDouble:
        case TValueType::vaDate: {
            double v;
            ReadRaw(&v, 8);
            return v;
        }
        case TValueType::vaSingle: {
            float v;
            ReadRaw(&v, 4);
            return v;
        }
        case TValueType::vaCurrency: {
            int64_t v;
            ReadRaw(&v, 8);
            // Stored as a count of ten-thousandths: 12345 gives 1.2345.
            return static_cast<double>(v) / 10000.0;
        }
        default: PropValueError();
    }
}

float TReader::ReadSingle() { return static_cast<float>(ReadFloat()); }
double TReader::ReadCurrency() { return ReadFloat(); }
TDateTime TReader::ReadDate() { return ReadFloat(); }

// A one-byte length followed by that many bytes, so at most 255. The bytes are returned
// unconverted; ReadString applies the code page where one is needed.
std::string TReader::ReadStr() {
    uint8_t len = 0;
    ReadRaw(&len, 1);
    std::string s(len, '\0');
    if (len) ReadRaw(s.data(), len);
    return s;
}

// Returns UTF-8 whatever the stored form. The two byte-string forms are converted from CodePage,
// vaUTF8String is taken as it stands, and vaWString is converted from UTF-16.
std::string TReader::ReadString() {
    switch (NextValue()) {
        case TValueType::vaString: ReadValue(); return AnsiToUtf8(ReadStr(), CodePage);
        case TValueType::vaLString: {
            ReadValue();
            std::string s(ReadLength(1), '\0');
            if (!s.empty()) ReadRaw(s.data(), s.size());
            return AnsiToUtf8(s, CodePage);
        }
        case TValueType::vaUTF8String: {
            ReadValue();
            std::string s(ReadLength(1), '\0');
            if (!s.empty()) ReadRaw(s.data(), s.size());
            return s;
        }
        case TValueType::vaWString: {
            ReadValue();
            // The stored length counts 16-bit units, so three units take six bytes.
            std::string s(size_t{ReadLength(2)} * 2, '\0');
            if (!s.empty()) ReadRaw(s.data(), s.size());
            return Utf16LEBytesToUtf8(s);
        }
        default: PropValueError();
    }
}

// The bare markers come back as text, which lets callers look up "True" or "nil" in the same way
// as any other name.
std::string TReader::ReadIdent() {
    switch (ReadValue()) {
        case TValueType::vaIdent: return ReadStr();
        case TValueType::vaFalse: return "False";
        case TValueType::vaTrue: return "True";
        case TValueType::vaNil: return "nil";
        case TValueType::vaNull: return "Null";
        default: PropValueError();
    }
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
        case TValueType::vaFalse: return false;
        case TValueType::vaTrue: return true;
        default: PropValueError();
    }
}

// A short string is used as raw bytes, since a round trip through UTF-8 could turn one byte into
// several. Other forms are converted to CodePage first. In both cases exactly one byte must
// result, so an empty or longer string is refused.
char TReader::ReadChar() {
    std::string s;
    if (NextValue() == TValueType::vaString) {
        ReadValue();
        s = ReadStr();  // the character's own byte
    } else {
        s = Utf8ToAnsi(ReadString(), CodePage);
    }
    if (s.size() != 1) PropValueError();
    return s[0];
}

uint64_t TReader::ReadSet(const TEnumType& type) {
    if (ReadValue() != TValueType::vaSet) PropValueError();
    // All names are read first so an unknown one leaves the stream at the
    // end of the value.
    uint64_t bits = 0;
    bool bad = false;
    for (;;) {
        std::string name = ReadStr();
        // A zero-length name ends the set.
        if (name.empty()) break;
        int i = type.IndexOf(name);
        // The name's place in the enumeration is its bit: index 2 sets the value 4. Indexes from
        // 64 up are refused because a 64-bit shift by that much is undefined.
        if (i < 0 || i >= 64) bad = true;
        else bits |= uint64_t{1} << i;
    }
    if (bad) PropValueError();
    return bits;
}

std::string TReader::ReadBinary() {
    if (ReadValue() != TValueType::vaBinary) PropValueError();
    std::string s(ReadLength(1), '\0');
    if (!s.empty()) ReadRaw(s.data(), s.size());
    return s;
}

// Steps over exactly one value, marker included, without storing it. Error recovery and the
// skipping of unknown components depend on it stopping at the first byte after the value.
void TReader::SkipValue() {
    switch (ReadValue()) {
        case TValueType::vaNull:
        case TValueType::vaFalse:
        case TValueType::vaTrue:
        case TValueType::vaNil: return;
        case TValueType::vaList: {
            // Lists can contain lists, so each level counts towards the depth limit.
            QMX_NESTED();
            while (!EndOfList()) SkipValue();
            ReadValue();
            return;
        }
        case TValueType::vaInt8: SkipBytes(1); return;
        case TValueType::vaInt16: SkipBytes(2); return;
        case TValueType::vaInt32:
        case TValueType::vaSingle: SkipBytes(4); return;
        case TValueType::vaInt64:
        case TValueType::vaCurrency:
        case TValueType::vaDate:
        case TValueType::vaDouble: SkipBytes(8); return;
        case TValueType::vaExtended: SkipBytes(10); return;
        case TValueType::vaString:
        case TValueType::vaIdent: {
            uint8_t len = 0;
            ReadRaw(&len, 1);
            SkipBytes(len);
            return;
        }
        case TValueType::vaLString:
        case TValueType::vaUTF8String:
        case TValueType::vaBinary: SkipBytes(ReadLength(1)); return;
        // ReadLength returns units here and the skip needs bytes, hence the doubling.
        case TValueType::vaWString: SkipBytes(uint64_t{ReadLength(2)} * 2); return;
        case TValueType::vaSet:
            // A set stores no overall length, so its names are stepped over one by one until the
            // empty one.
            for (;;) {
                uint8_t len = 0;
                ReadRaw(&len, 1);
                if (len == 0) return;
                SkipBytes(len);
            }
        case TValueType::vaCollection: SkipCollection(); return;
    }
}

// After the vaCollection marker: items (each an optional order value and a
// property list) up to the end marker.
void TReader::SkipCollection() {
    QMX_NESTED();
    while (!EndOfList()) {
        TValueType t = NextValue();
        // The order value is optional. A vaInt64 is not accepted in its place and fails the list
        // test on the next line.
        if (t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32) SkipValue();
        if (ReadValue() != TValueType::vaList) Malformed("Invalid stream format");
        while (!EndOfList()) {
            ReadStr();
            SkipValue();
        }
        ReadValue();
    }
    ReadValue();
}

// The rest of a component after its names: properties, then children.
void TReader::SkipComponentBody() {
    // Follows the same layout as ReadData. Children must be consumed too, or the enclosing
    // component would take them for its own. The two bare ReadStr calls below step over a child's
    // class name and name.
    QMX_NESTED();
    while (!EndOfList()) {
        ReadStr();
        SkipValue();
    }
    ReadValue();
    while (!EndOfList()) {
        TFilerFlags flags;
        int pos = 0;
        ReadPrefix(flags, pos);
        ReadStr();
        ReadStr();
        SkipComponentBody();
    }
    ReadValue();
}

// ---- properties ---------------------------------------------------------------------
void TReader::ReadProperty(TPersistent& instance) {
    // Both values are restored on every way out. That matters because reading a collection item's
    // property comes back into this method while the outer one is still in progress.
    TValueScope savedPath(propPath_);
    TValueScope savedSteps(path_);
    propPath_ = ReadStr();
    // Kept so that recovery can start again from the value's marker, wherever the failed read
    // stopped.
    const int64_t valueStart = stream_.GetPosition();
    try {
        // "Font.Name": walk the published object properties to the owner of
        // the last name.
        TPersistent* target = &instance;
        std::string_view rest = propPath_;
        // Each pass cuts off one part. "A.B.C" looks up A, then B on the object A returned, and
        // leaves C as the last name.
        for (size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
            std::string part(rest.substr(0, dot));
            rest.remove_prefix(dot + 1);
            const TPropInfo* p = target->ClassInfo().FindProp(part);
            TPersistent* next = nullptr;
            if (p && p->Kind == TTypeKind::tkClass) next = dynamic_cast<TPersistent*>(p->GetObj(*target));
            // An unknown name, a property that holds no object and one whose object is null all
            // end up here.
            if (!next) {
                SkipValue();
                throw EReadError("Property " + propPath_ + " does not exist");
            }
            // The path takes the spelling from the property table. The -1 marks a property step,
            // as opposed to an index into a collection. ResolveFixups replays these steps later.
            path_.push_back({p->Name, -1});
            target = next;
        }
        std::string last(rest);
        if (const TPropInfo* p = target->ClassInfo().FindProp(last)) {
            path_.push_back({p->Name, -1});
            ReadPropValue(*target, *p);
        } else {
            // Not a published property, so the object may still know the name through
            // DefineProperties. The pair is saved because a read callback can itself read
            // properties that get this far.
            TValueScope savedDefined(definedName_);
            TValueScope savedHandled(definedHandled_);
            definedName_ = last;
            definedHandled_ = false;
            target->DefineProperties(*this);
            if (!definedHandled_) {
                SkipValue();
                throw EReadError("Property " + propPath_ + " does not exist");
            }
        }
    } catch (const EMalformedStream&) {
        // Handlers are tried in order, so these specific ones must stand before std::exception,
        // which would otherwise catch them and offer them to OnError.
        throw;
    } catch (const EPropertyReadError&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Running out of memory is not a fault of one property, so it is not offered either.
        throw;
    } catch (const std::exception& e) {
        // Offer the error to the handler; a handled one skips the whole
        // value, however far its reading got.
        if (OnError && OnError(e.what())) {
            // SkipValue can still throw for a damaged value. That error leaves this handler and
            // ends the read even though OnError accepted the first one.
            stream_.SetPosition(valueStart);
            SkipValue();
            return;
        }
        std::string where = instance.GetNamePath();
        // Gives for example "Error reading Form1.Caption: Invalid property value". The type of the
        // exception keeps outer levels from adding their own prefix.
        throw EPropertyReadError("Error reading " + (where.empty() ? "" : where + ".") + propPath_ + ": " + e.what());
    }
}

void TReader::ReadPropValue(TPersistent& instance, const TPropInfo& prop) {
    // Handled before the writability test because an object property needs no setter when the
    // object it already holds is filled in place.
    if (prop.Kind == TTypeKind::tkClass) {
        ReadClassProp(instance, prop);
        return;
    }
    // The marker is only peeked at. Each case below consumes the value itself or skips it before
    // reporting a mismatch, which leaves the stream at the next property.
    const TValueType t = NextValue();
    auto readOnly = [&] {
        SkipValue();
        throw EReadError("Property " + prop.Name + " is read-only");
    };
    if (!prop.Writable()) readOnly();
    switch (prop.Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64: {
            int64_t v = 0;
            // Some integers are stored as named constants; such a name is valid only if the
            // property's integer type can translate it.
            if (t == TValueType::vaIdent) {
                std::string ident = ReadIdent();
                if (!prop.IntegerType || !prop.IntegerType->IdentToInt(ident, v)) PropValueError();
            } else if (IsIntegerValue(t)) {
                v = ReadInt64();
            } else {
                SkipValue();
                PropValueError();
            }
            // Integer properties are 32 bits; unsigned fields take the same bits.
            if (prop.Kind == TTypeKind::tkInteger &&
                (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max()))
                PropValueError();
            // For a tkInteger property -1 and 4294967295 both get this far, while 4294967296 does
            // not. A tkInt64 property takes the full range.
            prop.SetOrd(instance, v);
            return;
        }
        case TTypeKind::tkChar:
            if (!IsStringValue(t)) {
                SkipValue();
                PropValueError();
            }
            // Goes through unsigned char so that byte 0xE9 arrives as 233 and not as -23.
            prop.SetOrd(instance, static_cast<unsigned char>(ReadChar()));
            return;
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkBool: {
            if (!IsIdentValue(t)) {
                SkipValue();
                PropValueError();
            }
            // The position of the name in the type is the ordinal that gets stored; Boolean
            // properties use the same lookup.
            int i = prop.EnumType->IndexOf(ReadIdent());
            if (i < 0) PropValueError();
            prop.SetOrd(instance, i);
            return;
        }
        case TTypeKind::tkSet:
            if (t != TValueType::vaSet) {
                SkipValue();
                PropValueError();
            }
            prop.SetOrd(instance, static_cast<int64_t>(ReadSet(*prop.EnumType)));
            return;
        case TTypeKind::tkFloat:
            if (!IsNumericValue(t)) {
                SkipValue();
                PropValueError();
            }
            if (prop.FloatType == TFloatType::ftCurrency) {
                // Currency holds ten-thousandths in 64 bits: round as it does.
                double scaled = std::nearbyint(ReadFloat() * 10000.0);
                // Written as a negated range so that NaN, for which both comparisons are false, is
                // refused too. For ordinary values the rounding turns 1.23456 into 12346 and then
                // 1.2346.
                if (!(scaled > -9.2233720368547758e18 && scaled < 9.2233720368547758e18)) PropValueError();
                prop.SetFloat(instance, scaled / 10000.0);
                return;
            }
            prop.SetFloat(instance, ReadFloat());
            return;
        case TTypeKind::tkString:
            if (!IsStringValue(t)) {
                SkipValue();
                PropValueError();
            }
            prop.SetStr(instance, ReadString());
            return;
        case TTypeKind::tkMethod: {
            // Nil stands for "no handler" and assigns an empty TMethod.
            if (t == TValueType::vaNil) {
                ReadValue();
                prop.SetMethod(instance, TMethod{});
                return;
            }
            if (t != TValueType::vaIdent) {
                SkipValue();
                PropValueError();
            }
            TMethod m;
            m.Name = ReadIdent();
            // Without a lookup callback or a root only the handler's name is stored and Code stays
            // empty. With both, a name that yields no code is an error.
            if (OnFindMethod && Root) {
                m.Code = OnFindMethod(*Root, m.Name, prop);
                if (!m.Code.has_value()) throw EReadError("Method " + m.Name + " not found");
            }
            prop.SetMethod(instance, m);
            return;
        }
        default: SkipValue(); PropValueError();
    }
}

// Plain nested objects do not show up here as values, because their properties are stored under
// dotted names. What remains is nil, a collection to fill in place, or the name of another
// component.
void TReader::ReadClassProp(TPersistent& instance, const TPropInfo& prop) {
    switch (NextValue()) {
        case TValueType::vaNil:
            ReadValue();
            if (!prop.SetObj) throw EReadError("Property " + prop.Name + " is read-only");
            prop.SetObj(instance, nullptr);
            return;
        case TValueType::vaCollection: {
            // Obtained through the getter and filled as it is, so a collection property works
            // without a setter.
            auto* collection = dynamic_cast<TCollection*>(prop.GetObj(instance));
            if (!collection) {
                SkipValue();
                PropValueError();
            }
            ReadValue();
            ReadCollection(*collection);
            return;
        }
        case TValueType::vaIdent: {
            // A reference to a component, set once the whole tree is there.
            std::string name = ReadIdent();
            // The name has been consumed by now, so both errors leave the stream at the end of the
            // value.
            if (!prop.PropClass || !prop.PropClass().InheritsFrom(TComponent::StaticClassInfo())) PropValueError();
            if (!prop.SetObj) throw EReadError("Property " + prop.Name + " is read-only");
            // The target may come later in the stream, so the component, a copy of the current
            // path and the name are queued for ResolveFixups. If the component has been freed in
            // the meantime, the reference is dropped.
            if (current_) fixups_.push_back({current_, path_, name});
            return;
        }
        default: SkipValue(); PropValueError();
    }
}

void TReader::ReadCollection(TCollection& collection) {
    QMX_NESTED();
    // Ends the update on an exception as well, so the collection does not stay silent after a
    // failed read.
    struct UpdateGuard {
        TCollection& c;
        ~UpdateGuard() { c.EndUpdate(); }
    };
    collection.BeginUpdate();
    UpdateGuard guard{collection};
    // As the runtime does: an empty list keeps the items there are.
    if (!EndOfList()) collection.Clear();
    while (!EndOfList()) {
        TValueType t = NextValue();
        if (t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32)
            ReadInteger();  // item order: not needed without an ancestor
        ReadListBegin();
        TCollectionItem* item = collection.Add();
        TValueScope savedSteps(path_);
        // An empty property name marks an item step. A reference inside the third item is thus
        // found again through the index 2.
        path_.push_back({std::string(), item->Index()});
        while (!EndOfList()) ReadProperty(*item);
        ReadListEnd();
    }
    ReadListEnd();
}

// ---- defined properties ------------------------------------------------------------
void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool) {
    // DefineProperties calls this for the names a class can store itself. Only the first one that
    // matches the name being looked for gets to read, and the flag tells ReadProperty that the
    // name was known.
    if (definedHandled_ || !readData || !SameText(name, definedName_)) return;
    definedHandled_ = true;
    readData(*this);
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&, bool) {
    if (definedHandled_ || !readData || !SameText(name, definedName_)) return;
    definedHandled_ = true;
    if (NextValue() != TValueType::vaBinary) {
        SkipValue();
        PropValueError();
    }
    // The callback gets its own copy of the data, so reading too little or moving around in it
    // does not shift the position in the main stream.
    TMemoryStream data(ReadBinary());
    data.SetPosition(0);
    readData(data);
}

// ---- components -------------------------------------------------------------------------
void TReader::Track(TComponent* c) {
    // Keeps the list free of duplicates, so Loaded is called once per component even if one is
    // read into twice.
    if (std::find(loaded_.begin(), loaded_.end(), c) != loaded_.end()) return;
    loaded_.push_back(c);
    // The link works both ways: when the component is destroyed, the tracker's Notification takes
    // it off the lists.
    tracker_->FreeNotification(c);
}

void TReader::Untrack(TComponent* c) {
    std::erase(loaded_, c);
    tracker_->RemoveFreeNotification(c);
}

void TReader::UntrackAll() {
    while (!loaded_.empty()) Untrack(loaded_.back());
    fixups_.clear();
}

// Reads one child with everything below it. It returns null only when OnError accepted an unknown
// class, in which case the component's data has been skipped.
TComponent* TReader::ReadComponent(TComponent* component) {
    QMX_NESTED();
    TFilerFlags flags;
    int childPos = 0;
    ReadPrefix(flags, childPos);
    std::string className = ReadStr();
    std::string name = ReadStr();
    bool created = false;
    if (!component && Owner) {
        // A component the owner already has (an inherited one, or one its
        // constructor made) is filled in rather than created again.
        if (TComponent* existing = Owner->FindComponent(name))
            if (flags.Contains(ffInherited) || SameText(existing->ClassName(), className)) component = existing;
    }
    if (!component) {
        // An inherited component carries only changes to one that exists already, so it cannot be
        // created from the stream.
        if (flags.Contains(ffInherited)) throw EReadError("Ancestor for '" + name + "' not found");
        const TClassInfo* cls = registry_.GetClass(className);
        if (!cls) {
            std::string message = "Class " + className + " not found";
            if (OnError && OnError(message)) {
                // The prefix and both names have been read, so exactly the two lists remain to be
                // skipped.
                SkipComponentBody();
                return nullptr;
            }
            throw EClassNotFound(message);
        }
        TObject* obj = nullptr;
        try {
            // The new component gets Owner as its owner, so from here on it is freed with that
            // owner unless the read fails first.
            obj = cls->CreateInstance(Owner);
        } catch (const EInvalidOperation& e) {
            throw EReadError(e.what());
        }
        component = dynamic_cast<TComponent*>(obj);
        if (!component) {
            delete obj;
            throw EReadError(className + " is not a component class");
        }
        created = true;
    }
    return ReadComponentBody(component, created, flags, childPos, name);
}

TComponent* TReader::ReadComponentBody(TComponent* component, bool created, TFilerFlags flags, int childPos,
                                       const std::string& name) {
    // Freed here on failure; the tracker drops it from the lists.
    struct FreeOnFailure {
        TComponent* c;
        // Set only for a component created for this read; one that was found on the owner survives
        // a failure.
        bool armed;
        ~FreeOnFailure() {
            if (armed) delete c;
        }
    } guard{component, created};
    // Comes before anything that can free the component, so that the lists stay correct from the
    // first step.
    Track(component);
    // An inherited component keeps the name it was found under. The comparison is exact, so a name
    // that differs only in case is still taken over.
    if (!flags.Contains(ffInherited) && name != component->GetName()) {
        try {
            component->SetName(name);
        } catch (const EComponentError& e) {
            throw EReadError(e.what());
        }
    }
    // Set before the properties are read, so that setters can tell loading from normal use.
    // csReading ends with this component's own data, csLoading only with Loaded.
    component->SetLoading(true);
    component->SetReading(true);
    if (flags.Contains(ffInline)) component->SetInline(true);
    TComponent* parent = Parent;
    // The parent is in place before any property is read, so setters can already rely on it.
    if (parent && parent != component && component->HasParent()) component->SetParentComponent(parent);
    TValueScope savedCurrent(current_);
    TValueScope savedSteps(path_);
    current_ = component;
    // Steps are counted from the component itself, because ResolveFixups starts walking there.
    path_.clear();
    // Virtual: the base version calls back into ReadData, and a class can do its own work around
    // that.
    component->ReadState(*this);
    component->SetReading(false);
    if (flags.Contains(ffChildPos) && parent) parent->SetChildOrder(component, childPos);
    // Disarmed last, so an error in any step above still frees a newly created component.
    guard.armed = false;
    return component;
}

// Reads the property list, then the child list. Components get here through ReadState, so each
// child runs through the same code one level deeper.
void TReader::ReadData(TComponent& instance) {
    while (!EndOfList()) ReadProperty(instance);
    ReadValue();
    // Owner and Parent are changed for the children only. The scopes bring back the old values, so
    // the next sibling is not placed inside this component.
    TValueScope savedOwner(Owner);
    TValueScope savedParent(Parent);
    Parent = instance.GetChildParent();
    Owner = instance.GetChildOwner();
    // With no owner of its own choosing, a component's children belong to the root, however deep
    // they are nested.
    if (!Owner) Owner = Root ? Root : &instance;
    while (!EndOfList()) ReadComponent(nullptr);
    ReadValue();
}

// Fills the given root, or creates one from the stored class name when null is passed. The order
// matters: read the whole tree, set the references, then call Loaded, which can therefore rely on
// references that were resolved.
TComponent* TReader::ReadRootComponent(TComponent* root) {
    // Drops what an earlier read on the same reader may have left behind.
    UntrackAll();
    ReadSignature();
    TFilerFlags flags;
    int childPos = 0;
    ReadPrefix(flags, childPos);
    std::string className = ReadStr();
    std::string name = ReadStr();
    bool created = false;
    if (!root) {
        const TClassInfo& cls = registry_.FindClass(className);
        TObject* obj = nullptr;
        try {
            obj = cls.CreateInstance(nullptr);
        } catch (const EInvalidOperation& e) {
            throw EReadError(e.what());
        }
        root = dynamic_cast<TComponent*>(obj);
        if (!root) {
            delete obj;
            throw EReadError(className + " is not a component class");
        }
        created = true;
    }
    TValueScope savedRoot(Root);
    TValueScope savedLookup(LookupRoot);
    TValueScope savedOwner(Owner);
    TValueScope savedParent(Parent);
    Root = LookupRoot = root;
    // Children read directly under the root are looked up in it and created with it as owner.
    Owner = root;
    Parent = nullptr;
    try {
        // A root stored without a name (chart files) keeps the one it has.
        if (!name.empty() && name != root->GetName()) {
            try {
                root->SetName(name);
            } catch (const EComponentError& e) {
                throw EReadError(e.what());
            }
        }
        Track(root);
        root->SetLoading(true);
        root->SetReading(true);
        current_ = root;
        path_.clear();
        root->ReadState(*this);
        root->SetReading(false);
        current_ = nullptr;
        ResolveFixups();
        // Loaded() may free components; the tracker keeps the list current.
        std::vector<TComponent*> order = loaded_;
        for (TComponent* c : order) {
            // The copy lists parents ahead of their children, as they were tracked. A component
            // missing from loaded_ may already be freed, so it is compared by address and not
            // touched.
            if (std::find(loaded_.begin(), loaded_.end(), c) == loaded_.end()) continue;
            c->SetReading(false);
            c->Loaded();
        }
        UntrackAll();
    } catch (...) {
        current_ = nullptr;
        // Loaded is not going to clear csLoading for these any more. A root supplied by the caller
        // would otherwise stay in the loading state after the error.
        for (TComponent* c : loaded_) {
            c->SetReading(false);
            c->SetLoading(false);
        }
        UntrackAll();
        // Components the read gave to this root are freed along with it; a root passed in stays
        // with the caller.
        if (created) delete root;
        throw;
    }
    return root;
}

// A plain name is searched among the root's components, then compared with the root's own name;
// "Owner" means the lookup root. "Form1.Button1" finds Button1 when the root is called Form1.
// OnFindComponent is asked last, and is the only chance for a name with another prefix.
TComponent* TReader::ResolveName(const std::string& name) {
    if (!Root || name.empty()) return nullptr;
    TComponent* found = nullptr;
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
        if (SameText(name, "Owner")) return LookupRoot ? LookupRoot : Root;
        found = Root->FindComponent(name);
        if (!found && SameText(name, Root->GetName())) found = Root;
    } else if (SameText(std::string_view(name).substr(0, dot), Root->GetName())) {
        found = Root->FindComponent(std::string_view(name).substr(dot + 1));
    }
    if (!found && OnFindComponent) found = OnFindComponent(name);
    return found;
}

void TReader::ResolveFixups() {
    // Taken into a local list because a setter called below may free a component, and the tracker
    // would then erase entries from fixups_ during the loop.
    std::vector<Fixup> pending = std::move(fixups_);
    fixups_.clear();
    for (const Fixup& f : pending) {
        // Walk the path again: whatever was freed meanwhile is not found.
        if (std::find(loaded_.begin(), loaded_.end(), f.component) == loaded_.end() || f.path.empty()) continue;
        TPersistent* obj = f.component;
        bool ok = true;
        // Stops one step short, since the last step is the property to set. For the path Columns,
        // item 2, Source it gets the collection, then its third item, and leaves Source for the
        // assignment.
        for (size_t i = 0; ok && i + 1 < f.path.size(); ++i) {
            const PathStep& step = f.path[i];
            if (step.prop.empty()) {
                auto* c = dynamic_cast<TCollection*>(obj);
                // The collection may have shrunk since the reference was queued, so the index is
                // tested before Items, which would throw.
                ok = c && step.item >= 0 && step.item < c->Count();
                if (ok) obj = c->Items(step.item);
            } else {
                const TPropInfo* p = obj->ClassInfo().FindProp(step.prop);
                ok = p && p->Kind == TTypeKind::tkClass;
                if (ok) obj = dynamic_cast<TPersistent*>(p->GetObj(*obj));
                // An object property that is null by now ends the walk, and the reference is left
                // unset.
                ok = ok && obj;
            }
        }
        if (!ok) continue;
        const TPropInfo* p = obj->ClassInfo().FindProp(f.path.back().prop);
        if (!p || p->Kind != TTypeKind::tkClass || !p->SetObj) continue;
        // An unknown name or a component of another class stays unset, as
        // a reference to a window that is not loaded does.
        TComponent* target = ResolveName(f.name);
        if (!target) continue;
        try {
            p->SetObj(*obj, target);
        } catch (const EPropertyError&) {}
    }
}

// =============================================================================
// TWriter
// =============================================================================
TWriter::TWriter(TStream& stream) : TFiler(stream) {}
TWriter::~TWriter() = default;

void TWriter::WriteSignature() { stream_.WriteBuffer(kFilerSignature.data(), 4); }

void TWriter::WriteValue(TValueType v) { stream_.WriteUInt8(static_cast<uint8_t>(v)); }
void TWriter::WriteListBegin() { WriteValue(TValueType::vaList); }
void TWriter::WriteListEnd() { WriteValue(TValueType::vaNull); }

// Without flags no byte is written at all, and ReadPrefix then finds the length of the class name.
// Flag bits 4 become the byte 0xF4, and a child position follows directly after it.
void TWriter::WritePrefix(TFilerFlags flags, int childPos) {
    if (flags.Empty()) return;
    stream_.WriteUInt8(static_cast<uint8_t>(0xF0 | (flags.Bits() & 0x0F)));
    if (flags.Contains(ffChildPos)) WriteInteger(childPos);
}

// Picks the narrowest form that holds the value: 127 goes out as vaInt8, 128 as vaInt16 and 40000
// as vaInt32. ReadInteger refuses vaInt64, so wider numbers are readable only where 64 bits are
// expected.
void TWriter::WriteInteger(int64_t v) {
    if (v >= INT8_MIN && v <= INT8_MAX) {
        WriteValue(TValueType::vaInt8);
        stream_.WriteInt8(static_cast<int8_t>(v));
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        WriteValue(TValueType::vaInt16);
        stream_.WriteInt16(static_cast<int16_t>(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        WriteValue(TValueType::vaInt32);
        stream_.WriteInt32(static_cast<int32_t>(v));
    } else {
        WriteValue(TValueType::vaInt64);
        stream_.WriteInt64(v);
    }
}

void TWriter::WriteFloat(double v) {
    WriteValue(TValueType::vaExtended);
    stream_.WriteExtended(v);
}

void TWriter::WriteDouble(double v) {
    WriteValue(TValueType::vaDouble);
    stream_.WriteDouble(v);
}

void TWriter::WriteSingle(float v) {
    WriteValue(TValueType::vaSingle);
    stream_.WriteSingle(v);
}

void TWriter::WriteCurrency(double v) {
    // Currency is a count of ten-thousandths.
    double scaled = std::nearbyint(v * 10000.0);
    // The negated range also catches NaN, and it throws before the marker is written. A value of
    // 1.5 is stored as 15000.
    if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
        throw EWriteError("Currency value out of range");
    WriteValue(TValueType::vaCurrency);
    stream_.WriteInt64(static_cast<int64_t>(scaled));
}

void TWriter::WriteDate(TDateTime v) {
    WriteValue(TValueType::vaDate);
    stream_.WriteDouble(v);
}

void TWriter::WriteStr(std::string_view s) {
    // The length has to fit one byte, so longer text is cut to its first 255 bytes.
    if (s.size() > 255) s = s.substr(0, 255);
    stream_.WriteUInt8(static_cast<uint8_t>(s.size()));
    stream_.WriteBytes(s);
}

// Text outside ASCII is stored as UTF-16, so reading it back does not depend on the reader's
// CodePage. ASCII text of 255 bytes still gets the short form; from 256 on it needs the 32-bit
// length.
void TWriter::WriteString(std::string_view utf8) {
    if (!IsAscii(utf8)) {
        WriteWideString(utf8);
    } else if (utf8.size() <= 255) {
        WriteValue(TValueType::vaString);
        WriteStr(utf8);
    } else {
        WriteValue(TValueType::vaLString);
        stream_.WriteInt32(static_cast<int32_t>(utf8.size()));
        stream_.WriteBytes(utf8);
    }
}

void TWriter::WriteWideString(std::string_view utf8) {
    std::string bytes = Utf8ToUtf16LEBytes(utf8);
    WriteValue(TValueType::vaWString);
    // Counts 16-bit units and not bytes, matching ReadLength(2) on the reading side.
    stream_.WriteInt32(static_cast<int32_t>(bytes.size() / 2));
    stream_.WriteBytes(bytes);
}

void TWriter::WriteUTF8String(std::string_view utf8) {
    WriteValue(TValueType::vaUTF8String);
    stream_.WriteInt32(static_cast<int32_t>(utf8.size()));
    stream_.WriteBytes(utf8);
}

// The four reserved words shrink to a single marker. The match ignores case, so "TRUE" is read
// back as "True".
void TWriter::WriteIdent(std::string_view ident) {
    if (SameText(ident, "False")) WriteValue(TValueType::vaFalse);
    else if (SameText(ident, "True")) WriteValue(TValueType::vaTrue);
    else if (SameText(ident, "nil")) WriteValue(TValueType::vaNil);
    else if (SameText(ident, "Null")) WriteValue(TValueType::vaNull);
    else {
        WriteValue(TValueType::vaIdent);
        WriteStr(ident);
    }
}

void TWriter::WriteBoolean(bool v) { WriteValue(v ? TValueType::vaTrue : TValueType::vaFalse); }

void TWriter::WriteChar(char c) {
    // Stored as a one-byte string without conversion; ReadChar takes that byte back unchanged.
    WriteValue(TValueType::vaString);
    WriteStr(std::string_view(&c, 1));
}

void TWriter::WriteSet(const TEnumType& type, uint64_t bits) {
    WriteValue(TValueType::vaSet);
    // Names are written in bit order: a value of 5 writes the names at 0 and 2, and then the empty
    // name that ends the set.
    for (int i = 0; i < type.Count() && i < 64; ++i)
        if (bits & (uint64_t{1} << i)) WriteStr(type.Names[static_cast<size_t>(i)]);
    WriteStr({});
}

void TWriter::WriteBinary(std::string_view bytes) {
    WriteValue(TValueType::vaBinary);
    stream_.WriteInt32(static_cast<int32_t>(bytes.size()));
    stream_.WriteBytes(bytes);
}

// Inside a nested object propPath_ holds a prefix such as "Font.", which makes the stored name
// "Font.Size".
void TWriter::WritePropName(std::string_view name) { WriteStr(propPath_ + std::string(name)); }

void TWriter::WriteRootComponent(TComponent& root) {
    TValueScope savedRoot(Root);
    TValueScope savedLookup(LookupRoot);
    // ComponentRefName shortens references relative to this root; the scopes restore the previous
    // roots afterwards.
    Root = LookupRoot = &root;
    WriteSignature();
    WriteComponent(root);
}

// Raises the depth and sets csWriting around the virtual WriteState, whose base version calls
// WriteData. The local guard undoes both even if writing fails, so the component does not remain
// marked as writing.
void TWriter::WriteComponent(TComponent& component) {
    if (depth_ >= kMaxStreamDepth) throw EWriteError("Components nested too deeply");
    ++depth_;
    struct Leave {
        TWriter& w;
        TComponent& c;
        ~Leave() {
            --w.depth_;
            c.SetWriting(false);
        }
    } leave{*this, component};
    component.SetWriting(true);
    component.WriteState(*this);
}

void TWriter::WriteData(TComponent& instance) {
    TFilerFlags flags;
    if (instance.ComponentState().Contains(csInline)) flags.Include(ffInline);
    WritePrefix(flags, 0);
    WriteStr(instance.ClassName());
    WriteStr(instance.GetName());
    TValueScope savedPath(propPath_);
    // Names within a component are relative to it, so a prefix from an enclosing object must not
    // carry over.
    propPath_.clear();
    WriteProperties(instance);
    WriteListEnd();
    if (!IgnoreChildren)
        instance.GetChildren(
            [this](TComponent* c) {
                if (c) WriteComponent(*c);
            },
            Root);
    // Written even when children are ignored, because ReadData expects both lists to be closed.
    WriteListEnd();
}

void TWriter::WriteProperties(const TPersistent& instance) {
    for (const TPropInfo* p : instance.ClassInfo().Props()) WriteProperty(instance, *p);
    // DefineProperties is not const because it serves reading as well. With a writer passed in,
    // DefineProperty below uses only the write callbacks.
    const_cast<TPersistent&>(instance).DefineProperties(*this);
}

// Builds the text that ResolveName later searches for. A component owned by the root gets its
// plain name, the root itself gets "Owner", and one owned by another named component gets a form
// such as "Form2.Button1". An empty result makes WriteProperty leave the reference out.
std::string TWriter::ComponentRefName(const TComponent& c) const {
    if (c.Owner() && c.Owner() == LookupRoot) return c.GetName();
    if (&c == LookupRoot) return "Owner";
    if (c.Owner() && !c.Owner()->GetName().empty() && !c.GetName().empty())
        return c.Owner()->GetName() + "." + c.GetName();
    if (!c.GetName().empty()) return c.GetName() + ".Owner";
    return {};
}

void TWriter::WriteProperty(const TPersistent& instance, const TPropInfo& prop) {
    if (!prop.IsStored(instance)) return;
    // Read-only object properties are let through because the contents of the object can still be
    // writable. A default value is not tested for them here; the nested properties are tested one
    // by one.
    if (prop.Kind != TTypeKind::tkClass && !prop.Writable()) return;
    if (prop.Kind != TTypeKind::tkClass && prop.IsDefaultValue(instance)) return;
    switch (prop.Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64: {
            int64_t v = prop.GetOrd(instance);
            // 32-bit on the stream: an unsigned field keeps its bits.
            if (prop.Kind == TTypeKind::tkInteger) v = static_cast<int32_t>(static_cast<uint32_t>(v));
            // An unsigned field holding 4294967295 has become -1 by now and fits vaInt8.
            // ReadPropValue accepts either form.
            WritePropName(prop.Name);
            std::string_view ident;
            if (prop.IntegerType && prop.IntegerType->IntToIdent(v, ident)) WriteIdent(ident);
            else WriteInteger(v);
            return;
        }
        case TTypeKind::tkChar:
            WritePropName(prop.Name);
            WriteChar(static_cast<char>(prop.GetOrd(instance)));
            return;
        case TTypeKind::tkEnumeration: {
            int64_t v = prop.GetOrd(instance);
            WritePropName(prop.Name);
            std::string_view name = prop.EnumType ? prop.EnumType->NameOf(v) : std::string_view();
            if (name.empty()) WriteInteger(v);
            else WriteIdent(name);
            return;
        }
        case TTypeKind::tkBool:
            WritePropName(prop.Name);
            WriteBoolean(prop.GetOrd(instance) != 0);
            return;
        case TTypeKind::tkSet:
            WritePropName(prop.Name);
            WriteSet(*prop.EnumType, static_cast<uint64_t>(prop.GetOrd(instance)));
            return;
        case TTypeKind::tkFloat: {
            double v = prop.GetFloat(instance);
            WritePropName(prop.Name);
            // The declared type selects the stored form, and anything not listed is written as a
            // ten-byte vaExtended.
            switch (prop.FloatType) {
                case TFloatType::ftSingle: WriteSingle(static_cast<float>(v)); break;
                case TFloatType::ftCurrency: WriteCurrency(v); break;
                case TFloatType::ftDateTime: WriteDate(v); break;
                default: WriteFloat(v); break;
            }
            return;
        }
        case TTypeKind::tkString:
            WritePropName(prop.Name);
            WriteString(prop.GetStr(instance));
            return;
        case TTypeKind::tkMethod:
            WritePropName(prop.Name);
            WriteIdent(prop.GetMethod(instance).Name);
            return;
        case TTypeKind::tkClass: {
            TObject* obj = prop.GetObj(instance);
            // A null object leaves nothing in the stream, so on reading the property keeps
            // whatever the component has set up itself.
            if (!obj) return;
            auto* component = dynamic_cast<TComponent*>(obj);
            // Another component is stored by name only. A subcomponent goes on to the code below
            // and has its properties written as part of this object.
            if (component && !component->ComponentStyle().Contains(csSubComponent)) {
                std::string name = ComponentRefName(*component);
                // Must come before WritePropName, since a name without a value would throw the
                // reader out of step.
                if (name.empty()) return;
                WritePropName(prop.Name);
                WriteIdent(name);
                return;
            }
            if (auto* collection = dynamic_cast<TCollection*>(obj)) {
                WritePropName(prop.Name);
                WriteCollection(*collection);
                return;
            }
            auto* persistent = dynamic_cast<TPersistent*>(obj);
            if (!persistent) return;
            // Objects that refer to each other in a circle would recurse without end; the depth
            // limit turns that into an error.
            if (depth_ >= kMaxStreamDepth) throw EWriteError("Properties nested too deeply: " + prop.Name);
            ++depth_;
            struct Leave {
                int& d;
                ~Leave() { --d; }
            } leave{depth_};
            TValueScope savedPath(propPath_);
            // A nested object has no marker or list of its own. Its properties join the enclosing
            // list under longer names, for example "Font." and then "Font.Color".
            propPath_ += prop.Name + ".";
            WriteProperties(*persistent);
            return;
        }
        default: return;
    }
}

void TWriter::WriteCollection(const TCollection& collection) {
    if (depth_ >= kMaxStreamDepth) throw EWriteError("Collections nested too deeply");
    ++depth_;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth_};
    TValueScope savedPath(propPath_);
    // Items are read relative to themselves, so their property names start without the
    // collection's prefix.
    propPath_.clear();
    WriteValue(TValueType::vaCollection);
    for (int i = 0; i < collection.Count(); ++i) {
        // Each item is a list of its own with no order value in front, which the reader treats as
        // optional.
        WriteListBegin();
        WriteProperties(*collection.Items(i));
        WriteListEnd();
    }
    WriteListEnd();
}

void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
    // Without data not even the name is written, so the reader does not meet the property at all.
    if (!hasData || !writeData) return;
    WritePropName(name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
    if (!hasData || !writeData) return;
    TMemoryStream data;
    // Collected in memory first because the length precedes the bytes. If the callback throws,
    // nothing of this property has reached the stream yet.
    writeData(data);
    WritePropName(name);
    WriteBinary(data.DataString());
}

// =============================================================================
// Convenience and the string list's stored lines
// =============================================================================
void WriteComponentToStream(TComponent& root, TStream& stream) {
    // The data goes in at the stream's current position, and the stream stays with the caller.
    TWriter writer(stream);
    writer.WriteRootComponent(root);
}

// With a null root the stored class is looked up in the registry, and the new component, which has
// no owner, belongs to the caller. A root passed in is filled and returned.
TComponent* ReadComponentFromStream(TStream& stream, const TClassRegistry& registry, TComponent* root) {
    TReader reader(stream, registry);
    return reader.ReadRootComponent(root);
}

// The lines are stored as the list property "Strings".
void TStrings::DefineProperties(TFiler& filer) {
    // One definition serves both directions: a reader runs the first callback, a writer the
    // second. An empty list passes false as hasData and is therefore not stored.
    filer.DefineProperty(
        "Strings",
        [this](TReader& reader) {
            // Comes before Clear, so a value that is not a list raises its error while the present
            // lines are still there.
            reader.ReadListBegin();
            BeginUpdate();
            // Ends the update even if a line cannot be read; the lines added up to then remain.
            struct End {
                TStrings& s;
                ~End() { s.EndUpdate(); }
            } end{*this};
            Clear();
            while (!reader.EndOfList()) Add(reader.ReadString());
            reader.ReadListEnd();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < Count(); ++i) writer.WriteString(Get(i));
            writer.WriteListEnd();
        },
        Count() > 0);
}

}  // namespace qmx
