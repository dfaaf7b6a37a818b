/*
 * Breaks text into lines, measures them and draws them on the page or in the window, for labels,
 * memos, expressions and system values. Setters mark the broken lines stale, and FormatLines
 * rebuilds them at once or at the next Paint or Print. The derived controls mostly work out a
 * text, make it their caption and leave the drawing to TRpCustomLabel::Print. That method runs in
 * passes that do not draw as well, and keeps nextLine_ so that a stretching text can go on in a
 * later call. Expressions also need Prepare before a run, which builds their evaluator, and
 * Unprepare after it.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_text.h"

#include <algorithm>
#include <cmath>

#include "platform/components/component_stream.h"
#include "platform/data/dataset.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_evaluator.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"

namespace qmx {

namespace {

// A frame line of this many points in 0.1 mm.
int PointsToNative(int points) { return RpNearest(points * 254.0 / 72.0); }

// Where the lines of a box left..left + width hang from under alignment:
// the text-align flags and their x.
struct TLineAnchor {
    // Flags for SetTextAlign; TA_TOP makes y the upper edge of the line.
    unsigned Align;
    double X;
};
// A box from 100 with a width of 300 hangs its lines from 400 when right-justified, 250 when
// centred and 100 otherwise.
TLineAnchor AnchorLines(TAlignment alignment, double left, double width) {
    switch (alignment) {
        case taRightJustify: return {TA_RIGHT | TA_TOP, left + width};
        case taCenter: return {TA_CENTER | TA_TOP, left + width / 2};
        case taLeftJustify: break;
    }
    return {TA_LEFT | TA_TOP, left};
}

// 1 without a dataset or when counting fails.
int RecordCountOf(TDataSet* dataSet) {
    // A closed dataset is treated like a missing one and is not asked for its count.
    if (!dataSet || !dataSet->Active()) return 1;
    try {
        return dataSet->RecordCount();
    } catch (const Exception&) {
        return 1;
    }
}

}  // namespace

// ---- the common text control ---------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpCustomLabel, TRpPrintable)
    .Bool("AutoSize", &TRpCustomLabel::GetAutoSize, &TRpCustomLabel::SetAutoSize).Default(true)
    .Bool("AutoStretch", &TRpCustomLabel::GetAutoStretch, &TRpCustomLabel::SetAutoStretch).Default(false)
    .Bool("WordWrap", &TRpCustomLabel::GetWordWrap, &TRpCustomLabel::SetWordWrap).Default(true)
    .Enum("WrapStyle", &TRpCustomLabel::GetWrapStyle, &TRpCustomLabel::SetWrapStyle).Default(BreakOnSpaces)
    .Bool("Transparent", &TRpCustomLabel::GetTransparent, &TRpCustomLabel::SetTransparent).Default(false)
    .Int("Color", [](const TRpCustomLabel& c) { return static_cast<int64_t>(c.GetColor()); },
         [](TRpCustomLabel& c, int64_t v) { c.SetColor(static_cast<TColor>(v)); })
    .Obj("Font", [](const TRpCustomLabel& c) { return &c.Font(); },
         [](TRpCustomLabel& c, TFont* v) { c.SetFont(v); })
    .Bool("ParentFont", [](const TRpCustomLabel&) { return false; }, [](TRpCustomLabel&, bool) {}).Default(false)
    .Enum("BiDiMode", &TRpCustomLabel::GetBiDiMode, &TRpCustomLabel::SetBiDiMode).Default(bdLeftToRight)
    .Bool("ParentBiDiMode", &TRpCustomLabel::ParentBiDiMode).Default(true)
    .Enum("ExportAs", &TRpCustomLabel::ExportAs).Default(exptText)
    .Event("OnPrint", &TRpCustomLabel::OnPrint)
QMX_END_CLASS()
// clang-format on

TRpCustomLabel::TRpCustomLabel(TComponent* owner)
    : TRpPrintable(owner), lines_(std::make_unique<TStringList>()), formatted_(std::make_unique<TStringList>()) {
    // Lines edited in place (Lines().SetText and the like) are formatted
    // again before they print, as lines set by SetLines are.
    lines_->OnChange = [this](TStrings&) {
        formattedValid_ = false;
        Invalidate();
    };
}

TRpCustomLabel::~TRpCustomLabel() = default;

// printText_ is kept apart from the caption, so that Print can swap it for one call without
// touching the caption. Controls that print Lines instead do not need new line breaks here.
void TRpCustomLabel::SetTextValue(const std::string& text) {
    TRpPrintable::SetTextValue(text);
    printText_ = text;
    if (UsesCaption()) {
        formattedValid_ = false;
        FormatLines();
    }
    Invalidate();
}

void TRpCustomLabel::SetWidecaption(const std::string& v) {
    wideCaption_ = v;
    formattedValid_ = false;
    FormatLines();
    Invalidate();
}

// The breaking waits for the next Paint or Print, so several changes in a row cost one pass.
void TRpCustomLabel::SetLines(const TStrings& lines) {
    lines_->Assign(lines);
    formattedValid_ = false;
    Invalidate();
}

// Formats at once, because AutoSize can change the control's bounds and not just its lines.
void TRpCustomLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    formattedValid_ = false;
    FormatLines();
    Invalidate();
}

// Print alone reads this flag, so the broken lines stay valid.
void TRpCustomLabel::SetAutoStretch(bool v) {
    autoStretch_ = v;
    Invalidate();
}

void TRpCustomLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    formattedValid_ = false;
    Invalidate();
}

void TRpCustomLabel::SetWrapStyle(TWrapStyle v) {
    wrapStyle_ = v;
    formattedValid_ = false;
    Invalidate();
}

void TRpCustomLabel::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TRpCustomLabel::SetBiDiMode(TBiDiMode v) {
    biDiMode_ = v;
    Invalidate();
}

void TRpCustomLabel::SetFullJustify(bool v) {
    fullJustify_ = v;
    Invalidate();
}

// AutoSize moves the left edge according to the alignment, so FormatLines has to run again.
void TRpCustomLabel::SetAlignment(TAlignment value) {
    TRpPrintable::SetAlignment(value);
    formattedValid_ = false;
}

void TRpCustomLabel::ApplyColorAndFont() {
    TRpPrintable::ApplyColorAndFont();
    // A font change breaks the lines anew.
    formattedValid_ = false;
    // resizing_ is true while FormatLines changes the bounds itself; formatting here would then
    // start a second run inside the first.
    if (!resizing_) FormatLines();
}

// FormatLines does nothing without a parent, so text set before this point gets its first line
// breaks here.
void TRpCustomLabel::SetParent(TWinControl* parent) {
    TRpPrintable::SetParent(parent);
    formattedValid_ = false;
    FormatLines();
}

// Right-to-left mode swaps left and right and leaves centred text alone. Other modes keep the
// alignment as set, although Print and Paint still add the reading-order flag for them.
TAlignment TRpCustomLabel::EffectiveAlignment() const {
    const TAlignment a = GetAlignment();
    if (biDiMode_ != bdRightToLeft) return a;
    return a == taLeftJustify ? taRightJustify : a == taRightJustify ? taLeftJustify : a;
}

// On a report the width comes from the report's own measuring and is scaled by the zoom: 80 at 150
// percent gives 120. Without a report the window's canvas measures, unscaled.
int TRpCustomLabel::TextWidthOf(const std::string& text) {
    if (TCustomBandRep* report = ParentReport()) return MulDiv(report->TextWidth(Font(), text), Size().GetZoom(), 100);
    TCanvas& canvas = WindowCanvas();
    canvas.SetFont(Font());
    return canvas.TextWidth(text);
}

int TRpCustomLabel::TextHeightOf(const std::string& text) {
    if (TCustomBandRep* report = ParentReport()) return MulDiv(report->TextHeight(Font(), text), Size().GetZoom(), 100);
    TCanvas& canvas = WindowCanvas();
    canvas.SetFont(Font());
    return canvas.TextHeight(text);
}

// ---- line breaking ----------------------------------------------------------------

void TRpCustomLabel::BreakText(const std::string& text) {
    // Widths are measured by TextWidthOf, in the same zoomed pixels as GetWidth on a report.
    std::vector<std::string> lines;
    RpBreakText(
        text, GetWidth(), TRpLineBreakOptions{autoSize_, wordWrap_, wrapStyle_},
        [this](const std::string& t) { return TextWidthOf(t); }, lines);
    // Adds without clearing, so that FormatLines can call this once for each entry of Lines and
    // collect the results in order.
    for (const std::string& l : lines) formatted_->Add(l);
}

// Rebuilds formatted_ from one source: the print text, else Lines, else the control's name in the
// designer. Afterwards it may resize the control to fit.
void TRpCustomLabel::FormatLines() {
    // Leaves formattedValid_ false, so the work is done later, once there is a parent.
    if (!GetParent()) return;
    formatted_->Clear();
    const bool onReport = ParentReport() != nullptr;
    if (UsesCaption()) {
        BreakText(printText_);
        if (!resizing_ && onReport) {
            // Keeps room for one line with a descender: a text height of 16 asks for at least 17.
            const int minimum = TextHeightOf("Wp") + 1;
            if (GetHeight() < minimum) {
                // Held true across SetHeight, so that a font update caused by the resize does not
                // format again.
                const TValueScope resizing(resizing_, true);
                SetHeight(minimum);
            }
        }
    } else if (lines_->Count() > 0) {
        for (int i = 0; i < lines_->Count(); ++i) {
            // AutoSize keeps entries whole, since the control is about to be made as wide as the
            // widest of them.
            if (autoSize_) formatted_->Add(lines_->Get(i));
            else BreakText(lines_->Get(i));
        }
    } else if (IsDesigning()) {
        // An empty control would be hard to find in the designer, so it shows its name. The name
        // goes into formatted_ only, and printText_ is emptied.
        BreakText(GetName());
        printText_.clear();
    }

    if (autoSize_ && !resizing_ && onReport) {
        int width = 0;
        for (int i = 0; i < formatted_->Count(); ++i) width = std::max(width, TextWidthOf(formatted_->Get(i)));
        if (Frame().GetDrawLeft()) width += Frame().GetWidth();
        if (Frame().GetDrawRight()) width += Frame().GetWidth();
        const TValueScope resizing(resizing_, true);
        int left = GetLeft();
        const TAlignment a = EffectiveAlignment();
        // The edge or centre that the text is aligned to stays put: shrinking from 80 to 50 at
        // left 100 moves a right-justified control to 130 and a centred one to 115.
        if (a == taRightJustify) left += GetWidth() - width;
        else if (a == taCenter) left += (GetWidth() - width) / 2;
        int height = GetHeight();
        const int lineHeight = TextHeightOf("W") + 1;
        // The height is raised to one line but not reduced to fit the text, except for an empty
        // control in the designer, which gets exactly one line.
        if ((formatted_->Count() == 0 && IsDesigning()) || height < lineHeight) height = lineHeight;
        if (left != GetLeft() || width != GetWidth() || height != GetHeight()) SetBounds(left, GetTop(), width, height);
    }
    // Set last, because the resizing above can pass through code that clears it.
    formattedValid_ = true;
}

// ---- printing -------------------------------------------------------------------------

void TRpCustomLabel::Prepare() {
    TRpPrintable::Prepare();
    // The lines again, now measured as the page printer will print them.
    SetTextValue(GetCaption());
    // SetTextValue formats just the controls that use their caption; this second run covers those
    // that print Lines.
    formattedValid_ = false;
    FormatLines();
}

// x is in page pixels but y is in 0.1 mm, and clip is in page pixels. Parent printer and canvas
// must exist.
void TRpCustomLabel::PrintLine(const std::string& line, int x, double y, const TRect& clip) {
    TCanvas& canvas = *ParentPrinter()->GetCanvas();
    canvas.ExtTextOut(x, ParentPrinter()->YPos(y), ETO_CLIPPED, &clip, line);
}

// Spreads the words of one line over the control's width by widening the gaps. x is in page pixels
// and y in 0.1 mm; the font must already be set on the canvas.
void TRpCustomLabel::PrintJustified(const std::string& line, int x, double y) {
    TRpPrinter& p = *ParentPrinter();
    TCanvas& canvas = *p.GetCanvas();
    std::vector<std::string> words;
    size_t start = 0;
    // Runs while start equals the size as well, so that it ends by stepping past the last word.
    // Double blanks give empty pieces, which are dropped: "a  b" yields two words.
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        std::string w = Trim(line.substr(start, end - start));
        if (!w.empty()) words.push_back(std::move(w));
        start = end + 1;
    }
    int total = 0;
    for (const std::string& w : words) total += canvas.TextWidth(w);
    const double space = canvas.TextWidth(" ");
    // 0.37795: the screen's 96 dpi in pixels per 0.1 mm.
    const double available = GetWidth() * (p.XFactor() / 0.37795);
    double gap = space;
    // Three words of 700 pixels in 1000 leave 300, or 150 for each of the two gaps. A single word,
    // or words that already fill the width, keep the plain space.
    if (words.size() >= 2 && available > total) gap = (available - total) / static_cast<double>(words.size() - 1);
    // Stops short lines, such as the last of a paragraph, from being torn apart. With a space of
    // 10 and a limit of 5, a gap of 40 stays and one of 150 falls back to 10. A limit of 0 turns
    // the widening off.
    if (space > 0 && gap / space > MaxBreakChars) gap = space;
    const unsigned align = canvas.GetTextAlign();
    // TA_CENTER contains the bit of TA_RIGHT, so clearing it removes both. The words are placed by
    // their left edges; the caller's flags come back at the end.
    canvas.SetTextAlign((align & ~unsigned{TA_CENTER}) | TA_LEFT);
    double px = x;
    for (const std::string& w : words) {
        // px keeps its fraction and is rounded just for drawing, so rounding errors do not add up
        // along the line.
        canvas.TextOut(static_cast<int>(std::lround(px)), p.YPos(y), w);
        px += canvas.TextWidth(w) + gap;
    }
    canvas.SetTextAlign(align);
}

// Lays out the lines from nextLine_ or the start, stretching the band when allowed, and records
// whether text is left over. It does the same arithmetic in a pass that does not draw, so the
// heights and line counts come out there too.
void TRpCustomLabel::Print(int offsetX, int offsetY) {
    if (!IsEnabled()) return;
    // A control printed without a prepared run prepares itself; if there is still no printer or
    // canvas, nothing is printed.
    if (!ParentPrinter()) Prepare();
    TRpPrinter* printer = ParentPrinter();
    if (!printer || !printer->GetCanvas()) return;
    TRpPrinter& p = *printer;
    TCanvas& canvas = *p.GetCanvas();
    canvas.SetFont(Font());
    // The row height in 0.1 mm: 40 page pixels at a YFactor of 2 give 20.
    double h = canvas.TextHeight("W") / p.YFactor();
    double H = Size().GetHeight();

    // OnPrint may print another text this once.
    const std::string savedText = printText_;
    bool textChanged = false;
    if (OnPrint) {
        std::string value = printText_;
        OnPrint(*this, value);
        // The handler may have changed the font or the size of the control, so both heights are
        // taken again.
        canvas.SetFont(Font());
        H = Size().GetHeight();
        h = canvas.TextHeight("W") / p.YFactor();
        if (value != printText_) {
            printText_ = value;
            textChanged = true;
            formattedValid_ = false;
        }
    }
    if (!formattedValid_) FormatLines();
    const double X = Size().GetLeft() + offsetX;
    const double Y = Size().GetTop() + offsetY;
    const double W = Size().GetWidth();
    const bool finalPass = RenderingToCanvas();

    // Comes before the text, which would otherwise be painted over.
    if (finalPass && !transparent_) RpFillSolid(canvas, GetColor(), PrintedBox(p, offsetX, offsetY));

    double textX = X, firstY = Y;
    const int frameNative = PointsToNative(Frame().GetWidth());
    if (Frame().IsDrawn()) {
        if (Frame().GetDrawTop()) firstY += frameNative;
        if (Frame().GetDrawLeft()) textX += frameNative;
    }

    const int clipWidth = p.XSize(W), clipHeight = p.YSize(h);
    canvas.SetBkMode(TRANSPARENT);
    const TLineAnchor anchor = AnchorLines(EffectiveAlignment(), textX, W);
    unsigned align = anchor.Align;
    const double alignedX = anchor.X;
    if (biDiMode_ != bdLeftToRight) align |= TA_RTLREADING;
    canvas.SetTextAlign(align);

    // An unfinished text goes on at the line where the previous call stopped.
    int line = PrintFinished() ? 0 : nextLine_;
    const int firstLine = line;
    double y = firstY;
    // The extra 0.1 mm allows for rounding: three rows of 17 need 51 and still fit a height of 50.
    double bottom = firstY + H + 1;
    double extra = 0;
    bool expanded = false;
    TRpCustomBand* band = ParentBand();
    const int count = formatted_->Count();
    while (line < count) {
        if (y + h > bottom) {
            // Without AutoStretch, or when the band cannot grow by a row, the remaining lines are
            // not placed in this call.
            if (!autoStretch_ || !band || !band->CanExpand(h)) break;
            const double before = band->ExtraHeight;
            double newHeight = before;
            band->ExpandBand(h, newHeight, expanded);
            // This is the band's whole extra height, not just the part gained now, so bottom is
            // worked out from the control's own height again.
            extra = newHeight;
            bottom = firstY + H + 1 + extra;
            // The first fill covered the height H alone. Just the newly gained strip is filled, as
            // a larger fill would wipe out lines already printed.
            if (finalPass && !transparent_ && extra > before)
                RpFillSolid(canvas, GetColor(),
                            TRect{p.XPos(X), p.YPos(Y + H + before), p.XPos(X + W), p.YPos(Y + H + extra)});
        }
        const std::string& text = formatted_->Get(line);
        if (finalPass && !text.empty()) {
            if (fullJustify_) {
                PrintJustified(text, p.XPos(textX), y);
            } else {
                const TRect clip{p.XPos(textX), p.YPos(y), p.XPos(textX) + clipWidth, p.YPos(y) + clipHeight};
                PrintLine(text, p.XPos(alignedX), y, clip);
            }
        }
        // Advances for empty lines and in passes that do not draw as well, so the layout is the
        // same in each pass.
        y += h;
        ++line;
    }
    // A continuation that placed nothing although asked to: its next line
    // goes out clipped to the control.
    if (ForceContent && line == firstLine && line < count) {
        const std::string& text = formatted_->Get(line);
        if (finalPass && !text.empty()) {
            const TRect clip{p.XPos(textX), p.YPos(y), p.XPos(X + W), p.YPos(Y + H + extra)};
            PrintLine(text, p.XPos(alignedX), y, clip);
        }
        // Counting the line as placed makes the text advance, even where a full row does not fit.
        ++line;
    }
    // The request holds for one call.
    ForceContent = false;
    // A text without lines counts as placed, as there is nothing to wait for.
    placedContent_ = line > firstLine || count == 0;
    const bool remain = line < count;
    // With 10 lines and 6 placed, AutoStretch leaves the control unfinished and nextLine_ at 6.
    // Without AutoStretch the other 4 are dropped and the next call starts at 0.
    SetPrintFinished(!(remain && autoStretch_));
    nextLine_ = remain && autoStretch_ ? line : 0;

    canvas.SelectClipRgn(nullptr);
    // formatted_ still holds the handler's text, so it is marked stale together with the return to
    // the saved text.
    if (textChanged) {
        printText_ = savedText;
        formattedValid_ = false;
    }
    // Drawn last so that the background does not cover it, and down to the stretched bottom.
    if (finalPass && Frame().IsDrawn()) {
        const TRect r{p.XPos(X - frameNative), p.YPos(Y - frameNative), p.XPos(X + W), p.YPos(Y + H + extra)};
        Frame().PaintIt(canvas, r, p.XFactor(), p.YFactor());
    }
}

// ---- screen --------------------------------------------------------------------

void TRpCustomLabel::Paint() {
    if (Printing()) return;
    if (!formattedValid_) FormatLines();
    TCanvas& canvas = Canvas();
    if (!transparent_) RpFillSolid(canvas, GetColor(), ClientRect());
    canvas.SetFont(Font());
    canvas.SetBkMode(TRANSPARENT);
    const int h = canvas.TextHeight("W");
    // The frame's lines keep the text off them: its width in screen pixels
    // at the panel's zoom.
    const TRpFrame& frame = Frame();
    // One point at 96 pixels per inch and a zoom of 150 percent gives 2 pixels.
    const int inset = frame.GetWidth() > 0
        ? RpNearest(frame.GetWidth() * Size().ScreenPixelsPerInch() / 72.0 * Size().GetZoom() / 100.0)
        : 0;
    const int top = frame.GetDrawTop() ? inset : 0;
    const int left = frame.GetDrawLeft() ? inset : 0;
    const TLineAnchor anchor = AnchorLines(EffectiveAlignment(), left, ClientWidth());
    const int x = static_cast<int>(anchor.X);
    unsigned align = anchor.Align;
    if (biDiMode_ != bdLeftToRight) align |= TA_RTLREADING;
    canvas.SetTextAlign(align);
    for (int i = 0; i < formatted_->Count(); ++i) {
        const std::string text = formatted_->Get(i);
        if (!text.empty()) canvas.TextOut(x, top + i * h, text);
    }
    // The flags stay on the canvas after use, so they are set back before anything else is drawn.
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    PaintCornerTicks(canvas);
}

// ---- form files ------------------------------------------------------------------

void TRpCustomLabel::DefineProperties(TFiler& filer) {
    TRpPrintable::DefineProperties(filer);
    filer.DefineProperty(
        "FontSize", [this](TReader& r) { ReadFontSize(r); }, [this](TWriter& w) { WriteFontSize(w); }, true);
}

// Just remembers the number; Loaded applies it after the other properties are in, so the order of
// entries in the form does not matter.
void TRpCustomLabel::ReadFontSize(TReader& reader) { loadedFontSize_ = reader.ReadInteger(); }

void TRpCustomLabel::WriteFontSize(TWriter& writer) { writer.WriteInteger(Font().GetSize()); }

void TRpCustomLabel::Loaded() {
    TRpPrintable::Loaded();
    // Zero means that the form held no FontSize, and the font keeps the size it was read with.
    if (loadedFontSize_ > 0) Font().SetSize(loadedFontSize_);
    loadedFontSize_ = 0;
}

// ---- label, memo --------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpLabel, TRpCustomLabel)
    .Str("Widecaption", &TRpLabel::GetWidecaption, &TRpLabel::SetWidecaption)
QMX_END_CLASS()
// clang-format on

TRpLabel::TRpLabel(TComponent* owner) : TRpCustomLabel(owner) {}

const TClassInfo& TRpLabel::GetEditorClass() const { return TRpLabelEditor::StaticClassInfo(); }

// clang-format off
QMX_BEGIN_CLASS(TRpMemo, TRpCustomLabel)
    .Obj("Lines", [](const TRpMemo& m) { return static_cast<TStrings*>(&m.Lines()); },
         [](TRpMemo& m, TStrings* v) {
             if (v) m.SetLines(*v);
         })
    .Bool("FullJustify", &TRpMemo::GetFullJustify, &TRpMemo::SetFullJustify).Default(false)
    // Stored against 5 although a new memo starts at 0, as earlier versions did.
    .Int("MaxBreakChars", &TRpMemo::MaxBreakChars).Default(5)
QMX_END_CLASS()
// clang-format on

TRpMemo::TRpMemo(TComponent* owner) : TRpCustomLabel(owner) {}

// Formats afresh and multiplies: 4 lines of 16 give 64. Without a report there is no line height
// to use and the result is 0.
void TRpMemo::GetExpandedHeight(int& height) {
    FormatLines();
    const TCustomBandRep* report = ParentReport();
    const int line = report ? TextHeightOf("W") : 0;
    height = FormattedLines().Count() * line;
}

// The caption is emptied while the memo prints and is the control's name afterwards, whatever it
// was before.
void TRpMemo::Print(int offsetX, int offsetY) {
    SetCaption("");
    try {
        TRpCustomLabel::Print(offsetX, offsetY);
    } catch (...) {
        // Errors from the layout or from OnPrint still pass through, but not before the caption is
        // set.
        SetCaption(GetName());
        throw;
    }
    SetCaption(GetName());
}

void TRpMemo::Paint() {
    // Calls the base version on purpose: the label's own SetTextValue would format and call
    // Invalidate again from inside Paint.
    if (!GetCaption().empty() && Lines().Count() > 0) TRpPrintable::SetTextValue("");
    TRpCustomLabel::Paint();
}

// ---- expression -----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpExpr, TRpCustomLabel)
    .Str("Expression", &TRpExpr::GetExpression, &TRpExpr::SetExpression)
    .Str("Mask", &TRpExpr::GetMask, &TRpExpr::SetMask)
    .Obj("Master", &TRpExpr::GetMaster, &TRpExpr::SetMaster)
    .Bool("ResetAfterPrint", &TRpExpr::ResetAfterPrint).Default(false)
QMX_END_CLASS()
// clang-format on

TRpExpr::TRpExpr(TComponent* owner) : TRpCustomLabel(owner) { SetExpression(""); }

TRpExpr::~TRpExpr() = default;

const TClassInfo& TRpExpr::GetEditorClass() const { return TRpExprEditor::StaticClassInfo(); }

// Outside printing the caption shows the expression itself. An evaluator that already exists keeps
// the compiled form of the old one until the next Prepare.
void TRpExpr::SetExpression(const std::string& v) {
    expression_ = v;
    SetCaption(v.empty() ? "(none)" : v);
}

void TRpExpr::SetMask(const std::string& v) {
    mask_ = v;
    SetExpression(expression_);
}

// The free notification is taken back from the old master and asked of the new one, so
// Notification can clear the pointer when the master goes away.
void TRpExpr::SetMaster(TComponent* v) {
    if (master_ == v) return;
    if (master_) master_->RemoveFreeNotification(this);
    master_ = v;
    if (master_) master_->FreeNotification(this);
}

void TRpExpr::Notification(TComponent* component, TOperation operation) {
    TRpCustomLabel::Notification(component, operation);
    if (operation == opRemove && component == master_) master_ = nullptr;
}

// Builds a new evaluator for the run. Without a report none is made, and Print then gives up.
void TRpExpr::Prepare() {
    TRpCustomLabel::Prepare();
    TCustomBandRep* report = ParentReport();
    if (!report) return;
    evaluator_ = std::make_unique<TRpEvaluator>(report->Engine().Expressions());
    evaluator_->SetDataSets(report->DataSets.get());
    evaluator_->Environment = &report->Functions();
    evaluator_->Compile(expression_);
    // Decides whose notifications feed the aggregates: a report or sub-detail named as master,
    // otherwise the parent report. Without a master, an expression that has no aggregates needs no
    // notifications and does not register.
    if (master_) {
        if (auto* masterReport = dynamic_cast<TCustomBandRep*>(master_)) masterReport->AddNotifyClient(this);
        else if (auto* sub = dynamic_cast<TRpSubDetail*>(master_)) sub->AddNotifyClient(this);
    } else if (evaluator_->HasAggregates()) {
        report->AddNotifyClient(this);
    }
    evaluator_->ResetAggregates();
}

void TRpExpr::RpNotify(TComponent* sender, int operation) {
    TRpCustomLabel::RpNotify(sender, operation);
    // Only operation 0 adds a record to the aggregates. The evaluator is missing before Prepare
    // and after Unprepare.
    if (operation == 0 && evaluator_) evaluator_->Accumulate();
}

void TRpExpr::Print(int offsetX, int offsetY) {
    if (!IsEnabled()) return;
    if (!evaluator_) Prepare();
    if (!evaluator_) return;
    const TRpEvResult r = evaluator_->Evaluate();
    const TFormatSettings& fs = evaluator_->Context().FormatSettings();
    std::string text;
    switch (r.Kind) {
        case TRpEvKind::evInteger:
            // Without a mask a whole number prints as plain digits.
            text = mask_.empty() ? std::to_string(r.IntValue) : FormatFloat(mask_, r.IntValue, fs);
            break;
        case TRpEvKind::evFloat:
            // A mask that does not fit one float raises EConvertError, which
            // ends the run.
            if (mask_.find("%m") != std::string::npos) text = Format(mask_, {r.FloatValue}, fs);
            else text = FormatFloat(mask_, r.FloatValue, fs);
            break;
        case TRpEvKind::evString: text = r.Text; break;
        case TRpEvKind::evBoolean: text = r.BoolValue ? "True" : "False"; break;
        // A failed evaluation prints its message in place of the value.
        case TRpEvKind::evError: text = r.Text; break;
    }
    // Must come before the base Print, which lays out the text that it finds there.
    SetCaption(text);
    TRpCustomLabel::Print(offsetX, offsetY);
    // Comes after printing, so the value shown still includes what was gathered up to now.
    if (ResetAfterPrint) evaluator_->ResetAggregates();
}

// The evaluator is cut off from the report's datasets before it is destroyed, and the caption goes
// back from the last value to the expression. A second call finds no evaluator and skips that
// part.
void TRpExpr::Unprepare() {
    if (evaluator_) {
        evaluator_->SetDataSets(nullptr);
        evaluator_->Release();
        evaluator_.reset();
    }
    TRpCustomLabel::Unprepare();
    SetExpression(expression_);
}

// ---- system data -----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpSysData, TRpCustomLabel)
    .Enum("Data", &TRpSysData::GetData, &TRpSysData::SetData).Default(rpsTime)
    .Str("Text", &TRpSysData::GetTextPrefix, &TRpSysData::SetTextPrefix)
QMX_END_CLASS()
// clang-format on

TRpSysData::TRpSysData(TComponent* owner) : TRpCustomLabel(owner) { ShowDesignCaption(); }

void TRpSysData::SetData(TRpSysDataType v) {
    data_ = v;
    ShowDesignCaption();
}

void TRpSysData::SetTextPrefix(const std::string& v) {
    prefix_ = v;
    ShowDesignCaption();
}

void TRpSysData::ShowDesignCaption() {
    // Indexed by data_, so the order must match the enumeration and a new value needs its entry
    // here. With the prefix "Page " the fourth entry gives "Page (Page#)".
    static constexpr const char* kNames[] = {"Time",         "Date",         "Date/Time", "Page#",
                                             "Report title", "Detail count", "Detail no"};
    SetCaption(prefix_ + "(" + kNames[data_] + ")");
}

void TRpSysData::Print(int offsetX, int offsetY) {
    if (!IsEnabled()) return;
    TCustomBandRep* report = ParentReport();
    std::string value;
    if (report) {
        const TRpExprContext& context = report->Engine().Expressions();
        const TFormatSettings& fs = context.FormatSettings();
        // Detail count and number exist for a TBandRep only; on another kind of report the value
        // stays empty and the prefix prints alone.
        auto* full = dynamic_cast<TBandRep*>(report);
        switch (data_) {
            case rpsTime: value = FormatDateTime("t", context.Clock().Now(), fs); break;
            // The whole part is the day and the fraction the time, so floor drops the time:
            // 45000.75 becomes 45000.
            case rpsDate: value = FormatDateTime("c", std::floor(context.Clock().Now()), fs); break;
            case rpsDateTime:
                // DateTimeText, when set, replaces the standard format.
                value = DateTimeText ? DateTimeText(context.Clock().Now(), fs)
                                     : FormatDateTime("c", context.Clock().Now(), fs);
                break;
            case rpsPageNumber: value = std::to_string(report->PageNumber); break;
            case rpsReportTitle: value = report->ReportTitle; break;
            case rpsDetailCount:
                if (full) value = std::to_string(RecordCountOf(full->GetDataSet()));
                break;
            case rpsDetailNo:
                if (full) value = std::to_string(full->DetailNumber());
                break;
        }
    }
    // Replaces the designer's caption with the prefix and the current value, worked out anew at
    // each call.
    SetCaption(prefix_ + value);
    TRpCustomLabel::Print(offsetX, offsetY);
}

}  // namespace qmx
