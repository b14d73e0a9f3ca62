# The digest backends linked in from their static archives where the system
# ships them (Debian's -dev packages do), for a program whose target sets
# TALLYHASH_STATIC_BACKENDS: the command line, started once per batch of a
# script's names. Each shared library a program loads costs its start: the
# dynamic loader looks up every symbol it binds, some 8,000 for Crypto++
# alone, and a many-files run of a *sum tool is mostly start. Only the objects
# used are linked; the archives are PIC, so the program stays
# position-independent. Other programs (the window, the tests) link the shared
# libraries as before. A module without an archive stays shared.
function(tallyhash_link_statically target module)
  set(static "$<BOOL:$<TARGET_PROPERTY:TALLYHASH_STATIC_BACKENDS>>")
  set(libraries "")
  get_target_property(shared ${target} INTERFACE_LINK_LIBRARIES)
  foreach(library IN LISTS shared)
    list(APPEND libraries "$<$<NOT:${static}>:${library}>")
  endforeach()
  foreach(name IN LISTS ${module}_STATIC_LIBRARIES)
    unset(archive)
    # The C library's own (dl, pthread, m) stay as the system links them.
    if(NOT name MATCHES "^(c|dl|m|pthread|rt)$")
      find_library(archive NAMES lib${name}.a HINTS ${${module}_STATIC_LIBRARY_DIRS} NO_CACHE)
    endif()
    if(archive)
      list(APPEND libraries "$<${static}:${archive}>")
    elseif(name STREQUAL "pthread")
      list(APPEND libraries "$<${static}:Threads::Threads>")
    else()
      list(APPEND libraries "$<${static}:${name}>")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()
