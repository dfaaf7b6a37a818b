/*
 * Runs a modal memo on a copy of the caller's text and hands the result back only on OK.
 * EditStrings and EditText get the form from MakeTextEditor, which connects the context's
 * services, then fill the memo, show the form and write back unless it is read-only. The button
 * handlers work on the memo in between, so a loaded file does not reach the caller's text before
 * OK is pressed.
 */
#include "charts/editor/text_editor_p.h"

#include <filesystem>
#include <system_error>

#include "charts/editor/editor_context.h"
#include "platform/graphics/clipboard.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TStringsEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

TStringsEditor::TStringsEditor(TComponent* owner) : TEditorForm(owner) {
    SetName("StringsEditor");
    SetCaption("Text Editor");
    SetClientWidth(482);
    SetClientHeight(376);
    SetPosition(poScreenCenter);
    // The form receives key presses before the focused control, so FormKeyDown sees Escape even
    // while the cursor is in the memo.
    KeyPreview = true;
    Memo1 = MakeControl<TMemo>(this, this, "Memo1", 8, 8, 380, 360);
    Memo1->SetScrollBars(ssBoth);
    Memo1->SetWordWrap(false);
    auto button = [this](const char* name, const char* caption, int top) {
        auto* b = MakeControl<TButton>(this, this, name, 398, top, 75, 25);
        b->SetCaption(caption);
        return b;
    };
    Button1 = button("Button1", "OK", 8);
    Button1->ModalResult = mrOk;
    Button2 = button("Button2", "Cancel", 40);
    Button2->ModalResult = mrCancel;
    Button2->Cancel = true;
    Button2->SetDefault(true);
    Button3 = button("Button3", "&Copy", 88);
    Button4 = button("Button4", "&Load..", 120);
    Button5 = button("Button5", "&Save...", 152);
    Button3->OnClick = [this](TObject&) { Button3Click(); };
    Button4->OnClick = [this](TObject&) { Button4Click(); };
    Button5->OnClick = [this](TObject&) { Button5Click(); };
    OnKeyDown = [this](TObject&, uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
}

TFileDialogOptions TStringsEditor::OpenOptions() const {
    TFileDialogOptions o;
    o.Title = "Select text file";
    o.Filter = "Text File|*.txt";
    o.DefaultExt = "txt";
    return o;
}

// Starts from OpenOptions so that both dialogs share the filter and default extension; a change
// there affects saving too.
TFileDialogOptions TStringsEditor::SaveOptions() const {
    TFileDialogOptions o = OpenOptions();
    o.Title = "Save as text file";
    o.OverwritePrompt = true;
    return o;
}

void TStringsEditor::Button3Click() {
    if (!Clipboard) return;
    const std::string selected = Memo1->GetSelLength() > 0 ? Memo1->GetSelText() : std::string();
    // Without a selection the whole text is copied.
    Clipboard->SetText(selected.empty() ? Memo1->GetText() : selected);
}

bool TStringsEditor::LoadFile(const std::string& fileName) {
    std::error_code ec;
    // The size is checked before the memo is touched. The error_code overload reports a missing
    // file through ec instead of throwing, and then returns the largest uintmax_t, so ec must be
    // tested first or the message would call the file too large. A file of exactly 1048576 bytes
    // is still loaded; one byte more is refused.
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    std::string refusal;
    if (ec) refusal = "The file " + fileName + " cannot be read.";
    else if (size > kMaxTextEditorFileSize)
        refusal = "The file " + fileName + " is larger than 1 MB and is not loaded.";
    if (refusal.empty()) {
        // Reading can still fail after the size was obtained, for instance for lack of permission,
        // so the exception ends in the same message.
        try {
            Memo1->Lines().LoadFromFile(fileName);
            return true;
        } catch (const Exception&) {
            refusal = "The file " + fileName + " cannot be read.";
        }
    }
    // Without a dialog service the false result is the only sign of the refusal.
    if (Dialogs) Dialogs->MessageBox(refusal, "Text Editor", TMsgButtons::OK, TMsgIcon::Warning);
    return false;
}

void TStringsEditor::Button4Click() {
    if (!Dialogs) return;
    const TFileDialogResult r = Dialogs->OpenFile(OpenOptions());
    // The dialog asks for an existing file; one gone since is told by LoadFile.
    if (r.Ok) LoadFile(r.FileName);
}

void TStringsEditor::Button5Click() {
    if (!Dialogs) return;
    const TFileDialogResult r = Dialogs->SaveFile(SaveOptions());
    if (!r.Ok) return;
    try {
        Memo1->Lines().SaveToFile(r.FileName);
    } catch (const Exception& e) {
        Dialogs->MessageBox(e.what(), "Text Editor", TMsgButtons::OK, TMsgIcon::Error);
    }
}

void TStringsEditor::FormKeyDown(uint16_t& key, TShiftState) {
    if (key == vk::Escape) SetModalResult(mrCancel);
}

namespace {
// The unique_ptr destroys the form when the calling function returns, although it also has an
// owner. With a null context the services stay null and Copy, Load and Save do nothing. The hook
// runs last, when the form's controls exist.
std::unique_ptr<TStringsEditor> MakeTextEditor(TComponent* owner, const TChartEditorContext* context) {
    auto editor = std::make_unique<TStringsEditor>(owner);
    if (context) {
        editor->Dialogs = context->Dialogs;
        editor->Clipboard = context->Clipboard;
        if (context->ControlHook) context->ControlHook(*editor);
    }
    return editor;
}
}  // namespace

bool EditStrings(TComponent* owner, TStrings& strings, bool readOnly, const TChartEditorContext* context) {
    auto editor = MakeTextEditor(owner, context);
    // Centred on a top-level owner only; one inside another form keeps the
    // screen-centred place.
    if (owner && !owner->Owner()) CenterDialogOnOwner(*editor);
    editor->Memo1->Lines().Assign(strings);
    editor->Memo1->SetReadOnly(readOnly);
    const bool ok = editor->ShowModal() == mrOk;
    // A read-only session closed with OK still returns true but leaves strings untouched.
    if (ok && !readOnly) strings.Assign(editor->Memo1->Lines());
    return ok;
}

// Works like EditStrings, but centres on whatever owner it is given and moves the text as one
// string.
bool EditText(TComponent* owner, std::string& text, bool readOnly, const TChartEditorContext* context) {
    auto editor = MakeTextEditor(owner, context);
    if (owner) CenterDialogOnOwner(*editor);
    editor->Memo1->SetText(text);
    editor->Memo1->SetReadOnly(readOnly);
    const bool ok = editor->ShowModal() == mrOk;
    if (ok && !readOnly) text = editor->Memo1->GetText();
    return ok;
}

}  // namespace qmx
