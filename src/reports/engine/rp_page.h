// The page setup of a report: paper, orientation, margins, columns and the
// design surface's ruler, kept in 0.1 mm and shown in the report's unit.
// Window thread.
#pragma once

#include "platform/graphics/printers.h"
#include "reports/engine/rp_printer_settings.h"
#include "reports/engine/rp_units.h"

namespace qmx {

// Stream identifiers of the page's enumerations.
QMX_ENUM_NAMES(TPrinterOrientation, "poPortrait", "poLandscape")
QMX_ENUM_NAMES(TRpPaperSize, "Default", "Letter", "LetterSmall", "Tabloid", "Ledger", "Legal", "Statement", "Executive",
               "A3", "A4", "A4Small", "A5", "B4", "B5", "Folio", "Quarto", "rp10X14", "rp11X17", "Note", "Env9",
               "Env10", "Env11", "Env12", "Env14", "CSheet", "DSheet", "ESheet", "EnvDL", "EnvC5", "EnvC3", "EnvC4",
               "EnvC6", "EnvC65", "EnvB4", "EnvB5", "EnvB6", "EnvItaly", "EnvMonarch", "EnvPersonal", "FanfoldUSStd",
               "FanfoldGerStd", "FanfoldGerLegal", "B4ISO", "PostcardJap", "rp9X11", "rp10X11", "rp15X11", "EnvInvite",
               "Reserved1", "Reserved2", "LetterExtra", "LegalExtra", "TabloidExtra", "A4Extra", "LetterTrans",
               "A4Trans", "LetterExtraTrans", "SuperASuperAA4", "SuperBSuperBA3", "LetterPlus", "A4Plus", "A5Trans",
               "B5Trans", "A3Extra", "A5Extra", "B5Extra", "A2", "A3Trans", "A3ExtraTrans", "Custom")

class TRpPage : public TRpUnitBase {
    QMX_DECLARE_CLASS(TRpPage)
public:
    // Indices of the lengths ("Values" holds them in this order).
    static constexpr int kBottomMargin = 0;
    static constexpr int kLength = 1;
    static constexpr int kTopMargin = 2;
    static constexpr int kWidth = 3;
    static constexpr int kLeftMargin = 4;
    static constexpr int kRightMargin = 5;
    static constexpr int kColumnSpace = 6;
    static constexpr int kValueCount = 7;

    // A new page: Letter with 0.5-inch margins when defaults.Units is
    // Inches, else A4 with 10-mm margins; portrait, one column, ruler on.
    TRpPage(TRpBasePanel* report, TRpUnitDefaults defaults);

    // Length and Width are ignored unless PaperSize is Custom; accepted
    // values lay out the report.
    void SetValue(int index, double value) override;
    // Sizes the report panel to the page in pixels (not while updating).
    void Apply() override;
    void SetUnits(TRpUnit units) override;

    double GetBottomMargin() const { return GetValue(kBottomMargin); }
    void SetBottomMargin(double v) { SetValue(kBottomMargin, v); }
    double GetLength() const { return GetValue(kLength); }
    void SetLength(double v) { SetValue(kLength, v); }
    double GetTopMargin() const { return GetValue(kTopMargin); }
    void SetTopMargin(double v) { SetValue(kTopMargin, v); }
    double GetWidth() const { return GetValue(kWidth); }
    void SetWidth(double v) { SetValue(kWidth, v); }
    double GetLeftMargin() const { return GetValue(kLeftMargin); }
    void SetLeftMargin(double v) { SetValue(kLeftMargin, v); }
    double GetRightMargin() const { return GetValue(kRightMargin); }
    void SetRightMargin(double v) { SetValue(kRightMargin, v); }
    double GetColumnSpace() const { return GetValue(kColumnSpace); }
    void SetColumnSpace(double v) { SetValue(kColumnSpace, v); }

    // 1..n; n <= 0 is ignored.
    int GetColumns() const { return columns_; }
    void SetColumns(int n);
    TPrinterOrientation GetOrientation() const { return orientation_; }
    // Swaps a custom page's sides, tells the report's printer settings and
    // re-applies the table size of the paper.
    void SetOrientation(TPrinterOrientation o);
    TRpPaperSize GetPaperSize() const { return paperSize_; }
    // A table paper takes its size from the paper table (portrait, or
    // swapped in landscape); Default and Custom keep the size.
    void SetPaperSize(TRpPaperSize p);
    bool GetRuler() const { return ruler_; }
    void SetRuler(bool v);
    // A band that does not fit starts no new page once a page exists.
    bool Continuous = false;

    void Assign(const TPersistent& source) override;

private:
    void ReportChanged(bool layout);
    int columns_ = 1;
    TPrinterOrientation orientation_ = TPrinterOrientation::poPortrait;
    TRpPaperSize paperSize_ = TRpPaperSize::A4;
    bool ruler_ = true;
};

}  // namespace qmx
