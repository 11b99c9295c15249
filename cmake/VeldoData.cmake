# Lays out the data directories beside the executable so that a fresh build runs as is.
set(VELDO_DATA_DIRS def absorption generation script filter grading materials occupation
    optcapt measurements scaling spectrum bdf results)
foreach(d IN LISTS VELDO_DATA_DIRS)
  file(MAKE_DIRECTORY ${VELDO_BIN_DIR}/${d})
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/${d})
    file(GLOB_RECURSE _files RELATIVE ${CMAKE_SOURCE_DIR}/data/${d} ${CMAKE_SOURCE_DIR}/data/${d}/*)
    foreach(f IN LISTS _files)
      configure_file(${CMAKE_SOURCE_DIR}/data/${d}/${f} ${VELDO_BIN_DIR}/${d}/${f} COPYONLY)
    endforeach()
  endif()
endforeach()

# The panel resource: one JSON file per panel in resources/panels/, joined into one file
# "gui3307.json" beside the program.
file(GLOB VELDO_PANEL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/panels/*.json)
list(SORT VELDO_PANEL_FILES)
set(_joined "")
set(_sep "")
foreach(f IN LISTS VELDO_PANEL_FILES)
  file(READ ${f} _p)
  string(STRIP "${_p}" _p)
  string(APPEND _joined "${_sep}${_p}")
  set(_sep ",\n")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
endforeach()
file(WRITE ${VELDO_BIN_DIR}/gui3307.json.tmp "{\"panels\": [\n${_joined}\n]}\n")
file(COPY_FILE ${VELDO_BIN_DIR}/gui3307.json.tmp ${VELDO_BIN_DIR}/gui3307.json ONLY_IF_DIFFERENT)
file(REMOVE ${VELDO_BIN_DIR}/gui3307.json.tmp)

# Files that lie in the program's directory itself (the script editor's language description).
file(GLOB VELDO_PROGRAM_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/program/*)
foreach(f IN LISTS VELDO_PROGRAM_FILES)
  get_filename_component(_name ${f} NAME)
  configure_file(${f} ${VELDO_BIN_DIR}/${_name} COPYONLY)
endforeach()
