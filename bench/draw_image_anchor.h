// The anchor of the window benchmarks: a plain Qt widget that repaints by
// drawing one image of the given size with QPainter::drawImage, as cheap as
// showing a finished picture on the screen gets. The caller has the GUI
// session running.
#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/controls/test_input.h"

namespace qmx::bench {

class TImageWidget : public QWidget {
public:
    TImageWidget(int width, int height) : image_(width, height, QImage::Format_RGB32) {
        image_.fill(0xFF808080u);
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

// Repaints a shown widget of width × height for every iteration.
inline void RunDrawImageAnchor(benchmark::State& state, int width, int height) {
    QWidget top;
    top.resize(width, height);
    auto* w = new TImageWidget(width, height);
    w->setParent(&top);
    w->setGeometry(0, 0, width, height);
    top.show();
    qmx::test_input::ProcessEvents();
    for (auto _ : state) w->repaint();
}

}  // namespace qmx::bench
