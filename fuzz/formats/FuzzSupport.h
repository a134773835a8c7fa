#pragma once

#include "base/HttpFetch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>

/// The input as bytes; the library's console lines are silenced (they would drown libFuzzer's).
inline QByteArray fuzzInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        return true;
    }();
    (void)quiet;
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// Some readers run on Qt's event loop or thread pool: one application for the whole run.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

/// An HTTP answer with status 200: the input's first line is the Content-Type (its charset decides how
/// the body is decoded), the rest the body.
inline HttpAnswer fuzzAnswer(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return HttpAnswer{200, bytes, QByteArray()};
    return HttpAnswer{200, bytes.mid(end + 1), bytes.left(end)};
}
