#include "platform/graphics/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSet>
#include <QString>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/graphics/qt_fonts.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

constexpr const char* kDefaultFamily = "Liberation Sans";
constexpr const char* kDefaultFixedFamily = "Liberation Mono";

// Liberation families share the widths of the families they stand for, so
// text lengths and line breaks come out as the layouts expect. The display
// fonts become the seven-segment DSEG family.
constexpr TFontSubstitute kSubstitutes[] = {
    {"Arial", "Liberation Sans", "DejaVu Sans"},
    {"Helvetica", "Liberation Sans", "DejaVu Sans"},
    {"Arial Narrow", "Liberation Sans Narrow", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif", "DejaVu Serif"},
    {"Times", "Liberation Serif", "DejaVu Serif"},
    {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
    {"Courier", "Liberation Mono", "DejaVu Sans Mono"},
    {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
    {"Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"},
    {"MS Shell Dlg", "Liberation Sans", "DejaVu Sans"},
    {"MS Shell Dlg 2", "Liberation Sans", "DejaVu Sans"},
    {"Small Fonts", "Liberation Sans", "DejaVu Sans"},
    {"System", "Liberation Sans", "DejaVu Sans"},
    // Verdana's wide forms are closest to DejaVu Sans (same design lineage),
    // Tahoma's narrower ones to its condensed cut.
    {"Verdana", "DejaVu Sans", "Liberation Sans"},
    {"Tahoma", "DejaVu Sans Condensed", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans", "Liberation Sans"},
    {"Lucida Console", "DejaVu Sans Mono", "Liberation Mono"},
    {"Terminal", "Liberation Mono", "DejaVu Sans Mono"},
    {"Elektra", "DSEG7 Classic", "DejaVu Sans Mono"},
    {"DS-Digital", "DSEG7 Classic", "DejaVu Sans Mono"},
};

const TFontSubstitute* FindSubstitute(std::string_view requested) {
    for (const auto& s : kSubstitutes)
        if (SameText(requested, s.Requested)) return &s;
    return nullptr;
}

QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Em size in pixels for a height: negative heights are the character (em)
// height, positive ones the cell height (ascent + descent).
int EmPixels(const TLogFont& lf, const QString& family) {
    int h = lf.Height;
    if (h < 0) return std::max(1, -h);
    if (h == 0) h = 16;  // a device's default cell height
    QFont probe(family);
    probe.setPixelSize(1000);
    probe.setWeight(static_cast<QFont::Weight>(std::clamp(lf.Weight > 0 ? lf.Weight : 400, 1, 1000)));
    probe.setItalic(lf.Italic);
    QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    if (cell <= 0) return h;
    return std::max(1, static_cast<int>(std::lround(h * 1000.0 / cell)));
}

}  // namespace

int FontHeightFromSize(int points, int pixelsPerInch) { return -MulDiv(points, pixelsPerInch, 72); }

int FontSizeFromHeight(int height, int pixelsPerInch) {
    if (pixelsPerInch <= 0) return 0;
    return -MulDiv(height, 72, pixelsPerInch);
}

TLogFont MakeLogFont(std::string_view faceName, int points, int pixelsPerInch, int weight, bool italic, bool underline,
                     bool strikeOut, int escapement, uint8_t quality, uint8_t charSet, uint8_t pitchAndFamily) {
    TLogFont lf;
    lf.FaceName = std::string(faceName);
    lf.Height = FontHeightFromSize(points, pixelsPerInch);
    lf.Weight = weight;
    lf.Italic = italic;
    lf.Underline = underline;
    lf.StrikeOut = strikeOut;
    lf.Escapement = escapement;
    lf.Orientation = escapement;
    lf.Quality = quality;
    lf.CharSet = charSet;
    lf.PitchAndFamily = pitchAndFamily;
    return lf;
}

const TFontSubstitute* FontSubstitutionTable(size_t& count) {
    count = std::size(kSubstitutes);
    return kSubstitutes;
}

std::string SubstituteFontFamily(std::string_view requested) {
    if (const auto* s = FindSubstitute(requested)) return s->Family;
    return std::string(requested);
}

namespace {

// The installed families, case-folded, listed once per font database: every
// control's font asks, and listing the families loads every one of them.
// Beside them, the fonts already made from logical fonts: every control
// makes its peer's font, most of them the same few. Both are a child of the
// application object, used on its thread only, and emptied when the fonts
// change.
class TInstalledFontFamilies : public QObject {
public:
    explicit TInstalledFontFamilies(QGuiApplication* app) : QObject(app) {
        connect(app, &QGuiApplication::fontDatabaseChanged, this, [this] {
            listed_ = false;
            made_.clear();
        });
    }
    bool Contains(const QString& family) {
        if (!listed_) {
            folded_.clear();
            for (const QString& f : QFontDatabase::families()) folded_.insert(f.toCaseFolded());
            listed_ = true;
            ++listings_;
        }
        return folded_.contains(family.toCaseFolded());
    }
    int Listings() const { return listings_; }
    const QFont* Made(const std::string& key) const {
        const auto it = made_.find(key);
        return it == made_.end() ? nullptr : &it->second;
    }
    void Keep(std::string key, const QFont& font) {
        // Bounded: a chart's zoomed fonts would otherwise pile up.
        constexpr size_t kMaxFonts = 256;
        if (made_.size() >= kMaxFonts) made_.clear();
        made_.emplace(std::move(key), font);
    }

private:
    int listings_ = 0;
    QSet<QString> folded_;
    bool listed_ = false;
    std::unordered_map<std::string, QFont> made_;
};

TInstalledFontFamilies* FindInstalledFontFamilies(QGuiApplication& app) {
    // The class has no meta-object of its own, so it is found by its type.
    for (QObject* child : app.children())
        if (auto* list = dynamic_cast<TInstalledFontFamilies*>(child)) return list;
    return nullptr;
}

// The application's lists when asked on its thread; none elsewhere.
TInstalledFontFamilies* ApplicationFontLists() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    auto* list = FindInstalledFontFamilies(*app);
    if (!list) list = new TInstalledFontFamilies(app);  // owned by the application
    return list;
}

}  // namespace

int InstalledFontFamilyListings() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const TInstalledFontFamilies* list = app ? FindInstalledFontFamilies(*app) : nullptr;
    return list ? list->Listings() : 0;
}

bool FontFamilyInstalled(std::string_view family) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || family.empty()) return false;
    const QString name = ToQString(family);
    if (QThread::currentThread() != app->thread()) {
        // Another thread may not touch the application's children: it lists.
        for (const QString& f : QFontDatabase::families())
            if (f.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    auto* list = FindInstalledFontFamilies(*app);
    if (!list) list = new TInstalledFontFamilies(app);  // owned by the application
    return list->Contains(name);
}

std::string ResolveFontFamily(std::string_view requested, bool fixedPitch) {
    if (const auto* s = FindSubstitute(requested)) {
        if (FontFamilyInstalled(s->Family)) return s->Family;
        if (FontFamilyInstalled(s->Fallback)) return s->Fallback;
        return s->Family;
    }
    if (FontFamilyInstalled(requested)) return std::string(requested);
    return fixedPitch ? kDefaultFixedFamily : kDefaultFamily;
}

std::vector<std::string> EmbeddedDisplayFontNames() { return {"Elektra", "DS-Digital"}; }

namespace {

QFont MakeQFont(const TLogFont& lf) {
    const bool fixed = (lf.PitchAndFamily & 0x03) == FIXED_PITCH;
    const QString family = ToQString(ResolveFontFamily(lf.FaceName, fixed));
    QFont f(family);
    f.setPixelSize(EmPixels(lf, family));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.Weight > 0 ? lf.Weight : 400, 1, 1000)));
    f.setItalic(lf.Italic);
    f.setUnderline(lf.Underline);
    f.setStrikeOut(lf.StrikeOut);
    f.setKerning(false);
    f.setFixedPitch(fixed);
    switch (lf.PitchAndFamily & 0xF0) {
        case 0x10: f.setStyleHint(QFont::Serif); break;  // roman
        case 0x20: f.setStyleHint(QFont::SansSerif); break;  // swiss
        case 0x30: f.setStyleHint(QFont::Monospace); break;  // modern
        case 0x40: f.setStyleHint(QFont::Cursive); break;  // script
        case 0x50: f.setStyleHint(QFont::Decorative); break;  // decorative
        default:
            if (fixed) f.setStyleHint(QFont::Monospace);
            break;
    }
    f.setStyleStrategy(lf.Quality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
    if (lf.Width > 0) {
        // Width is the average character width; stretch the natural one to it.
        const int natural = QFontMetrics(f).averageCharWidth();
        if (natural > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(lf.Width * 100.0 / natural)), 1, 4000));
    }
    return f;
}

// Every field the made font depends on.
std::string MadeFontKey(const TLogFont& lf) {
    const int fields[] = {lf.Height,    lf.Width,     lf.Weight,  lf.Italic,
                          lf.Underline, lf.StrikeOut, lf.Quality, lf.PitchAndFamily};
    std::string key(reinterpret_cast<const char*>(fields), sizeof fields);
    key += lf.FaceName;
    return key;
}

}  // namespace

QFont ToQFont(const TLogFont& lf) {
    TInstalledFontFamilies* lists = ApplicationFontLists();
    if (!lists) return MakeQFont(lf);
    std::string key = MadeFontKey(lf);
    if (const QFont* made = lists->Made(key)) return *made;
    const QFont f = MakeQFont(lf);
    lists->Keep(std::move(key), f);
    return f;
}

TTextMetric MeasureFont(const TLogFont& font) {
    TTextMetric tm;
    if (!QGuiApplication::instance()) return tm;
    const QFont f = ToQFont(font);
    const QFontMetrics m(f);
    tm.Ascent = m.ascent();
    tm.Descent = m.descent();
    tm.Height = tm.Ascent + tm.Descent;
    tm.InternalLeading = std::max(0, tm.Height - f.pixelSize());
    tm.ExternalLeading = std::max(0, m.leading());
    tm.AveCharWidth = m.averageCharWidth();
    tm.MaxCharWidth = m.maxWidth();
    return tm;
}

int MeasureTextWidth(const TLogFont& font, std::string_view text) {
    if (!QGuiApplication::instance()) return 0;
    // Whole-pixel advance per character, summed, as the device lays text out.
    const QFontMetrics m(ToQFont(font));
    int w = 0;
    for (const QChar c : ToQString(text)) w += m.horizontalAdvance(c);
    return w;
}

}  // namespace qmx
