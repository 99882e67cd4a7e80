# Writes the shell completion files of tamberlo-cli from the program itself:
# the format names from `tamberlo-cli --list-formats`, each command's options
# from its `--help` (lines "  --option [VALUE]"). Run at build time:
#   cmake -DCLI=<tamberlo-cli> -DTEMPLATES=<this folder> -DOUT=<folder> -P generate.cmake
foreach(var CLI TEMPLATES OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate.cmake: ${var} is not set")
  endif()
endforeach()

function(run_cli out_var)
  execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tamberlo-cli ${ARGN} failed (${rc})")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

run_cli(text --list-formats)
string(STRIP "${text}" text)
string(REPLACE "\n" " " FORMATS "${text}")
if(FORMATS STREQUAL "")
  message(FATAL_ERROR "tamberlo-cli --list-formats printed nothing")
endif()

# Options of one command, and those of them that take a value.
set(value_options "")
foreach(command slice convert)
  run_cli(help ${command} --help)
  string(REGEX MATCHALL "\n  --[a-z-]+( [A-Z]+)?" lines "${help}")
  set(options "")
  foreach(line ${lines})
    string(REGEX MATCH "--[a-z-]+" option "${line}")
    list(APPEND options ${option})
    if(line MATCHES " [A-Z]+$")
      list(APPEND value_options ${option})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES options)
  string(TOUPPER ${command} upper)
  list(JOIN options " " ${upper}_OPTIONS)
endforeach()
list(REMOVE_DUPLICATES value_options)
# Values the shells complete themselves: formats and folders.
list(REMOVE_ITEM value_options --format --to --out)
list(JOIN value_options "|" VALUE_OPTIONS)

configure_file(${TEMPLATES}/tamberlo-cli.bash.in ${OUT}/tamberlo-cli @ONLY)
configure_file(${TEMPLATES}/_tamberlo-cli.zsh.in ${OUT}/_tamberlo-cli @ONLY)
