# Fails when a source includes a header of a layer above its own.
#   cmake -DROOT=<tree> [-DSTAMP=<file>] -P check_layers.cmake
# Layers, lowest first; a folder may include only its own layer and those
# below it. Tests follow the layer of their folder.
set(layers host platform stage battle adventure battle_modes screens debug game)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# Prints each fault of the list named `faults_var` on a line of its own and
# stops the check, with the count and `what` as its message.
function(fail_on_faults faults_var what)
  set(faults ${${faults_var}})
  if(NOT faults)
    return()
  endif()
  list(REMOVE_DUPLICATES faults)
  foreach(fault ${faults})
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} ${what}")
endfunction()
set(faults)
foreach(top src tests)
  foreach(layer ${layers})
    list(FIND layers ${layer} rank)
    file(GLOB_RECURSE files ${ROOT}/${top}/${layer}/*.h ${ROOT}/${top}/${layer}/*.cpp)
    foreach(f ${files})
      file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" used "${line}")
        list(FIND layers ${used} used_rank)
        if(used_rank GREATER rank)
          file(RELATIVE_PATH rel ${ROOT} ${f})
          list(APPEND faults "${rel}: ${layer} includes ${used}, a layer above it")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
fail_on_faults(faults "includes climb the layers")

# The debug tools stand on host, platform, stage and battle alone: they
# never include the adventure, the battle modes or the screens, though those
# lie below debug in the order above. The one include past them is the
# reset chain, by which ResetDebugState resets the layer under it.
set(debug_layers host platform stage battle adventure battle_modes screens debug game)
set(debug_stands_on host platform stage battle debug)
set(debug_reset_chain screens/screens_state.h)
set(debug_faults)
foreach(top src tests)
  file(GLOB_RECURSE debug_files ${ROOT}/${top}/debug/*.h ${ROOT}/${top}/debug/*.cpp)
  foreach(f ${debug_files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" used "${header}")
      list(FIND debug_layers ${used} is_layer)
      list(FIND debug_stands_on ${used} stands_on)
      list(FIND debug_reset_chain ${header} chained)
      if(is_layer GREATER -1 AND stands_on EQUAL -1 AND chained EQUAL -1)
        file(RELATIVE_PATH rel ${ROOT} ${f})
        list(APPEND debug_faults "${rel}: debug includes ${used}, which it does not stand on")
      endif()
    endforeach()
  endforeach()
endforeach()
fail_on_faults(debug_faults "debug includes reach past the battle")

# The adventure's floors, lowest first: base (the shared state: the wait and
# skip state, the flow state, the file systems, the hook tables, this frame's
# input, the sounds) includes no other adventure folder; gfx, text, scene and
# records include base and one another but never run; run (start-up, flow,
# scheduler, music, loading scripts, applying a save) is the top. script
# stands beside run, held to neither side: its commands start run's music and
# flow and the scheduler runs it, while text and records still read the
# executor's globals.
set(floor_faults)
set(middle_floors gfx text scene records)
file(GLOB_RECURSE floor_files ${ROOT}/src/adventure/*.h ${ROOT}/src/adventure/*.cpp)
foreach(f ${floor_files})
  file(RELATIVE_PATH in_adventure ${ROOT}/src/adventure ${f})
  string(REGEX REPLACE "/.*" "" floor "${in_adventure}")
  list(FIND middle_floors "${floor}" middle)
  if(NOT floor STREQUAL "base" AND middle EQUAL -1)
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"adventure/[a-z_]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"adventure/([a-z_]+)/.*" "\\1" used "${line}")
    if((floor STREQUAL "base" AND NOT used STREQUAL "base") OR
       (NOT middle EQUAL -1 AND used STREQUAL "run"))
      file(RELATIVE_PATH rel ${ROOT} ${f})
      list(APPEND floor_faults "${rel}: adventure/${floor} includes adventure/${used}, a floor above it")
    endif()
  endforeach()
endforeach()
fail_on_faults(floor_faults "includes climb the adventure's floors")

if(STAMP)
  file(TOUCH ${STAMP})
endif()
