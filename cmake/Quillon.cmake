# Helpers that keep every folder's targets alike and its arrows pointing down.
#
# The code lives in folders by concern, each with a core/ part (no widgets)
# and a ui/ part where it has windows. The folders are layered: each may use
# only the folders below it in QUILLON_FOLDERS, and says which in its USES.
# The build holds every folder to that in three ways:
#   - a target links only the folders it uses, so a call into any other one
#     does not link;
#   - a target sees only the headers of the folders it links (each part's
#     folder is offered under an include root of its own), so an include of
#     any other one does not compile;
#   - before a target is compiled, every #include in its folder is checked
#     against its USES (cmake/CheckLayering.cmake), so that a wrong include,
#     also in a file no target lists yet, fails with the file and the rule.
# ARCHITECTURE.md describes the folders; keep it and this list alike.

set(QUILLON_FOLDERS
    printer    # the CUPS backend: a program of its own, using nothing else
    foundation # Status, the prompt seam, the temporary folder, parallel work
    crypto     # digests and the PIN value
    platform   # seams to the desktop: opening files, mail program, printers, host names
    i18n       # language files and the named texts
    about      # the version record and the about box
    settings   # the settings file, the options dialog and the wizard
    intake     # the single running instance, the hand-off, the printer spool
    codec      # Group 4 coding, bilevel rows, TIFF helpers
    page       # the page model
    fax        # the fax image
    document   # the readers and the intake of a document
    send       # the request, the relays, the send command, printing
    editor     # layers, objects, stamps and the editor window
    app        # the programs' entry points and start-up
)

set(QUILLON_WARNINGS -Wall -Wextra -Wpedantic)

# Refuses, when CMake runs, a USES entry that is not a folder below <folder>.
function(_quillon_check_uses folder uses)
  list(FIND QUILLON_FOLDERS ${folder} own)
  if(own LESS 0)
    message(FATAL_ERROR "${folder} is not one of the folders in QUILLON_FOLDERS (cmake/Quillon.cmake)")
  endif()
  foreach(used IN LISTS uses)
    list(FIND QUILLON_FOLDERS ${used} below)
    if(below LESS 0)
      message(FATAL_ERROR "${folder} uses ${used}, which is not one of the folders in QUILLON_FOLDERS")
    elseif(NOT below LESS own)
      message(FATAL_ERROR "${folder} may not use ${used}: ${used} lies above it (see ARCHITECTURE.md); "
                          "move the code it needs down, or behind a seam of ${folder}'s own")
    endif()
  endforeach()
endfunction()

# Offers <folder>/<part>/ to the target, and to everything that links it,
# under an include root that holds nothing else.
function(_quillon_include_root target folder part visibility)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${folder}-${part})
  file(MAKE_DIRECTORY ${root}/${folder})
  # Made anew at every configure, so that it follows a source tree that moved.
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${part} ${root}/${folder}/${part} SYMBOLIC)
  target_include_directories(${target} ${visibility} ${root})
endfunction()

# Checks every #include of <folder>/<part>/ against the folders it may use
# before the target is compiled, and again whenever a file there changes.
function(_quillon_check_includes target folder part uses)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/${part}/*.h ${PROJECT_SOURCE_DIR}/${folder}/${part}/*.cpp
       ${PROJECT_SOURCE_DIR}/${folder}/${part}/*.inc)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layering)
  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake)
  string(REPLACE ";" "," uses_arg "${uses}")
  string(REPLACE ";" "," folders_arg "${QUILLON_FOLDERS}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DPART=${part} "-DUSES=${uses_arg}"
            "-DFOLDERS=${folders_arg}" -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Checking the includes of ${folder}/${part}"
    VERBATIM)
  add_custom_target(${target}_layering DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layering)
endfunction()

function(_quillon_common target)
  target_compile_options(${target} PRIVATE ${QUILLON_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()

# The library of a folder used by a part: its windows where the user is a
# ui part and the folder has them, else its core.
function(_quillon_used_library out used part)
  if(part STREQUAL "ui" AND TARGET quillon_${used}_ui)
    set(${out} quillon_${used}_ui PARENT_SCOPE)
  elseif(TARGET quillon_${used}_core)
    set(${out} quillon_${used}_core PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${used} has no core library yet: add the folders in the order of QUILLON_FOLDERS")
  endif()
endfunction()

# quillon_add_core(<folder> SOURCES ... [USES <folders below>]): the folder's
# core/ as the library quillon_<folder>_core, without widgets.
function(quillon_add_core folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  set(target quillon_${folder}_core)
  add_library(${target} STATIC ${ARG_SOURCES})
  _quillon_common(${target})
  quillon_hold_to_layers(${target} ${folder}/core PUBLIC USES ${ARG_USES})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Network TIFF::TIFF)
  foreach(used IN LISTS ARG_USES)
    target_link_libraries(${target} PUBLIC quillon_${used}_core)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUILLON_CORE_TARGETS ${target})
endfunction()

# quillon_add_ui(<folder> SOURCES ... [USES <folders below>]): the folder's
# ui/ as the library quillon_<folder>_ui, on the folder's own core.
function(quillon_add_ui folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  set(target quillon_${folder}_ui)
  add_library(${target} STATIC ${ARG_SOURCES})
  _quillon_common(${target})
  quillon_hold_to_layers(${target} ${folder}/ui PUBLIC USES ${ARG_USES})
  target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::PrintSupport)
  if(TARGET quillon_${folder}_core)
    target_link_libraries(${target} PUBLIC quillon_${folder}_core)
  endif()
  foreach(used IN LISTS ARG_USES)
    _quillon_used_library(library ${used} ui)
    target_link_libraries(${target} PUBLIC ${library})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUILLON_UI_TARGETS ${target})
endfunction()

# quillon_hold_to_layers(<target> <folder>/<part> [PUBLIC|PRIVATE] [USES <folders>]):
# the rules above for a target made another way (the printer backend, the
# programs): its include root and the check of its folder's includes.
function(quillon_hold_to_layers target folder_part)
  cmake_parse_arguments(ARG "PUBLIC;PRIVATE" "" "USES" ${ARGN})
  string(REPLACE "/" ";" pieces ${folder_part})
  list(GET pieces 0 folder)
  list(GET pieces 1 part)
  set(visibility PRIVATE)
  if(ARG_PUBLIC)
    set(visibility PUBLIC)
  endif()
  _quillon_check_uses(${folder} "${ARG_USES}")
  _quillon_include_root(${target} ${folder} ${part} ${visibility})
  _quillon_check_includes(${target} ${folder} ${part} "${ARG_USES}")
endfunction()

# quillon_add_program(<target> <folder>/<part> SOURCES ... [USES <folders>]):
# a program whose entry point lives in <folder>/<part>/. A ui part links the
# windows of what it uses; any other part links cores only, so that it runs
# without a display.
function(quillon_add_program target folder_part)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES" ${ARGN})
  get_filename_component(part ${folder_part} NAME)
  add_executable(${target} ${ARG_SOURCES})
  _quillon_common(${target})
  quillon_hold_to_layers(${target} ${folder_part} USES ${ARG_USES})
  foreach(used IN LISTS ARG_USES)
    _quillon_used_library(library ${used} ${part})
    target_link_libraries(${target} PRIVATE ${library})
  endforeach()
endfunction()

# Gathers the parts into quillon_core and quillon_ui for the tests, and makes
# sure no core part ever links the widgets module: the command-line sender
# and the tests of the core must run without a display.
function(quillon_finish_aggregates)
  get_property(cores GLOBAL PROPERTY QUILLON_CORE_TARGETS)
  get_property(uis GLOBAL PROPERTY QUILLON_UI_TARGETS)
  add_library(quillon_core INTERFACE)
  target_link_libraries(quillon_core INTERFACE ${cores})
  add_library(quillon_ui INTERFACE)
  target_link_libraries(quillon_ui INTERFACE quillon_core ${uis})
  foreach(core IN LISTS cores)
    get_target_property(libs ${core} LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "Widgets|PrintSupport|_ui$")
        message(FATAL_ERROR "${core} links ${lib}: core code must stay free of widgets")
      endif()
    endforeach()
  endforeach()
endfunction()

# quillon_add_test(<name> SOURCES ... LIBS ...): one GoogleTest program whose
# cases CTest lists one by one; every test runs headless.
function(quillon_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUILLON_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillon_testsupport GTest::gtest)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ARG_TIMEOUT})
endfunction()
