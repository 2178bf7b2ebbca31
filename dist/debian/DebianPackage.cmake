# The Debian package, built by CPack from the same build tree (scripts/package.sh): the command
# /usr/games/zorvigil and its data under /usr/share/games/zorvigil, where the game finds it from its
# own place. Its install rules are a component of their own that a plain `cmake --install` leaves out.

set(ZORVA_DEB_COMPONENT DebianPackage)
set(ZORVA_DEB_DIR ${CMAKE_BINARY_DIR}/debian)
set(ZORVA_DEB_SRC ${CMAKE_SOURCE_DIR}/dist/debian)
file(MAKE_DIRECTORY ${ZORVA_DEB_DIR})

# The desktop entry and metainfo of dist/ name the command Zorvigil; Debian's is lowercase.
function(zorva_deb_lowercase_command source old new)
  get_filename_component(name ${source} NAME)
  file(READ ${source} text)
  string(FIND "${text}" "${old}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${source} no longer holds '${old}': update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE ${ZORVA_DEB_DIR}/${name} "${text}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
zorva_deb_lowercase_command(${CMAKE_SOURCE_DIR}/dist/org.zorvigil.Zorvigil.desktop "\nExec=Zorvigil\n" "\nExec=zorvigil\n")
zorva_deb_lowercase_command(${CMAKE_SOURCE_DIR}/dist/org.zorvigil.Zorvigil.metainfo.xml
  "<binary>Zorvigil</binary>" "<binary>zorvigil</binary>")

# Debian compresses manual pages and changelogs, without a time stamp so the package is reproducible.
add_custom_command(OUTPUT ${ZORVA_DEB_DIR}/zorvigil.6.gz ${ZORVA_DEB_DIR}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/dist/zorvigil.6 > ${ZORVA_DEB_DIR}/zorvigil.6.gz
  COMMAND gzip -9n -c ${ZORVA_DEB_SRC}/changelog > ${ZORVA_DEB_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/zorvigil.6 ${ZORVA_DEB_SRC}/changelog
  COMMENT "gzip the manual page and the changelog")
add_custom_target(ZorvigilDebianFiles ALL DEPENDS ${ZORVA_DEB_DIR}/zorvigil.6.gz ${ZORVA_DEB_DIR}/changelog.gz)

set(deb EXCLUDE_FROM_ALL COMPONENT ${ZORVA_DEB_COMPONENT})
install(PROGRAMS $<TARGET_FILE:Zorvigil> DESTINATION games RENAME zorvigil ${deb})
# What dh_strip would remove: symbols and the compiler's notes.
find_program(ZORVA_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
install(CODE "execute_process(COMMAND ${ZORVA_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/zorvigil\" COMMAND_ERROR_IS_FATAL ANY)" ${deb})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Models ${CMAKE_SOURCE_DIR}/data/Audio DESTINATION share/games/zorvigil/data ${deb})
install(FILES ${ZORVA_SHADER_OUTPUTS} DESTINATION share/games/zorvigil/shaders ${deb})
install(FILES ${ZORVA_DEB_DIR}/org.zorvigil.Zorvigil.desktop DESTINATION share/applications ${deb})
install(FILES ${ZORVA_DEB_DIR}/org.zorvigil.Zorvigil.metainfo.xml DESTINATION share/metainfo ${deb})
foreach(size 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/zorvigil-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME zorvigil.png ${deb})
endforeach()
install(FILES ${ZORVA_DEB_DIR}/zorvigil.6.gz DESTINATION share/man/man6 ${deb})
install(FILES ${ZORVA_DEB_SRC}/copyright ${ZORVA_DEB_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/dist/THIRD-PARTY.md
  DESTINATION share/doc/zorvigil ${deb})
# The libraries' licence texts, as in the default install (THIRD-PARTY.md points at them).
foreach(pair "libglfw3:glfw" "libvulkan1:vulkan-loader" "libimgui-dev:imgui" "libportaudio2:portaudio"
             "libtinyobjloader-dev:tinyobjloader" "libglm-dev:glm" "libvorbis0a:libvorbis" "libogg0:libogg")
  string(REPLACE ":" ";" pair_list ${pair})
  list(GET pair_list 0 package)
  list(GET pair_list 1 name)
  install(FILES /usr/share/doc/${package}/copyright DESTINATION share/doc/zorvigil/licenses
    RENAME ${name}.copyright OPTIONAL ${deb})
endforeach()

# CPack packages the tree as built: without this it first builds every test and benchmark.
# scripts/package.sh builds the game's own targets.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvigil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ZORVA_DEB_COMPONENT})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_NAME zorvigil)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zorvigil developers <dev@zorvigil.invalid>")
# Dependencies from the libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Vulkan loader alone draws nothing: without a driver the game can only say it found none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mesa-vulkan-drivers | vulkan-icd")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "3D space tower-defence game
Guard the core at the centre of the map: up to eight portals release waves
of ships that climb, cruise over floating asteroids and dive onto it. Buy
Archer and Canon towers, place them on the grid, upgrade and sell them, and
survive 3, 5, 10 or 20 waves, or play endless and beat your best wave.
.
It plays with the mouse and keyboard or with a gamepad, and needs a Vulkan
1.2 driver.")
include(CPack)
