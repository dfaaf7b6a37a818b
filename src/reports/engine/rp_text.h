// Text controls of report bands: a label (a caption), a memo (a list of
// lines), an expression (a value computed from the report's data and
// variables, formatted by a mask) and system data (time, date, page
// number, title, record count and number). TRpCustomLabel does the work:
// it breaks its text into lines that fit the control's width, sizes the
// control to its text when asked, and prints the lines onto the page
// printer's canvas, stretching its band while lines remain and leaving the
// rest for the band's next print when the band cannot grow any further.
//
// Widths and heights are measured on the report's measuring device, so the
// lines break the same on screen, in a recording and on paper.
//
// Window thread (or the report's generation thread while it runs).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/components/strings.h"
#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_text_layout.h"

namespace qmx {

class TRpEvaluator;

// Right-to-left reading flips left and right alignment.
enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
QMX_ENUM_NAMES(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly")

// Hint for export filters (none exists in this system; stored only).
enum TExportType : uint8_t { exptText, exptNumeric, exptDate };
QMX_ENUM_NAMES(TExportType, "exptText", "exptNumeric", "exptDate")

using TRpPrintTextEvent = TEvent<void(TObject& sender, std::string& value)>;

class TRpCustomLabel : public TRpPrintable {
    QMX_DECLARE_CLASS(TRpCustomLabel)
public:
    explicit TRpCustomLabel(TComponent* owner);
    ~TRpCustomLabel() override;

    // Caption is the control's text (GetCaption/SetCaption); setting it sets
    // the print text too and formats again.
    std::string GetWidecaption() const { return wideCaption_; }
    void SetWidecaption(const std::string& v);
    TStringList& Lines() const { return *lines_; }
    void SetLines(const TStrings& lines);

    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool GetAutoStretch() const { return autoStretch_; }
    void SetAutoStretch(bool v);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TWrapStyle GetWrapStyle() const { return wrapStyle_; }
    void SetWrapStyle(TWrapStyle v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    TBiDiMode GetBiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode v);
    bool ParentBiDiMode = true;
    bool GetFullJustify() const { return fullJustify_; }
    void SetFullJustify(bool v);
    int MaxBreakChars = 0;
    TExportType ExportAs = exptText;
    TRpPrintTextEvent OnPrint;

    // What is formatted and printed: the caption, or the computed text.
    const std::string& PrintText() const { return printText_; }
    // The lines as last formatted.
    const TStringList& FormattedLines() const { return *formatted_; }

    // ---- operations ----
    // Labels, expressions and system data format their caption; memos their Lines.
    virtual bool UsesCaption() const { return true; }
    // Breaks the text into lines that fit the width (only with a parent).
    virtual void FormatLines();

    void Prepare() override;
    void Print(int offsetX, int offsetY) override;
    bool PlacedContent() const override { return placedContent_; }
    void SetAlignment(TAlignment value) override;
    void SetParent(TWinControl* parent) override;
    void Paint() override;

    // Width of text in the control's font in screen pixels at the control's
    // zoom (the report's measuring device; the control's canvas without a
    // report).
    int TextWidthOf(const std::string& text);
    // Height of text likewise.
    int TextHeightOf(const std::string& text);

protected:
    void SetTextValue(const std::string& text) override;
    void ApplyColorAndFont() override;
    void DefineProperties(TFiler& filer) override;
    void Loaded() override;
    // Alignment after right-to-left flipping.
    TAlignment EffectiveAlignment() const;

private:
    // Appends the lines of text at the control's width.
    void BreakText(const std::string& text);
    void PrintLine(const std::string& line, int x, double y, const TRect& clip);
    void PrintJustified(const std::string& line, int x, double y);
    void ReadFontSize(TReader& reader);
    void WriteFontSize(TWriter& writer);

    std::string wideCaption_;
    std::unique_ptr<TStringList> lines_;
    std::unique_ptr<TStringList> formatted_;
    std::string printText_;
    bool autoSize_ = true;
    bool autoStretch_ = false;
    bool wordWrap_ = true;
    TWrapStyle wrapStyle_ = BreakOnSpaces;
    bool transparent_ = false;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool fullJustify_ = false;
    bool formattedValid_ = false;
    int nextLine_ = 0;
    bool placedContent_ = true;
    bool resizing_ = false;
    int loadedFontSize_ = 0;
};

class TRpLabel : public TRpCustomLabel {
    QMX_DECLARE_CLASS(TRpLabel)
public:
    explicit TRpLabel(TComponent* owner);
    const TClassInfo& GetEditorClass() const override;
};

class TRpMemo : public TRpCustomLabel {
    QMX_DECLARE_CLASS(TRpMemo)
public:
    explicit TRpMemo(TComponent* owner);
    bool UsesCaption() const override { return false; }
    // The formatted lines × one line's height (pixels at the control's zoom).
    void GetExpandedHeight(int& height) override;
    void Print(int offsetX, int offsetY) override;
    void Paint() override;
};

class TRpExpr : public TRpCustomLabel {
    QMX_DECLARE_CLASS(TRpExpr)
public:
    explicit TRpExpr(TComponent* owner);
    ~TRpExpr() override;

    const std::string& GetExpression() const { return expression_; }
    void SetExpression(const std::string& v);
    const std::string& GetMask() const { return mask_; }
    void SetMask(const std::string& v);
    // The loop whose records the aggregates follow: a report or a
    // sub-detail band (nullptr: the report when the expression aggregates).
    TComponent* GetMaster() const { return master_; }
    void SetMaster(TComponent* v);
    bool ResetAfterPrint = false;
    // Present between Prepare and Unprepare.
    TRpEvaluator* Evaluator() const { return evaluator_.get(); }

    const TClassInfo& GetEditorClass() const override;
    void Prepare() override;
    void Print(int offsetX, int offsetY) override;
    void RpNotify(TComponent* sender, int operation) override;
    void Unprepare() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::string expression_;
    std::string mask_;
    TComponent* master_ = nullptr;
    std::unique_ptr<TRpEvaluator> evaluator_;
};

enum TRpSysDataType : uint8_t {
    rpsTime,
    rpsDate,
    rpsDateTime,
    rpsPageNumber,
    rpsReportTitle,
    rpsDetailCount,
    rpsDetailNo
};
QMX_ENUM_NAMES(TRpSysDataType, "rpsTime", "rpsDate", "rpsDateTime", "rpsPageNumber", "rpsReportTitle", "rpsDetailCount",
               "rpsDetailNo")

class TRpSysData : public TRpCustomLabel {
    QMX_DECLARE_CLASS(TRpSysData)
public:
    explicit TRpSysData(TComponent* owner);
    TRpSysDataType GetData() const { return data_; }
    void SetData(TRpSysDataType v);
    // The published "Text": printed before the value.
    const std::string& GetTextPrefix() const { return prefix_; }
    void SetTextPrefix(const std::string& v);
    // The text of the date and time for rpsDateTime, in the report's
    // formats; unset: the short date and the long time ("c").
    std::function<std::string(TDateTime, const TFormatSettings&)> DateTimeText;

    void Print(int offsetX, int offsetY) override;

private:
    void ShowDesignCaption();
    TRpSysDataType data_ = rpsTime;
    std::string prefix_;
};

}  // namespace qmx
