#include "charts/editor/mouse_cursor_editor_p.h"

#include <stdlib.h>

#include <filesystem>

#include "charts/canvas/utilities.h"
#include "charts/editor/cursor_files_p.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/streams.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TMouseCursorEdit, TEditorForm)
QMX_END_CLASS()
// clang-format on

// ---- names ------------------------------------------------------------------------------
bool CursorIdentToValue(std::string_view ident, TCursor& cursor) {
    if (ident.size() == kPlotHandIdent.size() &&
        std::equal(ident.begin(), ident.end(), kPlotHandIdent.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        cursor = crPlotHand;
        return true;
    }
    int64_t v = 0;
    if (!CursorPropertyType().IdentToInt(ident, v)) return false;
    cursor = static_cast<TCursor>(v);
    return true;
}

std::string CursorToName(TCursor cursor) {
    if (cursor == crPlotHand) return std::string(kPlotHandIdent);
    std::string_view ident;
    if (CursorPropertyType().IntToIdent(cursor, ident)) return std::string(ident);
    return std::to_string(cursor);
}

std::string StripCrPrefix(std::string_view name) {
    if (name.size() >= 2 && name.substr(0, 2) == "cr") name.remove_prefix(2);
    return std::string(name);
}

TCursor CursorFromName(std::string_view name, TCursor fallback) {
    TCursor c = fallback;
    return CursorIdentToValue("cr" + std::string(name), c) ? c : fallback;
}

void FillCursorList(TComboBox& list, TCursor selected) {
    list.Items().BeginUpdate();
    list.Items().Clear();
    for (const TIdentMapEntry& e : CursorPropertyType().Idents) list.Items().Add(StripCrPrefix(e.Name));
    list.Items().Add(StripCrPrefix(kPlotHandIdent));
    list.Items().EndUpdate();
    list.SetItemIndex(list.Items().IndexOf(StripCrPrefix(CursorToName(selected))));
}

TCursor FindFreeCursorIndex(const TScreen& screen) {
    TCursor c = kFirstFileCursor;
    while (screen.HasCursor(c)) ++c;
    return c;
}

namespace {
std::string PictureFileIn(const std::string& folder, TCursor cursor) {
    return (std::filesystem::path(folder) / ("cursor-" + std::to_string(cursor) + ".bmp")).string();
}

// A plain arrow: the picture of every cursor the table answers with the
// system's own shapes.
void DrawArrow(TBitmap& b) {
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clWhite);
    c.Pen().SetColor(clBlack);
    const TPoint arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {10, 19}, {7, 12}, {12, 12}};
    c.Polygon(arrow);
}
}  // namespace

bool LoadCursorFile(TScreen& screen, TCursor cursor, const std::string& fileName, const std::string& folder) {
    std::unique_ptr<TBitmap> picture = ReadCursorFile(fileName);
    if (!picture || folder.empty()) return false;
    const std::string file = PictureFileIn(folder, cursor);
    try {
        // Through a temporary file: a cursor already set from this file
        // keeps a whole picture when the write fails.
        TMemoryStream bytes;
        picture->SaveToStream(bytes);
        bytes.SaveToFile(file);
    } catch (const std::exception&) {
        return false;
    }
    screen.SetCursorFile(cursor, file);
    return true;
}

// ---- TMouseCursorEdit -------------------------------------------------------------------
TMouseCursorEdit::TMouseCursorEdit(TComponent* owner) : TEditorForm(owner) {
    SetName("MouseCursorEdit");
    SetCaption("Mouse Cursor Editor");
    SetClientWidth(219);
    SetClientHeight(170);
    SetBorderStyle(bsDialog);
    Label6 = MakeControl<TLabel>(this, this, "Label6", 8, 12, 50, 13);
    Label6->SetCaption("&Cursor:");
    CBCursor = MakeControl<TComboBox>(this, this, "CBCursor", 60, 8, 150, 21);
    CBCursor->SetStyle(csDropDownList);
    CBCursor->SetSorted(true);
    CBCursor->DropDownCount = 20;
    Label6->FocusControl = CBCursor;
    GroupBox1 = MakeControl<TGroupBox>(this, this, "GroupBox1", 8, 38, 110, 124);
    GroupBox1->SetCaption("Preview:");
    ImageCursor = MakeControl<TImage>(this, GroupBox1, "ImageCursor", 8, 18, 94, 98);
    ImageCursor->SetCenter(true);
    ImageCursor->SetTransparent(true);
    BLoad = MakeControl<TButton>(this, this, "BLoad", 130, 48, 80, 25);
    BLoad->SetCaption("&Load...");
    CBCursor->OnChange = [this](TObject&) { CBCursorChange(); };
    BLoad->OnClick = [this](TObject&) { BLoadClick(); };
    OnShow = [this](TObject&) { FormShow(); };
}

TScreen* TMouseCursorEdit::TheScreen() const {
    if (Screen) return Screen;
    // The chart editor is made without an owner, so the screen is reached
    // through the component whose cursor is edited.
    TApplication* app = ApplicationOf(this);
    if (!app) app = ApplicationOf(Component);
    return app ? &app->Screen() : nullptr;
}

std::string TMouseCursorEdit::PictureFile(TCursor cursor) const {
    return CursorFolder.empty() ? std::string() : PictureFileIn(CursorFolder, cursor);
}

void TMouseCursorEdit::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    DrawCursorPreview();
    if (OnCursorChanged) OnCursorChanged(*this);
}

void TMouseCursorEdit::FormShow() {
    FillCursorList(*CBCursor, cursor_);
    DrawCursorPreview();
    BLoad->SetVisible(Component && !Component->IsDesigning());
    if (Unit) Unit->ApplyControlHook(*this);
}

void TMouseCursorEdit::CBCursorChange() {
    const int i = CBCursor->GetItemIndex();
    if (i < 0) return;
    SetCursor(CursorFromName(CBCursor->Items()[i], cursor_));
}

void TMouseCursorEdit::DrawCursorPreview() {
    // The chart editor belongs to no application, so its cursor editor may
    // reach no screen: the cursors of the list are pictured all the same.
    TScreen* screen = TheScreen();
    std::string_view ident;
    const bool listed = cursor_ == crPlotHand || CursorPropertyType().IntToIdent(cursor_, ident);
    if (!listed && cursor_ < kFirstFileCursor && !(screen && screen->HasCursor(cursor_))) {
        ImageCursor->Picture().SetGraphic(nullptr);
        return;
    }
    TBitmap preview(32, 32, pf32bit);
    // On the box's own colour: a window paints the preview without its
    // transparent colour, and a white ground would show as a white square.
    preview.Canvas().Brush().SetColor(GroupBox1->GetColor());
    preview.Canvas().FillRect(Rect(0, 0, preview.GetWidth(), preview.GetHeight()));
    // A cursor read from a file shows its own picture; the others, and a
    // number the table has nothing for, the arrow.
    const std::string file = PictureFile(cursor_);
    bool drawn = false;
    if (screen && screen->HasCursor(cursor_) && !file.empty() && std::filesystem::exists(file)) {
        try {
            TBitmap picture;
            picture.LoadFromFile(file);
            preview.Canvas().Draw(0, 0, picture);
            drawn = true;
        } catch (const std::exception&) {}
    }
    if (!drawn) DrawArrow(preview);
    ImageCursor->Picture().SetGraphic(&preview);
}

void TMouseCursorEdit::BLoadClick() {
    if (!Dialogs) return;
    TFileDialogOptions options;
    options.Filter = "Cursor files (*.cur)|*.cur|Animated Cursor files (*.ani)|*.ani";
    const TFileDialogResult r = Dialogs->OpenFile(options);
    if (!r.Ok || !std::filesystem::exists(r.FileName)) return;
    if (CursorFolder.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qmx-cursors-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) CursorFolder = tmpl;
    }
    TScreen* screen = TheScreen();
    if (!screen) return;
    const TCursor cursor = FindFreeCursorIndex(*screen);
    // The number is taken either way (it then shows the arrow); an unread
    // file is told.
    if (!LoadCursorFile(*screen, cursor, r.FileName, CursorFolder))
        Dialogs->MessageBox(TMessageBoxRequest{"The cursor file " + r.FileName + " cannot be read.", "Error",
                                               TMsgButtons::OK, TMsgIcon::Error, {}});
    CBCursor->SetItemIndex(-1);
    SetCursor(cursor);
}

TCursor EditMouseCursor(TComponent* component, TCursor cursor, IDialogService* dialogs, TScreen* screen) {
    auto editor = std::make_unique<TMouseCursorEdit>(nullptr);
    editor->Dialogs = dialogs;
    editor->Screen = screen;
    editor->Component = component;
    editor->SetCursor(cursor);
    CenterDialogOnOwner(*editor);
    editor->ShowModal();
    return editor->GetCursor();
}

}  // namespace qmx
