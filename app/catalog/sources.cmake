list(APPEND APP_SOURCES
  catalog/CatalogKind.h
  catalog/BrowserUserAgent.h
  catalog/Catalog.h catalog/Catalog.cpp
  catalog/CatalogItemJson.h catalog/CatalogItemJson.cpp
)
