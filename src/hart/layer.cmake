find_package(pugixml REQUIRED)
target_link_libraries(hart ${layer_scope} pugixml::pugixml)
