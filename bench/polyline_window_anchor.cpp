// The anchor of tools/cpu_usage.sh: a plain Qt window of the program's size
// that repaints a 1000-point polyline at 25 Hz (the live pages' frame cap),
// each frame a new curve, as a live chart with nothing else on it would.
// Runs until killed.
#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

class TPolylineWindow : public QWidget {
public:
    TPolylineWindow() : points_(1000) {
        setWindowTitle("Polyline anchor");
        resize(1000, 700);
        timer_.setInterval(40);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
        timer_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double w = width(), h = height();
        for (int i = 0; i < points_.size(); ++i) {
            const double x = w * i / (points_.size() - 1);
            points_[i] = QPointF(x, h / 2 + h / 3 * std::sin(i * 0.02 + frame_ * 0.1));
        }
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::blue);
        p.drawPolyline(points_);
    }

private:
    QPolygonF points_;
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TPolylineWindow window;
    window.show();
    return app.exec();
}
