# The Laboratorio page as the site and the installation carry it: the page and
# its style sheet, the figures drawn for it (SVG), and the pictures that
# hypercube-render draws from the events files beside this file: still frames
# (PNG) and animations (GIF). Every picture also gets the address fragment of
# its last state, which the page's "Pruébalo" links open in the viewer.
set(laboratorio_source ${CMAKE_SOURCE_DIR}/site/laboratorio)
set(laboratorio_figures
    extrusion-1.svg extrusion-2.svg extrusion-3.svg extrusion-4.svg
    sombra-lado.svg sombra-imagen.svg corte-1.svg corte-2.svg corte-3.svg)
set(laboratorio_stills proyeccion seccion ambos)
# NAME:START: NAME.events replayed from the state that START.events leaves.
set(laboratorio_animations
    giro-yz:ambos-inicio giro-xz:ambos-inicio giro-xy:ambos-inicio
    giro-zt:ambos-inicio giro-yt:ambos-inicio giro-xt:ambos-inicio trs:vertice)
set(laboratorio_gif_delay 14) # hundredths of a second per frame

# Adds the commands that make the page in OUT (scratch files in SCRATCH) and
# appends their outputs to the list OUTPUTS. VIEWER is the viewer's address the
# "Pruébalo" links go to (empty: the page has no such links); SITE keeps the
# parts only the site has (the font file beside the viewer's). RENDER is the
# hypercube-render command, RENDER_TARGET the target that builds it;
# GIF_RENDER and GIF_RENDER_TARGET, when given, the same for the animations.
function(laboratorio_page)
  cmake_parse_arguments(arg "" "OUT;SCRATCH;VIEWER;SITE;RENDER_TARGET;GIF_RENDER_TARGET;OUTPUTS"
                        "RENDER;GIF_RENDER" ${ARGN})
  if(NOT arg_GIF_RENDER)
    set(arg_GIF_RENDER ${arg_RENDER})
    set(arg_GIF_RENDER_TARGET ${arg_RENDER_TARGET})
  endif()
  set(out ${arg_OUT})
  set(scratch ${arg_SCRATCH})
  set(made)
  set(links)
  foreach(figure ${laboratorio_figures})
    add_custom_command(OUTPUT ${out}/${figure}
      COMMAND ${CMAKE_COMMAND} -E copy ${laboratorio_source}/${figure} ${out}/${figure}
      DEPENDS ${laboratorio_source}/${figure} VERBATIM)
    list(APPEND made ${out}/${figure})
  endforeach()
  foreach(still ${laboratorio_stills})
    set(events ${laboratorio_source}/${still}.events)
    add_custom_command(OUTPUT ${out}/${still}.png ${scratch}/${still}.link
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out} ${scratch}
      COMMAND ${arg_RENDER} --events ${events} --png ${out}/${still}.png --link ${scratch}/${still}.link
      DEPENDS ${arg_RENDER_TARGET} ${events}
      COMMENT "Laboratorio: drawing ${still}.png"
      VERBATIM)
    list(APPEND made ${out}/${still}.png)
    list(APPEND links ${scratch}/${still}.link)
  endforeach()
  set(starts)
  foreach(animation ${laboratorio_animations})
    string(REPLACE ":" ";" parts ${animation})
    list(GET parts 0 name)
    list(GET parts 1 start)
    if(NOT start IN_LIST starts)
      list(APPEND starts ${start})
      add_custom_command(OUTPUT ${scratch}/${start}.json
        COMMAND ${CMAKE_COMMAND} -E make_directory ${scratch}
        COMMAND ${arg_GIF_RENDER} --events ${laboratorio_source}/${start}.events --state ${scratch}/${start}.json
        DEPENDS ${arg_GIF_RENDER_TARGET} ${laboratorio_source}/${start}.events
        VERBATIM)
    endif()
    set(events ${laboratorio_source}/${name}.events)
    add_custom_command(OUTPUT ${out}/${name}.gif ${scratch}/${name}.link
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${arg_GIF_RENDER} --start ${scratch}/${start}.json --events ${events}
              --gif ${out}/${name}.gif --delay ${laboratorio_gif_delay} --link ${scratch}/${name}.link
      DEPENDS ${arg_GIF_RENDER_TARGET} ${events} ${scratch}/${start}.json
      COMMENT "Laboratorio: animating ${name}.gif"
      VERBATIM)
    list(APPEND made ${out}/${name}.gif)
    list(APPEND links ${scratch}/${name}.link)
  endforeach()
  # The page last, after everything it names, so that building it builds them.
  foreach(file laboratorio.css index.html)
    add_custom_command(OUTPUT ${out}/${file}
      COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${laboratorio_source}/${file} -DOUTPUT=${out}/${file}
              -DLINKS=${scratch} -DVIEWER=${arg_VIEWER} -DSITE=${arg_SITE}
              -P ${laboratorio_source}/page.cmake
      DEPENDS ${laboratorio_source}/${file} ${laboratorio_source}/page.cmake ${links} ${made}
      VERBATIM)
    list(APPEND made ${out}/${file})
  endforeach()
  set(${arg_OUTPUTS} ${${arg_OUTPUTS}} ${made} PARENT_SCOPE)
endfunction()
