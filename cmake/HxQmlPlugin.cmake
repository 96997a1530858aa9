# hx_add_qml_plugin(<Module>
#     SOURCES ...                 C++ sources (the HxQuick<Module>Plugin class among them)
#     [LIBS ...]                  libraries to link
#     [QML_DIR dir]               default: qml      (files go to /HxQuick/<Module>/1.0/)
#     [ICONS_DIR dir]             default: icons    (files go to /HxQuick/<Module>/1.0/icons/)
#     [RESOURCES file.qrc ...]    further resource files, e.g. translations
#     [QMLDIR_EXTRA line ...]     extra qmldir lines
#     [IMPORTS_DIR dir])          default: the stage's imports folder (tests build theirs elsewhere)
#
# Makes target hxquick<module>plugin (lower case), a QML extension plugin staged
# in <stage>/imports/HxQuick/<Module>/ with a generated qmldir, and compiles the
# module's qml/ and icons/ folders into its resources.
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
  cmake_parse_arguments(ARG "" "QML_DIR;ICONS_DIR;IMPORTS_DIR" "SOURCES;LIBS;RESOURCES;QMLDIR_EXTRA" ${ARGN})
  string(TOLOWER ${module} lower)
  set(target hxquick${lower}plugin)
  if(NOT ARG_IMPORTS_DIR)
    set(ARG_IMPORTS_DIR "${HX_STAGE_IMPORTS}")
  endif()
  set(outdir "${ARG_IMPORTS_DIR}/HxQuick/${module}")
  if(NOT ARG_QML_DIR)
    set(ARG_QML_DIR qml)
  endif()
  if(NOT ARG_ICONS_DIR)
    set(ARG_ICONS_DIR icons)
  endif()

  set(prefix "/HxQuick/${module}/1.0")
  set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${target}_files.qrc")
  set(entries "")
  foreach(kind QML ICONS)
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_${kind}_DIR}")
    if(IS_DIRECTORY "${dir}")
      file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*")
      foreach(f ${files})
        if(kind STREQUAL "ICONS")
          set(alias "icons/${f}")
        else()
          set(alias "${f}")
        endif()
        string(APPEND entries "    <file alias=\"${alias}\">${dir}/${f}</file>\n")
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
