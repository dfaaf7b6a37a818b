// Header control: a row of sections (column titles) drawn as raised buttons.
// The operator clicks a section (OnSectionClick) or drags the divider at a
// section's right edge to change its width (OnSectionTrack while dragging,
// OnSectionResize at the end). Sections is a published collection, so the
// component stream and the language translation reach Sections[N].Text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/components/component.h"
#include "platform/controls/controls.h"

namespace qmx {

class THeaderControl;

enum THeaderSectionStyle : uint8_t { hsText, hsOwnerDraw };
QMX_ENUM_NAMES(THeaderSectionStyle, "hsText", "hsOwnerDraw")

enum TSectionTrackState : uint8_t { tsTrackBegin, tsTrackMove, tsTrackEnd };
QMX_ENUM_NAMES(TSectionTrackState, "tsTrackBegin", "tsTrackMove", "tsTrackEnd")

class THeaderSection : public TCollectionItem {
    QMX_DECLARE_CLASS(THeaderSection)
public:
    explicit THeaderSection(TCollection* collection);

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& v);
    int GetWidth() const { return width_; }
    // Kept within MinWidth .. MaxWidth.
    void SetWidth(int v);
    int GetMinWidth() const { return minWidth_; }
    void SetMinWidth(int v);
    int GetMaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    THeaderSectionStyle GetStyle() const { return style_; }
    void SetStyle(THeaderSectionStyle v);
    bool AllowClick = true;

    // Edges in the header's client coordinates (the widths of the sections
    // before this one add up to its left edge).
    int Left() const;
    int Right() const { return Left() + width_; }

    std::string GetDisplayName() const override;
    void Assign(const TPersistent& source) override;

private:
    std::string text_;
    int width_ = 50;
    int minWidth_ = 0;
    int maxWidth_ = 10000;
    TAlignment alignment_ = taLeftJustify;
    THeaderSectionStyle style_ = hsText;
};

class THeaderSections : public TCollection {
    QMX_DECLARE_CLASS(THeaderSections)
public:
    explicit THeaderSections(THeaderControl* header);
    THeaderSection* Add() { return static_cast<THeaderSection*>(TCollection::Add()); }
    THeaderSection* Items(int index) const { return static_cast<THeaderSection*>(TCollection::Items(index)); }
    THeaderControl* Header() const { return header_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    THeaderControl* header_;
};

using TSectionNotifyEvent = TEvent<void(THeaderControl&, THeaderSection&)>;
using TSectionTrackEvent = TEvent<void(THeaderControl&, THeaderSection&, int width, TSectionTrackState)>;
using TDrawSectionEvent = TEvent<void(THeaderControl&, THeaderSection&, const TRect&, bool pressed)>;

class THeaderControl : public TCustomControl {
    QMX_DECLARE_CLASS(THeaderControl)
public:
    explicit THeaderControl(TComponent* owner);
    ~THeaderControl() override;

    THeaderSections& Sections() const { return *sections_; }
    THeaderSections* GetSections() const { return sections_.get(); }
    // Copies the given sections.
    void SetSections(THeaderSections* sections);

    TSectionNotifyEvent OnSectionClick;
    TSectionTrackEvent OnSectionTrack;
    TSectionNotifyEvent OnSectionResize;
    TDrawSectionEvent OnDrawSection;  // hsOwnerDraw sections

    // Section under client x (nullptr: none).
    THeaderSection* SectionAt(int x) const;
    // Section whose right-edge divider is under client x (nullptr: none).
    THeaderSection* DividerAt(int x) const;
    // Section being dragged (nullptr when not tracking).
    THeaderSection* TrackingSection() const { return tracking_; }
    // The sections changed: forget a pressed or dragged section that is gone
    // and redraw.
    void SectionsChanged();

    void Paint() override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    virtual void SectionClick(THeaderSection& section);
    virtual void SectionTrack(THeaderSection& section, int width, TSectionTrackState state);
    virtual void SectionResize(THeaderSection& section);
    virtual void DrawSection(THeaderSection& section, const TRect& rect, bool pressed);

private:
    std::unique_ptr<THeaderSections> sections_;
    THeaderSection* pressed_ = nullptr;
    THeaderSection* tracking_ = nullptr;
    int trackWidth_ = 0;
};

// One line of text in r, vertically centred and placed left, right or
// centred, clipped to r (the header's and the header list's cell text).
void DrawSingleLineText(TCanvas& canvas, const TRect& r, std::string_view text, TAlignment alignment);

}  // namespace qmx
