# pelmox-bench-text: title search, quality-variant merging and similar-title resolution on catalogs
# generated the way the demo server generates them.
qt_add_executable(pelmox-bench-text text/TextBench.cpp)
target_link_libraries(pelmox-bench-text PRIVATE app demo_catalog Qt6::Core)
