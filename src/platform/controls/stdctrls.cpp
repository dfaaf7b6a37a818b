/*
 * Implements the standard controls: labels, buttons, edits, the memo, the combo box, list boxes
 * and the scroll bar. Check boxes, radio buttons, edits, combos and the scroll bar hold their
 * value themselves and treat the runtime widget as a view: Show methods write the value out with
 * the widget's signals blocked, and the widget's signals come back through GuardEvent into methods
 * that update the value and raise the events. The memo's widget may run ahead of its stored lines
 * until they are read. Labels and list boxes paint themselves on a canvas.
 */
#include "platform/controls/stdctrls.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/qt_controls_p.h"
#include "platform/graphics/qt_canvas.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

QString QStdctrls(const std::string& s) { return QString::fromStdString(s); }
std::string SStdctrls(const QString& s) { return s.toStdString(); }

// Getter shared by the "Font" rows of the property tables. The rows have no setter beside it: the
// control's own font object is handed out and changed in place.
TFont* FontOf(const TControl& c) { return &c.Font(); }

// Lines of a text split at "\n" ("\r\n" too).
std::vector<std::string> SplitLines(const std::string& text) {
    // There is at least one line in the result: an empty text gives one empty line, and "a\n"
    // gives "a" and an empty line. A '\r' is dropped wherever it stands, not just before '\n'.
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    lines.push_back(cur);
    return lines;
}

// Word-wrapped lines of text within width pixels (a word longer than the
// width stands alone on its line).
std::vector<std::string> WrapLines(TCanvas& canvas, const std::string& text, int width) {
    // Words are added greedily, and the whole candidate line is measured anew for each word. Two
    // spaces between words survive, since the empty word between them is joined like another word,
    // but a leading space is lost, because a line that is still empty takes the next word without
    // a space.
    std::vector<std::string> out;
    for (const std::string& para : SplitLines(text)) {
        std::string line;
        size_t i = 0;
        // An empty paragraph never enters the loop below, so its blank line is added here and the
        // test after the loop keeps it from being added twice.
        if (para.empty()) out.push_back(std::string());
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string::npos) j = para.size();
            const std::string word = para.substr(i, j - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && canvas.TextWidth(candidate) > width) {
                out.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = j + 1;
        }
        if (!para.empty()) out.push_back(line);
    }
    return out;
}

// The text of a list-item check state in the flags of TListBoxStrings.
constexpr uint8_t kFlagSelected = 0x01;
// The check state shares the byte with the selected and disabled bits: a state value of 2 is
// stored as 2 << 1 = 0x04. The mask must stay in step with this shift.
constexpr uint8_t kFlagStateShift = 1;  // two bits: TCheckBoxState
constexpr uint8_t kFlagStateMask = 0x06;
constexpr uint8_t kFlagDisabled = 0x08;

// The canvas an owner-drawn list or combo item starts with: the control's
// font on its colour, or the highlight for a selected item.
void PrepareItemCanvas(TCanvas& canvas, const TFont& font, TColor color, TOwnerDrawState state) {
    // The font is assigned first because it brings its own colour, which the highlight text colour
    // below then replaces for a selected item.
    canvas.Font().Assign(font);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(state.Contains(odSelected) ? clHighlight : color);
    if (state.Contains(odSelected)) canvas.Font().SetColor(clHighlightText);
}

}  // namespace

// A single '&' is removed and "&&" becomes one '&'. accelIndex counts in the returned text and
// names the character after the first single '&': "Save && E&xit" gives "Save & Exit" with index
// 8, the 'x'. It is -1 when there is none, and a lone '&' at the very end is dropped without
// setting it. accelIndex may be null.
std::string StripAccelChars(const std::string& caption, int* accelIndex) {
    std::string out;
    out.reserve(caption.size());
    if (accelIndex) *accelIndex = -1;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            if (accelIndex && *accelIndex < 0 && i + 1 < caption.size()) *accelIndex = static_cast<int>(out.size());
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Draws width nested one-pixel frames and shrinks rect to what lies inside them, so a caller can
// pass the same rect on for the next frame. Right and Bottom are exclusive, hence the step back by
// one before drawing and forward again afterwards: {0,0,10,10} with width 1 is drawn along 0 and 9
// and comes back as {1,1,9,9}.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    canvas.Pen().SetWidth(1);
    --rect.Bottom;
    --rect.Right;
    for (int i = 0; i < width; ++i) {
        canvas.Pen().SetColor(topColor);
        const TPoint tl[] = {{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}};
        canvas.Polyline(tl);
        canvas.Pen().SetColor(bottomColor);
        const TPoint br[] = {{rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}};
        canvas.Polyline(br);
        ++rect.Left;
        ++rect.Top;
        --rect.Right;
        --rect.Bottom;
    }
    ++rect.Bottom;
    ++rect.Right;
}

// A one-pixel image canvas is enough for measuring, so no window is needed. A canvas is made for
// each call; TLabel keeps its results because of that cost.
TSize MeasureText(const TFont& font, std::string_view text) {
    TImageCanvas canvas(1, 1);
    canvas.Font().Assign(font);
    return canvas.TextExtent(text);
}

// ---- TLabel ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TLabel, TGraphicControl)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("Font", FontOf)
    .Enum("Alignment", &TLabel::GetAlignment, &TLabel::SetAlignment).Default(taLeftJustify)
    .Bool("AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize).Default(true)
    .Enum("Layout", &TLabel::GetLayout, &TLabel::SetLayout).Default(tlTop)
    .Bool("ShowAccelChar", &TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar).Default(true)
    .Bool("Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent).Default(false)
    .Bool("WordWrap", &TLabel::GetWordWrap, &TLabel::SetWordWrap).Default(false)
QMX_END_CLASS()
// clang-format on

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

TLabel::~TLabel() = default;

// Alignment moves the text inside the bounds without changing its size, so a repaint is enough.
void TLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

// Turning it off leaves the bounds as they are, since AdjustBounds returns at once then.
void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    // Wrapping changes the measured size, so the bounds are brought in line first. The repaint is
    // asked for separately because the text may break differently even when the bounds come out
    // the same.
    AdjustBounds();
    Invalidate();
}

void TLabel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

std::string TLabel::ShownText() const { return showAccelChar_ ? StripAccelChars(GetCaption()) : GetCaption(); }

namespace {

// Label sizes already measured, by font and text: labels are made with the
// same default font and caption before their own are set, and many pages
// repeat a unit or a heading. A child of the application object, used on
// its thread only, and emptied when the fonts change.
class TLabelSizes : public QObject {
public:
    explicit TLabelSizes(QGuiApplication* app) : QObject(app) {
        connect(app, &QGuiApplication::fontDatabaseChanged, this, [this] { sizes_.clear(); });
    }
    // The pointer leads into the table and is good until the table is cleared; TextSize copies the
    // value at once. Null means not measured yet.
    const TSize* Find(const std::string& key) const {
        const auto it = sizes_.find(key);
        return it == sizes_.end() ? nullptr : &it->second;
    }
    void Keep(std::string key, TSize size) {
        // Bounded: labels showing changing values would otherwise pile up.
        constexpr size_t kMaxSizes = 4096;
        // The whole table is emptied rather than its oldest entries; sizes still in use are simply
        // measured again.
        if (sizes_.size() >= kMaxSizes) sizes_.clear();
        sizes_.emplace(std::move(key), size);
    }
    // A font's line height, by the key's font part.
    const int* FindLineHeight(const std::string& font) const {
        const auto it = lineHeights_.find(font);
        return it == lineHeights_.end() ? nullptr : &it->second;
    }
    void KeepLineHeight(const std::string& font, int height) {
        constexpr size_t kMaxFonts = 256;
        if (lineHeights_.size() >= kMaxFonts) lineHeights_.clear();
        lineHeights_.emplace(font, height);
    }

private:
    std::unordered_map<std::string, TSize> sizes_;
    std::unordered_map<std::string, int> lineHeights_;
};

// Returns null when there is no GUI application object or when called off its thread; TextSize
// then measures without the shared table. Otherwise the table is looked up among the application's
// children and made on the first call.
TLabelSizes* ApplicationLabelSizes() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    // The class has no meta-object of its own, so it is found by its type.
    for (QObject* child : app->children())
        if (auto* sizes = dynamic_cast<TLabelSizes*>(child)) return sizes;
    return new TLabelSizes(app);  // owned by the application
}

}  // namespace

// Looks for the size in two places before measuring: the label's own last result, then the table
// shared by the labels of the application. Both are keyed by whatever affects the size, so a new
// colour costs nothing. The wrap width is part of the key only while wrapping, and a plain label
// that is resized therefore keeps its result.
TSize TLabel::TextSize() const {
    std::string text = ShownText();
    if (text.empty()) text.push_back(' ');  // an empty label keeps one line's height
    const TFont& font = Font();
    TMeasureKey key{text,
                    font.GetName(),
                    font.GetHeight(),
                    font.GetStyle(),
                    font.GetCharset(),
                    font.GetPitch(),
                    font.GetOrientation(),
                    font.PixelsPerInch,
                    wordWrap_ ? std::max(1, GetWidth()) : 0};
    // Measuring makes a canvas and shapes the text: a label gets its font
    // and caption in several steps while its window is built.
    if (measurements_ > 0 && key == measuredKey_) return measuredSize_;
    // Counts the misses of the label's own result, including those the shared table answers below.
    // Being above 0 also tells that measuredKey_ has been filled; before that a comparison with it
    // would mean nothing.
    ++measurements_;
    // The shared key is a byte string: these numbers first, at a fixed length, then the font name,
    // a zero byte and the text. The zero byte keeps name and text apart, or "A" with "Bc" would
    // equal "AB" with "c".
    const int fields[] = {key.FontHeight,      static_cast<int>(key.FontStyle.Bits()),
                          key.FontCharset,     static_cast<int>(key.FontPitch),
                          key.FontOrientation, key.FontPixelsPerInch,
                          key.WrapWidth};
    std::string shared;
    shared.reserve(sizeof fields + key.FontName.size() + 1 + key.Text.size());
    shared.append(reinterpret_cast<const char*>(fields), sizeof fields);
    shared.append(key.FontName);
    shared.push_back('\0');
    // The part up to here, the numbers and the font name without the text, is the key of the line
    // height table.
    const size_t fontPart = shared.size();
    shared.append(key.Text);
    // The key can be moved now that its last field has been copied into the shared string.
    measuredKey_ = std::move(key);
    TLabelSizes* sizes = ApplicationLabelSizes();
    const int* knownLineHeight = nullptr;
    if (sizes) {
        if (const TSize* known = sizes->Find(shared)) {
            measuredSize_ = *known;
            return measuredSize_;
        }
        knownLineHeight = sizes->FindLineHeight(shared.substr(0, fontPart));
    }
    TImageCanvas canvas(1, 1);
    canvas.Font().Assign(Font());
    const std::vector<std::string> lines =
        wordWrap_ ? WrapLines(canvas, text, std::max(1, GetWidth())) : SplitLines(text);
    // The height of a line is taken from "Wg", with a tall letter and one reaching below the line,
    // so it does not depend on the label's text. Paint measures the same letters, which keeps the
    // drawn lines inside the measured height.
    const int lineHeight = knownLineHeight ? *knownLineHeight : canvas.TextHeight("Wg");
    if (sizes && !knownLineHeight) sizes->KeepLineHeight(shared.substr(0, fontPart), lineHeight);
    int width = 0;
    for (const auto& l : lines) width = std::max(width, canvas.TextWidth(l));
    measuredSize_ = TSize{width, lineHeight * static_cast<int>(lines.size())};
    // The string is moved as the last step, because the line height above still needs its font
    // part.
    if (sizes) sizes->Keep(std::move(shared), measuredSize_);
    return measuredSize_;
}

// Does nothing while the label is being loaded, when its properties are only partly set. A wrapped
// label keeps its width and takes a new height. A right-justified one keeps its right edge: at
// left 100 and width 65, a text 40 pixels wide moves left to 125, and the edge stays at 165.
void TLabel::AdjustBounds() {
    if (!autoSize_ || IsLoading()) return;
    const TSize size = TextSize();
    if (wordWrap_) {
        SetBounds(GetLeft(), GetTop(), GetWidth(), size.cy);
        return;
    }
    int left = GetLeft();
    if (alignment_ == taRightJustify) left += GetWidth() - size.cx;
    SetBounds(left, GetTop(), size.cx, size.cy);
}

void TLabel::TextChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::ApplyColorAndFont() {
    // The new font must be in place before the label is measured with it.
    TGraphicControl::ApplyColorAndFont();
    AdjustBounds();
    Invalidate();
}

void TLabel::Paint() {
    TCanvas& canvas = Canvas();
    const TRect client = ClientRect();
    if (!transparent_) {
        canvas.Brush().SetColor(GetColor());
        canvas.Brush().SetStyle(bsSolid);
        canvas.FillRect(client);
    }
    // With a clear brush the text leaves the background alone, which a transparent label needs.
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().Assign(Font());
    // This comes after the font is assigned, since assigning would bring the label's own colour
    // back.
    if (!GetEnabled()) canvas.Font().SetColor(clGrayText);
    const std::string text = ShownText();
    // Breaks the text with the same helpers as TextSize, so the lines drawn are the lines that
    // were measured.
    const std::vector<std::string> lines =
        wordWrap_ ? WrapLines(canvas, text, std::max(1, client.Width())) : SplitLines(text);
    const int lineHeight = canvas.TextHeight("Wg");
    const int total = lineHeight * static_cast<int>(lines.size());
    int y = 0;
    // In a height of 50, two lines of 13 (26 in all) start at 12 when centred and at 24 at the
    // bottom. A text taller than the label gets a negative start in both cases and loses its first
    // lines before its last.
    if (layout_ == tlCenter) y = (client.Height() - total) / 2;
    else if (layout_ == tlBottom) y = client.Height() - total;
    for (const auto& line : lines) {
        const int w = canvas.TextWidth(line);
        int x = 0;
        if (alignment_ == taRightJustify) x = client.Width() - w;
        else if (alignment_ == taCenter) x = (client.Width() - w) / 2;
        canvas.TextOut(x, y, line);
        y += lineHeight;
    }
}

// ---- buttons ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TButtonControl, TWinControl)
QMX_END_CLASS()
// clang-format on

// The peer's own click (the runtime button's) is the button's click.
TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    ClickEvents = false;
}

// clang-format off
QMX_BEGIN_CLASS(TButton, TButtonControl)
    .Bool("Cancel", &TButton::Cancel).Default(false)
    .Bool("Default", &TButton::GetDefault, &TButton::SetDefault).Default(false)
    .Obj("Font", FontOf)
    .Int("ModalResult", &TButton::ModalResult).Default(0)
QMX_END_CLASS()
// clang-format on

TButton::TButton(TComponent* owner) : TButton(owner, new TPeer<QPushButton>(this, pfOwnMouse | pfOwnKeys)) {}

// Lets a derived button bring its own widget, which must be a QPushButton because it is cast
// without a check.
TButton::TButton(TComponent* owner, QWidget* widget) : TButtonControl(owner) {
    auto* peer = static_cast<QPushButton*>(widget);
    // Inside a dialog the runtime would otherwise make a push button the default one as soon as it
    // has the focus; here SetDefault alone decides.
    peer->setAutoDefault(false);
    // The widget is also the receiver, so the connection ends with it and the lambda is not called
    // once the widget is gone.
    QObject::connect(peer, &QPushButton::clicked, peer, [this] { GuardEvent(this, [&] { UserClick(); }); });
    AttachWidget(peer);
    SetBounds(0, 0, 75, 25);
}

TButton::~TButton() = default;

void TButton::SetDefault(bool v) {
    default_ = v;
    if (auto* b = qobject_cast<QPushButton*>(Widget())) b->setDefault(v);
}

void TButton::Click() {
    // The window's result is set before the handler runs, so the handler
    // may still change it.
    if (ModalResult != 0) {
        // A button whose ModalResult is set but which has no target above it still runs its click.
        if (IModalResultTarget* target = ModalResultTargetOf(*this)) target->SetModalResult(ModalResult);
    }
    TButtonControl::Click();
}

void TButton::TextChanged() {
    if (auto* b = qobject_cast<QAbstractButton*>(Widget())) b->setText(QStdctrls(GetCaption()));
}

// ---- TCheckBox -----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCheckBox, TButtonControl)
    .Enum("Alignment", &TCheckBox::GetAlignment, &TCheckBox::SetAlignment).Default(taRightJustify)
    .Bool("AllowGrayed", &TCheckBox::AllowGrayed).Default(false)
    .Bool("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked).Default(false)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("Font", FontOf)
    .Enum("State", &TCheckBox::GetState, &TCheckBox::SetState).Default(cbUnchecked)
QMX_END_CLASS()
// clang-format on

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
    auto* peer = new TPeer<QCheckBox>(this, pfOwnMouse | pfOwnKeys);
    QObject::connect(peer, &QCheckBox::clicked, peer, [this] { GuardEvent(this, [&] { UserClick(); }); });
    AttachWidget(peer);
    // When state_ reports a click the box is updated before Click runs, so a handler that reads
    // the widget finds the new state.
    state_.OnClick = [this] {
        ShowState();
        Click();
    };
    SetBounds(0, 0, 97, 17);
}

TCheckBox::~TCheckBox() = default;

// Writes the state to the widget with signals blocked. Tri-state is switched on for a grayed box
// even when AllowGrayed is off, because code may set a state that the user's clicks cannot reach.
void TCheckBox::ShowState() {
    auto* box = qobject_cast<QCheckBox*>(Widget());
    if (!box) return;
    const QSignalBlocker block(box);
    box->setTristate(AllowGrayed || grayed_);
    box->setCheckState(grayed_ ? Qt::PartiallyChecked : (state_.Checked() ? Qt::Checked : Qt::Unchecked));
}

void TCheckBox::SetChecked(bool v) {
    // While the box is grayed state_ holds "not checked" already, so setting it to false there
    // would pass as no change. SetState knows this case and raises the click.
    if (grayed_ && !v) {
        SetState(cbUnchecked);
        return;
    }
    grayed_ = false;
    state_.SetChecked(v);
    ShowState();
}

void TCheckBox::CheckAndClick() {
    grayed_ = false;
    state_.CheckAndClick();
    ShowState();
}

TCheckBoxState TCheckBox::GetState() const {
    // grayed_ is looked at first, because state_ reads as not checked while it is set.
    if (grayed_) return cbGrayed;
    return state_.Checked() ? cbChecked : cbUnchecked;
}

void TCheckBox::SetState(TCheckBoxState v) {
    if (v == GetState()) return;
    if (v == cbGrayed) {
        // Grayed is a change too: OnClick runs once.
        grayed_ = true;
        // From checked, the change of state_ brings the display and the click with it. From
        // unchecked state_ stays as it is, so both are done by hand.
        if (state_.Checked()) {
            state_.SetChecked(false);
        } else {
            ShowState();
            Click();
        }
        return;
    }
    const bool wasGrayed = grayed_;
    grayed_ = false;
    // Grayed to unchecked is invisible to state_, which is off in both, so this step shows and
    // clicks itself. Grayed to checked does change state_ and takes the normal way below.
    if (wasGrayed && !state_.Checked() && v == cbUnchecked) {
        ShowState();
        Click();
        return;
    }
    state_.SetChecked(v == cbChecked);
}

void TCheckBox::SetAlignment(TAlignment v) {
    alignment_ = v;
    // A right-to-left layout puts the box to the right of its text.
    if (Widget()) Widget()->setLayoutDirection(v == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// The user's clicks go from unchecked to grayed to checked and back to unchecked; without
// AllowGrayed the grayed step is left out.
void TCheckBox::UserClick() {
    switch (GetState()) {
        case cbUnchecked: SetState(AllowGrayed ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
    }
    // The widget has already moved to a state of its own choosing when the click arrives, so it is
    // set again from the control's state even if that did not change.
    ShowState();
}

bool TCheckBox::PeerChecked() const {
    auto* box = qobject_cast<QCheckBox*>(Widget());
    return box && box->checkState() == Qt::Checked;
}

void TCheckBox::TextChanged() {
    if (auto* b = qobject_cast<QAbstractButton*>(Widget())) b->setText(QStdctrls(GetCaption()));
}

// ---- TRadioButton ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRadioButton, TButtonControl)
    .Enum("Alignment", &TRadioButton::GetAlignment, &TRadioButton::SetAlignment).Default(taRightJustify)
    .Bool("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked).Default(false)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("Font", FontOf)
QMX_END_CLASS()
// clang-format on

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    auto* peer = new TPeer<QRadioButton>(this, pfOwnMouse | pfOwnKeys);
    peer->setAutoExclusive(false);  // the siblings are turned off here
    QObject::connect(peer, &QRadioButton::clicked, peer, [this] { GuardEvent(this, [&] { UserClick(); }); });
    AttachWidget(peer);
    // The group consists of the radio buttons lying directly on the same parent; those in a group
    // box beside them form a group of their own. Without a parent there are no siblings to turn
    // off.
    state_.TurnSiblingsOff = [this] {
        if (!GetParent()) return;
        for (int i = 0; i < GetParent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(GetParent()->Controls(i));
            if (other && other != this) other->SetChecked(false);
        }
    };
    state_.OnClick = [this] {
        ShowState();
        Click();
    };
    SetBounds(0, 0, 113, 17);
}

TRadioButton::~TRadioButton() = default;

void TRadioButton::ShowState() {
    auto* b = qobject_cast<QRadioButton*>(Widget());
    if (!b) return;
    const QSignalBlocker block(b);
    b->setChecked(state_.Checked());
}

void TRadioButton::SetChecked(bool v) {
    state_.SetChecked(v);
    ShowState();
}

void TRadioButton::CheckAndClick() {
    state_.CheckAndClick();
    ShowState();
}

void TRadioButton::SetAlignment(TAlignment v) {
    alignment_ = v;
    if (Widget()) Widget()->setLayoutDirection(v == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TRadioButton::UserClick() {
    state_.UserClick();
    // With the runtime's exclusivity switched off, a click on a button that is already on turns
    // the widget off. Writing state_ back repairs the display.
    ShowState();
}

bool TRadioButton::PeerChecked() const {
    auto* b = qobject_cast<QRadioButton*>(Widget());
    return b && b->isChecked();
}

void TRadioButton::TextChanged() {
    if (auto* b = qobject_cast<QAbstractButton*>(Widget())) b->setText(QStdctrls(GetCaption()));
}

// ---- group boxes ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCustomGroupBox, TWinControl)
QMX_END_CLASS()
// clang-format on

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) {
    AttachWidget(new TPeer<QGroupBox>(this, pfNone));
    SetBounds(0, 0, 185, 105);
}

TCustomGroupBox::~TCustomGroupBox() = default;

// The area left for child controls below the title. The height is measured with "0", so an empty
// caption leaves the same room as a filled one. With a text height of 13, a client area of 185 by
// 105 becomes {2, 15, 183, 103}. A box too small for the margins gives an empty rectangle, not one
// turned inside out.
TRect TCustomGroupBox::AlignRect() const {
    const int textHeight = MeasureText(Font(), "0").cy;
    TRect r = ClientRect();
    r.Top += textHeight;
    r.Left += 2;
    r.Top += 2;
    r.Right -= 2;
    r.Bottom -= 2;
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TCustomGroupBox::TextChanged() {
    if (auto* g = qobject_cast<QGroupBox*>(Widget())) g->setTitle(QStdctrls(GetCaption()));
}

// clang-format off
QMX_BEGIN_CLASS(TGroupBox, TCustomGroupBox)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("Font", FontOf)
QMX_END_CLASS()
// clang-format on

TGroupBox::TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}

// ---- TCustomEdit ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCustomEdit, TWinControl)
QMX_END_CLASS()
// clang-format on

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    SetColor(clWindow);
}

TCustomEdit::~TCustomEdit() = default;

// 0 means no limit, and negative values are taken as 0.
void TCustomEdit::SetMaxLength(int v) { maxLength_ = std::max(0, v); }
void TCustomEdit::SetReadOnly(bool v) { readOnly_ = v; }
void TCustomEdit::SetBorderStyle(TBorderStyle v) { borderStyle_ = v; }

void TCustomEdit::SetCharCase(TEditCharCase v) {
    charCase_ = v;
    // Setting the text again converts what the edit already holds. Going back to ecNormal leaves
    // the converted text, since the original letters are not kept.
    if (v != ecNormal) SetText(GetText());
}

// Converts byte by byte. The cast to unsigned char is needed because toupper and tolower are
// undefined for negative values, and the bytes of non-ASCII UTF-8 letters are negative where char
// is signed.
std::string TCustomEdit::ApplyCharCase(std::string text) const {
    if (charCase_ == ecUpperCase)
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (charCase_ == ecLowerCase)
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(*this);
}

// ---- TEdit -------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TEdit, TCustomEdit)
    .Bool("AutoSelect", &TEdit::AutoSelect).Default(true)
    .Enum("BorderStyle", &TEdit::GetBorderStyle, &TEdit::SetBorderStyle).Default(bsSingle)
    .Enum("CharCase", &TEdit::GetCharCase, &TEdit::SetCharCase).Default(ecNormal)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clWindow).Idents(ColorPropertyType())
    .Obj("Font", FontOf)
    .Int("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength).Default(0)
    .Char("PasswordChar", &TEdit::GetPasswordChar, &TEdit::SetPasswordChar).Default(0)
    .Bool("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly).Default(false)
    .Str("Text", &TEdit::GetText, &TEdit::SetText)
    .Event("OnChange", static_cast<TNotifyEvent TEdit::*>(&TEdit::OnChange))
QMX_END_CLASS()
// clang-format on

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {
    auto* peer = new TPeer<QLineEdit>(this, pfOwnMouse | pfOwnKeys);
    // textEdited comes for the user's edits and not for setText, so text set by code does not come
    // back as typed.
    QObject::connect(peer, &QLineEdit::textEdited, peer,
                     [this](const QString& t) { GuardEvent(this, [&] { PeerEdited(SStdctrls(t)); }); });
    AttachWidget(peer);
    state_.OnChange = [this] { Change(); };
    SetBounds(0, 0, 121, 21);
}

TEdit::~TEdit() = default;

namespace {
QLineEdit* LineOf(const TControl& c) { return qobject_cast<QLineEdit*>(c.Widget()); }
}  // namespace

void TEdit::ShowText() {
    QLineEdit* line = LineOf(*this);
    if (!line) return;
    const QString t = QStdctrls(state_.Text());
    // setText moves the cursor to the end and drops the selection and the undo history, so a line
    // that already shows the text is left alone.
    if (line->text() == t) return;
    const QSignalBlocker block(line);
    line->setText(t);
}

void TEdit::SetTextValue(const std::string& text) {
    std::string t = ApplyCharCase(text);
    // The comparison comes after the conversion: "abc" set in an upper-case edit that holds "ABC"
    // is no change and raises nothing.
    if (t == state_.Text()) return;
    // The peer shows the text before OnChange runs.
    QLineEdit* line = LineOf(*this);
    if (line) {
        const QSignalBlocker block(line);
        line->setText(QStdctrls(t));
    }
    state_.SetText(std::move(t));
}

void TEdit::PeerEdited(const std::string& text) {
    const std::string t = ApplyCharCase(text);
    // When the conversion altered the text the line is rewritten and its cursor put back, as
    // setText would leave it at the end. Typing "b" inside "AC" gives "AbC" with the cursor at 2;
    // the line then shows "ABC", still with the cursor at 2.
    if (t != text) {
        QLineEdit* line = LineOf(*this);
        const int cursor = line->cursorPosition();
        const QSignalBlocker block(line);
        line->setText(QStdctrls(t));
        line->setCursorPosition(cursor);
    }
    // Modified is set before state_ takes the text, so an OnChange handler already sees it.
    if (t != state_.Text()) Modified = true;
    state_.SetText(t);
}

void TEdit::UserType(const std::string& text) {
    if (GetReadOnly()) return;
    QLineEdit* line = LineOf(*this);
    {
        const QSignalBlocker block(line);
        line->setText(QStdctrls(text));
    }
    // The text is read back from the line, not taken from the argument, because the line cuts it
    // at its maximum length.
    PeerEdited(SStdctrls(line->text()));
}

void TEdit::UserKeyPress(char key) {
    // The key handler may replace the key or set it to 0 to swallow it; what it leaves in key is
    // what counts from here on.
    DoKeyPress(key);
    if (key == 0 || GetReadOnly()) return;
    QLineEdit* line = LineOf(*this);
    {
        const QSignalBlocker block(line);
        // Backspace and insert act on the selection when there is one and at the cursor otherwise.
        // Other control characters return without raising a change.
        if (key == '\b') {
            line->backspace();
        } else if (static_cast<unsigned char>(key) >= 32) {
            line->insert(QString(QChar(static_cast<unsigned char>(key))));
        } else {
            return;
        }
    }
    PeerEdited(SStdctrls(line->text()));
}

std::string TEdit::PeerText() const { return LineOf(*this) ? SStdctrls(LineOf(*this)->text()) : std::string(); }

void TEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    // A character other than 0 hides the text. The runtime draws the mask its style provides; the
    // character itself is just kept for GetPasswordChar.
    if (QLineEdit* line = LineOf(*this)) line->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetMaxLength(int v) {
    TCustomEdit::SetMaxLength(v);
    // 32767 is the line edit's own default limit and stands for "no limit". The widget cuts its
    // text at the limit while state_ keeps it whole: "abcdef" shows as "abc" under a limit of 3,
    // and ShowText brings the rest back once the limit is lifted.
    if (QLineEdit* line = LineOf(*this)) line->setMaxLength(GetMaxLength() > 0 ? GetMaxLength() : 32767);
    ShowText();
}

void TEdit::SetReadOnly(bool v) {
    TCustomEdit::SetReadOnly(v);
    if (QLineEdit* line = LineOf(*this)) line->setReadOnly(v);
}

void TEdit::SetBorderStyle(TBorderStyle v) {
    TCustomEdit::SetBorderStyle(v);
    if (QLineEdit* line = LineOf(*this)) line->setFrame(v != bsNone);
}

void TEdit::SelectAll() { LineOf(*this)->selectAll(); }

int TEdit::GetSelStart() const {
    QLineEdit* line = LineOf(*this);
    // Without a selection the cursor is the start. Positions in the line count UTF-16 units, so
    // they can differ from byte offsets in the text as std::string.
    return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
}

void TEdit::SetSelStart(int v) {
    QLineEdit* line = LineOf(*this);
    // The old selection is dropped, so a caller choosing a range sets the start first and the
    // length after it. Positions outside the text are brought to its nearest end.
    line->deselect();
    line->setCursorPosition(std::clamp(v, 0, static_cast<int>(line->text().size())));
}

int TEdit::GetSelLength() const { return static_cast<int>(LineOf(*this)->selectedText().size()); }

void TEdit::SetSelLength(int v) {
    QLineEdit* line = LineOf(*this);
    const int start = GetSelStart();
    // The length is cut at the end of the text: from start 7 in a text of 10, a length of 5
    // selects 3. A negative length selects nothing.
    line->setSelection(start, std::clamp(v, 0, static_cast<int>(line->text().size()) - start));
}

std::string TEdit::GetSelText() const { return SStdctrls(LineOf(*this)->selectedText()); }

void TEdit::SetSelText(const std::string& text) {
    QLineEdit* line = LineOf(*this);
    {
        const QSignalBlocker block(line);
        // insert replaces the selection, or puts the text in at the cursor when nothing is
        // selected. With the signals blocked, the change reaches state_ through the call below.
        line->insert(QStdctrls(text));
    }
    const std::string t = ApplyCharCase(SStdctrls(line->text()));
    state_.SetText(t);
}

// ---- TMemo -------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TMemo, TCustomEdit)
    .Enum("Alignment", &TMemo::Alignment).Default(taLeftJustify)
    .Enum("BorderStyle", &TMemo::GetBorderStyle, &TMemo::SetBorderStyle).Default(bsSingle)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clWindow).Idents(ColorPropertyType())
    .Obj("Font", FontOf)
    .Obj("Lines", &TMemo::GetLines, &TMemo::SetLines)
    .Int("MaxLength", &TMemo::GetMaxLength, &TMemo::SetMaxLength).Default(0)
    .Bool("ReadOnly", &TMemo::GetReadOnly, &TMemo::SetReadOnly).Default(false)
    .Enum("ScrollBars", &TMemo::GetScrollBars, &TMemo::SetScrollBars).Default(ssNone)
    .Bool("WantReturns", &TMemo::WantReturns).Default(true)
    .Bool("WantTabs", &TMemo::WantTabs).Default(false)
    .Bool("WordWrap", &TMemo::GetWordWrap, &TMemo::SetWordWrap).Default(true)
    .Event("OnChange", static_cast<TNotifyEvent TMemo::*>(&TMemo::OnChange))
QMX_END_CLASS()
// clang-format on

namespace {
QPlainTextEdit* MemoOf(const TControl& c) { return qobject_cast<QPlainTextEdit*>(c.Widget()); }

// A text of this many characters (a long run's compensation table) is shown
// kLinesABlock lines to a text block, its lines parted by line separators:
// the toolkit's document costs a block per paragraph (seconds and hundreds
// of bytes a line for a million lines), a line within a block next to
// nothing. The text read back has its newlines all the same.
constexpr qsizetype kLongMemoText = qsizetype{1} << 20;
constexpr int kLinesABlock = 64;

QString LongMemoText(const TStrings& lines) {
    // The sum counts UTF-8 bytes and one separator a line. A text has no more UTF-16 units than
    // UTF-8 bytes, so the reserved room suffices and the string is not copied while it grows.
    qsizetype size = 0;
    for (int i = 0; i < lines.Count(); ++i) size += static_cast<qsizetype>(lines[i].size()) + 1;
    QString text;
    text.reserve(size);
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0) text += (i % kLinesABlock) ? QChar(QChar::LineSeparator) : QChar(u'\n');
        text += QString::fromStdString(lines[i]);
    }
    return text;
}

// The scroll bars count lines, and a block not laid out yet counts one:
// each block is given the lines its text holds (its layout, once made,
// counts them itself). False when no block holds more than one.
bool CountBlockLines(QTextDocument& doc) {
    bool several = false;
    for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        // A full block holds 63 separators and so counts 64 lines.
        const int lines = 1 + static_cast<int>(text.count(QChar(QChar::LineSeparator)));
        several = several || lines > 1;
        if (b.lineCount() != lines) b.setLineCount(lines);
    }
    // The counts were changed behind the layout's back; repeating its size signal makes the widget
    // work out its scroll range again.
    if (QAbstractTextDocumentLayout* layout = doc.documentLayout())
        emit layout->documentSizeChanged(layout->documentSize());
    return several;
}
}  // namespace

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TStringList>()) {
    auto* peer = new TPeer<QPlainTextEdit>(this, pfOwnMouse | pfOwnKeys);
    // This also fires for text set by code, so the methods here that set the text block the
    // widget's signals first.
    QObject::connect(peer, &QPlainTextEdit::textChanged, peer,
                     [this] { GuardEvent(this, [&] { PeerTyped(); }); });
    // The layout counts each block one line again whenever it lays the
    // document out anew (a resize, a font or wrap change); a long text's
    // blocks get their lines back before anything is drawn.
    QObject::connect(peer->document()->documentLayout(), &QAbstractTextDocumentLayout::update, peer, [this, peer] {
        QTextDocument& doc = *peer->document();
        // As many lines as blocks is the sign that the layout has counted one line a block again.
        // Once the counts are repaired the two differ, so the signal sent by the repair does not
        // start another one.
        if (longText_ && doc.lineCount() == doc.blockCount()) longText_ = CountBlockLines(doc);
    });
    AttachWidget(peer);
    lines_->OnChange = [this](TStrings&) { LinesChanged(); };
    SetBounds(0, 0, 185, 89);
}

// The handler captures this memo, so it is taken off before the members go and a late change of
// the list cannot reach a memo that is half destroyed.
TMemo::~TMemo() { lines_->OnChange = nullptr; }

// The memo keeps its own list object and takes over the content. Null is ignored.
void TMemo::SetLines(TStrings* lines) {
    if (lines) lines_->Assign(*lines);
}

// Brings the stored lines up to date with what was typed, then returns them. Typing just sets
// peerAhead_; the whole text is fetched when somebody reads it, so a keystroke in a long memo does
// not copy everything. fromPeer_ makes LinesChanged ignore this update, which would otherwise
// write the text back into the widget and raise a second OnChange.
TStringList* TMemo::SyncedLines() const {
    if (peerAhead_) {
        peerAhead_ = false;
        if (QPlainTextEdit* m = MemoOf(*this)) {
            TValueScope fromPeer(fromPeer_, true);
            lines_->SetText(SStdctrls(m->toPlainText()));
        }
    }
    return lines_.get();
}

void TMemo::PeerTyped() {
    // The mark is set before Change, so a handler that reads the lines gets the new text.
    peerAhead_ = true;
    Modified = true;
    Change();
}

std::string TMemo::GetTextValue() const {
    std::string t = SyncedLines()->GetText();
    // One closing newline is taken off: lines "a" and "b" that read "a\nb\n" as a list give the
    // text "a\nb".
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

void TMemo::SetTextValue(const std::string& text) {
    // Setting the text already shown returns here and keeps the cursor and the scroll position.
    if (text == GetTextValue()) return;
    lines_->SetText(ApplyCharCase(text));
}

void TMemo::LinesChanged() {
    // The lines came from the peer itself: it shows them already, and the caller raises the
    // change.
    if (fromPeer_) return;
    // The lines were set: the peer shows them, whatever it held.
    peerAhead_ = false;
    if (QPlainTextEdit* m = MemoOf(*this)) {
        const QSignalBlocker block(m);
        // Counts bytes, with one for each line's newline, and stops at the limit, so a very long
        // list is not walked to its end just to learn that it is long.
        qsizetype size = 0;
        for (int i = 0; i < lines_->Count() && size < kLongMemoText; ++i)
            size += static_cast<qsizetype>((*lines_)[i].size()) + 1;
        // Set before the text goes in: the layout's update signal is not blocked along with the
        // widget's, and its handler reads this flag.
        longText_ = size >= kLongMemoText;
        if (longText_) {
            m->setPlainText(LongMemoText(*lines_));
            longText_ = CountBlockLines(*m->document());
        } else {
            m->setPlainText(QStdctrls(GetTextValue()));
        }
    }
    Change();
}

void TMemo::PeerEdited(const std::string& text) {
    // Cleared first, because GetTextValue would otherwise fetch the peer's present text and the
    // comparison would then find nothing changed.
    peerAhead_ = false;
    if (text == GetTextValue()) return;
    {
        TValueScope fromPeer(fromPeer_, true);
        lines_->SetText(text);
    }
    Modified = true;
    Change();
}

bool TMemo::WantsDialogKey(uint16_t key) const { return key == vk::Return && WantReturns; }

void TMemo::UserType(const std::string& text) {
    if (GetReadOnly()) return;
    QPlainTextEdit* m = MemoOf(*this);
    {
        const QSignalBlocker block(m);
        // This text is set with plain newlines, a block for each line, so there are no line counts
        // to repair.
        longText_ = false;
        m->setPlainText(QStdctrls(text));
    }
    PeerEdited(SStdctrls(m->toPlainText()));
}

std::string TMemo::PeerText() const { return SStdctrls(MemoOf(*this)->toPlainText()); }

void TMemo::SetWordWrap(bool v) {
    wordWrap_ = v;
    MemoOf(*this)->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle v) {
    scrollBars_ = v;
    QPlainTextEdit* m = MemoOf(*this);
    // A bar is either on or off, whatever the length of the text: one that was not asked for stays
    // hidden even when the text overflows.
    const bool h = v == ssHorizontal || v == ssBoth;
    const bool vert = v == ssVertical || v == ssBoth;
    m->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetReadOnly(bool v) {
    TCustomEdit::SetReadOnly(v);
    MemoOf(*this)->setReadOnly(v);
}

void TMemo::SetMaxLength(int v) { TCustomEdit::SetMaxLength(v); }

void TMemo::SelectAll() { MemoOf(*this)->selectAll(); }

int TMemo::GetSelStart() const { return MemoOf(*this)->textCursor().selectionStart(); }

void TMemo::SetSelStart(int v) {
    QPlainTextEdit* m = MemoOf(*this);
    QTextCursor c = m->textCursor();
    // setPosition refuses a position outside the document, so the value is brought into range
    // first.
    c.setPosition(std::clamp(v, 0, static_cast<int>(m->toPlainText().size())));
    m->setTextCursor(c);
}

int TMemo::GetSelLength() const {
    const QTextCursor c = MemoOf(*this)->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TMemo::SetSelLength(int v) {
    QPlainTextEdit* m = MemoOf(*this);
    QTextCursor c = m->textCursor();
    const int start = c.selectionStart();
    // The first call drops the old selection and anchors at its start; the second drags the end
    // along. From start 7 in a text of 10, a length of 5 ends at 10.
    c.setPosition(start);
    c.setPosition(std::clamp(start + v, start, static_cast<int>(m->toPlainText().size())), QTextCursor::KeepAnchor);
    m->setTextCursor(c);
}

std::string TMemo::GetSelText() const {
    // Qt gives a selection's paragraph breaks as U+2029 and its line separators as U+2028, the
    // latter used inside the blocks of a long text. Both become newlines.
    return SStdctrls(MemoOf(*this)->textCursor().selectedText().replace(QChar(0x2029), QChar('\n')).replace(QChar(0x2028), QChar('\n')));
}

// ---- TComboBox -------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TComboBox, TWinControl)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clWindow).Idents(ColorPropertyType())
    .Int("DropDownCount", &TComboBox::DropDownCount).Default(8)
    .Obj("Font", FontOf)
    .Int("ItemHeight", &TComboBox::ItemHeight).Default(13)
    .Int("ItemIndex", &TComboBox::GetItemIndex, &TComboBox::SetItemIndex).Default(-1)
    .Obj("Items", &TComboBox::GetItems, &TComboBox::SetItems)
    .Int("MaxLength", &TComboBox::GetMaxLength, &TComboBox::SetMaxLength).Default(0)
    .Bool("Sorted", &TComboBox::GetSorted, &TComboBox::SetSorted).Default(false)
    .Enum("Style", &TComboBox::GetStyle, &TComboBox::SetStyle).Default(csDropDown)
    .Str("Text", &TComboBox::GetText, &TComboBox::SetText)
    .Event("OnChange", &TComboBox::OnChange)
    .Event("OnDropDown", &TComboBox::OnDropDown)
QMX_END_CLASS()
// clang-format on

namespace {
QComboBox* ComboOf(const TControl& c) { return qobject_cast<QComboBox*>(c.Widget()); }
}  // namespace

namespace {

// The combo's peer: after the runtime painted the combo, the control draws
// over it (AfterPaint). It takes the combo's style (an edit field or not)
// from its first showing or reading on: most combos are made editable and
// turned into lists before anyone sees them, and making the edit field is a
// large part of a combo's making.
class TComboPeer : public TPeer<QComboBox> {
public:
    explicit TComboPeer(TComboBox* combo) : TPeer<QComboBox>(combo, pfOwnMouse | pfOwnKeys), combo_(combo) {}
    bool Styled() const { return styled_; }
    void EnsureStyled() {
        if (styled_ || !combo_ || !control_) return;
        // The mark must be set before SetStyle is called, since SetStyle leaves the runtime combo
        // alone while Styled() is false.
        styled_ = true;
        combo_->SetStyle(combo_->GetStyle());
    }
    // The list that drops down, with the delegate that draws its lines. Made
    // on first need: most combos are never opened, and the list is a window
    // of its own.
    QAbstractItemView* ListView() {
        EnsureItemDelegate();
        QAbstractItemView* list = view();
        // The list exists once view() has returned, so the font that was held back can reach it
        // now.
        GiveListHeldFont();
        return list;
    }
    void showPopup() override {
        EnsureItemDelegate();
        GiveListHeldFont();
        TPeer<QComboBox>::showPopup();
    }
    // The size follows the font: a held font change is handed on first.
    QSize sizeHint() const override {
        const_cast<TComboPeer*>(this)->GiveListHeldFont();
        return TPeer<QComboBox>::sizeHint();
    }
    QSize minimumSizeHint() const override {
        const_cast<TComboPeer*>(this)->GiveListHeldFont();
        return TPeer<QComboBox>::minimumSizeHint();
    }
    // Where the style puts the drop-down button.
    QRect ButtonRect() const {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    }

protected:
    void showEvent(QShowEvent* e) override {
        EnsureStyled();
        TPeer<QComboBox>::showEvent(e);
    }
    // QComboBox gives every new font to its list, making the list first: a
    // control gets its font as it is made, and again when a window is
    // resized. A change while there is no list is held and handed on when
    // the list or the size is wanted (or once something else made the list).
    // An editable combo's field follows the font at once.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange && !isEditable() && !ListMade()) {
            fontHeld_ = true;
            QWidget::changeEvent(e);  // repaint and new geometry, as QComboBox ends
            return;
        }
        // This change goes through to the list with the font of the moment, so nothing remains
        // held.
        if (e->type() == QEvent::FontChange) fontHeld_ = false;
        TPeer<QComboBox>::changeEvent(e);
    }
    void childEvent(QChildEvent* e) override {
        TPeer<QComboBox>::childEvent(e);
        // The runtime itself may be making the list (it is not whole yet).
        if (fontHeld_ && e->added() && e->child()->isWidgetType())
            QTimer::singleShot(0, this, [this] {
                // Asked again a turn later, because the child added may have been some widget
                // other than the list.
                if (ListMade()) GiveListHeldFont();
            });
    }
    void paintEvent(QPaintEvent* e) override {
        if (combo_ && control_ && combo_->OwnerDraws()) PaintOwnerDrawn();
        else TPeer<QComboBox>::paintEvent(e);
        if (!combo_ || !control_) return;
        // The usual 96 dots per inch stand in when the widget reports no resolution.
        const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        TQtCanvasDevice device(this, dpi, dpi);
        TCanvas canvas(&device);
        canvas.Font().Assign(combo_->Font());
        canvas.Brush().SetColor(combo_->GetColor());
        GuardEvent(combo_, [&] { combo_->AfterPaint(canvas); });
        device.EndPaint();
    }

private:
    // The frame and button as the style draws them, without its text; the
    // chosen item is the combo's to draw in the edit field.
    void PaintOwnerDrawn() {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        QRect field;
        {
            // The painter lives in a block of its own, because a widget can have one active
            // painter at a time and the canvas device below paints on the same widget.
            QStylePainter painter(this);
            painter.drawComplexControl(QStyle::CC_ComboBox, opt);
            field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        }
        if (field.isEmpty()) return;
        const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        TQtCanvasDevice device(this, dpi, dpi);
        TCanvas canvas(&device);
        // QRect's right() and bottom() name the last pixel while TRect's edges are exclusive: a
        // field at 3 with a width of 100 has right() 102 and becomes Right 103.
        const TRect rect{field.left(), field.top(), field.right() + 1, field.bottom() + 1};
        // The clip keeps a drawing handler off the frame and the drop-down button.
        canvas.IntersectClipRect(rect);
        TOwnerDrawState state;
        state.Include(odComboBoxEdit);
        if (hasFocus()) state.Include(odSelected).Include(odFocused);
        if (!isEnabled()) state.Include(odDisabled);
        GuardEvent(combo_, [&] { combo_->DrawItemOn(canvas, combo_->GetItemIndex(), rect, state); });
        device.EndPaint();
    }

    void EnsureItemDelegate();
    bool ListMade() const { return findChild<QAbstractItemView*>() != nullptr; }
    void GiveListHeldFont() {
        if (!fontHeld_) return;
        // The flag is cleared first and the change goes straight to the base class; the override
        // above would hold it back once more while there is no list.
        fontHeld_ = false;
        QEvent change(QEvent::FontChange);
        TPeer<QComboBox>::changeEvent(&change);
    }

    TComboBox* combo_;
    bool styled_ = false;
    bool delegated_ = false;
    bool fontHeld_ = false;
};

TComboPeer* ComboPeerOf(const TComboBox& c) { return dynamic_cast<TComboPeer*>(c.Widget()); }

// Before the runtime combo's state is read.
void EnsurePeerStyled(const TComboBox& c) {
    if (TComboPeer* peer = ComboPeerOf(c)) peer->EnsureStyled();
}

// Draws the lines of an owner-drawn combo's list through the combo: each
// line on an image of its own, in the list's coordinates, then shown.
class TComboItemDelegate : public QStyledItemDelegate {
public:
    TComboItemDelegate(TComboBox* combo, QObject* parent) : QStyledItemDelegate(parent), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!combo_->OwnerDraws()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        if (r.isEmpty()) return;
        QImage image(r.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TQtCanvasDevice device(&image);
            TCanvas canvas(&device);
            // The item keeps its coordinates in the list while the image starts at 0: a line whose
            // top is 40 in the list is drawn at row 0 of the image.
            canvas.SetViewportOrg(-r.left(), -r.top());
            TOwnerDrawState state;
            if (option.state & QStyle::State_Selected) state.Include(odSelected);
            if (option.state & QStyle::State_HasFocus) state.Include(odFocused);
            if (!(option.state & QStyle::State_Enabled)) state.Include(odDisabled);
            const TRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            GuardEvent(combo_, [&] { combo_->DrawItemOn(canvas, index.row(), rect, state); });
            device.EndPaint();
        }
        // The block above has closed the canvas and its device by now, so the image is complete
        // when it is copied to the list.
        painter->drawImage(r.topLeft(), image);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // ItemHeight can raise a line of an owner-drawn list but not make it lower than the
        // runtime asks for.
        if (combo_->OwnerDraws()) size.setHeight(std::max(size.height(), combo_->ItemHeight));
        return size;
    }

private:
    TComboBox* combo_;
};

void TComboPeer::EnsureItemDelegate() {
    if (delegated_ || !combo_) return;
    // The flag keeps it to one delegate, which belongs to the peer as its parent.
    delegated_ = true;
    setItemDelegate(new TComboItemDelegate(combo_, this));
}

}  // namespace

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TStringList>()) {
    ClickEvents = false;  // a choice from the list clicks
    TabStop = true;
    auto* peer = new TComboPeer(this);
    // activated comes when the user chooses an item, not when code sets the index, so ShowIndex
    // does not lead back here.
    QObject::connect(peer, &QComboBox::activated, peer, [this](int i) { GuardEvent(this, [&] { UserSelect(i); }); });
    AttachWidget(peer);
    items_->OnChange = [this](TStrings&) { ItemsChanged(); };
    SetColor(clWindow);
    // The peer has not taken a style yet, so at this point the style is only recorded;
    // EnsureStyled calls SetStyle again later.
    SetStyle(csDropDown);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() { items_->OnChange = nullptr; }

void TComboBox::SetItems(TStrings* items) {
    if (items) items_->Assign(*items);
}

bool TComboBox::GetSorted() const { return items_->GetSorted(); }
void TComboBox::SetSorted(bool v) { items_->SetSorted(v); }

void TComboBox::SetStyle(TComboBoxStyle v) {
    style_ = v;
    QComboBox* c = ComboOf(*this);
    const bool editable = v == csDropDown || v == csSimple;
    const TComboPeer* peer = ComboPeerOf(*this);
    // An unstyled peer is left alone here. Once it is styled, the runtime combo is touched when it
    // has to gain or lose its edit field.
    if ((!peer || peer->Styled()) && c->isEditable() != editable) {
        c->setEditable(editable);
        if (editable) {
            // Return in the edit field would otherwise add the typed text to the runtime's list,
            // which would then differ from items_. The field is made anew each time the combo
            // becomes editable, so policy, limit and connection are set again.
            c->setInsertPolicy(QComboBox::NoInsert);
            // A maximum set before the field was made holds for it.
            if (maxLength_ > 0) c->lineEdit()->setMaxLength(maxLength_);
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c,
                             [this](const QString& t) { GuardEvent(this, [&] { UserType(SStdctrls(t)); }); });
        }
    }
    // A list-only box can show nothing but one of its items, so free text typed before the switch
    // is dropped: with index -1 the text becomes empty.
    if (!editable) text_ = index_.Value() >= 0 ? items_->Get(index_.Value()) : std::string();
    ShowIndex();
}

void TComboBox::SetMaxLength(int v) {
    maxLength_ = std::max(0, v);
    if (QComboBox* c = ComboOf(*this); c && c->lineEdit()) c->lineEdit()->setMaxLength(maxLength_ ? maxLength_ : 32767);
}

void TComboBox::ShowItems() {
    QComboBox* c = ComboOf(*this);
    const QSignalBlocker block(c);
    c->clear();
    QStringList list;
    for (int i = 0; i < items_->Count(); ++i) list << QStdctrls(items_->Get(i));
    // The runtime makes the first item current when an empty combo is filled, so ShowIndex must
    // follow this to put the real index back.
    c->addItems(list);
}

void TComboBox::ShowIndex() {
    QComboBox* c = ComboOf(*this);
    const QSignalBlocker block(c);
    // Setting the index overwrites the edit field, so the text is written after it. The field is
    // an object of its own and needs a blocker of its own.
    c->setCurrentIndex(index_.Value());
    if (c->isEditable()) {
        const QSignalBlocker blockEdit(c->lineEdit());
        c->setEditText(QStdctrls(text_));
    }
}

void TComboBox::ItemsChanged() {
    ShowItems();
    // The index keeps its number, not its item: after a line is inserted above, it names the line
    // now at that place. An index past the end becomes -1, as with index 4 in a list cut to 3
    // lines. An editable box keeps its text then, a list-only one is emptied.
    if (index_.Value() >= items_->Count()) {
        index_.SetValue(-1);
        if (style_ != csDropDown && style_ != csSimple) text_.clear();
    }
    ShowIndex();
}

void TComboBox::SetItemIndex(int index) {
    // An index out of range clears the choice and raises no error. No event is raised here either;
    // UserSelect does that for the user's choice.
    if (index < -1 || index >= items_->Count()) index = -1;
    index_.SetValue(index);
    text_ = index >= 0 ? items_->Get(index) : std::string();
    ShowIndex();
}

void TComboBox::SetTextValue(const std::string& text) {
    if (style_ == csDropDown || style_ == csSimple) {
        text_ = text;
        const int i = items_->IndexOf(text);
        // The index is set on an exact match. A text that IndexOf finds but that is not the same
        // as the item stays free text with index -1.
        index_.SetValue(i >= 0 && items_->Get(i) == text ? i : -1);
    } else {
        // A list-only box shows one of its items or nothing.
        const int i = items_->IndexOf(text);
        index_.SetValue(i);
        // The item's own spelling is shown, even if the text that found it was written
        // differently.
        text_ = i >= 0 ? items_->Get(i) : std::string();
    }
    ShowIndex();
}

void TComboBox::UserSelect(int index) {
    if (index < 0 || index >= items_->Count()) return;
    // Index and text are in place before the events, so both handlers see the new choice. Click
    // runs before Change.
    index_.SetValue(index);
    text_ = items_->Get(index);
    ShowIndex();
    Click();
    Change();
}

void TComboBox::UserType(const std::string& text) {
    if (style_ != csDropDown && style_ != csSimple) return;
    std::string t = text;
    if (maxLength_ > 0 && static_cast<int>(t.size()) > maxLength_) t.resize(static_cast<size_t>(maxLength_));
    text_ = t;
    const int i = items_->IndexOf(t);
    index_.SetValue(i >= 0 && items_->Get(i) == t ? i : -1);
    QComboBox* c = ComboOf(*this);
    // The field is rewritten only if it differs from the text taken over, because setText would
    // throw the cursor to the end while the user types.
    if (c->lineEdit() && SStdctrls(c->lineEdit()->text()) != t) {
        const QSignalBlocker block(c->lineEdit());
        c->lineEdit()->setText(QStdctrls(t));
    }
    Change();
}

void TComboBox::Change() {
    if (OnChange) OnChange(*this);
}

TCanvas& TComboBox::Canvas() const {
    // canvas_ is set for the length of a DrawItemOn call, so a handler must not keep the canvas
    // for later.
    if (!canvas_) throw EInvalidOperation("The canvas is only valid while an item is drawn");
    return *canvas_;
}

void TComboBox::DrawItemOn(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
    // Font and colours are prepared before the handler is called, so a handler that just writes
    // text gets the right ones for a selected item.
    PrepareItemCanvas(canvas, Font(), GetColor(), state);
    TValueScope drawing(canvas_, &canvas);
    DrawItem(index, rect, state);
}

void TComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    if (OwnerDraws() && OnDrawItem) {
        OnDrawItem(*this, index, rect, state);
        return;
    }
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    // Index -1 means nothing is chosen; the edit field then gets its background and no text.
    if (index >= 0 && index < items_->Count()) {
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOut(rect.Left + 2, rect.Top, items_->Get(index));
        canvas.Brush().SetStyle(bsSolid);
    }
}

int TComboBox::GetDropDownWidth() const { return std::max(dropDownWidth_, GetWidth()); }

void TComboBox::SetDropDownWidth(int width) {
    // A width of 0, or a negative one, gives the list the width of the combo again.
    dropDownWidth_ = std::max(0, width);
    // The runtime's list is never narrower than the combo; its minimum width
    // widens it.
    if (TComboPeer* peer = ComboPeerOf(*this)) peer->ListView()->setMinimumWidth(dropDownWidth_);
    else if (QComboBox* c = ComboOf(*this)) c->view()->setMinimumWidth(dropDownWidth_);
}

int TComboBox::PeerDropDownWidth() const {
    if (TComboPeer* peer = ComboPeerOf(*this)) return std::max(peer->ListView()->minimumWidth(), peer->width());
    QComboBox* c = ComboOf(*this);
    return c ? std::max(c->view()->minimumWidth(), c->width()) : 0;
}

TRect TComboBox::DropDownButtonRect() const {
    // The style may place the button differently with an edit field, so the combo must have its
    // real style before it is asked.
    EnsurePeerStyled(*this);
    const auto* peer = dynamic_cast<const TComboPeer*>(Widget());
    if (!peer) return {};
    const QRect r = peer->ButtonRect();
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TComboBox::AfterPaint(TCanvas& canvas) {
    if (OnAfterPaint) OnAfterPaint(*this, canvas);
}

void TComboBox::MouseEnter() {
    mouseInside_ = true;
    Invalidate();
    TWinControl::MouseEnter();
}

void TComboBox::MouseLeave() {
    mouseInside_ = false;
    Invalidate();
    TWinControl::MouseLeave();
}

int TComboBox::PeerCount() const { return ComboOf(*this)->count(); }
std::string TComboBox::PeerItem(int index) const { return SStdctrls(ComboOf(*this)->itemText(index)); }
int TComboBox::PeerIndex() const {
    EnsurePeerStyled(*this);
    return ComboOf(*this)->currentIndex();
}
std::string TComboBox::PeerText() const {
    EnsurePeerStyled(*this);
    return SStdctrls(ComboOf(*this)->currentText());
}

// ---- TListBoxStrings ---------------------------------------------------------------------

uint8_t TListBoxStrings::Flags(int index) const {
    // An index outside the list reads as 0, so a current line of -1 counts as not selected.
    return index >= 0 && index < static_cast<int>(flags_.size()) ? flags_[static_cast<size_t>(index)] : 0;
}

void TListBoxStrings::SetFlags(int index, uint8_t flags) {
    // Setting flags raises no change event; the list box repaints itself after calling this.
    if (index >= 0 && index < static_cast<int>(flags_.size())) flags_[static_cast<size_t>(index)] = flags;
}

// Flags are adjusted before the list changes, so OnChange already sees
// them at their lines; a failed change puts them back.
void TListBoxStrings::Resync(int insertedAt) {
    // A new line starts with no flags, and the flags after it move down with their lines.
    flags_.insert(flags_.begin() + std::clamp(insertedAt, 0, static_cast<int>(flags_.size())), uint8_t{0});
}

void TListBoxStrings::Changed() {
    // Where a change did not go through the methods below, the flags are cut or filled with 0 to
    // the new count. This happens before the inherited method, so handlers of the change find one
    // flag byte for each line.
    if (static_cast<int>(flags_.size()) != Count()) flags_.resize(static_cast<size_t>(Count()), 0);
    TStringList::Changed();
}

namespace {
template <class F, class Undo>
auto Guarded(F&& change, Undo&& undo) {
    // Runs change and returns its result. If it throws, undo puts the flags back and the same
    // exception goes on to the caller.
    try {
        return change();
    } catch (...) {
        undo();
        throw;
    }
}
}  // namespace

void TListBoxStrings::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TListBoxStrings::InsertObject(int index, const std::string& s, TObject* obj) {
    // A bad index goes to the base class with the flags untouched, since there is no place to put
    // a flag for it.
    if (index < 0 || index > Count()) return TStringList::InsertObject(index, s, obj);
    Resync(index);
    Guarded([&] { TStringList::InsertObject(index, s, obj); }, [&] { flags_.erase(flags_.begin() + index); });
}

int TListBoxStrings::AddObject(const std::string& s, TObject* obj) {
    int at = Count();
    // In a sorted list Find also writes the insertion place into at: adding "b" to "a" and "c"
    // makes it 1, and the new flag goes there. A duplicate that the list does not accept adds no
    // line, so it must not add a flag either.
    if (GetSorted() && Find(s, at) && Duplicates != TDuplicates::dupAccept) return TStringList::AddObject(s, obj);
    Resync(at);
    return Guarded([&] { return TStringList::AddObject(s, obj); }, [&] { flags_.erase(flags_.begin() + at); });
}

int TListBoxStrings::Add(const std::string& s) { return AddObject(s, nullptr); }

void TListBoxStrings::Delete(int index) {
    if (index < 0 || index >= Count()) return TStringList::Delete(index);
    // Kept so that a failed removal can give the line its old flags back.
    const uint8_t f = flags_[static_cast<size_t>(index)];
    flags_.erase(flags_.begin() + index);
    Guarded([&] { TStringList::Delete(index); }, [&] { flags_.insert(flags_.begin() + index, f); });
}

void TListBoxStrings::Clear() {
    flags_.clear();
    TStringList::Clear();
}

void TListBoxStrings::Exchange(int a, int b) {
    if (a < 0 || b < 0 || a >= Count() || b >= Count()) return TStringList::Exchange(a, b);
    std::swap(flags_[static_cast<size_t>(a)], flags_[static_cast<size_t>(b)]);
    Guarded([&] { TStringList::Exchange(a, b); },
            [&] { std::swap(flags_[static_cast<size_t>(a)], flags_[static_cast<size_t>(b)]); });
}

void TListBoxStrings::Move(int from, int to) {
    if (GetSorted() || from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return TStringList::Move(from, to);
    const uint8_t f = flags_[static_cast<size_t>(from)];
    // The target counts in the list without the moved line: moving 0 to 2 in A B C D removes A and
    // inserts it at 2, which gives B C A D. The undo takes the same steps backwards.
    flags_.erase(flags_.begin() + from);
    flags_.insert(flags_.begin() + to, f);
    Guarded([&] { TStringList::Move(from, to); },
            [&] {
                flags_.erase(flags_.begin() + to);
                flags_.insert(flags_.begin() + from, f);
            });
}

// ---- TCustomListBox -----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCustomListBox, TCustomControl)
QMX_END_CLASS()
// clang-format on

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner), items_(std::make_unique<TListBoxStrings>()) {
    ClickEvents = false;  // the item chosen by the press clicks
    TabStop = true;
    SetColor(clWindow);
    auto* bar = new QScrollBar(Qt::Vertical, Widget());
    bar->hide();
    // A click on the bar leaves the focus with the list.
    bar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int v) {
        GuardEvent(this, [&] {
            // UpdateScroll moves the bar itself and sets syncingScroll_ meanwhile, so just the
            // user's scrolling gets through.
            if (!syncingScroll_) SetTopIndex(v);
        });
    });
    scrollBar_ = bar;
    items_->OnChange = [this](TStrings&) { ItemsChanged(); };
    SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() { items_->OnChange = nullptr; }

void TCustomListBox::SetItems(TStrings* items) {
    if (items) items_->Assign(*items);
}

int TCustomListBox::DefaultItemHeight() const { return MeasureText(Font(), "Wg").cy; }

int TCustomListBox::GetItemHeight() const {
    // In these two styles the height follows the font and a stored height is ignored. The others
    // use the stored one, or 16 when none is set.
    if (style_ == lbStandard || style_ == lbVirtual) return DefaultItemHeight();
    return itemHeight_ > 0 ? itemHeight_ : 16;
}

void TCustomListBox::SetItemHeight(int v) {
    if (v <= 0) return;
    itemHeight_ = v;
    UpdateScroll();
    Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
    style_ = v;
    UpdateScroll();
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool v) {
    multiSelect_ = v;
    Invalidate();
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
    borderStyle_ = v == bsNone ? bsNone : bsSingle;
    UpdateScroll();
    Invalidate();
}

// In the variable style OnMeasureItem is asked on each call and may be asked often for one line,
// so its answer should be quick and steady. It starts from the common height and may change it; a
// result below 1 is raised to 1.
int TCustomListBox::LineHeight(int index) const {
    int h = GetItemHeight();
    if (style_ == lbOwnerDrawVariable) const_cast<TCustomListBox*>(this)->MeasureItem(index, h);
    return std::max(1, h);
}

void TCustomListBox::MeasureItem(int index, int& height) {
    if (OnMeasureItem) OnMeasureItem(*this, index, height);
}

int TCustomListBox::ClientWidth() const {
    int w = GetWidth() - 2 * BorderWidth();
    // Asks whether scrolling is needed, not whether the bar is visible, so the width is already
    // right while UpdateScroll has yet to show the bar.
    if (scrollBar_ && ScrollRange() > 0) w -= scrollBar_->sizeHint().width();
    return std::max(0, w);
}

int TCustomListBox::ClientHeight() const { return std::max(0, GetHeight() - 2 * BorderWidth()); }

int TCustomListBox::VisibleCount() const {
    const int h = ClientHeight();
    int used = 0, n = 0;
    for (int i = topIndex_; i < Count(); ++i) {
        used += LineHeight(i);
        if (used > h) break;
        ++n;
    }
    // When the list ends in view, the room below it is counted in lines of the common height:
    // three lines of 13 in 60 pixels use 39, the other 21 hold one more, and the result is 4.
    if (Count() == 0 || topIndex_ + n >= Count()) n += std::max(0, (h - used)) / std::max(1, GetItemHeight());
    return n;
}

int TCustomListBox::ScrollRange() const {
    // The smallest top line that still fills the client area from the end.
    const int h = std::max(0, GetHeight() - 2 * BorderWidth());
    // Adds up heights from the last line backwards. Ten lines of 13 in 60 pixels: four fit (52),
    // so the top line may go up to 6. A result of 0 means that everything fits and no bar is
    // needed.
    int used = 0, top = Count();
    while (top > 0 && used + LineHeight(top - 1) <= h) used += LineHeight(--top);
    return top;
}

void TCustomListBox::UpdateScroll() {
    auto* bar = static_cast<QScrollBar*>(scrollBar_);
    if (!bar) return;
    const int range = ScrollRange();
    // When lines were removed or the box grew, the top line is pulled back so that no needless
    // room opens below the last one.
    if (topIndex_ > range) topIndex_ = range;
    {
        // Changing the bar's range or value makes it report a new value; the flag keeps the
        // handler from scrolling the list in answer.
        TValueScope syncingScroll(syncingScroll_, true);
        bar->setRange(0, range);
        bar->setPageStep(std::max(1, VisibleCount()));
        bar->setValue(topIndex_);
    }
    const int w = bar->sizeHint().width();
    bar->setGeometry(GetWidth() - BorderWidth() - w, BorderWidth(), w, ClientHeight());
    bar->setVisible(range > 0);
}

void TCustomListBox::BoundsChanged() {
    TCustomControl::BoundsChanged();
    UpdateScroll();
}

void TCustomListBox::ItemsChanged() {
    if (!multiSelect_) {
        // The selection moves with its line and goes with it. A line added
        // after it leaves it where it is: no search of a long list then.
        const bool stays = itemIndex_ >= 0 && itemIndex_ < Count() && (items_->Flags(itemIndex_) & kFlagSelected);
        if (!stays) {
            itemIndex_ = -1;
            for (int i = 0; i < Count(); ++i)
                if (items_->Flags(i) & kFlagSelected) {
                    itemIndex_ = i;
                    break;
                }
        }
    } else if (itemIndex_ >= Count()) {
        // With multiple selection the current line is not tied to a flag; it keeps its number as
        // long as the list reaches that far.
        itemIndex_ = -1;
    }
    UpdateScroll();
    Invalidate();
}

void TCustomListBox::SetItemIndex(int index) {
    if (index < -1 || index >= Count()) index = -1;
    if (multiSelect_) {
        // With multiple selection this moves the current line and leaves the selection alone.
        itemIndex_ = index;
    } else {
        // With single selection the flag and the index move together. ItemsChanged relies on this
        // to follow the line when the list changes.
        if (itemIndex_ >= 0) items_->SetFlags(itemIndex_, items_->Flags(itemIndex_) & ~kFlagSelected);
        itemIndex_ = index;
        if (index >= 0) items_->SetFlags(index, items_->Flags(index) | kFlagSelected);
    }
    // The chosen line is scrolled into view.
    if (index >= 0) {
        // A line above the view becomes the top one, a line below it the last visible one: with 4
        // lines visible from 0, index 6 makes 6 - 4 + 1 = 3 the top line.
        if (index < topIndex_) SetTopIndex(index);
        else if (index >= topIndex_ + std::max(1, VisibleCount())) SetTopIndex(index - std::max(1, VisibleCount()) + 1);
    }
    Invalidate();
}

void TCustomListBox::SetTopIndex(int index) {
    // The upper end is the scroll range, not the last line, so the view stays filled.
    index = std::clamp(index, 0, std::max(0, ScrollRange()));
    if (index == topIndex_) return;
    topIndex_ = index;
    UpdateScroll();
    Invalidate();
}

bool TCustomListBox::GetSelected(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // With single selection the index alone answers; with multiple selection the line's flag does.
    return multiSelect_ ? (items_->Flags(index) & kFlagSelected) != 0 : index == itemIndex_;
}

void TCustomListBox::SetSelected(int index, bool v) {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (!multiSelect_) {
        // With single selection, turning off a line that is not the chosen one does nothing.
        if (v) SetItemIndex(index);
        else if (index == itemIndex_) SetItemIndex(-1);
        return;
    }
    const uint8_t f = items_->Flags(index);
    items_->SetFlags(index, v ? (f | kFlagSelected) : (f & ~kFlagSelected));
    Invalidate();
}

int TCustomListBox::SelCount() const {
    // -1 tells the caller that this list has no multiple selection, unlike 0 for one with nothing
    // selected.
    if (!multiSelect_) return -1;
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (items_->Flags(i) & kFlagSelected) ++n;
    return n;
}

TRect TCustomListBox::ItemRect(int index) const {
    const int w = ClientWidth();
    int top = 0;
    if (index >= topIndex_) {
        for (int i = topIndex_; i < index && i < Count(); ++i) top += LineHeight(i);
        if (index > Count()) top += (index - Count()) * GetItemHeight();
    } else {
        for (int i = index; i < topIndex_; ++i) top -= LineHeight(i);
    }
    const int h = index < Count() ? LineHeight(index) : GetItemHeight();
    return TRect{0, top, w, top + h};
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
    // The position is in client coordinates, so the mouse handlers take the border off first.
    // Where no line is hit the result is -1, or the count when existing is false.
    if (p.X >= 0 && p.X < ClientWidth() && p.Y >= 0) {
        int top = 0;
        for (int i = topIndex_; i < Count(); ++i) {
            const int h = LineHeight(i);
            if (p.Y < top + h) return i;
            top += h;
        }
    }
    return existing ? -1 : Count();
}

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    // A handler set on a list in the standard style is not called. The canvas already carries the
    // font and colours for the item's state.
    if (style_ != lbStandard && OnDrawItem) {
        OnDrawItem(*this, index, rect, state);
        return;
    }
    TCanvas& canvas = Canvas();
    canvas.FillRect(rect);
    if (index < Count()) {
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOut(rect.Left + 2, rect.Top, items_->Get(index));
        canvas.Brush().SetStyle(bsSolid);
    }
}

void TCustomListBox::PaintItemsTo(TCanvas& canvas) { PaintTo(canvas); }

void TCustomListBox::Paint() {
    TCanvas& canvas = Canvas();
    const TRect whole{0, 0, GetWidth(), GetHeight()};
    if (borderStyle_ != bsNone) {
        // Frame3D shrinks r, so the second frame lands just inside the first.
        TRect r = whole;
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        Frame3D(canvas, r, cl3DDkShadow, clBtnFace, 1);
    }
    const int b = BorderWidth();
    const int saved = canvas.SaveDC();
    // With the origin moved inside the border, the rectangles from ItemRect can be used as they
    // are, and the clip cuts a last line that fits only in part.
    canvas.SetViewportOrg(b, b);
    canvas.IntersectClipRect(TRect{0, 0, ClientWidth(), ClientHeight()});
    int y = 0;
    const bool focused = Focused();
    for (int i = topIndex_; i < Count() && y < ClientHeight(); ++i) {
        const TRect r = ItemRect(i);
        TOwnerDrawState state;
        if (GetSelected(i)) state.Include(odSelected);
        if (focused && i == itemIndex_) state.Include(odFocused);
        if (!GetEnabled()) state.Include(odDisabled);
        // Prepared anew for each line, because a drawing handler may leave the canvas with another
        // font or brush.
        PrepareItemCanvas(canvas, Font(), GetColor(), state);
        DrawItem(i, r, state);
        y = r.Bottom;
    }
    if (y < ClientHeight()) {
        // The room below the last line belongs to no item and is filled with the control's colour
        // here.
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(GetColor());
        canvas.FillRect(TRect{0, y, ClientWidth(), ClientHeight()});
    }
    canvas.RestoreDC(saved);
}

void TCustomListBox::UserSelect(int index, TShiftState shift) {
    if (index < 0 || index >= Count()) return;
    if (multiSelect_ && !ExtendedSelect) {
        // Without extended selection a click toggles its line and leaves the others, whatever keys
        // are held.
        SetSelected(index, !GetSelected(index));
        anchor_ = index;
    } else if (multiSelect_) {
        // Shift extends from the last line clicked without it (Ctrl+Shift
        // adds the run to what is selected); Ctrl toggles one line; a plain
        // click leaves its line the only one selected.
        const bool ctrl = shift.Contains(ssCtrl);
        if (shift.Contains(ssShift)) {
            // Without a usable anchor the run starts at the current line, or at the first line
            // when there is none.
            const int from = anchor_ >= 0 && anchor_ < Count() ? anchor_ : std::max(0, itemIndex_);
            for (int i = 0; i < Count(); ++i) {
                // With the anchor at 2, Shift and a click on 5 select 2 to 5 and clear the rest;
                // with Ctrl as well, the rest stays as it was. The anchor is not moved, so the
                // next Shift click stretches or shortens the same run.
                const bool inRun = i >= std::min(from, index) && i <= std::max(from, index);
                if (inRun || !ctrl) SetSelected(i, inRun);
            }
        } else if (ctrl) {
            SetSelected(index, !GetSelected(index));
            anchor_ = index;
        } else {
            for (int i = 0; i < Count(); ++i) SetSelected(i, i == index);
            anchor_ = index;
        }
    }
    // With single selection this is what selects the line; otherwise it makes it the current one.
    // The click follows when both selection and index are final.
    SetItemIndex(index);
    Click();
}

void TCustomListBox::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && GetEnabled()) {
        if (Widget() && Widget()->focusPolicy() != Qt::NoFocus && CanFocus()) Widget()->setFocus();
        // Passing true makes a press below the last line give -1, so it changes nothing.
        const int index = ItemAtPos(TPoint{x - BorderWidth(), y - BorderWidth()}, true);
        if (index >= 0) UserSelect(index, shift);
    }
    TCustomControl::DoMouseDown(button, shift, x, y);
}

void TCustomListBox::DoKeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::DoKeyDown(key, shift);
    // The inherited method runs the key handler first; a key it has set to 0 is used up and does
    // not move the selection.
    if (key == 0 || Count() == 0) return;
    const int page = std::max(1, VisibleCount() - 1);
    int target = -2;
    switch (key) {
        case vk::Up: target = std::max(0, itemIndex_ - 1); break;
        case vk::Down: target = std::min(Count() - 1, itemIndex_ + 1); break;
        case vk::Home: target = 0; break;
        case vk::End: target = Count() - 1; break;
        case vk::Prior: target = std::max(0, itemIndex_ - page); break;
        case vk::Next: target = std::min(Count() - 1, std::max(0, itemIndex_) + page); break;
        default: return;
    }
    // The key counts as used even at the end of the list, where the selection cannot move further.
    key = 0;
    if (target == itemIndex_) return;
    // With extended selection the keys move the selection as a click does
    // (Ctrl moves only the current line).
    if (multiSelect_ && ExtendedSelect && !shift.Contains(ssCtrl)) return UserSelect(target, shift);
    SetItemIndex(target);
    Click();
}

// clang-format off
QMX_BEGIN_CLASS(TListBox, TCustomListBox)
    .Enum("BorderStyle", &TListBox::GetBorderStyle, &TListBox::SetBorderStyle).Default(bsSingle)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clWindow).Idents(ColorPropertyType())
    .Bool("ExtendedSelect", &TListBox::ExtendedSelect).Default(true)
    .Obj("Font", FontOf)
    .Bool("IntegralHeight", &TListBox::IntegralHeight).Default(false)
    .Int("ItemHeight", [](const TListBox& l) { return l.GetStyle() == lbStandard ? 16 : l.GetItemHeight(); },
         &TListBox::SetItemHeight).Default(16)
    .Int("ItemIndex", &TListBox::GetItemIndex, &TListBox::SetItemIndex).Default(-1)
    .Obj("Items", &TListBox::GetItems, &TListBox::SetItems)
    .Bool("MultiSelect", &TListBox::GetMultiSelect, &TListBox::SetMultiSelect).Default(false)
    .Bool("Sorted", &TListBox::GetSorted, &TListBox::SetSorted).Default(false)
    .Enum("Style", &TListBox::GetStyle, &TListBox::SetStyle).Default(lbStandard)
    .Event("OnDrawItem", static_cast<TDrawItemEvent TListBox::*>(&TListBox::OnDrawItem))
    .Event("OnMeasureItem", static_cast<TMeasureItemEvent TListBox::*>(&TListBox::OnMeasureItem))
QMX_END_CLASS()
// clang-format on

TListBox::TListBox(TComponent* owner) : TCustomListBox(owner) {}

// ---- TCheckListBox ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCheckListBox, TCustomListBox)
    .Bool("AllowGrayed", &TCheckListBox::AllowGrayed).Default(false)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clWindow).Idents(ColorPropertyType())
    .Obj("Font", FontOf)
    .Int("ItemIndex", &TCheckListBox::GetItemIndex, &TCheckListBox::SetItemIndex).Default(-1)
    .Obj("Items", &TCheckListBox::GetItems, &TCheckListBox::SetItems)
    .Bool("Sorted", &TCheckListBox::GetSorted, &TCheckListBox::SetSorted).Default(false)
    .Event("OnClickCheck", &TCheckListBox::OnClickCheck)
QMX_END_CLASS()
// clang-format on

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {}

TCheckBoxState TCheckListBox::GetState(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Flags of 0x05, a selected line with state value 2, are masked to 0x04 and shifted down to 2.
    return static_cast<TCheckBoxState>((ItemList().Flags(index) & kFlagStateMask) >> kFlagStateShift);
}

void TCheckListBox::SetState(int index, TCheckBoxState state) {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // The state bits are cleared and the new ones set, while the selected and disabled bits stay.
    const uint8_t f = ItemList().Flags(index) & ~kFlagStateMask;
    ItemList().SetFlags(index, static_cast<uint8_t>(f | (static_cast<uint8_t>(state) << kFlagStateShift)));
    Invalidate();
}

bool TCheckListBox::GetItemEnabled(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return (ItemList().Flags(index) & kFlagDisabled) == 0;
}

void TCheckListBox::SetItemEnabled(int index, bool v) {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    const uint8_t f = ItemList().Flags(index);
    // The bit means disabled, so a new line, whose flags are 0, is enabled.
    ItemList().SetFlags(index, v ? (f & ~kFlagDisabled) : (f | kFlagDisabled));
    Invalidate();
}

void TCheckListBox::UserToggle(int index) {
    // A disabled line does not toggle and raises nothing. OnClickCheck comes from this method;
    // SetState does not raise it.
    if (index < 0 || index >= Count() || !GetItemEnabled(index)) return;
    switch (GetState(index)) {
        case cbUnchecked: SetState(index, AllowGrayed ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(index, cbUnchecked); break;
        case cbGrayed: SetState(index, cbChecked); break;
    }
    if (OnClickCheck) OnClickCheck(*this);
}

void TCheckListBox::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const int cx = x - BorderWidth();
    // The line is looked up before the inherited handling, which selects it and may scroll the
    // list, after which the same position could name another line.
    const int index = ItemAtPos(TPoint{cx, y - BorderWidth()}, true);
    TCustomListBox::DoMouseDown(button, shift, x, y);
    // Only a press in the check column toggles; one further right just selects.
    if (button == mbLeft && GetEnabled() && index >= 0 && cx < kCheckWidth) UserToggle(index);
}

void TCheckListBox::DoKeyPress(char& key) {
    TCustomListBox::DoKeyPress(key);
    if (key == ' ' && GetItemIndex() >= 0) {
        UserToggle(GetItemIndex());
        // The space is used up, so nothing handles it a second time.
        key = 0;
    }
}

void TCheckListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    TCanvas& canvas = Canvas();
    const TRect box{rect.Left, rect.Top, rect.Left + kCheckWidth, rect.Bottom};
    {
        // The item's brush and font colours are remembered, because the check box is drawn on the
        // control's own colour even in a selected line; they are set back before the text is
        // drawn.
        const TColor brush = canvas.Brush().GetColor();
        const TColor font = canvas.Font().GetColor();
        canvas.Brush().SetColor(GetColor());
        canvas.FillRect(box);
        const int size = 13;
        const int l = box.Left + (kCheckWidth - size) / 2;
        // The 13 pixel box is centred in the line: in a height of 16 it starts 1 pixel down. The
        // tick below is given relative to this corner.
        const int t = box.Top + (box.Height() - size) / 2;
        const TCheckBoxState st = index < Count() ? GetState(index) : cbUnchecked;
        const bool enabled = index < Count() && GetItemEnabled(index);
        canvas.Brush().SetColor(st == cbGrayed ? clBtnFace : clWindow);
        canvas.Pen().SetColor(enabled ? clWindowText : clGrayText);
        canvas.Rectangle(l, t, l + size, t + size);
        if (st != cbUnchecked) {
            canvas.Pen().SetColor(st == cbGrayed || !enabled ? clGrayText : clWindowText);
            const TPoint tick[] = {{l + 3, t + 6}, {l + 5, t + 8}, {l + 10, t + 3}};
            canvas.Polyline(tick);
        }
        canvas.Brush().SetColor(brush);
        canvas.Font().SetColor(font);
    }
    // The rest of the line goes to the inherited drawing, so an owner-draw handler gets the part
    // beside the check box.
    TRect rest = rect;
    rest.Left += kCheckWidth;
    TCustomListBox::DrawItem(index, rest, state);
}

// ---- TScrollBar ---------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TScrollBar, TWinControl)
    .Enum("Kind", &TScrollBar::GetKind, &TScrollBar::SetKind).Default(sbHorizontal)
    .Int("LargeChange", &TScrollBar::LargeChange).Default(1)
    .Int("Max", &TScrollBar::GetMax, &TScrollBar::SetMax).Default(100)
    .Int("Min", &TScrollBar::GetMin, &TScrollBar::SetMin).Default(0)
    .Int("PageSize", &TScrollBar::GetPageSize, &TScrollBar::SetPageSize).Default(0)
    .Int("Position", &TScrollBar::GetPosition, &TScrollBar::SetPosition).Default(0)
    .Int("SmallChange", &TScrollBar::SmallChange).Default(1)
    .Event("OnChange", &TScrollBar::OnChange)
    .Event("OnScroll", &TScrollBar::OnScroll)
QMX_END_CLASS()
// clang-format on

namespace {
QScrollBar* BarOf(const TControl& c) { return qobject_cast<QScrollBar*>(c.Widget()); }

// Translates the runtime's slider action into the scroll code that OnScroll reports; anything not
// listed counts as a plain position change.
TScrollCode CodeOfAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: return scLineDown;
        case QAbstractSlider::SliderSingleStepSub: return scLineUp;
        case QAbstractSlider::SliderPageStepAdd: return scPageDown;
        case QAbstractSlider::SliderPageStepSub: return scPageUp;
        case QAbstractSlider::SliderToMinimum: return scTop;
        case QAbstractSlider::SliderToMaximum: return scBottom;
        case QAbstractSlider::SliderMove: return scTrack;
        default: return scPosition;
    }
}
}  // namespace

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
    ClickEvents = false;
    auto* peer = new TPeer<QScrollBar>(this, pfOwnMouse | pfOwnKeys, Qt::Horizontal);
    // The runtime announces the action before the value changes, so the code is remembered between
    // the two signals. Both lambdas share its ownership, and it lives as long as the connections.
    auto lastCode = std::make_shared<TScrollCode>(scPosition);
    QObject::connect(peer, &QScrollBar::actionTriggered, peer,
                     [lastCode](int action) { *lastCode = CodeOfAction(action); });
    QObject::connect(peer, &QScrollBar::valueChanged, peer, [this, lastCode](int v) {
        GuardEvent(this, [&] {
            // The code is read and reset before the handler runs, so a later change without an
            // action is reported as scPosition.
            const TScrollCode code = *lastCode;
            *lastCode = scPosition;
            int pos = v;
            if (OnScroll) OnScroll(*this, code, pos);
            // The handler may have changed pos. The bar is written again afterwards, because the
            // widget still shows the value it proposed.
            pos_.SetPosition(pos);
            ShowState();
        });
    });
    AttachWidget(peer);
    pos_.OnChange = [this] {
        ShowState();
        Change();
    };
    TabStop = true;
    ShowState();
    SetBounds(0, 0, 121, 17);
}

TScrollBar::~TScrollBar() = default;

void TScrollBar::ShowState() {
    QScrollBar* bar = BarOf(*this);
    if (!bar) return;
    const QSignalBlocker block(bar);
    // The runtime's maximum is the last position at which a full page fits: for 0 to 100 and a
    // page of 10 it is 91, and for a page of 0 or 1 it is 100. The range is set before the value,
    // since the bar limits a value to the range it has.
    bar->setRange(pos_.Min(), std::max(pos_.Min(), pos_.Max() - std::max(0, pageSize_ - 1)));
    bar->setPageStep(std::max(1, pageSize_));
    bar->setSingleStep(SmallChange);
    bar->setValue(pos_.Position());
}

void TScrollBar::SetKind(TScrollBarKind v) {
    if (v == kind_) return;
    kind_ = v;
    BarOf(*this)->setOrientation(v == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // Turning the bar swaps width and height. While loading this is left out, as the stored bounds
    // already suit the stored kind.
    if (!IsLoading()) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
}

// The other end is pushed along when needed: a minimum of 200 with a maximum of 100 makes both
// 200, so the range check in SetParams does not fail from here. SetMax works the same way
// downwards.
void TScrollBar::SetMin(int v) { SetParams(GetPosition(), v, std::max(v, GetMax())); }
void TScrollBar::SetMax(int v) { SetParams(GetPosition(), std::min(v, GetMin()), v); }

void TScrollBar::SetPosition(int v) { pos_.SetPosition(v); }

void TScrollBar::SetParams(int position, int min, int max) {
    if (max < min) throw EInvalidOperation("Scroll bar property out of range");
    // One OnChange at most, when the final position differs.
    const int before = pos_.Position();
    // The handler is taken off while range and position change one after the other, which could
    // otherwise raise a change for a position in between. Display and event are then done by hand
    // below.
    TNotify saved = std::move(pos_.OnChange);
    pos_.OnChange = nullptr;
    pos_.SetRange(min, max);
    pos_.SetPosition(position);
    pos_.OnChange = std::move(saved);
    ShowState();
    if (pos_.Position() != before) Change();
}

void TScrollBar::SetPageSize(int v) {
    // A page cannot be larger than the number of positions: for 0 to 100 that is 101.
    pageSize_ = std::clamp(v, 0, std::max(0, pos_.Max() - pos_.Min() + 1));
    ShowState();
}

void TScrollBar::UserScroll(TScrollCode code, int pos) {
    int p = pos_.Position();
    // The same upper end that ShowState gives the widget: scBottom aims at the maximum, and with a
    // page of 10 in 0 to 100 the clamp below makes that 91.
    const int top = std::max(pos_.Min(), pos_.Max() - std::max(0, pageSize_ - 1));
    switch (code) {
        case scLineUp: p -= SmallChange; break;
        case scLineDown: p += SmallChange; break;
        case scPageUp: p -= LargeChange; break;
        case scPageDown: p += LargeChange; break;
        case scTop: p = pos_.Min(); break;
        case scBottom: p = pos_.Max(); break;
        case scPosition:
        case scTrack: p = pos; break;
        case scEndScroll: break;
    }
    p = std::clamp(p, pos_.Min(), top);
    // The handler gets the limited position and may change it before it is taken. It also runs
    // when the position stays as it was, as for scEndScroll.
    if (OnScroll) OnScroll(*this, code, p);
    pos_.SetPosition(p);
}

int TScrollBar::PeerPosition() const { return BarOf(*this)->value(); }

void TScrollBar::Change() {
    if (OnChange) OnChange(*this);
}

}  // namespace qmx
