# pelmox-bench-home: the home page and a streaming provider's page in a real window (needs a display;
# Xvfb is fine), signed in as the demo server's "grande" account (250,000 movies).
qt_add_executable(pelmox-bench-home home/HomeBench.cpp)
target_link_libraries(pelmox-bench-home PRIVATE app demo_server_process Qt6::Core Qt6::Gui Qt6::Quick Qt6::Test)
target_include_directories(pelmox-bench-home PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_SOURCE_DIR}/support)
qt_add_resources(pelmox-bench-home home_bench_window PREFIX /bench FILES home/HomeBenchWindow.qml home/BareHomeTwin.qml)
add_dependencies(pelmox-bench-home pelmox_assets)
