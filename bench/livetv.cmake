# pelmox-bench-live: the live TV screen in a real window (needs a display; Xvfb is fine), signed in as
# "grande" with its 50,000 channels in one category: list scrolling, search keystrokes and zapping.
qt_add_executable(pelmox-bench-live livetv/LiveBench.cpp)
target_link_libraries(pelmox-bench-live PRIVATE app demo_server_process Qt6::Core Qt6::Gui Qt6::Quick Qt6::Network Qt6::Test)
target_include_directories(pelmox-bench-live PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_SOURCE_DIR}/support)
qt_add_resources(pelmox-bench-live live_bench_window PREFIX /bench FILES browse/ScrollBenchWindow.qml livetv/BareListTwin.qml)
add_dependencies(pelmox-bench-live pelmox_assets pelmox-demo-server)
