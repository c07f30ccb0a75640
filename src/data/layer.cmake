find_package(pugixml REQUIRED)
target_link_libraries(data ${layer_scope} pugixml::pugixml)
# The embedded parameter lists.
if(EXISTS ${CMAKE_SOURCE_DIR}/src/data/parameters/resources.cmake)
  include(${CMAKE_SOURCE_DIR}/src/data/parameters/resources.cmake)
endif()
