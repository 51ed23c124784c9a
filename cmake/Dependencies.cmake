# Finds the libraries the viewer builds on and names the Debian package to

find_package(Threads REQUIRED)
# install when one is missing (scripts/install-deps.sh installs them all).

find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package 'pkg-config'")
endif()

function(kv_require_pkg target module debian_package)
  pkg_check_modules(${target} IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${target}_FOUND)
    message(FATAL_ERROR "${module} not found: install the Debian package '${debian_package}' "
                        "(or run scripts/install-deps.sh)")
  endif()
endfunction()

# FFmpeg: the card generator and the tests that decode recordings.
kv_require_pkg(AVFORMAT libavformat libavformat-dev)
kv_require_pkg(AVCODEC libavcodec libavcodec-dev)
kv_require_pkg(AVUTIL libavutil libavutil-dev)
kv_require_pkg(SWSCALE libswscale libswscale-dev)

# libjpeg: the tests read the viewer's JPEG files back with it (the viewer
# writes them with its own encoder).
kv_require_pkg(JPEG libjpeg libjpeg-dev)

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  message(FATAL_ERROR "GoogleTest not found: install the Debian packages 'googletest' and 'libgtest-dev'")
endif()

if(NOT KV_ENGINE_ONLY)
  kv_require_pkg(MPV mpv libmpv-dev)

  set(_kv_qt_packages
      Widgets qt6-base-dev
      Multimedia qt6-multimedia-dev
      PrintSupport qt6-base-dev
      Network qt6-base-dev
      Test qt6-base-dev
      WebEngineWidgets qt6-webengine-dev)
  list(LENGTH _kv_qt_packages _n)
  math(EXPR _last "${_n} - 1")
  foreach(_i RANGE 0 ${_last} 2)
    math(EXPR _j "${_i} + 1")
    list(GET _kv_qt_packages ${_i} _component)
    list(GET _kv_qt_packages ${_j} _package)
    find_package(Qt6 QUIET COMPONENTS ${_component})
    if(NOT Qt6${_component}_FOUND)
      message(FATAL_ERROR "Qt 6 ${_component} not found: install the Debian package '${_package}' "
                          "(or run scripts/install-deps.sh)")
    endif()
  endforeach()

  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(FATAL_ERROR "Google Benchmark not found: install the Debian package 'libbenchmark-dev'")
  endif()
endif()
