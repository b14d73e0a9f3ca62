# The digest backends linked in from their static archives where the system
# ships them (Debian's -dev packages do). Each shared library a program loads
# costs its start: the dynamic loader looks up every symbol it binds, some
# 8,000 for Crypto++ alone, and the many-files runs of a *sum tool are mostly
# start. Only the objects used are linked; the archives are PIC, so the
# programs stay position-independent. A module without an archive stays shared.
function(tallyhash_link_statically target module)
  set(libraries "")
  foreach(name IN LISTS ${module}_STATIC_LIBRARIES)
    unset(archive)
    # The C library's own (dl, pthread, m) stay as the system links them.
    if(NOT name MATCHES "^(c|dl|m|pthread|rt)$")
      find_library(archive NAMES lib${name}.a HINTS ${${module}_STATIC_LIBRARY_DIRS} NO_CACHE)
    endif()
    if(archive)
      list(APPEND libraries ${archive})
    elseif(name STREQUAL "pthread")
      list(APPEND libraries Threads::Threads)
    else()
      list(APPEND libraries ${name})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}")
  message(STATUS "${module}: ${libraries}")
endfunction()
