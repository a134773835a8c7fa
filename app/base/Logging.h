#pragma once

#include <QLoggingCategory>

// One logging category per area, all of them here: an area's lines are written from other folders too
// (the player's from the desktop integration, the preview's from the engine), and this is the one header
// every layer may include. Each category is named "pelmox.<area>", so QT_LOGGING_RULES can silence the
// whole program or one area ("pelmox.previa.info=false") beside Qt's own categories; the console shows
// the area alone in brackets ("[player] erro: …"), so people reading a log and scripts waiting for a
// line see the same words whichever file wrote them.

Q_DECLARE_LOGGING_CATEGORY(lcBrowse)
Q_DECLARE_LOGGING_CATEGORY(lcCatalog)
Q_DECLARE_LOGGING_CATEGORY(lcCovers)
Q_DECLARE_LOGGING_CATEGORY(lcDetails)
Q_DECLARE_LOGGING_CATEGORY(lcDialog)
Q_DECLARE_LOGGING_CATEGORY(lcFavourites)
Q_DECLARE_LOGGING_CATEGORY(lcGuide)
Q_DECLARE_LOGGING_CATEGORY(lcHome)
Q_DECLARE_LOGGING_CATEGORY(lcLive)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcMeta)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcPin)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcPreferences)
Q_DECLARE_LOGGING_CATEGORY(lcPreview)
Q_DECLARE_LOGGING_CATEGORY(lcProgress)
Q_DECLARE_LOGGING_CATEGORY(lcSecret)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcSpeed)
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
Q_DECLARE_LOGGING_CATEGORY(lcText)

// The console format: "[area] message" for the areas above, the bare message for the default
// category. Installed when the library loads; a QT_MESSAGE_PATTERN in the environment still wins, as
// Qt documents.
inline constexpr char consoleMessagePattern[] = "%{if-category}[%{category}] %{endif}%{message}";

// The name the console shows for a category: the area of the program's own ("pelmox.player" shows as
// "player"), any other name as it is. The returned pointer points into the given name.
const char *consoleCategoryName(const char *category);
