# bench-speed-test: the connection test with its real phases against the demo server limited to a known
# rate, once through the Fast-style service and once with that service refusing (403).
qt_add_executable(bench-speed-test settings/SpeedTestBench.cpp)
target_link_libraries(bench-speed-test PRIVATE app demo_server_process Qt6::Core Qt6::Network)
target_include_directories(bench-speed-test PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
