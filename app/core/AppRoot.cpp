#include "core/AppRoot.h"

#include <QQmlEngine>

AppRoot &AppRoot::instance()
{
    static AppRoot root;
    return root;
}

AppRoot *AppRoot::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void AppRoot::setCredentials(std::optional<ServerCredentials> credentials)
{
    m_credentials = std::move(credentials);
    Q_EMIT credentialsChanged();
}
