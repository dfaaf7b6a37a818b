# Precompiled standard headers for builds from scratch (CI, and wherever the
# unity build is on): every unit of the libraries and the benchmarks parses the
# same standard headers again, a second or more each. One precompiled header
# per set of compile settings serves all targets that share the settings: the
# libraries (one for the release or sanitizer flags of the build) and the
# benchmarks (their own optimisation); the test programs add the test
# framework to the same list (tests/CMakeLists.txt). Targets that take Qt's
# settings (position-independent, Qt's definitions) parse the headers as before.
# With ccache it is off like the unity build: the cache already skips the
# parsing, and a developer's build keeps finding a missing include.
option(QMX_PCH "Precompile the standard headers for the libraries and benchmarks" ${_qmx_unity_default})
set(QMX_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <span>
  <sstream> <string> <string_view> <thread> <utility> <vector>)

function(_qmx_pch_target name)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp
       CONTENT "// Builds the shared precompiled header of its name.\n")
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

function(_qmx_links_qt target out)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  set(${out} OFF PARENT_SCOPE)
  foreach(_l IN LISTS _libs)
    if(_l MATCHES "^Qt6::|QCustomPlot")
      set(${out} ON PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Called once every target is defined.
function(qmx_precompile_headers)
  if(NOT QMX_PCH)
    return()
  endif()
  _qmx_pch_target(qmx_std_pch ${QMX_PCH_STD_HEADERS})
  set(_dirs ${PROJECT_SOURCE_DIR}/src)
  get_property(_sub DIRECTORY ${PROJECT_SOURCE_DIR}/src PROPERTY SUBDIRECTORIES)
  list(APPEND _dirs ${_sub})
  foreach(_dir IN LISTS _dirs)
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      _qmx_links_qt(${_t} _qt)
      get_target_property(_automoc ${_t} AUTOMOC)
      if(_type STREQUAL "STATIC_LIBRARY" AND NOT _qt AND NOT _automoc)
        target_precompile_headers(${_t} REUSE_FROM qmx_std_pch)
        target_compile_options(${_t} PRIVATE -Winvalid-pch)
      endif()
    endforeach()
  endforeach()
  if(QMX_BUILD_BENCH)
    find_package(benchmark REQUIRED)
    _qmx_pch_target(qmx_bench_pch <benchmark/benchmark.h> ${QMX_PCH_STD_HEADERS})
    target_link_libraries(qmx_bench_pch PRIVATE benchmark::benchmark)
    if(QMX_BENCH_OPTIMIZE)
      target_compile_options(qmx_bench_pch PRIVATE ${QMX_BENCH_OPTIMIZE})
    endif()
    get_property(_targets DIRECTORY ${PROJECT_SOURCE_DIR}/bench PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      _qmx_links_qt(${_t} _qt)
      if(_type STREQUAL "EXECUTABLE" AND _t MATCHES "^bench_" AND NOT _qt)
        target_precompile_headers(${_t} REUSE_FROM qmx_bench_pch)
        target_compile_options(${_t} PRIVATE -Winvalid-pch)
      endif()
    endforeach()
  endif()
endfunction()
