#pragma once

#include <QStringList>

#include <optional>

// The program's command line: --help, --version, and Qt's own options (-platform, -style, -reverse, …)
// let through for the application to read. Read before the application exists, so that answering
// needs no display.
namespace CommandLine {

/// The exit status when the program stops here (help or version printed on standard output, or a
/// wrong option explained on standard error), nothing when it starts. `arguments` begin with the
/// program's name.
std::optional<int> handle(const QStringList &arguments);

} // namespace CommandLine
