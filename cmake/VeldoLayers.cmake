# Builds the libraries listed in cmake/layers.txt, in its order from the ground up: each is a static
# library veldo_<name> of the .cpp files of its folder (all of them, all but *_panel.cpp, or only
# those), linked with the libraries its line names and nothing else. A call to a library that is
# not below it therefore does not link. Two lines are special: ui_qt, the desktop back end, is
# built only where Qt 6 and QCustomPlot are found, and entry is the program itself.

function(veldo_layer_sources out folder kind)
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(_keep "")
  foreach(f IN LISTS _all)
    get_filename_component(_stem ${f} NAME_WE)
    string(REGEX MATCH "_panel$" _is_panel "${_stem}")
    if(kind STREQUAL "all" OR (kind STREQUAL "panels" AND _is_panel)
       OR (kind STREQUAL "computing" AND NOT _is_panel))
      list(APPEND _keep ${f})
    endif()
  endforeach()
  set(${out} ${_keep} PARENT_SCOPE)
endfunction()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt _layer_lines)
set(VELDO_LIBRARIES "")
foreach(_line IN LISTS _layer_lines)
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" _f "${_line}")
  list(GET _f 0 _name)
  list(GET _f 1 _folder)
  list(GET _f 2 _kind)
  list(LENGTH _f _n)
  set(_links "")
  if(_n GREATER 3)
    list(SUBLIST _f 3 -1 _links)
  endif()
  list(TRANSFORM _links PREPEND veldo_)
  veldo_layer_sources(_src ${_folder} ${_kind})

  if(_name STREQUAL "ui_qt")
    # The fuzz build reaches the readers through the headless back end only.
    if(VELDO_FUZZ)
      continue()
    endif()
    find_package(Qt6 COMPONENTS Widgets PrintSupport)
    find_package(QCustomPlotQt6)
    if(NOT Qt6_FOUND OR NOT TARGET QCustomPlotQt6::QCustomPlotQt6)
      message(STATUS "Qt 6 or QCustomPlot for Qt 6 not found: the desktop back end is not built")
      continue()
    endif()
    file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_folder}/*.h)
    # The back end's files are compiled once, position-independent, for both of its forms below.
    add_library(veldo_ui_qt_objects OBJECT ${_src} ${_headers})
    set_target_properties(veldo_ui_qt_objects PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
    target_include_directories(veldo_ui_qt_objects PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(veldo_ui_qt_objects PUBLIC Qt6::Widgets Qt6::PrintSupport
                          QCustomPlotQt6::QCustomPlotQt6)
    add_library(veldo_ui_qt STATIC $<TARGET_OBJECTS:veldo_ui_qt_objects>)
    target_include_directories(veldo_ui_qt PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(veldo_ui_qt PUBLIC ${_links} Qt6::Widgets Qt6::PrintSupport
                          QCustomPlotQt6::QCustomPlotQt6)
    # The same back end as a module the program loads only when it opens its windows, so that a
    # run without windows never loads Qt. The module takes the platform layer from the program,
    # which exports its symbols for it, and carries no copy of its own.
    add_library(veldo_desktop MODULE $<TARGET_OBJECTS:veldo_ui_qt_objects>)
    set_target_properties(veldo_desktop PROPERTIES OUTPUT_NAME veldo_desktop PREFIX lib
                          LIBRARY_OUTPUT_DIRECTORY ${VELDO_BIN_DIR})
    target_link_libraries(veldo_desktop PRIVATE Qt6::Widgets Qt6::PrintSupport QCustomPlotQt6::QCustomPlotQt6)
  elseif(_name STREQUAL "entry")
    add_executable(veldo ${_src})
    foreach(_l IN LISTS _links)
      # The desktop back end comes to the program as its module, not linked in.
      if(TARGET ${_l} AND NOT _l STREQUAL "veldo_ui_qt")
        target_link_libraries(veldo PRIVATE ${_l})
      endif()
    endforeach()
    # The desktop back end, where it is built; the program loads it when a display can be reached.
    if(TARGET veldo_desktop)
      target_compile_definitions(veldo PRIVATE VELDO_HAVE_QT=1)
      target_link_libraries(veldo PRIVATE ${CMAKE_DL_LIBS})
      set_target_properties(veldo PROPERTIES ENABLE_EXPORTS ON)
      add_dependencies(veldo veldo_desktop)
    endif()
  else()
    add_library(veldo_${_name} STATIC ${_src})
    target_include_directories(veldo_${_name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(veldo_${_name} PUBLIC ${_links})
    list(APPEND VELDO_LIBRARIES veldo_${_name})
  endif()
endforeach()

# What single libraries bring from outside.
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(veldo_ui PRIVATE nlohmann_json::nlohmann_json)
target_link_libraries(veldo_script PUBLIC ${CMAKE_DL_LIBS})

# The physics terms and the solver call the maths library (exp, expm1, log, sinh) a few times for
# every node and Newton step. Built without the procedure linkage table, such a call jumps through
# the global offset table at once instead of through a stub: one jump less per call, the same code
# otherwise (and the same results to the bit).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_compile_options(veldo_physics PRIVATE -fno-plt)
  target_compile_options(veldo_solver PRIVATE -fno-plt)
endif()

# The tunnelling walks' hand-written SSE2 and AVX loops can be left out, their plain loops then
# running everywhere: for weighing what the vector loops give and for trying the plain loops.
option(VELDO_PORTABLE_LANES "Tunnelling walks without hand-written vector instructions" OFF)
if(VELDO_PORTABLE_LANES)
  target_compile_definitions(veldo_physics PRIVATE VELDO_PORTABLE_LANES=1)
endif()
