# cmake/templates.cmake: each setting escaped for each format it lands in, a
# value no format can hold refused with its setting's name, and the package's
# home page written into a control file whatever the address holds.
# Usage: cmake -DSOURCE_DIR=... -DWORK=... -P templates_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/templates.cmake)
set_property(GLOBAL PROPERTY failures 0)
function(failed text)
  message(SEND_ERROR "${text}")
  get_property(failures GLOBAL PROPERTY failures)
  math(EXPR failures "${failures} + 1")
  set_property(GLOBAL PROPERTY failures ${failures})
endfunction()
function(expect name got expected)
  if(NOT got STREQUAL expected)
    failed("${name}: got [${got}], expected [${expected}]")
  endif()
endfunction()

# Rows: name, format, value, the escaped value. Semicolons would split the
# rows, so the table holds none.
set(address "https://example.org/hc/?a=1&b=2|c")
set(rows
  "xml: & < > and both quotes become entities" xml "a&b<c>\"d'e" "a&amp\;b&lt\;c&gt\;&quot\;d&apos\;e"
  "xml: accents stay as they are" xml "José Núñez" "José Núñez"
  "roff: a quoted argument, the escape and the quote escaped, breaks after slashes" roff "a\\b\"c/d"
    "\"a\\eb\\(dqc/\\:d\""
  "roff: & and | need nothing" roff "${address}" "\"https:/\\:/\\:example.org/\\:hc/\\:?a=1&b=2|c\""
  "deb822: one line with no spaces around it" deb822 "  ${address} " "${address}"
  "c: the backslash and the quote escaped" c "a\\b\"c" "a\\\\b\\\"c"
  "static: & doubled, the control shows one" static "Núñez & Cía." "Núñez && Cía."
)
list(LENGTH rows count)
math(EXPR last "${count} - 1")
foreach(at RANGE 0 ${last} 4)
  math(EXPR f "${at} + 1")
  math(EXPR v "${at} + 2")
  math(EXPR e "${at} + 3")
  list(GET rows ${at} name)
  list(GET rows ${f} format)
  list(GET rows ${v} value)
  list(GET rows ${e} expected)
  string(REPLACE "\\;" ";" expected "${expected}")
  hypercube_escape(got ${format} "${value}")
  expect("${name}" "${got}" "${expected}")
endforeach()

# A setting with a line break or another control character stops the script
# with one message naming the setting; a printable one passes.
string(ASCII 9 tab)
string(ASCII 27 escape)
foreach(row "HYPERCUBE_HOME_URL|https://a\nb" "HYPERCUBE_CONTACT|a${tab}b" "HYPERCUBE_CONTACT|a\rb"
            "HYPERCUBE_HOME_URL|x${escape}[1m")
  string(FIND "${row}" "|" bar)
  string(SUBSTRING "${row}" 0 ${bar} setting)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${row}" ${bar} -1 value)
  execute_process(COMMAND ${CMAKE_COMMAND} "-D${setting}=${value}" -P ${SOURCE_DIR}/cmake/templates.cmake
                  RESULT_VARIABLE status ERROR_VARIABLE said)
  if(status EQUAL 0 OR NOT said MATCHES "${setting} must be one line of printable text")
    failed("${setting} with a control character: status ${status}, said: ${said}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} "-DHYPERCUBE_HOME_URL=${address}" "-DHYPERCUBE_CONTACT=José & Cía."
                -P ${SOURCE_DIR}/cmake/templates.cmake RESULT_VARIABLE status ERROR_VARIABLE said)
expect("printable settings pass" "${status}" "0")

# The home page of a control file: after the source paragraph's fields,
# nothing else touched; none for an address that is not on the web.
file(MAKE_DIRECTORY ${WORK})
set(control "Source: hypercube\nStandards-Version: 4.6.2\nRules-Requires-Root: no\n\nPackage: hypercube\nDepends: \${misc:Depends}\n")
foreach(row "a web address with & and |;${address};Homepage: ${address}\n"
            "a file: address is no home page;file:///usr/share/x.html;")
  list(GET row 0 name)
  list(GET row 1 home)
  list(LENGTH row fields)
  set(added "")
  if(fields GREATER 2)
    list(GET row 2 added)
  endif()
  file(WRITE ${WORK}/control "${control}")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DHYPERCUBE_HOME_URL=${home}" -DCONTROL=${WORK}/control
                  -P ${SOURCE_DIR}/cmake/templates.cmake RESULT_VARIABLE status ERROR_VARIABLE said)
  expect("${name}: status" "${status}" "0")
  file(READ ${WORK}/control got)
  expect("${name}" "${got}"
    "Source: hypercube\nStandards-Version: 4.6.2\nRules-Requires-Root: no\n${added}\nPackage: hypercube\nDepends: \${misc:Depends}\n")
endforeach()

get_property(failures GLOBAL PROPERTY failures)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
message(STATUS "PASS")
