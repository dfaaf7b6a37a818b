// The anchor of the open-file benchmarks: the least an open can cost. Read
// the file's bytes with one fread and draw its points once with one
// QPainter::drawPolyline on an image of the chart's size. The caller has the
// GUI session running.
#pragma once

#include <cstdio>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPointF>

namespace qmx::bench {

// Reads the whole file into `bytes`; returns false when it cannot be read.
inline bool ReadWholeFile(const char* path, std::vector<char>& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return got == bytes.size();
}

// One pass of the anchor: the file's bytes, then `points` (already scaled to
// the image) drawn as one polyline on a width × height image.
inline void OpenFileAnchorPass(const char* path, const std::vector<QPointF>& points, int width,
                               int height, std::vector<char>& bytes) {
    ReadWholeFile(path, bytes);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    QPainter p(&image);
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
}

}  // namespace qmx::bench
