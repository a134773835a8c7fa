# pelmox-bench-playback: channel switching. Time from `open` to libmpv's "first video frame" on a live
# channel of the demo server, for our player drawing in a Qt Quick window and for the mpv command-line
# player with the same options, alternating, in one run. Needs a display (Xvfb is fine) and `mpv`.
qt_add_executable(pelmox-bench-playback playback/ZapBench.cpp)
target_link_libraries(pelmox-bench-playback PRIVATE app demo_server_process Qt6::Gui Qt6::Quick Qt6::Network)
