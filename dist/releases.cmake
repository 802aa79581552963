# The release history (NEWS, newest first) made into the package's Debian
# changelog and the metainfo's <releases>. NEWS is the only place a release
# is written down; the version is project(VERSION), which must be NEWS's
# newest release, so a version bump without its entry stops at configure.
#
# NEWS: text before the first release is a preface, not read. Each release
# starts with a line "VERSION (YYYY-MM-DD)"; then lines of text, a blank line
# between paragraphs; "- " starts a change, and lines indented by two spaces
# carry it on. Lines stay within 72 characters (the Debian changelog indents
# them by four).
#
# From CMake: include() this file, then
#   octaview_releases(NEWS VERSION MAINTAINER CHANGELOG_OUT XML_VAR)
# writes the Debian changelog to CHANGELOG_OUT (only when its text changes)
# and sets XML_VAR to the <release> elements. As a script, for the tests:
#   cmake -DHISTORY=NEWS -DVERSION=1.2.3 -DMAINTAINER="A <a@b>"
#         -DCHANGELOG=out -DRELEASES_XML=out.xml -P releases.cmake

# Fails with the history's name and what is wrong with it.
macro(_ov_releases_fail text)
  message(FATAL_ERROR "${_ov_history}: ${text}")
endmacro()

function(octaview_releases history version maintainer changelog_out xml_var)
  set(_ov_history "${history}")
  file(READ "${history}" text)
  # One list element a line: ";", "[" and "]" would otherwise split or join
  # elements, so they travel as control characters and come back at the end.
  string(ASCII 1 semi)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(ASCII 4 wrap)
  string(REPLACE ";" "${semi}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  # Each release: its version and date, and its entries, each one a paragraph
  # ("p" then the text) or a change ("li" then the text), their own line
  # breaks marked by ${wrap}.
  set(count 0)
  set(number 0)
  set(cur "")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(cur ${count})
      math(EXPR count "${count} + 1")
      set(version_${cur} "${CMAKE_MATCH_1}")
      set(date_${cur} "${CMAKE_MATCH_3}")
      set(entries_${cur} "")
      set(last "")
      continue()
    endif()
    if(cur STREQUAL "")
      continue()  # the preface
    endif()
    string(LENGTH "${line}" length)
    if(length GREATER 72)
      _ov_releases_fail("line ${number} is longer than 72 characters")
    endif()
    if(line STREQUAL "")
      set(last "")
    elseif(line MATCHES "^- (.+)$")
      list(APPEND entries_${cur} "li${CMAKE_MATCH_1}")
      set(last li)
    elseif(line MATCHES "^  +([^ ].*)$" AND last STREQUAL "li")
      list(POP_BACK entries_${cur} entry)
      list(APPEND entries_${cur} "${entry}${wrap}${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[^ -]" AND last STREQUAL "p")
      list(POP_BACK entries_${cur} entry)
      list(APPEND entries_${cur} "${entry}${wrap}${line}")
    elseif(line MATCHES "^[^ -]")
      list(APPEND entries_${cur} "p${line}")
      set(last p)
    else()
      _ov_releases_fail("line ${number} is neither a release, a paragraph, a change (\"- \") nor its continuation (two spaces): \"${line}\"")
    endif()
  endforeach()

  if(count EQUAL 0)
    _ov_releases_fail("no release in it (a line \"VERSION (YYYY-MM-DD)\")")
  endif()
  if(NOT version_0 STREQUAL version)
    _ov_releases_fail("project(VERSION) is ${version}, but the newest release here is ${version_0}: add ${version} with its date at the top")
  endif()

  set(changelog "")
  set(xml "")
  math(EXPR top "${count} - 1")
  foreach(i RANGE ${top})
    set(v "${version_${i}}")
    set(d "${date_${i}}")
    if(i GREATER 0)
      math(EXPR newer "${i} - 1")
      if(NOT v VERSION_LESS version_${newer} OR d STRGREATER date_${newer})
        _ov_releases_fail("${v} (${d}) is listed below ${version_${newer}} (${date_${newer}}): releases go newest first")
      endif()
    endif()
    if(entries_${i} STREQUAL "")
      _ov_releases_fail("release ${v} says nothing")
    endif()
    # Debian's changelog date: RFC 2822, at noon UTC, so the day is the same everywhere.
    execute_process(COMMAND env LC_ALL=C date -u -R -d "${d} 12:00"
                    OUTPUT_VARIABLE rfc2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT d MATCHES "^[0-9]+-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$")
      _ov_releases_fail("release ${v} has no real date: ${d}")
    endif()

    string(APPEND changelog "octaview (${v}) unstable; urgency=medium\n\n")
    string(APPEND xml "    <release version=\"${v}\" date=\"${d}\">\n      <description>\n")
    set(in_list FALSE)
    foreach(entry IN LISTS entries_${i})
      string(REGEX REPLACE "^(p|li)" "" body "${entry}")
      set(kind "${CMAKE_MATCH_1}")
      string(REPLACE "${wrap}" "\n    " debian "${body}")
      string(APPEND changelog "  * ${debian}\n")
      string(REPLACE "${wrap}" " " flat "${body}")
      string(REPLACE "&" "&amp;" flat "${flat}")
      string(REPLACE "<" "&lt;" flat "${flat}")
      string(REPLACE ">" "&gt;" flat "${flat}")
      if(kind STREQUAL "li" AND NOT in_list)
        string(APPEND xml "        <ul>\n")
        set(in_list TRUE)
      elseif(kind STREQUAL "p" AND in_list)
        string(APPEND xml "        </ul>\n")
        set(in_list FALSE)
      endif()
      if(kind STREQUAL "li")
        string(APPEND xml "          <li>${flat}</li>\n")
      else()
        string(APPEND xml "        <p>${flat}</p>\n")
      endif()
    endforeach()
    if(in_list)
      string(APPEND xml "        </ul>\n")
    endif()
    string(APPEND xml "      </description>\n    </release>\n")
    string(APPEND changelog "\n -- ${maintainer}  ${rfc2822}\n")
    if(i LESS top)
      string(APPEND changelog "\n")
    endif()
  endforeach()

  foreach(out changelog xml)
    string(REPLACE "${semi}" ";" ${out} "${${out}}")
    string(REPLACE "${open}" "[" ${out} "${${out}}")
    string(REPLACE "${close}" "]" ${out} "${${out}}")
  endforeach()
  string(REGEX REPLACE "\n$" "" xml "${xml}")
  # Written beside and copied over only when it differs, so an unchanged
  # history does not make the build compress it again.
  file(WRITE "${changelog_out}.new" "${changelog}")
  configure_file("${changelog_out}.new" "${changelog_out}" COPYONLY)
  file(REMOVE "${changelog_out}.new")
  set(${xml_var} "${xml}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  octaview_releases("${HISTORY}" "${VERSION}" "${MAINTAINER}" "${CHANGELOG}" xml)
  file(WRITE "${RELEASES_XML}" "${xml}\n")
endif()
