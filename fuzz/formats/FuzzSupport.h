#pragma once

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
