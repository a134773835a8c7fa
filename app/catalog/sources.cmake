# The catalog model and its JSON decoder need nothing else of the library but its logging categories:
# the benchmarks and fuzz targets compile these files on their own (paths relative to app/), with
# CATALOG_DECODER_BASE_SOURCES, which the library gets from base/.
set(CATALOG_DECODER_SOURCES
  catalog/Catalog.h catalog/Catalog.cpp
  catalog/CatalogItem.h catalog/CatalogItem.cpp
  catalog/CatalogBuilder.h catalog/CatalogBuilder.cpp
  catalog/CatalogData.h
  catalog/AdultCategoryNames.h catalog/AdultCategoryNames.cpp
  catalog/RawBuffer.h catalog/RawBuffer.cpp
  catalog/CatalogJson.h
  catalog/CatalogJsonText.h catalog/CatalogJsonReading.h
  catalog/CatalogAnswerReader.cpp
  catalog/CatalogCacheReader.cpp
  catalog/CatalogCacheWriter.cpp
  catalog/Utf8Repair.cpp
)
set(CATALOG_DECODER_BASE_SOURCES base/CatalogKind.h base/Logging.h base/Logging.cpp)

list(APPEND APP_SOURCES
  ${CATALOG_DECODER_SOURCES}
  catalog/CatalogItemJson.h catalog/CatalogItemJson.cpp
  catalog/AccountInfo.h
  catalog/PlayerApiClient.h catalog/PlayerApiClient.cpp
  catalog/CatalogStore.h catalog/CatalogStore.cpp
  catalog/CatalogLoadBudget.h catalog/CatalogLoadBudget.cpp
)
