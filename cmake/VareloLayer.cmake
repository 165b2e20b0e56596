# One static library per layer folder. Sources are picked up from the folder
# (and its subfolders) so that adding a unit needs no edit here.
function(varelo_layer name)
  cmake_parse_arguments(L "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  # A program's entry point lives in app/ beside its layer, not in the library.
  list(FILTER sources EXCLUDE REGEX "/app/")
  if(NOT sources)
    # A layer without units yet: only its headers and dependencies.
    add_library(varelo_${name} INTERFACE)
    target_include_directories(varelo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(varelo_${name} INTERFACE ${L_LIBS})
    return()
  endif()
  add_library(varelo_${name} STATIC ${sources})
  # Includes are rooted at src/ ("platform/Text.h"), so that a header's name says
  # which layer it belongs to.
  target_include_directories(varelo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(varelo_${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  varelo_warnings(varelo_${name})
endfunction()

# One test program per layer: every .cpp of tests/<layer>/ and its helpers.
# Each test case is its own CTest test, labelled with the layer; TIMEOUT (in
# seconds) bounds each one where a hang is among the faults under test.
function(varelo_layer_tests layer)
  cmake_parse_arguments(T "" "TIMEOUT;EXCLUDE;FILTRO_WINDOWS" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.h)
  if(T_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${T_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${layer}_tests ${sources})
  target_include_directories(${layer}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(${layer}_tests PRIVATE varelo_test_support ${T_LIBS} GTest::gtest_main GTest::gmock)
  varelo_warnings(${layer}_tests)
  set_target_properties(${layer}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${layer})
  set(properties LABELS ${layer})
  if(CMAKE_CROSSCOMPILING)
    target_compile_options(${layer}_tests PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/support/AmbienteWindows.h)
    # The Windows build's programs run under Wine (the emulator), each as one
    # test: one Wine start per program, not per case. The suites that run on
    # the database servers are left out, unless FILTRO_WINDOWS says which
    # cases run (the database layer's on MariaDB).
    if(NOT T_FILTRO_WINDOWS)
      set(T_FILTRO_WINDOWS "-Servidores/*")
    endif()
    add_test(NAME ${layer}_tests COMMAND ${layer}_tests --gtest_filter=${T_FILTRO_WINDOWS}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${layer})
    set_tests_properties(${layer}_tests PROPERTIES ${properties})
    return()
  endif()
  if(T_TIMEOUT)
    list(APPEND properties TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${layer}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${layer}
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
endfunction()
