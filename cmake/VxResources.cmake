# vx_add_resources(<target> <script.rc> [INCLUDES dir...] [DEFINES name=value...])
# Compiles a resource script with the project's resource compiler when the
# target builds and links the result into it, so FindResourceW on the
# target's module handle finds its dialogs, strings, bitmaps and icons.
function(vx_add_resources target script)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEFINES" ${ARGN})
  get_filename_component(script_abs ${script} ABSOLUTE)
  get_filename_component(script_name ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_res.cpp)
  set(flags -I ${CMAKE_SOURCE_DIR}/platform/include)
  foreach(dir ${ARG_INCLUDES})
    get_filename_component(dir_abs ${dir} ABSOLUTE)
    list(APPEND flags -I ${dir_abs})
  endforeach()
  foreach(def ${ARG_DEFINES})
    list(APPEND flags -D ${def})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND vxrc ${flags} --depfile ${out}.d -o ${out} ${script_abs}
    DEPENDS vxrc ${script_abs}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${script_name}.rc for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Programs keep the block reachable by name like modules do.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=vx_resources
                        -Wl,--export-dynamic-symbol=vx_resources_size)
  endif()
endfunction()
