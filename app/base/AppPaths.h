#pragma once

#include <QString>

/// Where the program's read-only files live. The build tree mirrors the install tree, so both resolve
/// from the executable: <bin>/../share/pelmox/assets.
namespace AppPaths {

QString shareDirectory();
QString assetsDirectory();
/// Absolute path of a file in the assets folder ("icone.png", "icones/ic-busca.svg", ...).
QString asset(const QString &relativePath);

} // namespace AppPaths
