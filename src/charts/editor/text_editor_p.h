// The "Text Editor": a modal editor for a list of text lines or for one
// text, with copy to the clipboard, load from and save to a text file. The
// titles page opens it on a title's lines; other editors on their texts.
#pragma once

#include <cstdint>
#include <string>

#include "charts/editor/editor_foundation_p.h"

namespace qmx {

class IClipboard;
class TStrings;
struct TChartEditorContext;

// A text file larger than this is not loaded into the editor: the memo
// would take it whole, and a stray log or data file chosen by mistake
// could make the window unusable.
inline constexpr std::uintmax_t kMaxTextEditorFileSize = 1024 * 1024;

class TStringsEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TStringsEditor)
public:
    explicit TStringsEditor(TComponent* owner);

    TMemo* Memo1 = nullptr;
    TButton* Button1 = nullptr;  // OK
    TButton* Button2 = nullptr;  // Cancel (also the default button)
    TButton* Button3 = nullptr;  // Copy
    TButton* Button4 = nullptr;  // Load
    TButton* Button5 = nullptr;  // Save

    // Where the file dialogs and messages come from, and the clipboard
    // Copy writes to (none: the button does nothing).
    IDialogService* Dialogs = nullptr;
    IClipboard* Clipboard = nullptr;

    // The open and save dialogs' settings.
    TFileDialogOptions OpenOptions() const;
    TFileDialogOptions SaveOptions() const;

    void Button3Click();
    void Button4Click();
    void Button5Click();
    void FormKeyDown(uint16_t& key, TShiftState shift);
    // Loads the memo from a file; a file over kMaxTextEditorFileSize or one
    // that cannot be read leaves the memo as it is and tells the operator.
    bool LoadFile(const std::string& fileName);
};

// The editor on strings (owned by owner); on OK the lines are copied back
// unless readOnly. True on OK. context: dialogs and clipboard (may be null).
bool EditStrings(TComponent* owner, TStrings& strings, bool readOnly, const TChartEditorContext* context);
// The same for one text (lines joined by line breaks).
bool EditText(TComponent* owner, std::string& text, bool readOnly, const TChartEditorContext* context);

}  // namespace qmx
