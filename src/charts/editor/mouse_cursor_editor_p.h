// The mouse-cursor editor ("Mouse Cursor Editor"): any cursor the host
// knows, the chart library's hand (2020, "crPlotHand"), or a cursor read
// from a ".cur" or ".ani" file, registered in the screen's cursor table at
// the first free number from 2021.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TChartPanelUnit;
class TScreen;

// The chart library's hand cursor: value and identifier.
inline constexpr TCursor crPlotHand = 2020;
inline constexpr std::string_view kPlotHandIdent = "crPlotHand";
// Cursors read from files are numbered from here.
inline constexpr TCursor kFirstFileCursor = 2021;

// "crPlotHand" -> 2020, other identifiers through the host's; false when
// unknown.
bool CursorIdentToValue(std::string_view ident, TCursor& cursor);
// 2020 -> "crPlotHand", others through the host's identifiers; the number
// as text for cursors without one.
std::string CursorToName(TCursor cursor);
std::string StripCrPrefix(std::string_view name);
// "cr" + name looked up; fallback when unknown.
TCursor CursorFromName(std::string_view name, TCursor fallback);
// Every host cursor and the hand, without "cr", the given cursor selected.
void FillCursorList(TComboBox& list, TCursor selected);
// The first number from 2021 the screen has no cursor for.
TCursor FindFreeCursorIndex(const TScreen& screen);
// Reads a ".cur"/".ani" file and registers its picture as the cursor in the
// screen (the picture is kept in folder); false, and nothing registered,
// when the file does not read: the table then answers with the arrow.
bool LoadCursorFile(TScreen& screen, TCursor cursor, const std::string& fileName, const std::string& folder);

class TMouseCursorEdit : public TEditorForm {
    QMX_DECLARE_CLASS(TMouseCursorEdit)
public:
    explicit TMouseCursorEdit(TComponent* owner);

    TLabel* Label6 = nullptr;
    TComboBox* CBCursor = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TImage* ImageCursor = nullptr;
    TButton* BLoad = nullptr;

    IDialogService* Dialogs = nullptr;
    const TChartPanelUnit* Unit = nullptr;
    // The screen whose cursor table is used (nullptr: the application's).
    TScreen* Screen = nullptr;
    // Where pictures of loaded cursors are kept (empty: a private folder
    // made on the first load).
    std::string CursorFolder;
    // The component whose cursor is edited (may be nil).
    TComponent* Component = nullptr;
    std::function<void(TMouseCursorEdit&)> OnCursorChanged;

    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    void FormShow();
    void CBCursorChange();
    void BLoadClick();
    void DrawCursorPreview();

private:
    TScreen* TheScreen() const;
    std::string PictureFile(TCursor cursor) const;
    TCursor cursor_ = crDefault;
};

// Modal, without OK or Cancel: the cursor chosen when it was closed.
TCursor EditMouseCursor(TComponent* component, TCursor cursor, IDialogService* dialogs = nullptr,
                        TScreen* screen = nullptr);

}  // namespace qmx
