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
