# Turns images/icon/*.png into a C++ source holding their bytes, so the
# window icon travels inside the executable, as a resource would on Windows.
file(GLOB TALLYHASH_ICON_PNGS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/images/icon/*.png)
set(TALLYHASH_ICON_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/AppIconData.cpp)
add_custom_command(
  OUTPUT ${TALLYHASH_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${TALLYHASH_ICON_SOURCE} "-DPNGS=${TALLYHASH_ICON_PNGS}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteIconData.cmake
  DEPENDS ${TALLYHASH_ICON_PNGS} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteIconData.cmake
  COMMENT "Embedding the application icon"
  VERBATIM)
