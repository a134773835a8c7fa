# pelmox-bench: parsing, cache loading and memory of large catalogs, on the demo server's data.
# It compiles the catalog model and decoder itself (they need nothing else of the app library).
include(${CMAKE_SOURCE_DIR}/app/catalog/sources.cmake)
list(APPEND CATALOG_DECODER_SOURCES ${CATALOG_DECODER_BASE_SOURCES})
list(TRANSFORM CATALOG_DECODER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/app/)
qt_add_executable(pelmox-bench
  data/DataLayerBench.cpp
  ${CATALOG_DECODER_SOURCES}
)
target_include_directories(pelmox-bench PRIVATE ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(pelmox-bench PRIVATE demo_catalog simdjson::simdjson Qt6::Core Qt6::Concurrent)
