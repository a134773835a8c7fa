#pragma once

// What the benchmarks that drive the real window share besides the tests' window fixture: waiting,
// and the figures they print.

#include "WindowFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace WindowBench {

using WindowFixture::click;
using WindowFixture::find;

/// The value below which the fraction `p` of `values` lies (0 for none).
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

inline double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

/// Runs the event loop until `condition` holds; false when `timeoutMs` passed first.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

/// The process's resident memory.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

/// Shows `qml` in `view` at 1600 × 1000, the size the figures are given for; false (with the
/// reason on the console) when it cannot be loaded or shown.
inline bool showBenchWindow(QQuickView &view, const QUrl &qml)
{
    return WindowFixture::show(view, qml, QSize(1600, 1000));
}

struct ScrollFigures
{
    std::vector<double> frameWorkMs; ///< from a step until its frame was swapped
    std::vector<double> intervalsMs; ///< between two swapped frames while scrolling
    double seconds = 0;
    bool reachedBottom = false;
};

/// Scrolls `flickable` from where it is down to `bottom`, `step` pixels a frame. The step is taken
/// once a frame, after its animations: the frame then makes or rebinds the delegates that came into
/// view, syncs and draws. frameSwapped comes from the render thread.
inline ScrollFigures scrollToBottom(QQuickWindow &window, QQuickItem *flickable, double bottom, double step,
                                    int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::mutex lock;
    ScrollFigures figures;
    Clock::time_point frameStart{};
    Clock::time_point lastSwap{};
    std::atomic<bool> measuring = false;
    bool done = false;
    auto animating = QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] {
        if (done)
            return;
        const double y = flickable->property("contentY").toDouble();
        if (y >= bottom) {
            done = true;
            measuring = false;
            return;
        }
        {
            std::scoped_lock guard(lock);
            frameStart = Clock::now();
        }
        measuring = true;
        flickable->setProperty("contentY", std::min(bottom, y + step));
        window.update();
    }, Qt::DirectConnection);
    auto swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const Clock::time_point now = Clock::now();
        std::scoped_lock guard(lock);
        if (measuring && frameStart != Clock::time_point{}) {
            figures.frameWorkMs.push_back(ms(frameStart, now));
            if (lastSwap != Clock::time_point{})
                figures.intervalsMs.push_back(ms(lastSwap, now));
            frameStart = {};
        }
        lastSwap = now;
    }, Qt::DirectConnection);

    QElapsedTimer total;
    total.start();
    window.update();
    figures.reachedBottom = waitFor([&] { return done; }, timeoutMs);
    figures.seconds = double(total.elapsed()) / 1000;
    done = true;
    QTest::qWait(200); // the last frame is swapped
    QObject::disconnect(animating);
    QObject::disconnect(swapped);
    std::scoped_lock guard(lock);
    return figures;
}

} // namespace WindowBench
