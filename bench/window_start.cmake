# The window's start, exec to mapped under Xvfb (bench/window_start_bench.sh): the runner that
# times programs on an X display, and a bare Qt program with the window's widgets and texts to
# measure the tool against.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(window_start_runner window_start_runner.cpp)
target_link_libraries(window_start_runner PRIVATE PkgConfig::XCB)

add_executable(bare_window bare_window.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Widgets)
