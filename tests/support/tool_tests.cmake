# Helpers for the kinds' CMakeLists.txt.

# A test that cannot run here is reported as skipped, with the reason.
function(add_skipped_test name labels reason)
  add_test(NAME ${name} COMMAND sh -c "echo '${name} skipped: ${reason}'; exit 77")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS "${labels}")
endfunction()

# A Python of the system's with the module (Debian's python3-pexpect,
# python3-pefile); a Python of one's own on PATH may lack them.
function(find_python_with module result)
  foreach(candidate /usr/bin/python3 python3)
    find_program(python_${module} NAMES ${candidate} NO_CACHE)
    if(python_${module})
      execute_process(COMMAND ${python_${module}} -c "import ${module}"
                      RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
      if(missing EQUAL 0)
        set(${result} ${python_${module}} PARENT_SCOPE)
        return()
      endif()
    endif()
    unset(python_${module})
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

# The name a tool is known by: its first name ("a|b": a), or
# python_<module> for "python:<module>".
function(tool_key tool result)
  if(tool MATCHES "^python:(.+)$")
    set(${result} python_${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    string(REPLACE "|" ";" names "${tool}")
    list(GET names 0 key)
    set(${result} ${key} PARENT_SCOPE)
  endif()
endfunction()

# find_tools(<missing> <tool>...): finds each tool, a program on PATH (or
# Wine's folder); "a|b" takes either name. For each, tool_<name> (see
# tool_key) is set to its path in the caller's scope; <missing> to the tools
# not found, or "" when all were. "python:<module>" is a system Python with
# the module.
function(find_tools missing_var)
  set(missing "")
  foreach(tool IN LISTS ARGN)
    tool_key("${tool}" key)
    if(tool MATCHES "^python:(.+)$")
      find_python_with(${CMAKE_MATCH_1} found)
      set(shown "python3-${CMAKE_MATCH_1}")
    else()
      string(REPLACE "|" ";" names "${tool}")
      string(MAKE_C_IDENTIFIER "${key}" variable)
      find_program(ZADANIA_TOOL_${variable} NAMES ${names} PATHS /usr/lib/wine)
      set(found ${ZADANIA_TOOL_${variable}})
      set(shown "${key}")
    endif()
    if(found)
      set(tool_${key} ${found} PARENT_SCOPE)
    else()
      list(APPEND missing ${shown})
    endif()
  endforeach()
  list(JOIN missing ", " missing)
  set(${missing_var} "${missing}" PARENT_SCOPE)
endfunction()

# tool_test(<name> LABELS <label>... NEEDS <tool>... COMMAND <word>...
#           [PROPERTIES <property> <value>...])
# Adds the test when every tool it needs is found (see find_tools), and as
# skipped, naming what is missing, when one is not. In COMMAND, {tool} stands
# for the tool's path ({python:pexpect} for the Python with pexpect).
function(tool_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;NEEDS;COMMAND;PROPERTIES")
  find_tools(missing ${arg_NEEDS})
  if(NOT missing STREQUAL "")
    add_skipped_test(${name} "${arg_LABELS}" "missing ${missing}")
    return()
  endif()
  set(command "")
  foreach(word IN LISTS arg_COMMAND)
    foreach(tool IN LISTS arg_NEEDS)
      tool_key("${tool}" key)
      string(REPLACE "{${tool}}" "${tool_${key}}" word "${word}")
    endforeach()
    list(APPEND command "${word}")
  endforeach()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" ${arg_PROPERTIES})
endfunction()
