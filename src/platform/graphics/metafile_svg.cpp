/*
 * Renders a metafile as SVG text by replaying its EMF records through a Qt canvas device onto an
 * in-memory SVG generator.
 */
#include "platform/graphics/metafile_svg.h"

#include <QBuffer>
#include <QByteArray>
#include <QSvgGenerator>

#include "platform/graphics/metafile.h"
#include "platform/graphics/qt_canvas.h"

namespace qmx {

std::string MetafileToSvg(const TMetafile& metafile) {
    const auto& emf = metafile.Bytes();
    const int w = metafile.GetWidth();
    const int h = metafile.GetHeight();
    if (emf.empty() || w <= 0 || h <= 0) return {};
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(w, h));
    generator.setViewBox(QRect(0, 0, w, h));
    generator.setResolution(96);
    {
        // The inner block ends painting and destroys the device before svg is read, because
        // QSvgGenerator writes out the document when painting ends.
        TQtCanvasDevice device(&generator, 96, 96);
        PlayEnhMetafile(device, emf.data(), emf.size(), TRect{0, 0, w, h});
        device.EndPaint();
    }
    return std::string(svg.constData(), static_cast<size_t>(svg.size()));
}

}  // namespace qmx
