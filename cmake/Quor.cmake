# Helpers that put each kind of target where the installed program keeps it.

# A shared library of ours, loaded once per process from bin/lib.
function(quor_shared_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${QUOR_BIN_DIR}/lib
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# A bus module: bin/DLL/<Name>.so, exporting only SetPointers (and what it marks itself).
function(quor_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QUOR_BIN_DIR}/DLL
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/../lib"
    INSTALL_RPATH "$ORIGIN/../lib")
  # Whole archive: SetPointers must be in every module even when nothing in it calls the glue.
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,quor_busglue>")
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# A plug-in of Main: bin/Plugins/<Name>.so.
function(quor_plugin name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QUOR_BIN_DIR}/Plugins
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/../lib"
    INSTALL_RPATH "$ORIGIN/../lib")
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()
