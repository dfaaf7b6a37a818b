// The start-up benchmark's anchor: the least a Qt Widgets program pays to
// show one window. It opens one window of the main window's size that draws
// a line of text, and exits after that window's first paint. Run off-screen
// as the measured program is. It prints its peak resident set in kB.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "peak_memory.h"

namespace {

class TFirstPaintWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("QMX"));
        // Quit once the painted frame is done.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    TFirstPaintWindow window;
    window.resize(1024, 768);
    window.show();
    const int rc = app.exec();
    // The peak resident set for the benchmark, which cannot learn it from wait4.
    std::printf("%ld\n", qmx::bench::PeakResidentKb());
    return std::fflush(stdout) == 0 ? rc : 1;
}
