# Shared build rules. Each src/<unit>/CMakeLists.txt calls vantoria_library;
# each test file tests/<unit>/<name>_test.cpp becomes its own test program.

set(VANTORIA_WARNINGS -Wall -Wextra)

# The AddressSanitizer build links the units as shared libraries: each of the few
# hundred test programs links most of the tree, and with sanitizer code and
# debug sections a static copy in each comes to tens of gigabytes.
option(VANTORIA_SHARED_UNITS "Build the unit libraries as shared libraries" OFF)
if(VANTORIA_SHARED_UNITS)
  set(VANTORIA_LIBRARY_KIND SHARED)
else()
  set(VANTORIA_LIBRARY_KIND STATIC)
endif()

# vantoria_library(<unit> DEPENDS <units...> LIBS <other targets...>
#                  EXCLUDE <sub-folders with a library of their own...>)
# Sources are every .cpp in the folder; headers are reached as "<unit>/x.h".
function(vantoria_library unit)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
    list(FILTER hdrs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  add_library(vt_${unit} ${VANTORIA_LIBRARY_KIND} ${srcs} ${hdrs})
  # No <target>_EXPORTS define: the objects compile as in the static build,
  # so the compiler cache serves both.
  set_target_properties(vt_${unit} PROPERTIES DEFINE_SYMBOL "")
  target_include_directories(vt_${unit} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(vt_${unit} PRIVATE ${VANTORIA_WARNINGS})
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(vt_${unit} PUBLIC vt_${dep})
  endforeach()
  target_link_libraries(vt_${unit} PUBLIC ${ARG_LIBS})
endfunction()

# vantoria_tests(<unit> [LIBS <extra targets...>])
# Every <name>_test.cpp in the current folder is one test program linking
# vt_<unit>. A file that defines its own main() links plain GTest; the others
# get the shared main of tests/support (offscreen QApplication, fresh
# VANTORIA_HOME).
function(vantoria_tests unit)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(name ${t} NAME_WE)
    set(exe ${unit}_${name})
    add_executable(${exe} ${t} ${helpers})
    target_compile_options(${exe} PRIVATE ${VANTORIA_WARNINGS})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    file(READ ${t} body)
    string(FIND "${body}" "int main(" has_main)
    if(has_main EQUAL -1)
      target_link_libraries(${exe} PRIVATE vt_test_main)
    else()
      target_link_libraries(${exe} PRIVATE vt_test_support GTest::gtest GTest::gmock)
    endif()
    if(TARGET vt_${unit})
      target_link_libraries(${exe} PRIVATE vt_${unit})
    endif()
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
    # The test folder relative to the source tree, never an absolute path:
    # testsupport::test_data_dir() makes the path at run time.
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${exe} PRIVATE VANTORIA_TEST_FOLDER="${folder}")
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      # One ENVIRONMENT entry only: a list here is split apart by the
      # discovery step and takes the following properties with it.
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "VANTORIA_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}"
                 LABELS ${unit}
                 TIMEOUT 300)
  endforeach()
endfunction()

# vantoria_test_paths(<test target> <NAME> <path> ...): each NAME becomes a
# `const char* const` of the test program holding that path (a program of the
# build folder, with generator expressions), defined in a generated source of
# its own, so the build folder's path stays off the test's compile lines.
function(vantoria_test_paths target)
  set(body "")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(APPEND body "extern const char* const ${name};\nconst char* const ${name} = \"${value}\";\n")
  endwhile()
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp CONTENT "${body}")
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
endfunction()

# vantoria_bench(<file.cpp> LIBS <targets...>): a benchmark program under bench/.
function(vantoria_bench src)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(name ${src} NAME_WE)
  add_executable(bench_${name} ${src})
  target_compile_options(bench_${name} PRIVATE ${VANTORIA_WARNINGS})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} vt_source_dir)
endfunction()
