list(APPEND APP_SOURCES
  catalog/Catalog.h catalog/Catalog.cpp
  catalog/CatalogItemJson.h catalog/CatalogItemJson.cpp
  catalog/AccountInfo.h
  catalog/PlayerApiClient.h catalog/PlayerApiClient.cpp
  catalog/CatalogJson.h catalog/CatalogJson.cpp
  catalog/CatalogStore.h catalog/CatalogStore.cpp
)
