// List box under a header control: every line is one string split at
// DelimChar into the columns of the header's sections, drawn by the control
// (hlbStandard) or by the owner cell by cell (hlbOwnerDraw, OnDrawCell).
// While the operator drags a section edge a vertical inverted line shows
// the new column edge in the list.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls/controls.h"
#include "platform/controls/header_control.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TStrings;

enum THLBStyle : uint8_t { hlbStandard, hlbOwnerDraw };
QMX_ENUM_NAMES(THLBStyle, "hlbStandard", "hlbOwnerDraw")

// Control (the header list box), line index, column (section index from
// 0), cell rectangle (may be changed), owner-draw state of the line.
using THLBDrawCellEvent = TEvent<void(TObject& control, int index, int col, TRect& rect, TOwnerDrawState state)>;

class THeaderListbox : public TCustomControl {
    QMX_DECLARE_CLASS(THeaderListbox)
public:
    explicit THeaderListbox(TComponent* owner);
    ~THeaderListbox() override;

    THeaderControl& Header() const { return *header_; }
    TListBox& ListBox() const { return *list_; }

    // ---- forwarded to the list ----
    TColor GetListColor() const;
    void SetListColor(TColor v);
    bool GetExtendedSelect() const;
    void SetExtendedSelect(bool v);
    bool GetIntegralHeight() const;
    void SetIntegralHeight(bool v);
    int GetItemHeight() const;
    void SetItemHeight(int v);
    int GetItemIndex() const;
    void SetItemIndex(int v);
    TStrings* GetItems() const;
    // Copies the lines.
    void SetItems(TStrings* items);
    bool GetMultiSelect() const;
    void SetMultiSelect(bool v);
    bool GetSorted() const;
    void SetSorted(bool v);
    // The list's canvas (valid while the list paints, e.g. in OnDrawCell).
    TCanvas& GetCanvas() const;

    // ---- forwarded to the header ----
    THeaderSections* GetSections() const;
    // Copies the sections and redraws.
    void SetSections(THeaderSections* sections);
    TSectionNotifyEvent OnSectionClick;

    // Given to both inner controls too.
    TPopupMenu* GetListPopupMenu() const { return GetPopupMenu(); }
    void SetListPopupMenu(TPopupMenu* menu);

    char GetDelimChar() const { return delimChar_; }
    void SetDelimChar(char c);
    THLBStyle GetLBStyle() const { return lbStyle_; }
    void SetLBStyle(THLBStyle v);
    THLBDrawCellEvent OnDrawCell;

    // x of the column-tracking line in the list, 0 when none is shown.
    int TrackLineX() const { return trackX_; }

protected:
    void ApplyColorAndFont() override;

private:
    class TInnerList;
    void DrawLine(int index, const TRect& rect, TOwnerDrawState state);
    void SectionTrack(THeaderSection& section, int width, TSectionTrackState state);
    // Over the list's painted lines: the column-tracking line, inverted.
    void DrawTrackLine(TCanvas& canvas, int height) const;

    THeaderControl* header_;
    TListBox* list_;
    char delimChar_ = ' ';
    THLBStyle lbStyle_ = hlbStandard;
    int trackX_ = 0;
};

}  // namespace qmx
