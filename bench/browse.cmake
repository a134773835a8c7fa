# pelmox-bench-browse: the browser's rules against the demo server's "grande" account (250,000 movies).
qt_add_executable(pelmox-bench-browse browse/BrowseBench.cpp)
target_link_libraries(pelmox-bench-browse PRIVATE app demo_server_process Qt6::Core Qt6::Gui)
target_include_directories(pelmox-bench-browse PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_SOURCE_DIR}/support)

# pelmox-bench-browse-scroll: the movies grid scrolled top to bottom in a real window (needs a display;
# Xvfb is fine), signed in as "grande": frame times and the process's resident memory.
qt_add_executable(pelmox-bench-browse-scroll browse/ScrollBench.cpp)
target_link_libraries(pelmox-bench-browse-scroll PRIVATE app demo_server_process Qt6::Core Qt6::Gui Qt6::Quick Qt6::Test)
target_include_directories(pelmox-bench-browse-scroll PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_SOURCE_DIR}/support)
qt_add_resources(pelmox-bench-browse-scroll scroll_bench_window PREFIX /bench FILES browse/ScrollBenchWindow.qml browse/BareGridTwin.qml)
add_dependencies(pelmox-bench-browse-scroll pelmox_assets)

# pelmox-bench-browse-stalls: the longest interface-thread stall of the first search keystroke and of
# the first movie page right after the "grande" catalog loaded.
qt_add_executable(pelmox-bench-browse-stalls browse/StallBench.cpp)
target_link_libraries(pelmox-bench-browse-stalls PRIVATE app demo_server_process Qt6::Core Qt6::Gui)
target_include_directories(pelmox-bench-browse-stalls PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_SOURCE_DIR}/support)
