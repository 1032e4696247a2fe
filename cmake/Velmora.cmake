# Every subsystem folder is picked up by globbing, so adding a source file needs no
# edit here. CONFIGURE_DEPENDS makes the build notice new files.
function(velmora_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
