/*
 * Keeps a chart font's platform settings together with its optional text effects, and chooses the
 * default name and size that new chart fonts start from. An effect object comes into being when
 * its getter first reads it, so a null pointer means that the effect was not asked for or has been
 * freed. Shadow and emboss can also be read through overloads that fill a TTextCopyEffect, which
 * create nothing. InitDefaultChartFont has to run before fonts are constructed, because the
 * constructor copies the library's defaults into the font.
 */
#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/canvas/effects/plot_font_p.h"

#include <charconv>

#include "platform/graphics/colors.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotFontGradient, TPlotGradient)
    .Bool("Outline", &TPlotFontGradient::GetOutline, &TPlotFontGradient::SetOutline).Default(false)
QMX_END_CLASS()
// clang-format on

void TPlotFontGradient::Assign(const TPersistent& source) {
    // The flag is written directly instead of through SetOutline, so this step reports no change
    // by itself. A source that is a plain TPlotGradient leaves the flag as it was.
    if (const auto* g = dynamic_cast<const TPlotFontGradient*>(&source)) outline_ = g->outline_;
    TPlotGradient::Assign(source);
}

// The platform font's properties keep their places (Charset, Color, Height,
// Name, Orientation, Pitch, Size, Style) with the chart font's own stored
// rules; the effect properties follow.
// clang-format off
QMX_BEGIN_CLASS(TPlotFont, TFont)
    .Int("Charset", [](const TPlotFont& f) { return static_cast<int>(f.GetCharset()); },
         [](TPlotFont& f, int v) { f.SetCharset(static_cast<TFontCharset>(v)); }).Default(DEFAULT_CHARSET)
    .Int("Color", &TFont::GetColor, &TFont::SetColor).Idents(ColorPropertyType())
        .Stored([](const TPlotFont& f) { return f.GetColor() != f.DefaultColor; })
    .Int("Height", &TFont::GetHeight, &TFont::SetHeight)
        .Stored([](const TPlotFont& f) { return f.GetSize() != f.DefaultSize(); })
    .Str("Name", &TFont::GetName, &TFont::SetName)
        .Stored([](const TPlotFont& f) { return f.GetName() != f.DefaultName(); })
    .Set("Style", &TFont::GetStyle, &TFont::SetStyle)
        .Stored([](const TPlotFont& f) { return !(f.GetStyle() == f.DefaultStyle); })
    .Obj("Emboss", [](const TPlotFont& f) { return f.GetEmboss(); }, &TPlotFont::SetEmboss)
    .Obj("Gradient", &TPlotFont::GetGradient, &TPlotFont::SetGradient)
    .Int("InterCharSize", &TPlotFont::GetInterCharSize, &TPlotFont::SetInterCharSize).Default(0)
    .Obj("OutLine", &TPlotFont::GetOutLine, &TPlotFont::SetOutLine)
    .Obj("Picture", &TPlotFont::GetPicture, &TPlotFont::SetPicture)
    .Enum("Quality", &TPlotFont::GetQuality, &TPlotFont::SetQuality).Default(fqBest)
    .Obj("Shadow", [](const TPlotFont& f) { return f.GetShadow(); }, &TPlotFont::SetShadow)
QMX_END_CLASS()
// clang-format on

TPlotFont::TPlotFont(TChangeHandler onChange, const TChartCanvasLibrary* library)
    : defaultName_(library ? library->DefaultFontName : std::string("Arial")),
      defaultSize_(library ? library->DefaultFontSize : 8) {
    SetColor(kColorBlack);
    SetCharset(DEFAULT_CHARSET);
    SetName(defaultName_);
    if (GetSize() != defaultSize_) SetSize(defaultSize_);
    // Handlers last: construction notifies nobody.
    if (onChange) OnChange = std::move(onChange);
}

// Defined here because the header only forward-declares TPlotPicture, and unique_ptr needs the
// complete type to delete it.
TPlotFont::~TPlotFont() = default;

// The handler looks up OnChange when it is called, not when it is made, so sub-objects created
// earlier still reach a handler assigned later. It captures this, which holds because the font
// owns the sub-objects that keep it.
TChangeHandler TPlotFont::OwnerHandler() {
    return [this](TObject& sender) {
        if (OnChange) OnChange(sender);
    };
}

// The members are mutable so that a const read can create the object. Reading has a lasting
// effect: afterwards HasEmboss() is true and the emboss is copied along by Assign.
TPlotEmboss* TPlotFont::GetEmboss() const {
    if (!emboss_) emboss_ = std::make_unique<TPlotEmboss>(const_cast<TPlotFont*>(this)->OwnerHandler());
    return emboss_.get();
}

void TPlotFont::SetEmboss(TPlotEmboss* v) {
    if (!v) emboss_.reset();
    else GetEmboss()->Assign(*v);
}

TPlotFontGradient* TPlotFont::GetGradient() const {
    if (!gradient_) {
        auto* self = const_cast<TPlotFont*>(this);
        // Gradient changes go through the font's own Changed(), where the other handlers pass the
        // sub-object itself to OnChange as sender.
        gradient_ = std::make_unique<TPlotFontGradient>([self](TObject&) { self->Changed(); });
    }
    return gradient_.get();
}

void TPlotFont::SetGradient(TPlotFontGradient* v) {
    if (!v) gradient_.reset();
    else GetGradient()->Assign(*v);
}

TChartHiddenPen* TPlotFont::GetOutLine() const {
    if (!outline_) outline_ = std::make_unique<TChartHiddenPen>(const_cast<TPlotFont*>(this)->OwnerHandler());
    return outline_.get();
}

void TPlotFont::SetOutLine(TChartHiddenPen* v) {
    if (!v) outline_.reset();
    else GetOutLine()->Assign(*v);
}

TPlotPicture* TPlotFont::GetPicture() const {
    // The picture is created without a change handler, unlike the other sub-objects.
    if (!picture_) picture_ = std::make_unique<TPlotPicture>();
    return picture_.get();
}

void TPlotFont::SetPicture(TPlotPicture* v) {
    if (!v) picture_.reset();
    else GetPicture()->Assign(*v);
}

TPlotShadow* TPlotFont::GetShadow() const {
    if (!shadow_) shadow_ = std::make_unique<TPlotShadow>(const_cast<TPlotFont*>(this)->OwnerHandler());
    return shadow_.get();
}

void TPlotFont::SetShadow(TPlotShadow* v) {
    if (!v) shadow_.reset();
    else GetShadow()->Assign(*v);
}

void TPlotFont::SetInterCharSize(int v) {
    if (v == interCharSize_) return;
    interCharSize_ = v;
    if (OnChange) OnChange(*this);
}

void TPlotFont::SetQuality(TFontQuality v) {
    if (v == quality_) return;
    quality_ = v;
    if (OnChange) OnChange(*this);
}

// Passes the source's raw pointers, not its getters: an effect the source lacks arrives as nullptr
// and is freed here, and the source gains no empty objects from being copied. InterCharSize and
// Quality go through their setters, so one Assign can call OnChange several times, before the
// platform font's part has been copied. A source that is no TPlotFont changes only that part.
void TPlotFont::Assign(const TPersistent& source) {
    if (const auto* f = dynamic_cast<const TPlotFont*>(&source)) {
        SetEmboss(f->emboss_.get());
        SetGradient(f->gradient_.get());
        SetInterCharSize(f->interCharSize_);
        SetOutLine(f->outline_.get());
        SetPicture(f->picture_.get());
        SetQuality(f->quality_);
        SetShadow(f->shadow_.get());
    }
    TFont::Assign(source);
}

namespace {
// Serves the emboss as well, which converts to TPlotShadow. The result is a snapshot, so later
// edits to the object do not reach it.
TTextCopyEffect CopyEffectOf(const TPlotShadow& s) {
    TTextCopyEffect e;
    e.Visible = s.GetVisible();
    e.Color = s.GetColor();
    e.HorizSize = s.GetHorizSize();
    e.VertSize = s.GetVertSize();
    e.Transparency = s.GetTransparency();
    e.Smooth = s.GetSmooth();
    e.SmoothBlur = s.GetSmoothBlur();
    return e;
}
}  // namespace

// Returns true as soon as the object exists, even if it is hidden, so the caller has to look at
// out.Visible. On false, out is left untouched.
bool TPlotFont::GetShadow(TTextCopyEffect& out) const {
    if (!shadow_) return false;
    out = CopyEffectOf(*shadow_);
    return true;
}

bool TPlotFont::GetEmboss(TTextCopyEffect& out) const {
    if (!emboss_) return false;
    out = CopyEffectOf(*emboss_);
    return true;
}

bool TPlotFont::HasPicture() const {
    if (!picture_) return false;
    // A picture object that holds no graphic, or an empty one, counts as no picture; reading
    // GetPicture() alone therefore does not switch the letters to picture filling.
    const TGraphic* g = picture_->GetGraphic();
    return g && !g->Empty();
}

void TPlotFont::DrawPicture(TPlotCanvas& canvas, const TRect& r) {
    if (!HasPicture()) return;
    // FilteredGraphic runs the filters again on each call, so the cost of a draw grows with the
    // filter list.
    canvas.StretchDraw(r, picture_->FilteredGraphic());
}

void InitDefaultChartFont(TChartCanvasLibrary& library, const TChartTexts* texts, int primaryLanguage) {
    std::string sizeText = "8", name = "Arial";
    if (texts) {
        sizeText = texts->Text(TChartTextGroup::Captions, "8");
        name = texts->Text(TChartTextGroup::Captions, "Arial");
    }
    int size = 8;
    const char* end = sizeText.data() + sizeText.size();
    // The whole text must be a number: "10" gives 10, while "9pt" stops before the end and falls
    // back to 8, as do "0" and negative values. If the number is too large for an int, from_chars
    // leaves size at its initial 8.
    if (std::from_chars(sizeText.data(), end, size).ptr != end || size <= 0) size = 8;
    if (primaryLanguage == kLangJapanese) {
        // Only the values 8 and "Arial" are replaced, each on its own: a catalogue giving 10 and
        // "Arial" keeps 10 and changes just the face.
        if (size == 8) size = 9;
        if (name == "Arial")
            name = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
    }
    // Fonts copy these values when constructed, so a later change here does not alter the defaults
    // of existing fonts.
    library.DefaultFontSize = size;
    library.DefaultFontName = name;
}

}  // namespace qmx
