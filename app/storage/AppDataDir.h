#pragma once

#include <QString>
#include <QStringView>

/// The application data directory: where the preferences file and every cache file live.
namespace AppDataDir {

/// The application id that names the data folder (also the desktop file name and Wayland app id).
inline constexpr QStringView applicationId = u"com.pelmox.pc";

/// Base directory from the environment: XDG_DATA_HOME when set and not empty, else $HOME/.local/share;
/// empty when neither is available.
QString baseDirectory();

/// Resolves (and creates when needed, owner-only) the data folder inside `base`: the app-id folder when
/// it exists, else an existing folder named after the executable, else a new app-id folder.
/// Returns an empty string when `base` is empty or the folder cannot be created.
QString resolve(const QString &base, const QString &appId, const QString &executableName);

/// The process-wide directory, resolved once from the environment and the running executable.
QString path();

/// Forgets the resolved path so that tests can point the environment somewhere else.
void resetForTests();

} // namespace AppDataDir
