# The two build settings (the home address and the About box's contact line)
# land in files of several formats: a C string for the help text and the
# resource script (the About box's static text marks a mnemonic with "&"), XML in the AppStream entry, roff (a quoted macro argument
# in which an address may break after a slash) in the manual page, a
# deb822 field in the package's control file. Each value is checked once and
# escaped for the format it lands in, here and nowhere else.
#
# Included by the build (cmake/settings.cmake), and run as a script by
# ./release before it builds anything:
#   cmake -DHYPERCUBE_HOME_URL=... -DHYPERCUBE_CONTACT=... [-DCONTROL=FILE] -P cmake/templates.cmake
# checks both settings and, given CONTROL, writes a web address into that
# debian/control as the package's Homepage.

# Stops with one line naming the setting when its value is not one line of
# printable text: a line break or any other control character fits none of
# the formats.
function(hypercube_check_setting name value)
  string(ASCII 1 first)
  string(ASCII 31 last)
  string(ASCII 127 delete)
  if(value MATCHES "[${first}-${last}${delete}]")
    message(FATAL_ERROR "${name} must be one line of printable text: it holds a line break or another control character")
  endif()
endfunction()

# Sets `out` to `value` escaped for `format`: c (inside a C or resource-script
# string literal), static (the text of a static control without SS_NOPREFIX),
# xml (element text or an attribute value), roff (one quoted macro argument)
# or deb822 (a one-line field value).
function(hypercube_escape out format value)
  if(format STREQUAL "c")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
  elseif(format STREQUAL "xml")
    string(REPLACE "&" "&amp;" value "${value}")
    string(REPLACE "<" "&lt;" value "${value}")
    string(REPLACE ">" "&gt;" value "${value}")
    string(REPLACE "\"" "&quot;" value "${value}")
    string(REPLACE "'" "&apos;" value "${value}")
  elseif(format STREQUAL "roff")
    # The escape character first, then the quote that would end the argument;
    # after each slash a place where a long address may break (\:, which
    # prints nothing).
    string(REPLACE "\\" "\\e" value "${value}")
    string(REPLACE "\"" "\\(dq" value "${value}")
    string(REPLACE "/" "/\\:" value "${value}")
    set(value "\"${value}\"")
  elseif(format STREQUAL "static")
    # The text of a static control that takes "&" as the mark of a mnemonic:
    # "&&" shows one "&".
    string(REPLACE "&" "&&" value "${value}")
  elseif(format STREQUAL "deb822")
    # One line: a field's value has no markup; the spaces around it are not
    # part of it.
    string(STRIP "${value}" value)
  else()
    message(FATAL_ERROR "hypercube_escape: no format \"${format}\"")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(setting HYPERCUBE_HOME_URL HYPERCUBE_CONTACT)
    hypercube_check_setting(${setting} "${${setting}}")
  endforeach()
  if(DEFINED CONTROL AND HYPERCUBE_HOME_URL MATCHES "^https?://")
    # Debian takes only a web address as the home page, in the source
    # paragraph, after the last field it has.
    file(READ "${CONTROL}" control)
    hypercube_escape(homepage deb822 "${HYPERCUBE_HOME_URL}")
    string(FIND "${control}" "\n\n" paragraph_end)
    if(paragraph_end LESS 0)
      message(FATAL_ERROR "${CONTROL}: no binary package paragraph after the source paragraph")
    endif()
    string(SUBSTRING "${control}" 0 ${paragraph_end} source_paragraph)
    string(SUBSTRING "${control}" ${paragraph_end} -1 rest)
    if(source_paragraph MATCHES "(^|\n)Homepage:")
      message(FATAL_ERROR "${CONTROL} already names a Homepage")
    endif()
    file(WRITE "${CONTROL}.tmp" "${source_paragraph}\nHomepage: ${homepage}${rest}")
    file(RENAME "${CONTROL}.tmp" "${CONTROL}")
  endif()
endif()
