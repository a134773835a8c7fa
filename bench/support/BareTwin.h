#pragma once

// Twins: windows that do the same visible work as one of ours (the same window size, cells, pictures,
// texts and scroll steps) in plain Qt Quick, so a frame figure can be read against the floor of the
// stack on this machine (the renderer, Qt Quick, the X server) measured in the same run. Ours and the
// twin run in alternation, and each figure is the median of the rounds.

#include "WindowBench.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardItemModel>
#include <QTest>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace BareTwin {

/// Rows for a twin's view: a plain Qt item model with the roles "title" and "picture".
inline QStandardItemModel *rows(const std::vector<std::pair<QString, QString>> &titlesAndPictures, QObject *parent)
{
    enum { Title = Qt::UserRole, Picture };
    auto *model = new QStandardItemModel(parent);
    model->setItemRoleNames({{Title, "title"}, {Picture, "picture"}});
    QList<QStandardItem *> items;
    items.reserve(qsizetype(titlesAndPictures.size()));
    for (const auto &[title, picture] : titlesAndPictures) {
        auto *item = new QStandardItem;
        item->setData(title, Title);
        item->setData(picture, Picture);
        items.append(item);
    }
    model->invisibleRootItem()->appendColumn(items);
    return model;
}

/// Loads the twin `qml` into `view` at the benchmarks' window size with `properties` set before the
/// first binding runs, and shows it; false (with the reason on the console) when it cannot.
inline bool show(QQuickView &view, const QUrl &qml, const QVariantMap &properties)
{
    view.setInitialProperties(properties);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1600, 1000);
    view.setSource(qml);
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return false;
    }
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

/// Brings `window` to the screen alone: the other window of the pair is hidden, so each draws on an
/// otherwise idle display.
inline void takeTurn(QQuickWindow &window, QQuickWindow &other)
{
    other.hide();
    window.show();
    window.raise();
    window.requestActivate();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "a window of the pair was not exposed\n");
    QTest::qWait(300); // the first frames after showing are not what is measured
}

struct Rounds
{
    std::vector<double> ours;
    std::vector<double> bare;
};

/// Runs `measureOurs` and `measureBare` `rounds` times each, alternately (the twin first in every other
/// round), each handed the round's number; collects what they return (negative: not measured).
inline Rounds alternate(int rounds, const std::function<double(int)> &measureOurs,
                        const std::function<double(int)> &measureBare)
{
    Rounds result;
    for (int round = 0; round < rounds; ++round) {
        const bool bareFirst = round % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const bool bare = (turn == 0) == bareFirst;
            const double value = bare ? measureBare(round) : measureOurs(round);
            if (value >= 0)
                (bare ? result.bare : result.ours).push_back(value);
        }
    }
    return result;
}

/// Prints "<name>_ours_<unit>", "<name>_bare_<unit>" (medians of the rounds) and
/// "<name>_vs_bare_ratio".
inline void printRatio(const char *name, const char *unit, const Rounds &rounds)
{
    const double ours = WindowBench::percentile(rounds.ours, 0.5);
    const double bare = WindowBench::percentile(rounds.bare, 0.5);
    std::printf("%s_ours_%s: %.2f %s  (%zu rounds)\n", name, unit, ours, unit, rounds.ours.size());
    std::printf("%s_bare_%s: %.2f %s  (%zu rounds)\n", name, unit, bare, unit, rounds.bare.size());
    std::printf("%s_vs_bare_ratio: %.2f\n", name, bare > 0 ? ours / bare : 0.0);
    std::fflush(stdout);
}

} // namespace BareTwin
