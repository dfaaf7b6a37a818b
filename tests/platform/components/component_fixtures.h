// A small set of streamable sample classes and a sample component tree that
// uses every kind of stored value: nested persistent, collection with
// component references, child components (owned by the root, parented to a
// panel), enumeration, set, floats of each flavour, Polish text, a string
// list ("Strings" list property), a binary defined property ("Data"), an
// event, defaults and a stored predicate.
//
// The object-text tests use it too: SampleComponentStream() gives the binary
// stream (with signature) of BuildSampleTree(), and RegisterSampleClasses()
// fills a registry for reading it back.
#pragma once

#include <memory>
#include <string>

#include "platform/components/component.h"
#include "platform/components/component_stream.h"
#include "platform/components/strings.h"
#include "platform/rtl/typinfo.h"

namespace qmx::fixtures {

enum TSampleShape { shCircle, shSquare, shTriangle };
QMX_ENUM_NAMES(TSampleShape, "shCircle", "shSquare", "shTriangle")

enum TSampleOption { soBold, soItalic, soUnderline };
QMX_ENUM_NAMES(TSampleOption, "soBold", "soItalic", "soUnderline")
using TSampleOptions = TSet<TSampleOption>;

// An integer type whose values have names, like colours.
inline constexpr TIdentMapEntry kSampleColorIdents[] = {
    {0x000000, "clBlack"}, {0x0000FF, "clRed"}, {0x1FFFFFFF, "clNone"}};
inline constexpr TIntegerType kSampleColorType{"TSampleColor", kSampleColorIdents};

// Nested persistent: written as "Font.Name", "Font.Size", ...
class TSampleFont : public TPersistent {
    QMX_DECLARE_CLASS(TSampleFont)
public:
    std::string Name = "Arial";
    int Size = 8;
    uint32_t Color = 0;  // unsigned like a colour; 32 bits on the stream
    TSampleOptions Style;
    void Assign(const TPersistent& source) override;
};

class TSampleItem : public TCollectionItem {
    QMX_DECLARE_CLASS(TSampleItem)
public:
    explicit TSampleItem(TCollection* collection) : TCollectionItem(collection) {}
    std::string Caption;
    double Value = 0;
    TComponent* Link = nullptr;
    void Assign(const TPersistent& source) override;
};

class TSampleControl : public TComponent {
    QMX_DECLARE_CLASS(TSampleControl)
public:
    explicit TSampleControl(TComponent* owner);
    ~TSampleControl() override;

    std::string Caption;
    TSampleShape Shape = shCircle;
    TSampleOptions Options;
    double Ratio = 0;  // extended on the stream
    float Scale = 0;  // single
    double Price = 0;  // currency
    TDateTime When = 0;  // date
    int64_t Big = 0;
    char Letter = 'A';
    bool Enabled = true;
    int Count = 0;
    int Limit = 0;  // stored only while Enabled
    std::unique_ptr<TSampleFont> Font;
    TCollection Items;
    TStringList Lines;
    std::string Data;  // "Data" binary property
    TEvent<void(TObject&)> OnClick;

    TSampleFont* GetFont() const { return Font.get(); }
    void SetFont(TSampleFont* f) {
        if (f) Font->Assign(*f);
    }
    TCollection* GetItems() const { return const_cast<TCollection*>(&Items); }
    TStrings* GetLines() const { return const_cast<TStringList*>(&Lines); }
    TSampleControl* GetBuddy() const { return buddy_; }
    void SetBuddy(TSampleControl* c);
    bool LimitStored() const { return Enabled; }

    // Visual parent: the panel a control sits on (owner stays the root).
    TSampleControl* ParentControl = nullptr;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return ParentControl; }
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void DefineProperties(TFiler& filer) override;
    void Loaded() override;
    int LoadedCalls = 0;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TSampleControl* buddy_ = nullptr;
};

void RegisterSampleClasses(TClassRegistry& registry);
// "SampleForm" with Panel1 (holding Button1) and Timer1; see the .cpp.
std::unique_ptr<TSampleControl> BuildSampleTree();
// Binary component stream of BuildSampleTree(), starting with "TPF0".
std::string SampleComponentStream();

}  // namespace qmx::fixtures
