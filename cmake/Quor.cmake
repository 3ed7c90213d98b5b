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

# Fails the configuration when target links Qt's GUI library (Qt6::Gui, and
# with it Widgets and every module built on them), directly or through any
# library it links, naming the chain of links. Checked when the whole tree has
# been read, so that links added by later folders count too.
function(quor_require_no_gui target)
  # A deferred call reads its arguments' variables when it runs: the name goes in as text.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _quor_check_no_gui [[${target}]])")
endfunction()

function(_quor_check_no_gui target)
  set(forbidden "^(Qt6?::(Gui|Widgets|OpenGL|OpenGLWidgets|PrintSupport|Svg|SvgWidgets|Quick[A-Za-z]*|WebEngine[A-Za-z]*)|.*libQt6(Gui|Widgets)[.].*)$")
  set(queue ${target})
  set(seen ${target})
  string(MAKE_C_IDENTIFIER "${target}" id)
  set(chain_${id} "${target}")
  while(queue)
    list(POP_FRONT queue item)
    string(MAKE_C_IDENTIFIER "${item}" id)
    set(chain "${chain_${id}}")
    set(links "")
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      get_target_property(type ${item} TYPE)
      get_target_property(imported ${item} IMPORTED)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
        get_target_property(direct ${item} LINK_LIBRARIES)
        if(direct)
          list(APPEND links ${direct})
        endif()
      endif()
      get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND links ${interface})
      endif()
    endif()
    foreach(link IN LISTS links)
      # A link inside a generator expression counts as linked.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,]*,(.*)>$" "\\1" link "${link}")
      string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" link "${link}")
      string(REGEX REPLACE "^::@\\([^)]*\\)" "" link "${link}")
      if(link MATCHES "${forbidden}" OR (link MATCHES "^\\$<" AND link MATCHES "Qt6?::(Gui|Widgets)"))
        message(FATAL_ERROR "${target} must build without Qt's GUI libraries, but links ${link} "
                            "(${chain} -> ${link}). Keep widget code out of it.")
      endif()
      if(TARGET ${link} AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
        string(MAKE_C_IDENTIFIER "${link}" lid)
        set(chain_${lid} "${chain} -> ${link}")
      endif()
    endforeach()
  endwhile()
endfunction()
