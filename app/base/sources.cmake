# The bottom layer: value types and helpers every other folder may use; it includes none of them.
list(APPEND APP_SOURCES
  base/ActiveRegistry.h
  base/AppPaths.h base/AppPaths.cpp
  base/BrowserUserAgent.h
  base/BoundedCache.h
  base/CatalogKind.h
  base/Config.h base/Config.cpp
  base/HttpFetch.h base/HttpFetch.cpp
  base/JsonText.h base/JsonText.cpp
  base/LeadingElements.h base/LeadingElements.cpp
  base/Logging.h base/Logging.cpp
  base/RequestError.h
  base/RowListModel.h
  base/SecretRedaction.h base/SecretRedaction.cpp
  base/ServerCredentials.h base/ServerCredentials.cpp
  base/SharedTask.h
  base/TextCase.h
  base/Timeouts.h
)
