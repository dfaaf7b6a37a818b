// Two reports built as the application's report forms build them, run
// through the whole engine and checked on their recorded pages:
//
// - the compensation listing: one memo line a row in 35-row framed boxes;
//   OnNeedData switches the detail band's top and bottom lines and its
//   height (the first row of a box is taller) and calls NewPage after a
//   closed box;
// - the chart page: a landscape report designed at zoom 75 with the chart
//   in a child band of the description band; page 1 is drawn on a bitmap,
//   turned by 90 degrees and printed unstretched by a margin-less portrait
//   report of one 794 x 1123-pixel image.
//
// Pages are rendered onto a white bitmap at their recorded size (96 pixels
// per inch, the reference of the page printer) and sampled; texts and their
// places come from the pages' text records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/series_types.h"
#include "platform/components/component.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/recording_canvas.h"
#include "report_fixture.h"
#include "reports/chart/rp_chart.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_shapes.h"
#include "reports/engine/rp_text.h"
#include "reports/engine/rp_units.h"

namespace qmx::test {
namespace {

// A label owned by owner on band, at left and top in the report's units.
TRpLabel* PlaceLabel(TComponent* owner, TRpCustomBand* band, const std::string& text, double left, double top) {
    auto* l = new TRpLabel(owner);
    l->SetParent(band);
    l->Size().SetLeft(left);
    l->Size().SetTop(top);
    l->SetCaption(text);
    return l;
}

// ---- page helpers ---------------------------------------------------------

struct TPageText {
    std::string Text;
    int X = 0, Y = 0;  // reference point of the text record, page pixels
};

// The wide text records of a page in order, with their reference points.
std::vector<TPageText> PageTexts(const TMetafile& m) {
    std::vector<TPageText> texts;
    m.EnumRecords([&](uint32_t type, const uint8_t* rec, size_t size) {
        if (type != 84 || size < 52) return true;  // EMR_EXTTEXTOUTW
        auto i32 = [rec](size_t at) {
            return static_cast<int32_t>(uint32_t(rec[at]) | uint32_t(rec[at + 1]) << 8 | uint32_t(rec[at + 2]) << 16 |
                                        uint32_t(rec[at + 3]) << 24);
        };
        const uint32_t n = static_cast<uint32_t>(i32(44)), off = static_cast<uint32_t>(i32(48));
        if (off + 2ull * n > size) return true;
        std::string s;
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned c = rec[off + 2 * i] | rec[off + 2 * i + 1] << 8;
            if (c < 0x80) {
                s += static_cast<char>(c);
            } else {
                s += static_cast<char>(0xC0 | (c >> 6));
                s += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        texts.push_back({s, i32(36), i32(40)});
        return true;
    });
    return texts;
}

const TPageText* FindText(const std::vector<TPageText>& texts, const std::string& s) {
    for (const TPageText& t : texts)
        if (t.Text == s) return &t;
    return nullptr;
}

// The page played onto a white 24-bit bitmap of its own size.
std::unique_ptr<TBitmap> RenderPage(const TMetafile& m) {
    auto bmp = std::make_unique<TBitmap>(m.GetWidth(), m.GetHeight(), pf24bit);
    bmp->Canvas().Brush().SetColor(clWhite);
    bmp->Canvas().Brush().SetStyle(bsSolid);
    bmp->Canvas().FillRect(TRect{0, 0, m.GetWidth(), m.GetHeight()});
    m.Draw(bmp->Canvas(), TRect{0, 0, m.GetWidth(), m.GetHeight()});
    return bmp;
}

bool Dark(const TBitmap& b, int x, int y) {
    const TColor c = b.GetPixel(x, y);
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 < 128;
}

// The centres of the dark runs down column x between y0 and y1: the
// horizontal lines crossing that column.
std::vector<int> LinesDownColumn(const TBitmap& b, int x, int y0, int y1) {
    std::vector<int> lines;
    for (int y = y0; y < y1;) {
        if (!Dark(b, x, y)) {
            ++y;
            continue;
        }
        const int start = y;
        while (y < y1 && Dark(b, x, y)) ++y;
        lines.push_back((start + y - 1) / 2);
    }
    return lines;
}

bool DarkAround(const TBitmap& b, int x, int y, bool alongRow, int tolerance = 2) {
    for (int d = -tolerance; d <= tolerance; ++d) {
        const int px = alongRow ? x + d : x, py = alongRow ? y : y + d;
        if (px >= 0 && py >= 0 && px < b.GetWidth() && py < b.GetHeight() && Dark(b, px, py)) return true;
    }
    return false;
}

// ---- the compensation listing ----------------------------------------------

// The compensation table report form: A4 portrait in mm, 10 mm margins,
// heights as the form gives them in screen pixels.
class TCompensationListing {
public:
    TCompensationListing(TRpEngine& engine, std::vector<std::string> lines) : lines_(std::move(lines)) {
        form_ = std::make_unique<TComponent>(nullptr);
        report_ = new TBandRep(form_.get(), engine);
        report_->SetName("RaportBandRep");
        report_->ShowProgress = false;
        report_->Font().SetName("Arial");
        report_->Font().SetHeight(-13);
        report_->Page().SetPaperSize(TRpPaperSize::A4);
        for (auto set :
             {&TRpPage::SetBottomMargin, &TRpPage::SetTopMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
            (report_->Page().*set)(10);
        // The form's sizes are screen pixels.
        report_->SetUnits(TRpUnit::Pixels);

        TRpCustomBand* system = report_->CreateStandardBand(rbPageHeader);
        system->SetName("SystemRpBand");
        system->Size().SetHeight(19);
        system->Frame().SetDrawBottom(true);
        Label(system, "QMX", 4, 2);
        auto* version = Label(system, "Ver. 3.1", 690, 2);
        version->SetAlignment(taRightJustify);

        TRpCustomBand* title = report_->CreateStandardBand(rbTitle);
        title->SetName("TytulRpBand");
        title->Size().SetHeight(48);
        for (int side = 0; side < 4; ++side) title->Frame().SetDraw(side, true);
        auto* caption = Label(title, "Tabela kompensacji - pozycjonowanie", 10, 10);
        caption->Font().SetHeight(-24);
        caption->Font().SetStyle({fsBold});

        dane_ = report_->CreateStandardBand(rbDetail);
        dane_->SetName("DaneRpBand");
        dane_->Size().SetHeight(26);
        dane_->Frame().SetDrawLeft(true);
        dane_->Frame().SetDrawRight(true);
        daneLabel_ = Label(dane_, "", 8, 0);
        daneLabel_->SetAutoSize(false);
        daneLabel_->SetWordWrap(true);
        daneLabel_->Size().SetWidth(697);
        daneLabel_->Size().SetHeight(20);

        TRpCustomBand* footer = report_->CreateStandardBand(rbPageFooter);
        footer->SetName("NrStronyRpBand");
        footer->Size().SetHeight(26);
        auto* number = new TRpSysData(form_.get());
        number->SetParent(footer);
        number->SetData(rpsPageNumber);
        number->Size().SetLeft(350);
        number->Size().SetTop(4);
        number->Size().SetWidth(40);
        number->Size().SetHeight(20);
        number->SetAlignment(taCenter);

        report_->SetUnits(TRpUnit::MM);
        report_->BeforePrint = [this](TObject&, bool&) {
            rowsPrinted_ = 0;
            pageRow_ = 0;
            pageClosed_ = false;
        };
        report_->OnNeedData = [this](TObject&, bool& more) { NeedData(more); };
    }

    TBandRep& Report() const { return *report_; }

private:
    TRpLabel* Label(TRpCustomBand* band, const std::string& text, double left, double top) {
        return PlaceLabel(form_.get(), band, text, left, top);
    }

    // The form's handler: a box of at most 35 rows a page, its first row
    // 51 pixels high with the text 25 pixels down, the others 26.
    void NeedData(bool& more) {
        const int L = static_cast<int>(lines_.size());
        if (pageRow_ == 0) {
            if (pageClosed_) report_->NewPage();
            dane_->Frame().SetDrawTop(true);
            dane_->Frame().SetDrawBottom(L == rowsPrinted_ + 1);
            dane_->SetHeight(51);
            daneLabel_->SetTop(25);
            pageRow_ = 1;
            pageClosed_ = false;
        } else if (pageRow_ < 34 && L != rowsPrinted_ + 1) {
            dane_->Frame().SetDrawTop(false);
            dane_->Frame().SetDrawBottom(false);
            dane_->SetHeight(26);
            daneLabel_->SetTop(0);
            ++pageRow_;
        } else {
            dane_->Frame().SetDrawTop(false);
            dane_->Frame().SetDrawBottom(true);
            dane_->SetHeight(26);
            daneLabel_->SetTop(0);
            if (rowsPrinted_ < L - 1) pageRow_ = 0;
            pageClosed_ = true;
        }
        if (rowsPrinted_ < L) {
            daneLabel_->SetCaption(lines_[static_cast<size_t>(rowsPrinted_)]);
            ++rowsPrinted_;
            more = true;
        } else {
            more = false;
        }
        if (L > 0 && report_->RpPrinter()) report_->RpPrinter()->SetProgress(rowsPrinted_ * 100 / L);
    }

    std::vector<std::string> lines_;
    std::unique_ptr<TComponent> form_;
    TBandRep* report_ = nullptr;
    TRpCustomBand* dane_ = nullptr;
    TRpLabel* daneLabel_ = nullptr;
    int rowsPrinted_ = 0;
    int pageRow_ = 0;
    bool pageClosed_ = false;
};

std::vector<std::string> MemoLines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) {
        char b[64];
        std::snprintf(b, sizeof b, "Linia %02d  %+.3f um", i, (i * 37 % 200 - 100) / 10.0);
        lines.push_back(b);
    }
    return lines;
}

using FormsShaped = ReportFixture;

// Page layout at 96 pixels per inch: margin 38 (10 mm), header 19, title
// 48, so the title spans 57..105 on page 1; the page footer begins at
// 1123 - 38 - 26 = 1059.
constexpr int kTitleTop = 57, kTitleBottom = 105, kFooterTop = 1059;
constexpr int kBoxLeft = 38, kBoxRight = 756;

struct TListingCase {
    int Lines;
    int Pages;
    // Rows (memo lines) on each page.
    std::vector<int> Rows;
};

TEST_F(FormsShaped, CompensationListingFillsFramedBoxesOf35Rows) {
    const TListingCase cases[] = {
        {0, 1, {0}},  // the title and the page furniture only
        {1, 1, {1}},  // one tall row closed at top and bottom
        {35, 1, {35}},  // the 35th row closes the box
        {36, 2, {35, 1}},  // a second page with one tall closed row
    };
    for (const TListingCase& c : cases) {
        SCOPED_TRACE("memo of " + std::to_string(c.Lines) + " lines");
        const std::vector<std::string> lines = MemoLines(c.Lines);
        TCompensationListing listing(*engine_, lines);
        listing.Report().Prepare();
        TRpPrinter* p = listing.Report().RpPrinter();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->PageCount(), c.Pages);
        // The handler's progress: rows handed out of all rows.
        EXPECT_EQ(p->GetProgress(), c.Lines ? 100 : 0);
        int line = 0;
        for (int page = 1; page <= c.Pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            auto m = p->GetPage(page);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->GetWidth(), 794);
            EXPECT_EQ(m->GetHeight(), 1123);
            const std::vector<TPageText> texts = PageTexts(*m);
            // Page furniture: the header labels and the page number.
            EXPECT_TRUE(FindText(texts, "QMX"));
            EXPECT_TRUE(FindText(texts, std::to_string(page)));
            EXPECT_EQ(FindText(texts, "Tabela kompensacji - pozycjonowanie") != nullptr, page == 1);

            // The rows of this page, in order, 26 pixels apart after the
            // first, which sits 25 pixels into its 51-pixel row.
            const int rows = c.Rows[static_cast<size_t>(page - 1)];
            std::vector<const TPageText*> rowTexts;
            for (int k = 0; k < rows; ++k) {
                const TPageText* t = FindText(texts, lines[static_cast<size_t>(line + k)]);
                ASSERT_TRUE(t) << lines[static_cast<size_t>(line + k)];
                rowTexts.push_back(t);
            }
            EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                    [](const TPageText& t) { return t.Text.rfind("Linia", 0) == 0; }),
                      rows)
                << "rows of other pages";
            const int boxTop = page == 1 ? kTitleBottom : kTitleTop;
            if (rows > 0) {
                EXPECT_NEAR(rowTexts[0]->Y - boxTop, 25, 1);
                for (int k = 1; k < rows; ++k) EXPECT_NEAR(rowTexts[k]->Y - rowTexts[k - 1]->Y, 26, 1);
            }

            // Horizontal lines across the box (x 700): the header's bottom
            // rule, the title's frame on page 1, the box's top line at its
            // first row and its bottom line under its last row; nothing
            // between the rows.
            const auto bmp = RenderPage(*m);
            const std::vector<int> h = LinesDownColumn(*bmp, 700, kTitleTop - 3, kFooterTop);
            std::vector<int> want = {kTitleTop};
            if (page == 1) want.push_back(kTitleBottom);
            if (rows > 0) {
                const int bottom = rows == 1 ? boxTop + 51 : rowTexts.back()->Y + 26;
                want.push_back(bottom);
            }
            ASSERT_EQ(h.size(), want.size()) << "lines at x 700";
            for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(h[k], want[k], 2) << "line " << k;
            // Left and right lines down every row of the box.
            for (const TPageText* t : rowTexts) {
                EXPECT_TRUE(DarkAround(*bmp, kBoxLeft, t->Y + 5, true)) << t->Text;
                EXPECT_TRUE(DarkAround(*bmp, kBoxRight - 1, t->Y + 5, true)) << t->Text;
            }
            if (rows == 0) {
                EXPECT_FALSE(DarkAround(*bmp, kBoxLeft, kTitleBottom + 20, true)) << "no detail row";
            }
            line += rows;
        }
    }
}

// ---- the chart page ------------------------------------------------------------

// Turns a bitmap about the centres, the page's top edge becoming the left
// edge: target (tx, ty) takes source (x, y) with tx = round(dx cos a - dy sin
// a) + cxt, ty = round(dx sin a + dy cos a) + cyt, dx = cxs - x, dy = cys - y.
std::unique_ptr<TBitmap> Rotate90(const TBitmap& src) {
    const int w = src.GetWidth(), h = src.GetHeight();
    auto dst = std::make_unique<TBitmap>(h, w, pf24bit);
    dst->Canvas().Brush().SetColor(clWhite);
    dst->Canvas().FillRect(TRect{0, 0, h, w});
    const int cxs = w / 2, cys = h / 2, cxt = h / 2, cyt = w / 2;
    const double a = 90 * M_PI / 180, c = std::cos(a), s = std::sin(a);
    for (int x = w - 1; x >= 0; --x)
        for (int y = h - 1; y >= 0; --y) {
            const int dx = cxs - x, dy = cys - y;
            const int tx = static_cast<int>(std::nearbyint(dx * c - dy * s)) + cxt;
            const int ty = static_cast<int>(std::nearbyint(dx * s + dy * c)) + cyt;
            if (tx >= 0 && tx < h && ty >= 0 && ty < w) dst->SetPixel(tx, ty, src.GetPixel(x, y));
        }
    return dst;
}

// The chart page form: landscape A4, 10 mm margins, designed at zoom 75
// (its pixel sizes are screen pixels at that zoom).
class TChartPageForm {
public:
    explicit TChartPageForm(TRpEngine& engine) {
        form_ = std::make_unique<TComponent>(nullptr);
        report_ = new TBandRep(form_.get(), engine);
        report_->ShowProgress = false;
        report_->Font().SetName("Arial");
        report_->Page().SetPaperSize(TRpPaperSize::A4);
        report_->Page().SetOrientation(TPrinterOrientation::poLandscape);
        for (auto set :
             {&TRpPage::SetBottomMargin, &TRpPage::SetTopMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
            (report_->Page().*set)(10);
        report_->SetZoom(75);
        report_->SetUnits(TRpUnit::Pixels);

        TRpCustomBand* system = report_->CreateStandardBand(rbPageHeader);
        system->Size().SetHeight(18);
        system->Frame().SetDrawBottom(true);
        Label(system, "Data wydruku:", 4, 2);
        Label(system, "QMX", 380, 2);

        TRpCustomBand* title = report_->CreateStandardBand(rbTitle);
        title->Size().SetHeight(32);
        for (int side = 0; side < 4; ++side) title->Frame().SetDraw(side, true);
        auto* caption = Label(title, "Pozycjonowanie osi X", 6, 6);
        caption->Font().SetHeight(-24);
        caption->Font().SetStyle({fsBold});

        TRpCustomBand* opis = report_->CreateStandardBand(rbDetail);
        opis->Size().SetHeight(36);
        for (int side = 0; side < 4; ++side) opis->Frame().SetDraw(side, true);
        Label(opis, "Maszyna:", 6, 4)->Font().SetStyle({fsBold});
        Label(opis, "Frezarka FV-580", 80, 4);
        Label(opis, "Oś:", 300, 4)->Font().SetStyle({fsBold});
        Label(opis, "X", 330, 4);

        auto* wykres = new TRpChildBand(form_.get());
        wykres->SetParent(report_);
        wykres->SetParentBand(opis);
        wykres->Size().SetHeight(410);
        chart_ = new TRpChart(form_.get());
        chart_->SetParent(wykres);
        chart_->Size().SetLeft(4);
        chart_->Size().SetTop(4);
        chart_->Size().SetWidth(775);
        chart_->Size().SetHeight(375);
        TRpDBChart& c = chart_->GetChart();
        c.SetView3D(false);
        c.Legend().SetVisible(false);
        auto* s = new TLineSeries(form_.get());
        s->SetSeriesColor(clRed);
        c.AttachSeries(*s);
        for (int i = 0; i <= 40; ++i) s->AddPointXY(i * 25, 3 * std::sin(i / 4.0));
        auto* description = Label(wykres, "Odchyłka pozycjonowania [µm]", 10, 385);
        description->SetAutoSize(false);
        description->Size().SetWidth(761);
        description->SetAlignment(taRightJustify);

        TRpCustomBand* operatorBand = report_->CreateStandardBand(rbSummary);
        operatorBand->Size().SetHeight(36);
        for (int side = 0; side < 4; ++side) operatorBand->Frame().SetDraw(side, true);
        Label(operatorBand, "Podpis: _________________", 6, 10)->Font().SetStyle({fsBold});

        // The page label placed on the report itself, bottom right.
        auto* number = new TRpLabel(form_.get());
        number->SetParent(report_);
        number->Size().SetLeft(760);
        number->Size().SetTop(570);
        number->SetCaption("3 / 5");
        report_->SetUnits(TRpUnit::MM);

        report_->OnNeedData = [this](TObject&, bool& more) {
            more = more && !given_;
            given_ = true;
        };
    }
    TBandRep& Report() const { return *report_; }

private:
    TRpLabel* Label(TRpCustomBand* band, const std::string& text, double left, double top) {
        return PlaceLabel(form_.get(), band, text, left, top);
    }
    std::unique_ptr<TComponent> form_;
    TBandRep* report_ = nullptr;
    TRpChart* chart_ = nullptr;
    bool given_ = false;
};

// The carrier of the turned page: portrait A4 without margins at zoom 100,
// one summary band of 794 x 1123 pixels holding an unstretched image of the
// same size at 0, 0.
class TTempReport {
public:
    TTempReport(TRpEngine& engine, const TBitmap& picture) {
        form_ = std::make_unique<TComponent>(nullptr);
        report_ = new TBandRep(form_.get(), engine);
        report_->ShowProgress = false;
        report_->Page().SetPaperSize(TRpPaperSize::A4);
        report_->Page().SetOrientation(TPrinterOrientation::poPortrait);
        for (auto set :
             {&TRpPage::SetBottomMargin, &TRpPage::SetTopMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
            (report_->Page().*set)(0);
        report_->SetUnits(TRpUnit::Pixels);
        TRpCustomBand* band = report_->CreateStandardBand(rbSummary);
        band->Size().SetHeight(1123);
        auto* image = new TRpImage(form_.get());
        image->SetParent(band);
        image->Size().SetLeft(0);
        image->Size().SetTop(0);
        image->Size().SetWidth(794);
        image->Size().SetHeight(1123);
        image->SetStretch(false);
        TPicture pic;
        pic.Assign(picture);
        image->SetPicture(pic);
        report_->SetUnits(TRpUnit::MM);
    }
    TBandRep& Report() const { return *report_; }

private:
    std::unique_ptr<TComponent> form_;
    TBandRep* report_ = nullptr;
};

TEST_F(FormsShaped, ChartPageTurnedOntoAPortraitPictureReport) {
    TChartPageForm chartPage(*engine_);
    chartPage.Report().Prepare();
    TRpPrinter* p = chartPage.Report().RpPrinter();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->PageCount(), 1);
    auto page = p->GetPage(1);
    ASSERT_TRUE(page);
    // Landscape A4 at the reference 96 pixels per inch.
    ASSERT_EQ(page->GetWidth(), 1123);
    ASSERT_EQ(page->GetHeight(), 794);
    const std::vector<TPageText> texts = PageTexts(*page);
    EXPECT_TRUE(FindText(texts, "Pozycjonowanie osi X"));
    EXPECT_TRUE(FindText(texts, "Podpis: _________________"));
    EXPECT_TRUE(FindText(texts, "3 / 5")) << "the label placed on the report prints in the page overlay";

    // The page drawn on the work bitmap, as the report driver does.
    auto work = std::make_unique<TBitmap>(page->GetWidth(), page->GetHeight(), pf24bit);
    work->Canvas().Brush().SetColor(clWhite);
    work->Canvas().FillRect(TRect{0, 0, work->GetWidth(), work->GetHeight()});
    page->Draw(work->Canvas(), TRect{0, 0, work->GetWidth(), work->GetHeight()});

    // The chart band: header 18, title 32, description 36 design pixels at
    // zoom 75 below the 38-pixel margin; the chart 4 pixels into its band,
    // 775 x 375 design pixels, i.e. 1033 x 500 on paper. The five bands
    // take 532 design pixels, 709 on paper, of the 718 between the margins.
    const double z = 100.0 / 75.0;
    const int chartLeft = 38 + static_cast<int>(std::lround(4 * z));
    const int chartTop = 38 + static_cast<int>(std::lround((18 + 32 + 36 + 4) * z));
    const int chartRight = chartLeft + static_cast<int>(std::lround(775 * z));
    const int chartBottom = chartTop + static_cast<int>(std::lround(375 * z));
    int red = 0, redOutside = 0, minX = 1 << 30, maxX = -1;
    for (int y = 0; y < work->GetHeight(); ++y)
        for (int x = 0; x < work->GetWidth(); ++x) {
            const TColor c = work->GetPixel(x, y);
            if (GetRValue(c) < 200 || GetGValue(c) > 80 || GetBValue(c) > 80) continue;
            const bool inside = x >= chartLeft - 2 && x <= chartRight + 2 && y >= chartTop - 2 && y <= chartBottom + 2;
            (inside ? red : redOutside)++;
            if (inside) minX = std::min(minX, x), maxX = std::max(maxX, x);
        }
    EXPECT_GT(red, 300) << "the chart's red line inside the chart control";
    EXPECT_EQ(redOutside, 0);
    EXPECT_GT(maxX - minX, (chartRight - chartLeft) / 2) << "the line runs across the plot";

    // Turned and printed unstretched on the margin-less portrait report.
    const auto turned = Rotate90(*work);
    ASSERT_EQ(turned->GetWidth(), 794);
    ASSERT_EQ(turned->GetHeight(), 1123);
    TTempReport temp(*engine_, *turned);
    temp.Report().Prepare();
    TRpPrinter* tp = temp.Report().RpPrinter();
    ASSERT_NE(tp, nullptr);
    ASSERT_EQ(tp->PageCount(), 1) << "a band as tall as the page prints where it is, on one page";
    auto portrait = tp->GetPage(1);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->GetWidth(), 794);
    EXPECT_EQ(portrait->GetHeight(), 1123);
    // The image goes onto the page 1:1 at the paper's corner.
    TRecordingDevice rec(794, 1123);
    ASSERT_TRUE(PlayEnhMetafile(rec, portrait->Bytes().data(), portrait->Bytes().size(), TRect{0, 0, 794, 1123}));
    const std::vector<std::string> blits = rec.Calls("StretchDIBits");
    ASSERT_EQ(blits.size(), 1u) << rec.Text();
    // Destination, bitmap, source rectangle.
    EXPECT_EQ(blits[0].rfind("StretchDIBits (0,0,794,1123) 794x1123 ", 0), 0u) << blits[0];
    EXPECT_NE(blits[0].find(" (0,0,794,1123) "), std::string::npos) << blits[0];
    // And pixel for pixel: the rendered portrait page is the turned bitmap.
    const auto shown = RenderPage(*portrait);
    int differing = 0, compared = 0;
    for (int y = 0; y < 1123; y += 7)
        for (int x = 0; x < 794; x += 5, ++compared)
            if (shown->GetPixel(x, y) != turned->GetPixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "of " << compared << " sampled pixels";
    // The title's left frame line (landscape x 38, y 62..105) is now a
    // row of the portrait page: y = 1122 - 38, x = the landscape y.
    EXPECT_TRUE(DarkAround(*shown, 88, 1122 - 38, false));
}

}  // namespace
}  // namespace qmx::test
