# Where a Linux desktop finds the program: the executable, a .desktop entry
# and the icon, taken from the program's own icon resource.
add_executable(hypercube_export_icon ${CMAKE_SOURCE_DIR}/platform/qt/export_icon.cpp)
target_link_libraries(hypercube_export_icon PRIVATE platform_backend)

set(icon_png ${CMAKE_CURRENT_BINARY_DIR}/hypercube.png)
add_custom_command(
  OUTPUT ${icon_png}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:hypercube_export_icon> ${icon_png}
  DEPENDS hypercube_export_icon
  COMMENT "Writing the program icon as PNG"
  VERBATIM)
add_custom_target(hypercube_icon ALL DEPENDS ${icon_png})

install(TARGETS hypercube RUNTIME DESTINATION bin)
install(FILES hypercube.desktop DESTINATION share/applications)
install(FILES ${icon_png} DESTINATION share/icons/hicolor/32x32/apps)
