# The embedded parameter lists: each XML file of lists/ becomes a byte array in a generated
# source of the data library, found at run time by its resource name.
set(_param_lists
  "DevQorGeneric_ParameterList=generic.xml"
  "DevQorUE500_ParameterList=ue500.xml"
  "DevQorUP500_ParameterList=up500.xml"
  "DevQorK210_ParameterList=k210.xml"
  "DevQorHL600_ParameterList=hl600.xml")
set(_param_lists_dir ${CMAKE_SOURCE_DIR}/src/data/parameters/lists)
set(_param_lists_out ${CMAKE_BINARY_DIR}/generated/data/parameter_list_data.cpp)

set(_arrays "")
set(_table "")
set(_index 0)
foreach(_entry IN LISTS _param_lists)
  string(REPLACE "=" ";" _pair "${_entry}")
  list(GET _pair 0 _res_name)
  list(GET _pair 1 _file)
  set(_path ${_param_lists_dir}/${_file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_path})
  file(READ ${_path} _hex HEX)
  string(LENGTH "${_hex}" _hex_length)
  math(EXPR _size "${_hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" _bytes "${_bytes}")
  string(APPEND _arrays "const unsigned char kList${_index}[${_size}] = {\n${_bytes}\n};\n")
  string(APPEND _table "    {\"${_res_name}\", kList${_index}, ${_size}},\n")
  math(EXPR _index "${_index} + 1")
endforeach()

set(_generated "// Generated from src/data/parameters/lists by resources.cmake; do not edit.\n")
string(APPEND _generated "#include \"data/parameters/parameter_list_resources.h\"\n\nnamespace {\n${_arrays}}  // namespace\n\n")
string(APPEND _generated "const TParameterListResource kParameterListResources[] = {\n${_table}};\n")
string(APPEND _generated "const std::size_t kParameterListResourceCount = ${_index};\n")
file(CONFIGURE OUTPUT ${_param_lists_out} CONTENT "${_generated}" @ONLY)
target_sources(data PRIVATE ${_param_lists_out})
