# hx_add_qml_plugin(<Module>
#     SOURCES ...                 C++ sources (the HxQuick<Module>Plugin class among them)
#     [LIBS ...]                  libraries to link
#     [FOLDERS dir ...]           default: qml res icon icons; each folder that exists
#                                 keeps its name under the prefix, so "qml/Foo.qml" is
#                                 "qrc:/HxQuick/<Module>/1.0/qml/Foo.qml"
#     [RESOURCES file.qrc ...]    further resource files, e.g. translations
#     [QMLDIR_EXTRA line ...]     extra qmldir lines
#     [IMPORTS_DIR dir])          default: the stage's imports folder (tests build theirs elsewhere)
#
# Makes target hxquick<module>plugin (lower case), a QML extension plugin staged
# in <stage>/imports/HxQuick/<Module>/ with a generated qmldir, and compiles the
# module's folders into its resources under "/HxQuick/<Module>/1.0/".
# Rewriting an unchanged generated file would rebuild everything behind it.
function(hx_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

function(hx_add_qml_plugin module)
  cmake_parse_arguments(ARG "" "IMPORTS_DIR" "SOURCES;LIBS;RESOURCES;QMLDIR_EXTRA;FOLDERS" ${ARGN})
  string(TOLOWER ${module} lower)
  set(target hxquick${lower}plugin)
  if(NOT ARG_IMPORTS_DIR)
    set(ARG_IMPORTS_DIR "${HX_STAGE_IMPORTS}")
  endif()
  set(outdir "${ARG_IMPORTS_DIR}/HxQuick/${module}")
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS qml res icon icons)
  endif()

  set(prefix "/HxQuick/${module}/1.0")
  set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${target}_files.qrc")
  set(entries "")
  # Resource files (not sources) are gathered from their folders: QML and
  # pictures are added far more often than C++ files and need no build rules.
  foreach(folder ${ARG_FOLDERS})
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    if(IS_DIRECTORY "${dir}")
      file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*")
      foreach(f ${files})
        string(APPEND entries "    <file alias=\"${folder}/${f}\">${dir}/${f}</file>\n")
      endforeach()
    endif()
  endforeach()
  hx_write_if_changed("${qrc}"
    "<RCC>\n  <qresource prefix=\"${prefix}\">\n${entries}  </qresource>\n</RCC>\n")

  add_library(${target} MODULE ${ARG_SOURCES} "${qrc}" ${ARG_RESOURCES})
  target_link_libraries(${target} PRIVATE Qt5::Core Qt5::Qml Qt5::Quick ${ARG_LIBS})
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/src")
  set_target_properties(${target} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY "${outdir}"
    BUILD_RPATH "$ORIGIN/../../../Windows"
    INSTALL_RPATH "$ORIGIN/../../../Windows")

  set(qmldir "module HxQuick.${module}\nplugin ${target}\n")
  foreach(line ${ARG_QMLDIR_EXTRA})
    string(APPEND qmldir "${line}\n")
  endforeach()
  hx_write_if_changed("${outdir}/qmldir" "${qmldir}")
  set_property(TARGET ${target} PROPERTY HX_QML_MODULE "HxQuick.${module}")
endfunction()
