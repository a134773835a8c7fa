# pelmox-bench-browse: the browser's rules against the demo server's "grande" account (250,000 movies).
qt_add_executable(pelmox-bench-browse browse/BrowseBench.cpp)
target_link_libraries(pelmox-bench-browse PRIVATE app demo_server_process Qt6::Core Qt6::Gui)
target_include_directories(pelmox-bench-browse PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
