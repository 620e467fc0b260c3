// The floor under any start of a Qt Widgets program on this machine: a bare
// window that paints a gradient over its whole area, and nothing else. On
// its first paint it writes the line the program writes for its first
// painted month grid (app/CStartupReport.h), with no transactions, so the
// start benchmark times it from the same moment and in the same way as the
// program, loading the libraries included. Arguments are ignored.
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <time.h>

namespace {

class CFloorWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(1, QColor(230, 240, 250));
        painter.fillRect(rect(), gradient);
        if (m_bReported)
            return;
        m_bReported = true;
        timespec clock{};
        timespec cpu{};
        clock_gettime(CLOCK_MONOTONIC, &clock);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "first month grid painted: clock %lld ns, cpu %.1f ms, transactions 0\n",
                     static_cast<long long>(clock.tv_sec) * 1000000000LL + clock.tv_nsec,
                     double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
        std::fflush(stderr);
    }

private:
    bool m_bReported = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CFloorWindow window;
    window.resize(1024, 768);
    window.show();
    return application.exec();
}
