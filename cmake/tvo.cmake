# Every .cpp of a folder and its subfolders belongs to that folder's target,
# so adding a module needs no edit here.
function(tvo_glob out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Libraries a subsystem folder needs beyond the game's own code.
# Set TVO_EXTRA_LIBS_<folder> here when a folder starts using one.
set(TVO_EXTRA_LIBS_platform)
set(TVO_EXTRA_LIBS_stage)
set(TVO_EXTRA_LIBS_battle)
set(TVO_EXTRA_LIBS_adventure)
set(TVO_EXTRA_LIBS_battle_modes)
set(TVO_EXTRA_LIBS_screens)
set(TVO_EXTRA_LIBS_debug)

# The script engine benchmark runs the same loop in Lua for comparison.
if(TVO_BENCH)
  pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
  set(TVO_BENCH_LIBS_script_engine PkgConfig::LUA54)
endif()

# Libraries a benchmark program needs (TVO_BENCH_LIBS_<name> for bench/<name>.cpp).
set(TVO_BENCH_LIBS_decode z)

# The raster benchmark runs its peers: SDL's keyed blit and pixman.
if(TVO_BENCH)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  set(TVO_BENCH_LIBS_raster PkgConfig::PIXMAN PkgConfig::SDL2)
endif()

# The include check of the layers runs with every build in which a source
# changed, so an upward include fails the build.
function(tvo_layer_include_check)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/*.h ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(stamp ${CMAKE_BINARY_DIR}/layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the layers' includes")
  add_custom_target(layer_includes ALL DEPENDS ${stamp})
endfunction()
