# The build tree mirrors the installed layout, so programs find their
# libraries and QML plugins exactly as they would once installed:
#   <build>/stage/Windows/              programs and shared libraries
#   <build>/stage/imports/HxQuick/<M>/  QML plugins (qmldir + plugin)
include(GenerateExportHeader)

set(HX_STAGE_DIR "${CMAKE_BINARY_DIR}/stage" CACHE INTERNAL "")
set(HX_STAGE_BIN "${HX_STAGE_DIR}/Windows" CACHE INTERNAL "")
set(HX_STAGE_IMPORTS "${HX_STAGE_DIR}/imports" CACHE INTERNAL "")
file(MAKE_DIRECTORY "${HX_STAGE_BIN}" "${HX_STAGE_IMPORTS}")

# Programs and libraries of the stage find each other through $ORIGIN, so
# the stage can be moved or copied as a whole.
function(hx_stage_target target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${HX_STAGE_BIN}"
    LIBRARY_OUTPUT_DIRECTORY "${HX_STAGE_BIN}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# hx_add_library(<Name> [STATIC] [HEADERS_IN_SRC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library staged into Windows/, its public headers in include/ of the
# calling folder and an export header <name>_export.h with <NAME>_EXPORT.
# Users link Hx::<Name>; the library's tests and benchmarks, which may look at
# private headers, link Hx::<Name>Private instead of naming a path into src/.
# HEADERS_IN_SRC: the headers lie beside the sources in src/, which users see
# (a plugin's classes, linked only by the plugin and its tests).
function(hx_add_library name)
  cmake_parse_arguments(ARG "STATIC;HEADERS_IN_SRC" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
    hx_stage_target(${name})
  endif()
  string(TOLOWER ${name} lower)
  generate_export_header(${name}
    EXPORT_FILE_NAME "${CMAKE_CURRENT_BINARY_DIR}/export/${lower}_export.h")
  if(ARG_STATIC)
    string(TOUPPER ${name} upper)
    target_compile_definitions(${name} PUBLIC ${upper}_STATIC_DEFINE)
  endif()
  if(ARG_HEADERS_IN_SRC)
    target_include_directories(${name}
      PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/src" "${CMAKE_CURRENT_BINARY_DIR}/export")
  else()
    target_include_directories(${name}
      PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include" "${CMAKE_CURRENT_BINARY_DIR}/export"
      PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  add_library(Hx::${name} ALIAS ${name})

  add_library(${name}Private INTERFACE)
  target_include_directories(${name}Private INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name}Private INTERFACE ${name})
  add_library(Hx::${name}Private ALIAS ${name}Private)
endfunction()

# hx_add_program(<name> SOURCES ... [LIBS ...])
function(hx_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  hx_stage_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
