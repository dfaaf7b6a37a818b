/*
 * Passes text, PNG pictures and SVG drawings between the program and the Qt clipboard. Each call
 * fetches the clipboard afresh through Board, so the object holds no state of its own. The readers
 * go through Data, which yields null when there is no clipboard, and then report nothing. Pictures
 * and drawings are stored as raw bytes under their MIME type, so they read back without decoding.
 */
#include "platform/graphics/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace qmx {

// ---- the desktop's ----
namespace {

constexpr const char* kPng = "image/png";
constexpr const char* kSvg = "image/svg+xml";

// The cast fails when the application object is missing or is a plain QCoreApplication. Callers
// test for the resulting null, which turns their calls into no-ops in console runs.
QClipboard* Board() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QByteArray Bytes(const void* p, size_t n) { return QByteArray(static_cast<const char*>(p), static_cast<qsizetype>(n)); }

class TSystemClipboard : public IClipboard {
public:
    void Clear() override {
        if (QClipboard* c = Board()) c->clear();
    }

    void SetText(std::string_view utf8) override {
        if (QClipboard* c = Board()) c->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    bool HasText() const override { return Has("text/plain"); }
    std::string GetText() const override {
        const QMimeData* m = Data();
        return m && m->hasText() ? m->text().toStdString() : std::string();
    }

    void SetPicture(const std::vector<uint8_t>& png) override {
        QClipboard* c = Board();
        if (!c) return;
        // The clipboard takes ownership in setMimeData, so m isn't deleted here. It is created
        // after the null check, because the early return would leak it.
        auto* m = new QMimeData;
        const QByteArray bytes = Bytes(png.data(), png.size());
        m->setData(kPng, bytes);
        // Programs that take only decoded images get them as well.
        const QImage img = QImage::fromData(bytes, "PNG");
        // Bytes that Qt can't decode still go out under kPng, only without the decoded image.
        if (!img.isNull()) m->setImageData(img);
        c->setMimeData(m);
    }
    bool HasPicture() const override { return Has(kPng); }
    std::vector<uint8_t> GetPicture() const override {
        const QMimeData* m = Data();
        if (!m || !m->hasFormat(kPng)) return {};
        const QByteArray b = m->data(kPng);
        return std::vector<uint8_t>(b.begin(), b.end());
    }

    void SetMetafile(std::string_view svg) override {
        QClipboard* c = Board();
        if (!c) return;
        auto* m = new QMimeData;
        m->setData(kSvg, Bytes(svg.data(), svg.size()));
        c->setMimeData(m);
    }
    bool HasMetafile() const override { return Has(kSvg); }
    std::string GetMetafile() const override {
        const QMimeData* m = Data();
        if (!m || !m->hasFormat(kSvg)) return {};
        return m->data(kSvg).toStdString();
    }

private:
    static const QMimeData* Data() {
        QClipboard* c = Board();
        return c ? c->mimeData() : nullptr;
    }
    static bool Has(const char* format) {
        const QMimeData* m = Data();
        return m && m->hasFormat(format);
    }
};

}  // namespace

std::unique_ptr<IClipboard> CreateSystemClipboard() { return std::make_unique<TSystemClipboard>(); }

}  // namespace qmx
