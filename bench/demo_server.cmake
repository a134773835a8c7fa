# bench-demo-server: time to generate and to serve the benchmark-sized catalog (250,000 movies).
qt_add_executable(bench-demo-server demo-server/DemoServerBench.cpp)
target_link_libraries(bench-demo-server PRIVATE demo_catalog demo_server_process Qt6::Core Qt6::Network)
add_dependencies(bench-demo-server pelmox-demo-server)
