#pragma once

#include <QLoggingCategory>

// The home page's console lines: "[inicio] …" (the area's category, beside those of base/Logging.h).
Q_DECLARE_LOGGING_CATEGORY(lcHome)
