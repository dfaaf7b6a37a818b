// The binary component stream ("TPF0") and its object text form.
//
// A component is stored as: an optional prefix byte (0xF0 | filer flags,
// then the child position when ffChildPos), its class name and its name as
// short strings, its properties (short-string name, typed value) up to a 0
// byte, its children up to a 0 byte. Nested persistent properties are written
// with dotted names ("Font.Name"); collections as vaCollection lists of items.
//
// Strings in the stream: vaString/vaLString are ANSI (converted with the
// reader's code page), vaWString UTF-16LE, vaUTF8String UTF-8; in memory all
// text is UTF-8. The writer stores ASCII text as vaString/vaLString and other
// text as vaWString.
//
// Reading is defensive: every length and count is checked against the bytes
// left before anything is allocated, nesting is limited, and a malformed or
// truncated stream raises EReadError.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/component.h"
#include "platform/rtl/encoding.h"

namespace qmx {

class TStream;

enum class TValueType : uint8_t {
    vaNull = 0,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};
inline constexpr uint8_t kMaxValueType = static_cast<uint8_t>(TValueType::vaDouble);

enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag>;

// The four signature bytes "TPF0".
inline constexpr std::string_view kFilerSignature = "TPF0";
// Default limit of nested components, lists and collections.
inline constexpr int kMaxStreamDepth = 64;

class TFiler {
public:
    using TReaderProc = std::function<void(TReader&)>;
    using TWriterProc = std::function<void(TWriter&)>;
    using TStreamProc = std::function<void(TStream&)>;

    explicit TFiler(TStream& stream) : stream_(stream) {}
    virtual ~TFiler() = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    // A property stored by callbacks instead of the published tables; written
    // only when hasData.
    virtual void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // The same for raw bytes (stored as vaBinary with its length).
    virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;

    TStream& Stream() { return stream_; }
    TComponent* Root = nullptr;
    TComponent* LookupRoot = nullptr;
    // Non-null while writing a descendant against its ancestor (unused by the
    // writer here; DefineProperties implementations may test it).
    const TPersistent* Ancestor = nullptr;
    bool IgnoreChildren = false;

protected:
    TStream& stream_;
};

class TReader : public TFiler {
public:
    // Resolves an event handler name; an empty result means "not found".
    using TFindMethodEvent =
        std::function<std::any(TComponent& root, const std::string& methodName, const TPropInfo& prop)>;
    // Called with the error text for a property that cannot be read (unknown
    // name, value of the wrong type, a setter that refused it) or a child
    // component of an unregistered class; return true to skip the value (or
    // the component) and go on. Structural damage (truncation, an unknown
    // value type, too deep nesting) is never offered: it always raises.
    using TReaderError = std::function<bool(const std::string& message)>;
    // Resolves "Form.Component" references to other roots.
    using TFindComponentEvent = std::function<TComponent*(const std::string& name)>;

    TReader(TStream& stream, const TClassRegistry& registry);
    ~TReader() override;

    const TClassRegistry& Registry() const { return registry_; }
    // Code page of vaString/vaLString text.
    std::string CodePage{kDefaultAnsiCodePage};
    int MaxDepth = kMaxStreamDepth;
    TFindMethodEvent OnFindMethod;
    TReaderError OnError;
    TFindComponentEvent OnFindComponent;
    // Owner and parent of the components created while reading.
    TComponent* Owner = nullptr;
    TComponent* Parent = nullptr;

    // ---- whole trees ----
    void ReadSignature();  // EReadError "Invalid stream format"
    // Reads the signature and the root; with root == nullptr the root is
    // created from the registry by its stored class name (caller owns it;
    // freed again on failure). The stored class name of a given root is not
    // checked, and a root stored without a name keeps the name it has.
    // Sets csLoading/csReading during the read, fixes up component references
    // and calls Loaded() on every component read.
    TComponent* ReadRootComponent(TComponent* root);
    // Reads one child component (created with Owner and Parent, or an existing
    // owned component of the same name and class is filled in). Returns
    // nullptr when an unknown class was skipped through OnError; raises
    // EClassNotFound otherwise. A component created here is freed again when
    // its reading fails.
    TComponent* ReadComponent(TComponent* component);
    // Properties up to the end marker, then the children up to theirs.
    void ReadData(TComponent& instance);
    // One property (name and value) of any persistent object; dotted names
    // lead through published object properties, names not published are
    // offered to the object's DefineProperties. Unreadable ones raise
    // EReadError "Error reading <path>.<name>: <reason>" unless OnError
    // handles them.
    void ReadProperty(TPersistent& instance);
    // The items after a vaCollection marker, up to the end marker. As the
    // runtime does, an empty list keeps the collection's items.
    void ReadCollection(TCollection& collection);

    // ---- values ----
    TValueType NextValue();  // without consuming
    TValueType ReadValue();
    void CheckValue(TValueType expected);
    bool EndOfList();  // next byte is vaNull
    void ReadListBegin();
    void ReadListEnd();
    void ReadPrefix(TFilerFlags& flags, int& childPos);
    int32_t ReadInteger();  // vaInt8/16/32
    int64_t ReadInt64();  // vaInt8/16/32/64
    double ReadFloat();  // any numeric value type
    float ReadSingle();
    double ReadCurrency();
    TDateTime ReadDate();
    std::string ReadString();  // vaString, vaLString, vaWString, vaUTF8String → UTF-8
    std::string ReadIdent();  // vaIdent, vaFalse, vaTrue, vaNil, vaNull
    bool ReadBoolean();
    char ReadChar();
    uint64_t ReadSet(const TEnumType& type);  // vaSet
    std::string ReadBinary();  // vaBinary bytes
    // Raw short string (length byte + bytes), as used for names.
    std::string ReadStr();
    void SkipValue();
    // Name of the property being read ("Font.Name"), for messages.
    const std::string& PropName() const { return propPath_; }

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

private:
    class LoadTracker;
    // One step from a component to the object a property belongs to: a
    // published object property, or an item of a collection by index.
    struct PathStep {
        std::string prop;  // empty for an item step
        int item = -1;
    };
    // A component reference, resolved by name when the whole tree is read.
    // It is kept as a path from its component rather than a pointer, so an
    // object freed meanwhile (a cleared collection, a replaced sub-object)
    // is simply not found.
    struct Fixup {
        TComponent* component;
        std::vector<PathStep> path;  // the last step names the property
        std::string name;
    };
    void ReadPropValue(TPersistent& instance, const TPropInfo& prop);
    void ReadClassProp(TPersistent& instance, const TPropInfo& prop);
    void CheckAvailable(uint64_t bytes);
    void SkipBytes(uint64_t bytes);
    uint32_t ReadLength(uint64_t unitSize);
    void ReadRaw(void* buffer, size_t count);
    void SkipCollection();
    void SkipComponentBody();
    TComponent* ReadComponentBody(TComponent* component, bool created, TFilerFlags flags, int childPos,
                                  const std::string& name);
    void EnterNesting();
    void LeaveNesting() { --depth_; }
    void Track(TComponent* c);
    void Untrack(TComponent* c);
    void UntrackAll();
    void ResolveFixups();
    TComponent* ResolveName(const std::string& name);
    [[noreturn]] void Malformed(const std::string& what);

    const TClassRegistry& registry_;
    int depth_ = 0;
    std::string propPath_;
    std::string definedName_;  // property DefineProperties is asked about
    bool definedHandled_ = false;
    TComponent* current_ = nullptr;  // component whose properties are being read
    std::vector<PathStep> path_;  // from current_ to the property being read
    std::vector<Fixup> fixups_;
    std::vector<TComponent*> loaded_;  // read components, in reading order
    std::unique_ptr<LoadTracker> tracker_;
};

class TWriter : public TFiler {
public:
    explicit TWriter(TStream& stream);
    ~TWriter() override;

    void WriteSignature();
    // Signature, then the root with its children (Root/LookupRoot = root).
    void WriteRootComponent(TComponent& root);
    void WriteComponent(TComponent& component);
    // Prefix, class name, name, properties, end, children, end.
    void WriteData(TComponent& instance);
    // Published properties (ancestors' first), then the defined ones.
    void WriteProperties(const TPersistent& instance);
    void WriteCollection(const TCollection& collection);

    void WriteValue(TValueType v);
    void WriteListBegin();
    void WriteListEnd();
    void WritePrefix(TFilerFlags flags, int childPos);
    void WriteInteger(int64_t v);  // smallest of vaInt8/16/32, else vaInt64
    void WriteFloat(double v);  // vaExtended
    void WriteDouble(double v);  // vaDouble
    void WriteSingle(float v);
    void WriteCurrency(double v);
    void WriteDate(TDateTime v);
    // ASCII → vaString (≤255 bytes) or vaLString; other text → vaWString.
    void WriteString(std::string_view utf8);
    void WriteWideString(std::string_view utf8);
    void WriteUTF8String(std::string_view utf8);
    // "False"/"True"/"nil"/"Null" become their value types.
    void WriteIdent(std::string_view ident);
    void WriteBoolean(bool v);
    void WriteChar(char c);
    void WriteSet(const TEnumType& type, uint64_t bits);
    void WriteBinary(std::string_view bytes);
    // Raw short string (cut to 255 bytes).
    void WriteStr(std::string_view s);

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

private:
    void WriteProperty(const TPersistent& instance, const TPropInfo& prop);
    void WritePropName(std::string_view name);
    std::string ComponentRefName(const TComponent& c) const;

    std::string propPath_;  // "Font." while writing a nested object
    int depth_ = 0;
};

// ---- object text --------------------------------------------------------------
// Binary component stream (from its signature) → object text ("object Name:
// TClass ... end"). Raises EReadError on malformed input.
void ObjectBinaryToText(TStream& input, TStream& output);
// Object text → binary component stream with signature. Raises EParserError.
void ObjectTextToBinary(TStream& input, TStream& output);
std::string ObjectBinaryToText(std::string_view binary);
std::string ObjectTextToBinary(std::string_view text);

class EParserError : public Exception {
public:
    using Exception::Exception;
};

// Convenience: component ↔ binary stream with signature.
void WriteComponentToStream(TComponent& root, TStream& stream);
TComponent* ReadComponentFromStream(TStream& stream, const TClassRegistry& registry, TComponent* root = nullptr);

}  // namespace qmx
