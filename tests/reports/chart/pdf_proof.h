// What the poppler tools see in a printed PDF, for the report proofs: page
// count and sizes (pdfinfo), the layout text (pdftotext -layout) and colour
// page images (pdftoppm) with a few ways of sampling them. The tools are
// installed by tools/install-deps.sh; a test that lacks one skips.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "test_util/run_command.h"

namespace qmx::test {

// The first of pdfinfo, pdftotext and pdftoppm not on PATH; empty when all are.
inline std::string MissingPdfTool() {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) return tool;
    return {};
}

struct TPdfFacts {
    int Pages = -1;
    std::vector<std::pair<int, int>> Sizes;  // points, rounded
};

inline TPdfFacts ReadPdfFacts(const std::string& pdf) {
    TPdfFacts r;
    const std::string info = RunCommand("pdfinfo -f 1 -l 100000 '" + pdf + "' 2>&1").Out;
    std::smatch m;
    if (std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) r.Pages = std::stoi(m[1]);
    const std::regex re(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)");
    for (std::sregex_iterator it(info.begin(), info.end(), re), end; it != end; ++it)
        r.Sizes.emplace_back(static_cast<int>(std::lround(std::stod((*it)[1]))),
                             static_cast<int>(std::lround(std::stod((*it)[2]))));
    return r;
}

// The whole document's layout text, pages separated by form feeds.
inline std::string PdfLayoutText(const std::string& pdf) {
    return RunCommand("pdftotext -layout -enc UTF-8 '" + pdf + "' - 2>/dev/null").Out;
}

// The layout text of each page (index 0 is page 1).
inline std::vector<std::string> SplitPages(const std::string& text) {
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1)
        pages.push_back(text.substr(from, ff - from));
    if (text.find_first_not_of(" \n", from) != std::string::npos) pages.push_back(text.substr(from));
    return pages;
}

// One page as RGB pixels (P6 PPM from pdftoppm).
struct TRgbPage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    bool Empty() const { return Width <= 0; }
    uint8_t R(int x, int y) const { return Pixels[(static_cast<size_t>(y) * Width + x) * 3]; }
    uint8_t G(int x, int y) const { return Pixels[(static_cast<size_t>(y) * Width + x) * 3 + 1]; }
    uint8_t B(int x, int y) const { return Pixels[(static_cast<size_t>(y) * Width + x) * 3 + 2]; }
    int Grey(int x, int y) const { return (R(x, y) + G(x, y) + B(x, y)) / 3; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
};

inline TRgbPage RenderPdfPageRgb(const std::string& pdf, int page, int dpi, const std::string& stem) {
    RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
               " -singlefile '" + pdf + "' '" + stem + "'");
    TRgbPage g;
    std::ifstream in(stem + ".ppm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.Width >> g.Height >> maxval;
    in.get();
    if (magic != "P6" || g.Width <= 0 || g.Height <= 0 || maxval != 255) return {};
    g.Pixels.resize(static_cast<size_t>(g.Width) * g.Height * 3);
    in.read(reinterpret_cast<char*>(g.Pixels.data()), static_cast<std::streamsize>(g.Pixels.size()));
    if (!in) return {};
    return g;
}

// 0.1 mm on paper to a pixel of a page rendered at dpi.
inline int TenthsToPixel(double tenths, int dpi) { return static_cast<int>(std::floor(tenths / 254.0 * dpi)); }

// Whether a dark pixel (grey below 128) lies within tolerance pixels of
// (x, y) along the row (alongRow) or the column: a line drawn across that
// point, however the renderer spread it.
inline bool DarkNear(const TRgbPage& g, int x, int y, bool alongRow, int tolerance = 2) {
    for (int d = -tolerance; d <= tolerance; ++d) {
        const int px = alongRow ? x + d : x, py = alongRow ? y : y + d;
        if (g.Inside(px, py) && g.Grey(px, py) < 128) return true;
    }
    return false;
}

// Pixels of the rectangle [left, right) x [top, bottom) that are clearly of
// the colour (each channel within 60 of it), for a series line drawn in a
// pure colour.
inline int CountColour(const TRgbPage& g, int left, int top, int right, int bottom, int r, int gr, int b) {
    int n = 0;
    for (int y = std::max(0, top); y < std::min(g.Height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(g.Width, right); ++x)
            if (std::abs(g.R(x, y) - r) < 60 && std::abs(g.G(x, y) - gr) < 60 && std::abs(g.B(x, y) - b) < 60) ++n;
    return n;
}

}  // namespace qmx::test
