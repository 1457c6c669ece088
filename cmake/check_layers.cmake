# Fails when a source includes a header of a layer above its own.
#   cmake -DROOT=<tree> [-DSTAMP=<file>] -P check_layers.cmake
# Layers, lowest first; a folder may include only its own layer and those
# below it. Tests follow the layer of their folder.
set(layers host platform stage battle adventure battle_modes screens debug game)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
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
if(faults)
  list(REMOVE_DUPLICATES faults)
  foreach(fault ${faults})
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} includes climb the layers")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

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
if(floor_faults)
  list(REMOVE_DUPLICATES floor_faults)
  foreach(fault ${floor_faults})
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH floor_faults count)
  # The stamp was touched above; without it the build checks again.
  if(STAMP)
    file(REMOVE ${STAMP})
  endif()
  message(FATAL_ERROR "${count} includes climb the adventure's floors")
endif()
