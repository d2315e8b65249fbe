# What `cmake --install` puts where a Linux desktop looks: both programs
# (stripped), the desktop entry, the icon theme's sizes drawn by the icon
# generator, the AppStream entry, the manual pages and the Laboratorio page
# named by the home address. Installing first builds whatever of it is missing,
# so it works from any state of the build folder.
set(HYPERCUBE_APP_ID org.hipercubo.hypercube)
option(HYPERCUBE_INSTALL_STRIP "Strip the installed programs (a Debian package build leaves it to dh_strip)" ON)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_CURRENT_BINARY_DIR}/install)
set(built_files)

# The icon in each size of the theme, drawn at that size.
set(icon_sizes 16 24 32 48 64 128 256)
foreach(size ${icon_sizes})
  set(png ${staged}/icons/${size}x${size}/hypercube.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/icons/${size}x${size}
    COMMAND make_res_images --png ${size} ${png}
    DEPENDS make_res_images
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND built_files ${png})
endforeach()

# The Laboratorio page with its pictures. Installed, it stands alone: no web
# viewer is installed beside it, so its "Pruébalo" links and its link to the
# viewer go to the viewer of the site whose Laboratorio page the home address
# names when that is a web address, and are cut out otherwise. The page names
# Liberation Sans, which the package depends on, and Arial, its metric twin on
# Windows; no font file is installed with it. It is made in the build folder
# where the program run from bin/ finds it (the installation puts it at the
# same place relative to the program).
include(${CMAKE_SOURCE_DIR}/site/laboratorio/pictures.cmake)
set(laboratorio_viewer "")
if(HYPERCUBE_HOME_URL MATCHES "^(https?://.*/)laboratorio/(index\\.html)?$")
  set(laboratorio_viewer "${CMAKE_MATCH_1}index.html")
endif()
set(laboratorio_files)
laboratorio_page(OUT ${HYPERCUBE_BUILD_LABORATORIO_DIR} SCRATCH ${CMAKE_CURRENT_BINARY_DIR}/laboratorio-links
                 VIEWER "${laboratorio_viewer}" SITE OFF RENDER hypercube-render RENDER_TARGET hypercube-render
                 OUTPUTS laboratorio_files)
list(APPEND built_files ${laboratorio_files})

# What ./run builds beside the two programs: the page its help text names.
add_custom_target(hypercube_laboratorio ALL DEPENDS ${laboratorio_files})
add_custom_target(hypercube_install_files ALL DEPENDS ${built_files})
add_dependencies(hypercube_install_files hypercube hypercube-render)

# A folder built in part (./run builds the two programs only) or not at all.
set(needed $<TARGET_FILE:hypercube> $<TARGET_FILE:hypercube-render> ${built_files})
install(CODE "
  foreach(file ${needed})
    if(NOT EXISTS \"\${file}\")
      message(STATUS \"Building what the installation needs (\${file} is missing)\")
      execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target hypercube_install_files
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"The build of the installed files failed\")
      endif()
      break()
    endif()
  endforeach()")

install(TARGETS hypercube hypercube-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(size ${icon_sizes})
  install(FILES ${staged}/icons/${size}x${size}/hypercube.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${laboratorio_files} ${CMAKE_SOURCE_DIR}/docs/screenshot.png
        DESTINATION ${HYPERCUBE_LABORATORIO_DIR})
if(HYPERCUBE_INSTALL_STRIP)
  install(CODE "
    foreach(program hypercube hypercube-render)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip failed on \${program}\")
      endif()
    endforeach()")
endif()

install(FILES hypercube.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${HYPERCUBE_APP_ID}.desktop)

# The AppStream entry. A web home address also gives it the home page and the
# screenshot, which AppStream takes only from the web.
file(READ ${packaging}/release-date HYPERCUBE_RELEASE_DATE)
string(STRIP "${HYPERCUBE_RELEASE_DATE}" HYPERCUBE_RELEASE_DATE)
set(HYPERCUBE_METAINFO_WEB "")
if(HYPERCUBE_HOME_URL MATCHES "^https?://")
  # Beside the page: the screenshot is installed with the Laboratorio page.
  string(REGEX REPLACE "^([^?#]*/)[^/]*$" "\\1screenshot.png" screenshot_url "${HYPERCUBE_HOME_URL}")
  hypercube_escape(screenshot_url xml "${screenshot_url}")
  hypercube_escape(home_url_xml xml "${HYPERCUBE_HOME_URL}")
  set(HYPERCUBE_METAINFO_WEB "  <url type=\"homepage\">${home_url_xml}</url>
  <screenshots>
    <screenshot type=\"default\">
      <caption>The hypercube turned, with its section</caption>
      <caption xml:lang=\"es\">El hipercubo girado, con su sección</caption>
      <image>${screenshot_url}</image>
    </screenshot>
  </screenshots>
")
endif()
set(metainfo ${staged}/${HYPERCUBE_APP_ID}.metainfo.xml)
configure_file(${packaging}/hypercube.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages, with the version and the home address filled in. With no
# home address they name the Laboratorio page of the prefix the installation
# goes to, which only the installation knows (cmake --install --prefix); the
# build folder keeps the pages for the configured prefix.
if(IS_ABSOLUTE ${HYPERCUBE_LABORATORIO_DIR})
  set(man_page_dir ${HYPERCUBE_LABORATORIO_DIR})
else()
  set(man_page_dir "\${CMAKE_INSTALL_PREFIX}/${HYPERCUBE_LABORATORIO_DIR}")
endif()
foreach(page hypercube.1 hypercube-render.1)
  set(address "${HYPERCUBE_HOME_URL}")
  if(address STREQUAL "")
    set(address "file://${HYPERCUBE_LABORATORIO_INSTALLED}")
  endif()
  hypercube_escape(HYPERCUBE_HOME_URL_ROFF roff "${address}")
  configure_file(${packaging}/man/${page}.in ${staged}/man/${page} @ONLY)
  install(CODE "
    include([==[${CMAKE_SOURCE_DIR}/cmake/templates.cmake]==])
    set(HYPERCUBE_VERSION [==[${HYPERCUBE_VERSION}]==])
    set(HYPERCUBE_RELEASE_DATE [==[${HYPERCUBE_RELEASE_DATE}]==])
    set(address [==[${HYPERCUBE_HOME_URL}]==])
    if(address STREQUAL \"\")
      string(REPLACE \" \" \"%20\" address \"file://${man_page_dir}/index.html\")
    endif()
    hypercube_escape(HYPERCUBE_HOME_URL_ROFF roff \"\${address}\")
    configure_file([==[${packaging}/man/${page}.in]==] [==[${staged}/man-installed/${page}]==] @ONLY)")
  install(FILES ${staged}/man-installed/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The program's icon as the framework layer reads it from the resources; a
# test compares it with the 32 x 32 size of the theme.
# It reads them with the Qt backend, so a build on another backend has none.
if(TARGET platform_qt)
  add_executable(hypercube_export_icon ${CMAKE_SOURCE_DIR}/platform/qt/export_icon.cpp)
  target_link_libraries(hypercube_export_icon PRIVATE platform_qt)
endif()
