# What "cmake --install" puts under the prefix: the four programs in bin/, the
# shipped files in share/kestova/, the menu entries and their icons in the
# hicolor theme, and the manual pages. Included by the top-level CMakeLists.txt.
include(GNUInstallDirs)

install(TARGETS kestova-cli pellumo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/schema.sql ${CMAKE_SOURCE_DIR}/resources/Kestova.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kestova)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/draws/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestova/draws
        FILES_MATCHING PATTERN "*.txt")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestova-cli.1 ${CMAKE_SOURCE_DIR}/packaging/pellumo-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(KESTOVA_GUI)
  install(TARGETS kestova pellumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestova.desktop ${CMAKE_SOURCE_DIR}/packaging/pellumo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/kestova.1 ${CMAKE_SOURCE_DIR}/packaging/pellumo.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The theme's icons are rendered at build time from the drawings in resources/.
  add_executable(kestova_render_icons ${CMAKE_SOURCE_DIR}/packaging/render_icons.cpp)
  target_link_libraries(kestova_render_icons PRIVATE Qt6::Gui Qt6::Svg)
  set(KESTOVA_ICON_SIZES 16 22 24 32 48 64 128 256)
  set(KESTOVA_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
  set(KESTOVA_ICON_FILES "")
  foreach(name kestova pellumo)
    set(outputs "")
    foreach(size ${KESTOVA_ICON_SIZES})
      list(APPEND outputs ${KESTOVA_ICON_DIR}/hicolor/${size}x${size}/apps/${name}.png)
    endforeach()
    list(APPEND outputs ${KESTOVA_ICON_DIR}/hicolor/scalable/apps/${name}.svg)
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND kestova_render_icons ${CMAKE_SOURCE_DIR}/resources/${name}.svg ${name} ${KESTOVA_ICON_DIR}
              ${KESTOVA_ICON_SIZES}
      DEPENDS kestova_render_icons ${CMAKE_SOURCE_DIR}/resources/${name}.svg
      COMMENT "Rendering the ${name} icon for the icon theme"
      VERBATIM)
    list(APPEND KESTOVA_ICON_FILES ${outputs})
  endforeach()
  add_custom_target(kestova_icons ALL DEPENDS ${KESTOVA_ICON_FILES})
  install(DIRECTORY ${KESTOVA_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
