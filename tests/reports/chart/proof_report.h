// The end-to-end proof report, shared by its tests, the report sampler and
// nothing else: 300 measurement records in memory, grouped by a key, as a
// report form of the application builds its report in code.
//
//   page header  "Raport kontrolny QMX", "Strona n" (system data)
//   title        framed, "Zestawienie pomiarów"
//     child      the chart of the 300 values (a red line)
//   group        "Grupa X" when the key changes
//   detail       code, key, value ("0.00"); a stretching memo with the
//                record's note under them
//   group footer "Suma grupy X", SUM and COUNT of the group (reset after print)
//   summary      "Suma całkowita", "Średnia", "Rekordów" (SUM, AVERAGE, COUNT)
//   page footer  "Str. n" (PAGENUMBER)
//
// The report either walks its dataset (TBandRep::DataSet) or is driven by
// OnNeedData, which moves the same dataset's cursor itself; the
// expressions read the dataset's fields either way, so both give the same
// pages. Record 130 carries a 70-line note, longer than the free height of a
// page, so its memo always continues over a page break.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/series_types.h"
#include "platform/components/component.h"
#include "platform/components/strings.h"
#include "platform/data/dataset.h"
#include "platform/graphics/colors.h"
#include "reports/chart/rp_chart.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_text.h"
#include "reports/engine/rp_units.h"

namespace qmx::test {

struct TProofRecord {
    int No = 0;
    char Key = 'A';
    int64_t Cents = 0;
    std::vector<std::string> Note;

    std::string Code() const {
        char b[8];
        std::snprintf(b, sizeof b, "R%03d", No);
        return b;
    }
    // The value as the data file and the report's "0.00" mask write it.
    std::string ValueText() const {
        const int64_t a = Cents < 0 ? -Cents : Cents;
        char b[32];
        std::snprintf(b, sizeof b, "%s%lld.%02lld", Cents < 0 ? "-" : "", static_cast<long long>(a / 100),
                      static_cast<long long>(a % 100));
        return b;
    }
};

inline constexpr int kProofRecords = 300;
inline constexpr int kLongNoteRecord = 130;
inline constexpr int kLongNoteLines = 70;

// Seven groups of uneven sizes; values from -249.33 to 749.49 whose
// average lies on no rounding tie.
inline std::vector<TProofRecord> ProofRecords() {
    const int sizes[] = {37, 55, 12, 64, 41, 48, 43};
    std::vector<TProofRecord> r;
    int no = 1;
    for (int g = 0; g < 7; ++g)
        for (int k = 0; k < sizes[g]; ++k, ++no) {
            TProofRecord rec;
            rec.No = no;
            rec.Key = static_cast<char>('A' + g);
            rec.Cents = ((int64_t{no} * 7919 + 1234) % 99991) - 25000;
            if (no == 7) rec.Note = {"Uwaga 7/01: czujnik temperatury wymieniony", "Uwaga 7/02: pomiar powtórzony"};
            if (no == kLongNoteRecord)
                for (int i = 1; i <= kLongNoteLines; ++i) {
                    char b[96];
                    std::snprintf(b, sizeof b, "Uwaga %d/%02d: odczyt po zmianie głowicy, oś X", no, i);
                    rec.Note.push_back(b);
                }
            r.push_back(std::move(rec));
        }
    return r;
}

// "number;key;value;note" a line, the note's lines joined by "|", for
// report_text_check.py.
inline void WriteProofData(const std::vector<TProofRecord>& records, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    for (const TProofRecord& r : records) {
        f << r.No << ';' << r.Key << ';' << r.ValueText() << ';';
        for (size_t i = 0; i < r.Note.size(); ++i) f << (i ? "|" : "") << r.Note[i];
        f << '\n';
    }
}

enum class TProofDrive { DataSet, NeedData };

// Geometry of the parts the pixel checks sample, in 0.1 mm from the paper's
// top-left corner (A4 portrait, 10 mm margins).
inline constexpr int kProofMargin = 100;
inline constexpr int kProofHeaderHeight = 80;
inline constexpr int kProofTitleTop = kProofMargin + kProofHeaderHeight;  // 180
inline constexpr int kProofTitleHeight = 140;
inline constexpr int kProofChartBandTop = kProofTitleTop + kProofTitleHeight;  // 320
inline constexpr int kProofChartLeft = 50, kProofChartTop = 30, kProofChartWidth = 1800, kProofChartHeight = 620;
inline constexpr int kProofChartBandHeight = 700;

// The form holding the report: owns the report, its bands and controls and
// the dataset (a report form of the application in code).
class TProofReport {
public:
    TProofReport(TRpEngine& engine, TProofDrive drive, std::vector<TProofRecord> records = ProofRecords())
        : records_(std::move(records)), drive_(drive) {
        form_ = std::make_unique<TComponent>(nullptr);
        form_->SetName("ProofForm");
        BuildData();
        report_ = new TBandRep(form_.get(), engine);
        report_->SetName("ProofReport");
        report_->ReportTitle = "Raport kontrolny";
        report_->Font().SetName("Arial");
        report_->Font().SetSize(10);
        report_->ShowProgress = false;
        Build();
    }

    TBandRep& Report() const { return *report_; }
    TMemDataSet& Data() const { return *data_; }
    const std::vector<TProofRecord>& Records() const { return records_; }
    // Runs once per record handed out by OnNeedData (the sampler slows the
    // run down with it).
    std::function<void(int record)> OnRecord;

    // Grand total, as the summary prints it.
    std::string TotalText() const {
        int64_t s = 0;
        for (const TProofRecord& r : records_) s += r.Cents;
        TProofRecord t;
        t.Cents = s;
        return t.ValueText();
    }

private:
    void BuildData() {
        data_ = new TMemDataSet(form_.get());
        data_->SetName("Records");
        data_->SetFields({{"Code", TFieldType::ftString, 8},
                          {"Key", TFieldType::ftString, 1},
                          {"Value", TFieldType::ftFloat},
                          {"Note", TFieldType::ftMemo}});
        data_->Open();
        for (const TProofRecord& r : records_) {
            std::string note;
            for (size_t i = 0; i < r.Note.size(); ++i) note += (i ? "\n" : "") + r.Note[i];
            data_->AppendRecord({r.Code(), std::string(1, r.Key), static_cast<double>(r.Cents) / 100.0, note});
        }
        data_->First();
    }

    template <class T>
    T* Control(TRpCustomBand* band, double left, double top, double width, double height) {
        T* c = new T(form_.get());
        c->SetParent(band);
        c->Size().SetLeft(left / 10.0);
        c->Size().SetTop(top / 10.0);
        c->Size().SetWidth(width / 10.0);
        c->Size().SetHeight(height / 10.0);
        return c;
    }
    TRpLabel* Label(TRpCustomBand* band, const std::string& caption, double left, double top) {
        auto* l = Control<TRpLabel>(band, left, top, 200, 45);
        l->SetCaption(caption);
        return l;
    }
    TRpExpr* Expr(TRpCustomBand* band, const std::string& expression, const std::string& mask, double left,
                  double top) {
        auto* e = Control<TRpExpr>(band, left, top, 200, 45);
        e->SetExpression(expression);
        e->SetMask(mask);
        return e;
    }
    // Heights in 0.1 mm (the report's unit is mm).
    static void SetHeight(TRpCustomBand* band, double tenths) { band->Size().SetHeight(tenths / 10.0); }

    void Build() {
        TBandRep& rep = *report_;
        // Sizes below are millimetres whatever the system measures in.
        rep.SetUnits(TRpUnit::MM);
        rep.Page().SetPaperSize(TRpPaperSize::A4);
        rep.Page().SetOrientation(TPrinterOrientation::poPortrait);
        for (auto set :
             {&TRpPage::SetBottomMargin, &TRpPage::SetTopMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
            (rep.Page().*set)(kProofMargin / 10.0);

        // Page header: the report's name and the page number from system data.
        header_ = rep.CreateStandardBand(rbPageHeader);
        SetHeight(header_, kProofHeaderHeight);
        header_->Frame().SetDrawBottom(true);
        Label(header_, "Raport kontrolny QMX", 20, 15);
        auto* pageNo = Control<TRpSysData>(header_, 1500, 15, 300, 45);
        pageNo->SetData(rpsPageNumber);
        pageNo->SetTextPrefix("Strona ");

        title_ = rep.CreateStandardBand(rbTitle);
        SetHeight(title_, kProofTitleHeight);
        for (int side = 0; side < 4; ++side) title_->Frame().SetDraw(side, true);
        // Two points: every side covers a pixel centre even at 50 dpi.
        title_->Frame().SetWidth(2);
        auto* caption = Label(title_, "Zestawienie pomiarów", 40, 30);
        caption->Font().SetSize(14);
        caption->Font().SetStyle({fsBold});

        // The chart of the values, in a child band of the title.
        chartBand_ = new TRpChildBand(form_.get());
        chartBand_->SetParent(&rep);
        chartBand_->SetParentBand(title_);
        SetHeight(chartBand_, kProofChartBandHeight);
        chart_ = Control<TRpChart>(chartBand_, kProofChartLeft, kProofChartTop, kProofChartWidth, kProofChartHeight);
        for (int side = 0; side < 4; ++side) chart_->Frame().SetDraw(side, true);
        chart_->Frame().SetWidth(2);
        TRpDBChart& c = chart_->GetChart();
        c.SetView3D(false);
        c.Legend().SetVisible(false);
        c.Title().Text().Clear();
        c.Title().Text().Add("Wartości pomiarów");
        auto* series = new TLineSeries(form_.get());
        series->SetSeriesColor(clRed);
        c.AttachSeries(*series);
        for (const TProofRecord& r : records_) series->AddPointXY(r.No, static_cast<double>(r.Cents) / 100.0);

        // The group of one key, its header and footer.
        group_ = new TRpGroup(form_.get());
        group_->SetParent(&rep);
        group_->Expression = "Records.Key";
        group_->SetMaster(&rep);
        SetHeight(group_, 70);
        Label(group_, "Grupa", 20, 10);
        Expr(group_, "Records.Key", "", 250, 10);

        detail_ = rep.CreateStandardBand(rbDetail);
        SetHeight(detail_, 55);
        Expr(detail_, "Records.Code", "", 40, 5);
        Expr(detail_, "Records.Key", "", 300, 5);
        Expr(detail_, "Records.Value", "0.00", 500, 5);
        note_ = Control<TRpMemo>(detail_, 300, 50, 1500, 5);
        note_->SetAutoSize(false);
        note_->SetAutoStretch(true);
        note_->SetWordWrap(true);
        note_->SetTransparent(true);
        detail_->BeforePrint = [this](TObject&, bool&) { FillNote(); };

        footer_ = new TRpBand(form_.get());
        footer_->SetParent(&rep);
        footer_->SetBandType(rbGroupFooter);
        group_->SetFooterBand(footer_);
        SetHeight(footer_, 70);
        footer_->Frame().SetDrawTop(true);
        Label(footer_, "Suma grupy", 20, 15);
        footerKey_ = Label(footer_, "", 250, 15);
        Expr(footer_, "SUM(Records.Value)", "0.00", 400, 15)->ResetAfterPrint = true;
        Label(footer_, "Liczba", 800, 15);
        Expr(footer_, "COUNT", "", 1000, 15)->ResetAfterPrint = true;
        // The footer prints once the next key is read (OnNeedData) or with
        // the data stepped back (dataset): the key printed last is the
        // group's on both paths.
        footer_->BeforePrint = [this](TObject&, bool&) { footerKey_->SetCaption(std::string(1, lastKey_)); };

        summary_ = rep.CreateStandardBand(rbSummary);
        SetHeight(summary_, 120);
        summary_->Frame().SetDrawTop(true);
        summary_->Frame().SetDrawBottom(true);
        Label(summary_, "Suma całkowita", 20, 30);
        Expr(summary_, "SUM(Records.Value)", "0.00", 400, 30);
        Label(summary_, "Średnia", 700, 30);
        Expr(summary_, "AVERAGE(Records.Value)", "0.00", 900, 30);
        Label(summary_, "Rekordów", 1200, 30);
        Expr(summary_, "COUNT", "", 1450, 30);

        pageFooter_ = rep.CreateStandardBand(rbPageFooter);
        SetHeight(pageFooter_, 80);
        Expr(pageFooter_, "'Str. '+STR(PAGENUMBER)", "", 900, 20);

        if (drive_ == TProofDrive::DataSet) {
            rep.SetDataSet(data_);
        } else {
            rep.OnNeedData = [this](TObject&, bool& more) { NeedData(more); };
        }
    }

    // OnNeedData: the first call finds the first record, every later one the
    // next; MoreData tells whether the cursor stands on one.
    void NeedData(bool& more) {
        if (more) {
            data_->First();
        } else {
            data_->Next();
        }
        more = !data_->Eof();
        if (!more) return;
        // The loop reports no progress of its own for OnNeedData; the
        // forms set it as they hand out rows.
        if (TRpPrinter* p = report_->RpPrinter())
            p->SetProgress(data_->RecNo() * 100 / static_cast<int>(records_.size()));
        if (OnRecord) OnRecord(data_->RecNo());
    }

    // The detail band prints again for a continued note: its lines are set
    // once per record.
    void FillNote() {
        const std::string code = data_->FieldByName("Code").AsString();
        lastKey_ = data_->FieldByName("Key").AsString().empty() ? '?' : data_->FieldByName("Key").AsString()[0];
        if (code == noteOf_) return;
        noteOf_ = code;
        TStringList lines;
        lines.SetText(data_->FieldByName("Note").AsString());
        note_->SetLines(lines);
    }

    std::vector<TProofRecord> records_;
    TProofDrive drive_;
    std::unique_ptr<TComponent> form_;
    TMemDataSet* data_ = nullptr;
    TBandRep* report_ = nullptr;
    TRpCustomBand* header_ = nullptr;
    TRpCustomBand* title_ = nullptr;
    TRpChildBand* chartBand_ = nullptr;
    TRpChart* chart_ = nullptr;
    TRpGroup* group_ = nullptr;
    TRpCustomBand* detail_ = nullptr;
    TRpMemo* note_ = nullptr;
    TRpBand* footer_ = nullptr;
    TRpLabel* footerKey_ = nullptr;
    TRpCustomBand* summary_ = nullptr;
    TRpCustomBand* pageFooter_ = nullptr;
    std::string noteOf_;
    char lastKey_ = '?';
};

}  // namespace qmx::test
