# The port list reads serial ports and their USB devices through libudev.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
target_link_libraries(ports ${layer_scope} PkgConfig::LIBUDEV)
