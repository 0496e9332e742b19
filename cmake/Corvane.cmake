# CTest's time-out of each test: a stuck test fails in well under a minute. Waits inside the
# tests end sooner still, with a message saying what they waited for. Sanitizer builds run
# several times slower (the heaviest viewer tests take up to half a minute alone), so they have
# a time-out of their own.
set(CORVANE_TEST_TIMEOUT 30 CACHE STRING "Time-out of each test in seconds")
set(CORVANE_SANITIZER_TEST_TIMEOUT 90 CACHE STRING "Time-out of each test in seconds in sanitizer builds")
set(_corvane_test_properties TIMEOUT ${CORVANE_TEST_TIMEOUT})
if(CORVANE_SANITIZE)
  # A sanitizer report in the output fails the test whatever its exit status: one printed by a
  # process the test made (tests/support/TestEnvironment.cpp collects those that its children
  # write to files).
  set(_corvane_test_properties TIMEOUT ${CORVANE_SANITIZER_TEST_TIMEOUT}
      FAIL_REGULAR_EXPRESSION "(ERROR|SUMMARY): (Address|Leak|UndefinedBehavior)Sanitizer|: runtime error: ")
endif()

# The tests' own code is compiled without optimisation and with line tables only: it is not what
# runs fast or is debugged in the field, and so compiled it builds in about half the time (CI
# builds everything from scratch, twice, on two cores). What the tests run, the product's
# libraries and programs, keeps the build's own options.
set(CORVANE_TEST_CODE_OPTIONS -O0 -g1)

# corvane_add_library(<name> [DEPS <targets>...])
#   One static library corvane_<name> from the *.cpp files of the calling folder.
#   Sources include each other by their path from the repository root.
function(corvane_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(corvane_${name} STATIC ${_src})
  target_include_directories(corvane_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(corvane_${name} PUBLIC ${ARG_DEPS})
endfunction()

# corvane_add_test(<name> [DEPS <targets>...] [ALONE])
#   One GoogleTest program test_<name> from the *.cpp files of the calling test folder.
#   ALONE: CTest runs each of its tests with no other test beside it (RUN_SERIAL): a test that
#   runs whole programs of its own (the viewer with its browser engine, an X server drawing
#   OpenGL in software) takes the machine's share of several tests.
#   tests/support/TestEnvironment.cpp gives every test program its environment (offscreen
#   widgets, fake audio sink, test hooks) and the sanitizer's leak suppressions;
#   tests/support/QtMessages.cpp fails a test on a Qt warning that nobody expects.
#   Every parameterised suite names its cases (a name generator), so that CTest's names read
#   well and stay the same from build to build.
function(corvane_add_test name)
  cmake_parse_arguments(ARG "ALONE" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT TARGET corvane_test_support)
    # Compiled once for every test program; an object library, so that its static constructors
    # are linked in although nothing calls them.
    add_library(corvane_test_support OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp
                                            ${CMAKE_SOURCE_DIR}/tests/support/QtMessages.cpp)
    set_target_properties(corvane_test_support PROPERTIES AUTOMOC OFF)
    target_include_directories(corvane_test_support PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(corvane_test_support PRIVATE Qt6::Core GTest::gtest)
    target_compile_options(corvane_test_support PRIVATE ${CORVANE_TEST_CODE_OPTIONS})
  endif()
  add_executable(test_${name} ${_src} $<TARGET_OBJECTS:corvane_test_support>)
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} Qt6::Core GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(test_${name} PRIVATE ${CORVANE_TEST_CODE_OPTIONS})
  # One unit per program: each program's files share their headers, parsed once.
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # GCC takes the files of a unity source for headers and so warns on every fixture kept in an
  # anonymous namespace, as if several units shared it; within one program's unit none does.
  target_compile_options(test_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_compile_definitions(test_${name} PRIVATE
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CORVANE_BIN_DIR="${CORVANE_BIN_DIR}")
  # The printed parameter stays out of the names: for a plain struct it is its raw bytes,
  # addresses among them.
  gtest_discover_tests(test_${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_corvane_test_properties} RUN_SERIAL ${ARG_ALONE})
endfunction()

# corvane_embed_version(<target> [VERSION <text>] [PRODUCT_NAME <text>])
#   Embeds the file version record (ELF section ".corvane.version") in a program, read back
#   from the file by corvane::ReadVersionRecord without running it. VERSION defaults to the
#   project version; tests pass other texts.
function(corvane_embed_version target)
  cmake_parse_arguments(ARG "" "VERSION;PRODUCT_NAME" "" ${ARGN})
  if(NOT DEFINED ARG_VERSION)
    set(ARG_VERSION "${CMAKE_PROJECT_VERSION}")
  endif()
  if(NOT DEFINED ARG_PRODUCT_NAME)
    set(ARG_PRODUCT_NAME "Corvane")
  endif()
  foreach(_v ARG_VERSION ARG_PRODUCT_NAME)
    if("${${_v}}" MATCHES "[\n\r]")
      message(FATAL_ERROR "corvane_embed_version: ${_v} must be one line")
    endif()
    string(REPLACE "\\" "\\\\" ${_v} "${${_v}}")
    string(REPLACE "\"" "\\\"" ${_v} "${${_v}}")
  endforeach()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp)
  file(CONFIGURE OUTPUT ${_file} CONTENT
"// Generated by corvane_embed_version(${target}); do not edit.
__attribute__((used, section(\".corvane.version\")))
static const char corvane_version_record[] =
    \"CORVANE-VERSION-RECORD-1\\n\"
    \"FileVersion=@ARG_VERSION@\\n\"
    \"ProductVersion=@ARG_VERSION@\\n\"
    \"ProductName=@ARG_PRODUCT_NAME@\\n\";
" @ONLY)
  target_sources(${target} PRIVATE ${_file})
endfunction()

# corvane_image_add_files(<folder> <file>... [DEPENDS <target>...])
#   Puts files into the image library VmImage.rcc as ":/VmImage/<folder>/<file name>"
#   (folder "" for the top). DEPENDS names the targets that produce generated files.
function(corvane_image_add_files folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  foreach(_f IN LISTS ARG_UNPARSED_ARGUMENTS)
    get_filename_component(_abs "${_f}" ABSOLUTE)
    get_filename_component(_name "${_f}" NAME)
    if(folder)
      set(_alias "${folder}/${_name}")
    else()
      set(_alias "${_name}")
    endif()
    set_property(GLOBAL APPEND PROPERTY CORVANE_IMAGE_FILES "${_alias}|${_abs}")
  endforeach()
  if(ARG_DEPENDS)
    set_property(GLOBAL APPEND PROPERTY CORVANE_IMAGE_DEPENDS ${ARG_DEPENDS})
  endif()
endfunction()

# corvane_rcc(<target> OUTPUT <file.rcc> PREFIX <prefix> ENTRIES <alias|file>... [DEPENDS <target>...])
#   A Qt binary resource file built from a generated resource list.
function(corvane_rcc target)
  cmake_parse_arguments(ARG "" "OUTPUT;PREFIX" "ENTRIES;DEPENDS" ${ARGN})
  set(_qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}.qrc)
  set(_content "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"${ARG_PREFIX}\">\n")
  set(_files)
  foreach(_e IN LISTS ARG_ENTRIES)
    string(FIND "${_e}" "|" _bar)
    string(SUBSTRING "${_e}" 0 ${_bar} _alias)
    math(EXPR _start "${_bar} + 1")
    string(SUBSTRING "${_e}" ${_start} -1 _abs)
    list(APPEND _files "${_abs}")
    foreach(_x _alias _abs)
      string(REPLACE "&" "&amp;" ${_x} "${${_x}}")
      string(REPLACE "<" "&lt;" ${_x} "${${_x}}")
      string(REPLACE "\"" "&quot;" ${_x} "${${_x}}")
    endforeach()
    string(APPEND _content "  <file alias=\"${_alias}\">${_abs}</file>\n")
  endforeach()
  string(APPEND _content "</qresource>\n</RCC>\n")
  file(GENERATE OUTPUT ${_qrc} CONTENT "${_content}")
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND Qt6::rcc --binary -o ${ARG_OUTPUT} ${_qrc}
    DEPENDS ${_qrc} ${_files} ${ARG_DEPENDS}
    COMMENT "Building ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# Called once at the end of the top-level configure (resources/image defers it): builds
# VmImage.rcc in the program folder from every file given to corvane_image_add_files.
function(corvane_image_build)
  get_property(_entries GLOBAL PROPERTY CORVANE_IMAGE_FILES)
  get_property(_deps GLOBAL PROPERTY CORVANE_IMAGE_DEPENDS)
  corvane_rcc(corvane_image OUTPUT ${CORVANE_BIN_DIR}/VmImage.rcc PREFIX /VmImage
              ENTRIES ${_entries} DEPENDS ${_deps})
endfunction()

# corvane_add_xcb_test(<name> <gtest filter> [<ctest name>] [ALONE] [WINDOW_MANAGER])
#   Runs tests of test_<name> again on the xcb platform under a virtual X server, where the X
#   server, not the test, decides which window lies on top, and where windows can be composed
#   through OpenGL (the server's GLX with Mesa's software renderer). Skipped when Xvfb is
#   missing.
#   The CTest name is <name>_xcb unless given. ALONE as for corvane_add_test. WINDOW_MANAGER:
#   openbox starts beside the test program, for tests that take a real window manager
#   (platform/win/testing/RealWindowManager.h); every test of such an entry must want one.
#   The entries of a CTest run share one X server (cmake/x-server.sh), started before the first
#   and ended after the last of them (a CTest fixture). They take turns on it, and it resets
#   between them, so that each finds it as fresh as a server of its own.
#   An entry runs several tests in one program: one of them skipped makes the entry skipped
#   (see skips-as-skips.sh), and a failure beside the skip still makes it fail.
function(corvane_add_xcb_test name filter)
  find_program(CORVANE_XVFB Xvfb)
  if(NOT CORVANE_XVFB)
    return()
  endif()
  cmake_parse_arguments(ARG "ALONE;WINDOW_MANAGER" "" "" ${ARGN})
  set(_test ${name}_xcb)
  if(ARG_UNPARSED_ARGUMENTS)
    list(GET ARG_UNPARSED_ARGUMENTS 0 _test)
  endif()
  set(_script ${CMAKE_SOURCE_DIR}/cmake/x-server.sh)
  set(_folder ${CMAKE_BINARY_DIR}/tests/x-server)
  get_property(_fixture GLOBAL PROPERTY CORVANE_X_SERVER_FIXTURE)
  if(NOT _fixture)
    set_property(GLOBAL PROPERTY CORVANE_X_SERVER_FIXTURE ON)
    add_test(NAME x_server_xcb_start COMMAND ${_script} start ${_folder}
                                             ${CORVANE_XVFB} -screen 0 1280x1024x24 +extension GLX -nolisten tcp)
    add_test(NAME x_server_xcb_stop COMMAND ${_script} stop ${_folder})
    set_tests_properties(x_server_xcb_start PROPERTIES FIXTURES_SETUP x_server ${_corvane_test_properties})
    set_tests_properties(x_server_xcb_stop PROPERTIES FIXTURES_CLEANUP x_server ${_corvane_test_properties})
  endif()
  set(_manager)
  if(ARG_WINDOW_MANAGER)
    set(_manager --window-manager)
  endif()
  add_test(NAME ${_test} COMMAND ${_script} run ${_folder} ${_manager} $<TARGET_FILE:test_${name}> --gtest_filter=${filter})
  set_tests_properties(${_test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;LIBGL_ALWAYS_SOFTWARE=1" ${_corvane_test_properties}
                                              RUN_SERIAL ${ARG_ALONE} FIXTURES_REQUIRED x_server RESOURCE_LOCK x_server
                                              SKIP_RETURN_CODE 77)
endfunction()

# corvane_sanitizer_options()
#   Sanitizer builds, called once at the end of the top-level configure: links the runtime's
#   default options (cmake/SanitizerOptions.cpp) into every program of the build, whichever
#   folder made it, so that a program run by hand gets them as a test does. A program that
#   hosts the browser engine says so with the target property CORVANE_HOSTS_BROWSER and gets
#   that engine's options as well.
function(corvane_sanitizer_options)
  set(_options ${CMAKE_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
  add_library(corvane_sanitizer_options OBJECT ${_options})
  add_library(corvane_sanitizer_options_browser OBJECT ${_options})
  target_compile_definitions(corvane_sanitizer_options_browser PRIVATE CORVANE_HOSTS_BROWSER)
  set_target_properties(corvane_sanitizer_options corvane_sanitizer_options_browser PROPERTIES AUTOMOC OFF)
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subdirs})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      if(NOT _type STREQUAL "EXECUTABLE")
        continue()
      endif()
      get_target_property(_browser ${_t} CORVANE_HOSTS_BROWSER)
      if(_browser)
        target_sources(${_t} PRIVATE $<TARGET_OBJECTS:corvane_sanitizer_options_browser>)
      else()
        target_sources(${_t} PRIVATE $<TARGET_OBJECTS:corvane_sanitizer_options>)
      endif()
    endforeach()
  endwhile()
endfunction()
