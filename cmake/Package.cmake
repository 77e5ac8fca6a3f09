# The Debian package: cpack -G DEB (./setup.sh package) in the build folder
# makes crateview_<version>_<arch>.deb from what `cmake --install` installs.
# Dependencies come from dpkg-shlibdeps for everything the programs link;
# what they load at run time (the reader's on-demand libraries, Qt's SVG
# plugin for the icons) is not linked, so the package owning each such file
# is looked up, with the version its shlibs entry asks for.

# "pkg (>= version)" for the package that owns `file` on this machine.
function(crateview_runtime_dependency out file)
  get_filename_component(real ${file} REALPATH)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR owner STREQUAL "")
    # usrmerge: the database may know the file under its /usr-less name.
    string(REGEX REPLACE "^/usr" "" short ${real})
    execute_process(COMMAND dpkg-query -S ${short} OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(failed OR owner STREQUAL "")
    message(WARNING "No Debian package owns ${file}; the package will not depend on it")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE ":.*" "" package "${owner}")
  string(REGEX REPLACE "^[^:]*:([^:]*):.*" "\\1" arch "${owner}")
  set(dependency ${package})
  set(shlibs /var/lib/dpkg/info/${package}:${arch}.shlibs)
  if(EXISTS ${shlibs})
    file(STRINGS ${shlibs} lines)
    foreach(line ${lines})
      if(line MATCHES "^[^ \t]+[ \t]+[^ \t]+[ \t]+(${package}[^,|]*)")
        string(STRIP "${CMAKE_MATCH_1}" dependency)
        break()
      endif()
    endforeach()
  endif()
  set(${out} ${dependency} PARENT_SCOPE)
endfunction()

set(runtime_depends)
if(EXISTS /var/lib/dpkg/status)
  foreach(soname libnettle.so.8 libsodium.so.23 libbz2.so.1.0)
    find_library(lib_${soname} NAMES ${soname} NO_CACHE)
    if(lib_${soname})
      crateview_runtime_dependency(dep ${lib_${soname}})
      list(APPEND runtime_depends ${dep})
    endif()
  endforeach()
  get_target_property(qt_core_location Qt6::Core IMPORTED_LOCATION_RELWITHDEBINFO)
  if(NOT qt_core_location)
    get_target_property(qt_core_location Qt6::Core LOCATION)
  endif()
  get_filename_component(qt_lib_dir ${qt_core_location} DIRECTORY)
  file(GLOB svg_plugin ${qt_lib_dir}/qt6/plugins/imageformats/libqsvg.so)
  if(svg_plugin)
    crateview_runtime_dependency(dep ${svg_plugin})
    list(APPEND runtime_depends ${dep})
  endif()
endif()
list(REMOVE_DUPLICATES runtime_depends)
list(JOIN runtime_depends ", " runtime_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME crateview)
set(CPACK_PACKAGE_VENDOR "The Crateview developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Crateview developers <${CRATEVIEW_CONTACT}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "inspect and unpack Inno Setup installers")
# CPack makes the summary the first line of the control file's description
# and indents the rest; an empty line becomes " .".
set(CPACK_PACKAGE_DESCRIPTION "Crateview shows what a Windows installer made with Inno Setup holds and
unpacks it without running it: every file with its size, time, components,
tasks and languages, the installer's settings and its script rebuilt from
the headers. File managers offer it for Windows programs, with the actions
Show contents and Extract here.

The package also holds innounp, the unpack tool Crateview drives, for the
command line, with JSON output for other programs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${runtime_depends}")
# innoextract reads the installers older than Inno Setup 5.4.2; Liberation
# Mono is the output pane's font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "innoextract, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only what `cmake --install` puts below the prefix, not the build's tests.
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
