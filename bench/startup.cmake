# bench-bare-qt-quick: the bare Qt Quick window bench/startup-vs-bare.sh compares Pelmox's start with.
qt_add_executable(bench-bare-qt-quick startup/BareQtQuick.cpp)
target_link_libraries(bench-bare-qt-quick PRIVATE Qt6::Gui Qt6::Qml Qt6::Quick)
