# ccache that hits across clones: paths are made relative to the source root and the
# working folder is not hashed, so a fresh clone in another folder reuses the cache. The cache
# folder is fixed when the build is configured (CCACHE_DIR then, else the user's cache folder),
# so that every build of every clone, and CI between runs, fills and reads the same one.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  if(DEFINED ENV{CCACHE_DIR} AND NOT "$ENV{CCACHE_DIR}" STREQUAL "")
    set(carteva_ccache_dir "$ENV{CCACHE_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(carteva_ccache_dir "$ENV{XDG_CACHE_HOME}/ccache")
  else()
    set(carteva_ccache_dir "$ENV{HOME}/.cache/ccache")
  endif()
  set(CARTEVA_CCACHE_DIR "${carteva_ccache_dir}" CACHE PATH "The compiler cache's folder")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_DIR=${CARTEVA_CCACHE_DIR}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()
