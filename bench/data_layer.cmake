# pelmox-bench: parsing, cache loading and memory of large catalogs, on the demo server's data.
# It compiles the catalog model and decoder itself (they need nothing else of the app library).
qt_add_executable(pelmox-bench
  data/DataLayerBench.cpp
  ${CMAKE_SOURCE_DIR}/app/catalog/Catalog.cpp
  ${CMAKE_SOURCE_DIR}/app/catalog/CatalogJson.cpp
)
target_include_directories(pelmox-bench PRIVATE ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(pelmox-bench PRIVATE demo_catalog simdjson::simdjson Qt6::Core Qt6::Concurrent)
