#pragma once

#include <QLoggingCategory>

// One logging category per area. The category's name is the short prefix the console shows in
// brackets ("[player] erro: …"), so people reading a log and scripts waiting for a line see the same
// words whichever file wrote them, and QT_LOGGING_RULES can silence or enable one area
// ("previa.info=false").

Q_DECLARE_LOGGING_CATEGORY(lcBrowse)
Q_DECLARE_LOGGING_CATEGORY(lcCatalog)
Q_DECLARE_LOGGING_CATEGORY(lcCovers)
Q_DECLARE_LOGGING_CATEGORY(lcDetails)
Q_DECLARE_LOGGING_CATEGORY(lcDialog)
Q_DECLARE_LOGGING_CATEGORY(lcFavourites)
Q_DECLARE_LOGGING_CATEGORY(lcGuide)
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

// The console format: "[category] message" for the areas above, the bare message for everything
// else (Qt's own lines and the default category). Installed when the library loads; a
// QT_MESSAGE_PATTERN in the environment still wins, as Qt documents.
inline constexpr char consoleMessagePattern[] = "%{if-category}[%{category}] %{endif}%{message}";
